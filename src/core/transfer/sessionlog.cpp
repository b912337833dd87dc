#include "core/transfer/sessionlog.h"

#include "core/base/privatefiles.h"
#include "core/base/textforms.h"

#include <QRegularExpression>

namespace loftwing::sessionlog {

namespace {

const QString kBlankLabel = QStringLiteral("        ");
const QString kErrorLabel = QStringLiteral("Fehler  ");

QString stamped(const QTime &now, const QString &label, const QString &text)
{
    return timeStamp(now) + label + text;
}

} // namespace

// "hh:mm:ss zzz ".
constexpr qsizetype kStampLength = 13;

bool isErrorLine(const QString &line)
{
    return isStamped(line) && QStringView(line).mid(kStampLength, kErrorLabel.size()) == kErrorLabel;
}

QString timeStamp(const QTime &time)
{
    // Every line of the log has one: formatted by hand, which costs a small part of what
    // QTime::toString takes for the same text.
    QString stamp = textforms::clockTextWithMilliseconds(time);
    if (!stamp.isEmpty())
        stamp += u' ';
    return stamp;
}

bool isStamped(const QString &line)
{
    return line.size() > 2 && line.at(2) == u':';
}

QStringList format(const QString &message, const QTime &now, bool clientLabelUpper)
{
    if (message.isEmpty())
        return {};
    const QStringView rest = QStringView(message).mid(1);
    switch (message.at(0).unicode()) {
    case u'!': {
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
        const QStringList parts = message.split(lineBreak);
        QStringList lines;
        lines.append(stamped(now, kErrorLabel, parts.first()));
        for (qsizetype i = 1; i < parts.size(); ++i)
            lines.append(stamped(now, kBlankLabel, parts.at(i)));
        return lines;
    }
    case u'#': return {stamped(now, QStringLiteral("DFÜ     "), message)};
    case u'&': return {rest.toString()};
    case u'*': return {stamped(now, QStringLiteral("Debug   "), rest.toString())};
    case u'+': return {stamped(now, QStringLiteral("Status  "), message)};
    case u'-': return {stamped(now, QStringLiteral("Test    "), rest.toString())};
    case u'<': return {stamped(now, QStringLiteral("Server  "), message)};
    case u'>':
        return {stamped(now, clientLabelUpper ? QStringLiteral("Client  ") : QStringLiteral("client  "), message)};
    case u'_': return {timeStamp(now) + QLatin1Char('-') + rest.toString()};
    case u'|': return {timeStamp(now) + rest.toString()};
    default: return {stamped(now, kBlankLabel, message)};
    }
}

QString taggedMessage(const QString &message, int number)
{
    if (message.isEmpty())
        return message;
    const QString tag = u'[' + QString::number(number) + QStringLiteral("] ");
    if (!QStringLiteral("!#&*+-<>_|").contains(message.at(0)))
        return tag + message;
    const qsizetype prefix = message.size() > 1 && message.at(1) == u' ' ? 2 : 1;
    return message.left(prefix) + tag + message.mid(prefix);
}

QString sendListLine(bool fileListMode, const QDateTime &time, bool binary, const QString &localPath)
{
    return (fileListMode ? QStringLiteral("Loftwing ") : QStringLiteral("Client   "))
         + time.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss  "))
         + (binary ? QStringLiteral("Mode : Binary ") : QStringLiteral("Mode :  Ascii ")) + localPath;
}

QString fileBaseName(const QDateTime &time)
{
    return time.toString(QStringLiteral("dd-MM-yyyy-hh-mm-ss-zzz"));
}

bool writeLines(const QString &filePath, const QStringList &lines, QString *error)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return privatefiles::writeFile(filePath, bytes, error);
}

} // namespace loftwing::sessionlog
