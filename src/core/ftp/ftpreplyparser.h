#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <deque>

namespace loftwing::ftp {

// One complete server reply: its code and every line as received, without line ends.
struct FtpReply
{
    int code = 0;
    QStringList lines;

    // The reply as one text, lines joined by CR LF.
    QString text() const { return lines.join(QStringLiteral("\r\n")); }
    QString lastLine() const { return lines.isEmpty() ? QString() : lines.last(); }
    bool isPreliminary() const { return code >= 100 && code < 200; }
    bool isPositive() const { return code >= 200 && code < 300; }
    bool isIntermediate() const { return code >= 300 && code < 400; }
};

// The reply classes requests accept: 2xx, and anything but a refusal (1xx, 2xx, 3xx).
inline bool isPositiveCode(int code)
{
    return code >= 200 && code < 300;
}

inline bool isNotNegativeCode(int code)
{
    return code >= 100 && code < 400;
}

// Splits the bytes of a control connection into replies (RFC 959): a reply is one line "ddd
// text", or a first line "ddd-text" followed by any lines up to one that begins with the same
// "ddd " (or is just "ddd"). Lines may end in CR LF or a bare LF. Text is UTF-8 where valid,
// else Latin-1. A line, or a whole reply, beyond its bound, or a first line without a code, puts
// the parser into the failed state: the connection cannot be trusted any more.
class FtpReplyParser
{
public:
    static constexpr qsizetype kMaxLineLength = 8192;
    static constexpr qsizetype kMaxReplyBytes = 1024 * 1024;
    static constexpr int kMaxReplyLines = 20000;

    void feed(const QByteArray &bytes);
    // Takes the oldest complete reply; false when none is complete.
    bool takeReply(FtpReply &reply);
    bool hasReply() const { return !m_complete.empty(); }
    // True while a reply has begun but is not complete yet (a trickling reply).
    bool inReply() const { return m_inReply || !m_line.isEmpty(); }
    bool failed() const { return !m_failure.isEmpty(); }
    QString failure() const { return m_failure; }
    void clear();

private:
    void takeLine(const QByteArray &line);
    void fail(const QString &why);

    QByteArray m_line;
    FtpReply m_current;
    QByteArray m_codeText;
    bool m_inReply = false;
    qsizetype m_replyBytes = 0;
    std::deque<FtpReply> m_complete;
    QString m_failure;
};

// A reply line as text: UTF-8 when valid, else Latin-1.
QString decodeReplyLine(const QByteArray &line);

// Control characters (below 0x20, and 0x7F) as "\xNN", so that a server's text never reaches a
// display or log raw.
QString escapeControlCharacters(const QString &text);

// The folder of a 257 reply: the text between the first quote and its closing quote, with ""
// standing for one quote. Without quotes, the first word after the code. Empty if none.
QString parsePwdReply(const QString &replyLine);

// The number of a 213 SIZE reply, or -1.
qint64 parseSizeReply(const QString &replyLine);

// The size a 150 reply announces as "(12345 bytes)", or -1.
qint64 parseAnnouncedSize(const QString &replyLine);

// The features of a FEAT reply: every line between the first and the last, trimmed.
QStringList parseFeatures(const FtpReply &reply);

} // namespace loftwing::ftp
