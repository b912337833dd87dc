/*
 * Reads and writes a window's values through SettingsStore under the key derived once from the
 * form name; every value is stored as text and converted here.
 */
#include "core/base/formsettings.h"

#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"

#include <QLocale>

namespace loftwing {

bool settingsBool(const QString &text, bool fallback)
{
    if (text.isEmpty())
        return fallback;
    // Example: "TRUE" gives true, while "yes" or "1" gives false.
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

FormSettings::FormSettings(SettingsStore &store, const QString &formName)
    : m_store(store), m_key(settingskeys::form(formName))
{
}

bool FormSettings::readBool(const QString &name, bool fallback) const
{
    return settingsBool(m_store.readString(m_key, name), fallback);
}

QString FormSettings::readString(const QString &name, const QString &fallback) const
{
    const QString text = m_store.readString(m_key, name);
    return text.isEmpty() ? fallback : text;
}

double FormSettings::readDecimal(const QString &name, double fallback) const
{
    QString text = m_store.readString(m_key, name).trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : fallback;
}

bool FormSettings::writeBool(const QString &name, bool value)
{
    return m_store.writeString(m_key, name, value ? QStringLiteral("True") : QStringLiteral("False"));
}

bool FormSettings::writeString(const QString &name, const QString &value)
{
    return m_store.writeString(m_key, name, value);
}

bool FormSettings::writeDecimal(const QString &name, double value)
{
    // Six significant digits are kept: 0.123456789 is stored as 0.123457, with the locale's
    // decimal sign.
    return m_store.writeString(m_key, name, QLocale().toString(value, 'g', 6));
}

} // namespace loftwing
