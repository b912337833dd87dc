#include "core/transfer/transferratemeter.h"

namespace loftwing {

TransferRateMeter::TransferRateMeter(qint64 windowMs, qint64 minimumSpanMs)
    : m_windowMs(windowMs), m_minimumSpanMs(minimumSpanMs)
{
}

void TransferRateMeter::addReading(qint64 timeMs, qint64 bytesDone)
{
    if (!m_readings.empty() && (bytesDone < m_readings.back().second || timeMs < m_readings.back().first))
        m_readings.clear();
    m_readings.emplace_back(timeMs, bytesDone);
    // The oldest reading that still reaches back to the window's start stays: it spans the window.
    while (m_readings.size() > 2 && m_readings[1].first <= timeMs - m_windowMs)
        m_readings.pop_front();
}

qint64 TransferRateMeter::bytesPerSecond() const
{
    if (m_readings.size() < 2)
        return -1;
    const qint64 span = m_readings.back().first - m_readings.front().first;
    if (span < m_minimumSpanMs || span <= 0)
        return -1;
    return (m_readings.back().second - m_readings.front().second) * 1000 / span;
}

} // namespace loftwing
