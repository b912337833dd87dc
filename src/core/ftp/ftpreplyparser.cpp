/*
 * Turns the raw control-connection bytes into complete replies and reads values out of single
 * reply lines. feed() cuts the bytes at LF and carries an unfinished line over in m_line between
 * calls. Each whole line goes to takeLine(), which starts a reply at a coded line, or adds to an
 * open multi-line reply until its closing line, and queues finished replies for takeReply(). Any
 * breach calls fail(), after which feed() ignores input until clear().
 */
#include "core/ftp/ftpreplyparser.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace loftwing::ftp {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A reply code at the start of the line: three digits, the first 1 to 5.
bool startsWithCode(const QByteArray &line)
{
    // The length test comes first so the indexing stays in range. Only a first digit from 1 to 5
    // counts, so "600" and "099" are rejected.
    return line.size() >= 3 && line[0] >= '1' && line[0] <= '5' && isDigit(line[1]) && isDigit(line[2]);
}

} // namespace

QString decodeReplyLine(const QByteArray &line)
{
    // Each line is decoded on its own. If any byte is invalid UTF-8, the whole line falls back to
    // Latin-1, which maps every byte, so no replacement characters appear.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(line);
    if (utf8.hasError())
        return QString::fromLatin1(line);
    return text;
}

QString escapeControlCharacters(const QString &text)
{
    // Nearly every reply holds none: then the text itself is the result, without a copy.
    const auto isControl = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; };
    if (std::none_of(text.cbegin(), text.cend(), isControl))
        return text;
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x20 || unit == 0x7F)
            result += QStringLiteral("\\x%1").arg(unit, 2, 16, QLatin1Char('0'));
        else
            result += c;
    }
    return result;
}

void FtpReplyParser::feed(const QByteArray &bytes)
{
    // Once failed, new bytes are dropped, so no reply is built from a stream that has lost its
    // place.
    if (failed())
        return;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        const qsizetype stop = end < 0 ? bytes.size() : end;
        // The bound is on the text; the CR before the LF comes on top.
        if (m_line.size() + (stop - start) > kMaxLineLength + 1) {
            fail(QStringLiteral("Antwortzeile länger als %1 Bytes").arg(kMaxLineLength));
            return;
        }
        m_line.append(bytes.constData() + start, stop - start);
        if (end < 0)
            return;
        QByteArray line;
        // The swap leaves m_line empty for the next line without a copy.
        line.swap(m_line);
        if (line.endsWith('\r'))
            line.chop(1);
        // With the CR gone, the text alone must fit: a line of 8193 bytes with no CR fails here.
        if (line.size() > kMaxLineLength) {
            fail(QStringLiteral("Antwortzeile länger als %1 Bytes").arg(kMaxLineLength));
            return;
        }
        takeLine(line);
        if (failed())
            return;
        start = end + 1;
    }
}

void FtpReplyParser::takeLine(const QByteArray &line)
{
    if (!m_inReply) {
        if (line.isEmpty())
            return; // an empty line between replies carries nothing
        // A code followed by anything but a space or dash, such as "2000", is rejected. A bare
        // "220" is accepted as a one-line reply.
        if (!startsWithCode(line) || (line.size() > 3 && line[3] != ' ' && line[3] != '-')) {
            fail(QStringLiteral("Antwort ohne gültigen Code: %1")
                     .arg(escapeControlCharacters(decodeReplyLine(line.left(80)))));
            return;
        }
        m_current = FtpReply();
        m_current.code = line.left(3).toInt();
        m_current.lines.append(decodeReplyLine(line));
        // The first line counts without its line end; each later line adds one byte for it.
        m_replyBytes = line.size();
        if (line.size() > 3 && line[3] == '-') {
            m_inReply = true;
            // The code is kept so that only a line with the same code closes the reply; "150-..."
            // is not closed by "226 ...".
            m_codeText = line.left(3);
            return;
        }
        m_complete.push_back(std::move(m_current));
        return;
    }
    m_replyBytes += line.size() + 1;
    // The bounds are checked before appending, so a reply never holds more than 20000 lines.
    if (m_replyBytes > kMaxReplyBytes || m_current.lines.size() >= kMaxReplyLines) {
        fail(QStringLiteral("Antwort größer als erlaubt"));
        return;
    }
    m_current.lines.append(decodeReplyLine(line));
    // Inner lines that start with the code but go on with '-' or other text stay in the reply.
    // Only "ddd " or a bare "ddd" closes it.
    if (line.startsWith(m_codeText) && (line.size() == 3 || line[3] == ' ')) {
        m_inReply = false;
        m_complete.push_back(std::move(m_current));
    }
}

bool FtpReplyParser::takeReply(FtpReply &reply)
{
    if (m_complete.empty())
        return false;
    // Replies come out oldest first.
    reply = std::move(m_complete.front());
    m_complete.pop_front();
    return true;
}

void FtpReplyParser::clear()
{
    // This is the only way out of the failed state. Replies that are queued but not yet taken are
    // dropped too.
    m_line.clear();
    m_current = FtpReply();
    m_codeText.clear();
    m_inReply = false;
    m_replyBytes = 0;
    m_complete.clear();
    m_failure.clear();
}

void FtpReplyParser::fail(const QString &why)
{
    // Replies that were already complete stay queued; only the partial line is dropped and no
    // reply stays open.
    m_failure = why;
    m_line.clear();
    m_inReply = false;
}

QString parsePwdReply(const QString &replyLine)
{
    const qsizetype open = replyLine.indexOf(QLatin1Char('"'));
    if (open < 0) {
        const QString rest = replyLine.mid(4).trimmed();
        return rest.section(QLatin1Char(' '), 0, 0);
    }
    QString folder;
    for (qsizetype i = open + 1; i < replyLine.size(); ++i) {
        if (replyLine[i] == QLatin1Char('"')) {
            if (i + 1 < replyLine.size() && replyLine[i + 1] == QLatin1Char('"')) {
                folder += QLatin1Char('"');
                ++i;
                continue;
            }
            return folder;
        }
        folder += replyLine[i];
    }
    return folder; // no closing quote: take what is there
}

qint64 parseSizeReply(const QString &replyLine)
{
    bool ok = false;
    // The text after "ddd " is read. Example: "213 1048576" gives 1048576, while "213 abc" or a
    // negative number gives -1.
    const qint64 size = replyLine.mid(4).trimmed().section(QLatin1Char(' '), 0, 0).toLongLong(&ok);
    return ok && size >= 0 ? size : -1;
}

qint64 parseAnnouncedSize(const QString &replyLine)
{
    // Capping the match at 18 digits keeps the value inside qint64. Example: "... (12345 bytes)"
    // gives 12345.
    static const QRegularExpression pattern(QStringLiteral("\\((\\d{1,18}) bytes\\)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(replyLine);
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

QStringList parseFeatures(const FtpReply &reply)
{
    QStringList features;
    // This skips the first line (such as "211-Features:") and the closing line. A one-line reply
    // yields an empty list.
    for (qsizetype i = 1; i + 1 < reply.lines.size(); ++i) {
        const QString feature = reply.lines[i].trimmed();
        if (!feature.isEmpty())
            features.append(feature);
    }
    return features;
}

} // namespace loftwing::ftp
