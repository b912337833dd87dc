#include "core/projects/passwordprotection.h"

#include "core/base/legacytext.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"

namespace loftwing {

namespace {

bool isUpperHex(const QString &text)
{
    if (text.isEmpty() || text.size() % 2 != 0)
        return false;
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

} // namespace

PasswordProtection::PasswordProtection() : m_keys(Keys{})
{
}

PasswordProtection::PasswordProtection(Keys keys) : m_keys(keys)
{
}

PasswordProtection PasswordProtection::fromSettings(const SettingsStore &store)
{
    const QString key = settingskeys::Base + QStringLiteral("\\Kennwortschutz");
    const Keys defaults;
    const auto read = [&](const char *name, quint16 fallback) {
        return static_cast<quint16>(store.readInteger(key, QLatin1String(name), fallback) & 0xFFFF);
    };
    return PasswordProtection(
        Keys{read("Start", defaults.seed), read("Faktor", defaults.multiplier), read("Summand", defaults.addend)});
}

QByteArray PasswordProtection::scramble(const QByteArray &plain) const
{
    QByteArray out(plain.size(), Qt::Uninitialized);
    quint16 key = m_keys.seed;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const auto cipher = static_cast<quint8>(static_cast<quint8>(plain.at(i)) ^ (key >> 8));
        out[i] = static_cast<char>(cipher);
        key = static_cast<quint16>((cipher + key) * m_keys.multiplier + m_keys.addend);
    }
    return out;
}

QByteArray PasswordProtection::unscramble(const QByteArray &scrambled) const
{
    QByteArray out(scrambled.size(), Qt::Uninitialized);
    quint16 key = m_keys.seed;
    for (qsizetype i = 0; i < scrambled.size(); ++i) {
        const auto cipher = static_cast<quint8>(scrambled.at(i));
        out[i] = static_cast<char>(cipher ^ (key >> 8));
        key = static_cast<quint16>((cipher + key) * m_keys.multiplier + m_keys.addend);
    }
    return out;
}

QString PasswordProtection::protect(const QString &password) const
{
    return QString::fromLatin1(scramble(password.trimmed().toUtf8()).toHex().toUpper());
}

QString PasswordProtection::reveal(const QString &stored) const
{
    if (isUpperHex(stored))
        return legacytext::decode(unscramble(QByteArray::fromHex(stored.toLatin1())));
    return legacytext::decode(QByteArray::fromBase64(stored.toLatin1()));
}

} // namespace loftwing
