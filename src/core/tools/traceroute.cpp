/*
 * Turns ping replies into the trace's text lines: a heading block, one slot per hop filled as
 * replies arrive in any order, and closing lines. hopReply() decides when the trace stops, and
 * lines() joins the three lists.
 */
#include "core/tools/traceroute.h"

namespace loftwing {

QString TraceRoute::targetHostFor(const QString &typed)
{
    const QString host = typed.trimmed();
    if (host.contains(QLatin1Char('.')))
        return host;
    bool number = false;
    const quint32 value = host.toUInt(&number, 10);
    if (!number || value == 0)
        return host;
    return QStringLiteral("%1.%2.%3.%4")
        .arg(value >> 24)
        .arg((value >> 16) & 0xFF)
        .arg((value >> 8) & 0xFF)
        .arg(value & 0xFF);
}

TraceRoute::TraceRoute(const QString &typed)
{
    m_head.append(QStringLiteral("Trace Route : ") + typed);
}

bool TraceRoute::firstReply(const PingReply &reply)
{
    m_targetAddress = reply.resolvedAddress;
    if (reply.success)
        m_head.append(QStringLiteral("Ping %1 Bytes %2 msecs").arg(reply.dataSize).arg(reply.roundTripMs));
    else
        m_head.append(QStringLiteral("Ping für (") + m_targetAddress + QStringLiteral(") nicht möglich, Fehler : ")
                      + reply.error);
    // The resolved address is empty only when the name could not be resolved; a failed ping to a
    // resolved target still lets the trace go on.
    return !m_targetAddress.isEmpty();
}

void TraceRoute::hopReply(int hop, const PingReply &reply)
{
    if (hop < 1 || hop > kMaximumHops)
        return;
    if (!reply.success) {
        if (m_stopped)
            return;
        placeHopLine(hop, QStringLiteral("%1  %2  %3  %4")
                              .arg(hop, 2)
                              .arg(0, 4)
                              .arg(QStringLiteral(" "), -16)
                              .arg(QStringLiteral("Request Zeitüberschreitung")));
        // Timeouts are counted over the whole trace, not in a row; the == adds the stop line once.
        if (++m_timeouts == kMaximumTimeouts) {
            m_tail.append(QStringLiteral("Angehalten wegen zu vieler Fehler"));
            m_stopped = true;
        }
        return;
    }
    if (reply.replyAddress == m_targetAddress)
        m_stopped = true;
    // A router that answers again for a later hop gets no line of its own; when the replies came
    // out of order, the lower hop takes the line over.
    const qsizetype seenAt = m_hops.indexOf(reply.replyAddress);
    // Example: a router already at hop 3 that answers for hop 5 is ignored; one at hop 5 that
    // answers for hop 3 has its hop 5 line emptied and moves to hop 3.
    if (seenAt >= 0 && seenAt < hop - 1)
        return;
    if (seenAt >= 0) {
        m_hops[seenAt] = QString();
        m_hopLines[seenAt] = QString();
    }
    m_hops[hop - 1] = reply.replyAddress;
    placeHopLine(hop, QStringLiteral("%1  %2  %3  %4")
                          .arg(hop, 2)
                          .arg(reply.roundTripMs, 4)
                          .arg(reply.replyAddress, -16)
                          .arg(reply.replyName));
}

void TraceRoute::placeHopLine(int hop, const QString &line)
{
    // Missing lower hops become empty lines; trailing blanks left by the padded address field with
    // an empty name are cut.
    while (m_hopLines.size() < hop)
        m_hopLines.append(QString());
    QString trimmed = line;
    while (trimmed.endsWith(QLatin1Char(' ')))
        trimmed.chop(1);
    m_hopLines[hop - 1] = trimmed;
}

void TraceRoute::finish(bool cancelled)
{
    if (cancelled)
        m_tail.append(QStringLiteral("Abbruch durch Anwender"));
    m_tail.append(QStringLiteral("Trace Route komplett"));
}

} // namespace loftwing
