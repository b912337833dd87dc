#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace loftwing {

// What one ping gave back.
struct PingReply
{
    bool success = false;
    QString resolvedAddress; // the address the host name stood for
    QString replyAddress;    // who answered (the target, or a router whose time-to-live ran out)
    QString replyName;       // its name, when it was looked up
    int roundTripMs = 0;
    int dataSize = 0;
    QString error;           // German, when it failed
};

// The text side of a trace: the lines of the result window and when the trace stops. The caller
// sends the pings (the first one to learn the target's address, then one per hop with that
// hop's time-to-live) and hands each reply in as it comes; hop lines stand in hop order, however
// the replies arrive.
class TraceRoute
{
public:
    static constexpr int kMaximumHops = 32;
    static constexpr int kMaximumTimeouts = 8;

    // The host to trace for what the user typed: a single decimal number other than 0 stands
    // for the dotted address of that 32-bit number, most significant byte first.
    static QString targetHostFor(const QString &typed);

    explicit TraceRoute(const QString &typed);

    // The reply to the first ping; false when the host could not be resolved (the trace ends).
    bool firstReply(const PingReply &reply);
    // The reply to the ping with time-to-live hop (1 to kMaximumHops).
    void hopReply(int hop, const PingReply &reply);
    // The trace ends by itself when the target answered or after kMaximumTimeouts timeouts.
    bool stopped() const { return m_stopped; }
    const QString &targetAddress() const { return m_targetAddress; }

    // "Abbruch durch Anwender" when cancelled, then "Trace Route komplett".
    void finish(bool cancelled);
    // The window's lines: the heading and the first ping, one line per hop in hop order (empty
    // while a hop has no answer yet), then the closing lines.
    QStringList lines() const { return m_head + m_hopLines + m_tail; }

private:
    void placeHopLine(int hop, const QString &line);

    QStringList m_head;
    QStringList m_hopLines;
    QStringList m_tail;
    QString m_targetAddress;
    QList<QString> m_hops = QList<QString>(kMaximumHops);
    int m_timeouts = 0;
    bool m_stopped = false;
};

} // namespace loftwing
