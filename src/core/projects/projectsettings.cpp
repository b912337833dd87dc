#include "core/projects/projectsettings.h"

#include "core/base/legacytext.h"

namespace loftwing {

namespace {

// Blanks and control characters around a value do not belong to it.
QString trimmedValue(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= u' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin).toString();
}

} // namespace

ProjectSettings ProjectSettings::fromBytes(const QByteArray &bytes)
{
    ProjectSettings settings;
    QString text = legacytext::decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    settings.m_lines = text.split(QLatin1Char('\n'));
    // The text ends with a line break; that leaves no line of its own.
    if (!settings.m_lines.isEmpty() && settings.m_lines.constLast().isEmpty())
        settings.m_lines.removeLast();
    return settings;
}

QByteArray ProjectSettings::toBytes() const
{
    QByteArray bytes;
    for (const QString &line : m_lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

qsizetype ProjectSettings::indexOf(const QString &name) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString &line = m_lines.at(i);
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals >= 0 && QStringView(line).left(equals).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool ProjectSettings::contains(const QString &name) const
{
    return indexOf(name) >= 0;
}

QString ProjectSettings::value(const QString &name) const
{
    const qsizetype index = indexOf(name);
    if (index < 0)
        return {};
    const QString &line = m_lines.at(index);
    return trimmedValue(QStringView(line).mid(line.indexOf(QLatin1Char('=')) + 1));
}

QString ProjectSettings::getString(const QString &name, const QString &fallback) const
{
    const QString text = value(name);
    return text.isEmpty() ? fallback : text;
}

qint64 ProjectSettings::getInteger(const QString &name, qint64 fallback) const
{
    bool ok = false;
    const qint64 number = value(name).toLongLong(&ok, 10);
    return ok ? number : fallback;
}

bool ProjectSettings::getBool(const QString &name, bool fallback) const
{
    const QString text = value(name).toLower();
    if (text.isEmpty())
        return fallback;
    return text == QLatin1String("1") || text == QLatin1String("true");
}

void ProjectSettings::setString(const QString &name, const QString &value)
{
    const QString line = name + QLatin1Char('=') + value;
    const qsizetype index = indexOf(name);
    if (index >= 0)
        m_lines[index] = line;
    else
        m_lines.append(line);
}

void ProjectSettings::setInteger(const QString &name, qint64 value)
{
    setString(name, QString::number(value));
}

void ProjectSettings::setBool(const QString &name, bool value)
{
    setString(name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void ProjectSettings::remove(const QString &name)
{
    const qsizetype index = indexOf(name);
    if (index >= 0)
        m_lines.removeAt(index);
}

} // namespace loftwing
