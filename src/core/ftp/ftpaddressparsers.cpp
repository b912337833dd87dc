#include "core/ftp/ftpaddressparsers.h"

namespace loftwing::ftp {

namespace {

// Reads a run of at most `maxDigits` digits at position; -1 when there is none or it is longer.
int readNumber(const QString &text, qsizetype &position, int maxDigits)
{
    const qsizetype start = position;
    int value = 0;
    while (position < text.size() && text[position].isDigit() && text[position].unicode() < 128) {
        if (position - start >= maxDigits)
            return -1;
        value = value * 10 + (text[position].unicode() - '0');
        ++position;
    }
    return position == start ? -1 : value;
}

// Six comma-separated numbers 0..255 starting at position.
bool readSixNumbers(const QString &text, qsizetype position, int (&numbers)[6])
{
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            if (position >= text.size() || text[position] != QLatin1Char(','))
                return false;
            ++position;
        }
        numbers[i] = readNumber(text, position, 3);
        if (numbers[i] < 0 || numbers[i] > 255)
            return false;
    }
    return true;
}

} // namespace

std::optional<PassiveAddress> parsePassiveReply(const QString &replyLine)
{
    // Skip the reply code, then try each place where a digit run begins.
    for (qsizetype i = 3; i < replyLine.size(); ++i) {
        if (!replyLine[i].isDigit() || replyLine[i - 1].isDigit())
            continue;
        int numbers[6];
        if (!readSixNumbers(replyLine, i, numbers))
            continue;
        const quint16 port = static_cast<quint16>(numbers[4] * 256 + numbers[5]);
        if (port == 0)
            return std::nullopt;
        const quint32 ipv4 = (quint32(numbers[0]) << 24) | (quint32(numbers[1]) << 16)
                             | (quint32(numbers[2]) << 8) | quint32(numbers[3]);
        return PassiveAddress{QHostAddress(ipv4), port};
    }
    return std::nullopt;
}

std::optional<quint16> parseExtendedPassiveReply(const QString &replyLine)
{
    const qsizetype open = replyLine.indexOf(QLatin1Char('('), 3);
    if (open < 0 || open + 5 >= replyLine.size())
        return std::nullopt;
    const QChar delimiter = replyLine[open + 1];
    const char16_t unit = delimiter.unicode();
    if (unit < 33 || unit > 126 || delimiter.isDigit())
        return std::nullopt;
    if (replyLine[open + 2] != delimiter || replyLine[open + 3] != delimiter)
        return std::nullopt;
    qsizetype position = open + 4;
    const int port = readNumber(replyLine, position, 5);
    if (port < 1 || port > 65535)
        return std::nullopt;
    if (position + 1 >= replyLine.size() || replyLine[position] != delimiter
        || replyLine[position + 1] != QLatin1Char(')'))
        return std::nullopt;
    return static_cast<quint16>(port);
}

QString portArgument(const QHostAddress &address, quint16 port)
{
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    if (!isIpv4)
        return {};
    return QStringLiteral("%1,%2,%3,%4,%5,%6")
        .arg(ipv4 >> 24)
        .arg((ipv4 >> 16) & 0xFF)
        .arg((ipv4 >> 8) & 0xFF)
        .arg(ipv4 & 0xFF)
        .arg(port >> 8)
        .arg(port & 0xFF);
}

QString extendedPortArgument(const QHostAddress &address, quint16 port)
{
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    if (isIpv4)
        return QStringLiteral("|1|%1|%2|").arg(QHostAddress(ipv4).toString()).arg(port);
    QHostAddress plain = address;
    plain.setScopeId(QString()); // a zone index means nothing to the server
    return QStringLiteral("|2|%1|%2|").arg(plain.toString()).arg(port);
}

quint16 parsePortSetting(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("ftp"), Qt::CaseInsensitive) == 0)
        return 21;
    bool ok = false;
    const uint value = trimmed.toUInt(&ok);
    return ok && value >= 1 && value <= 65535 ? static_cast<quint16>(value) : 0;
}

} // namespace loftwing::ftp
