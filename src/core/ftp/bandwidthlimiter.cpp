#include "core/ftp/bandwidthlimiter.h"

#include <algorithm>

namespace loftwing::ftp {

BandwidthLimiter::BandwidthLimiter(qint64 bytesPerSecond, int samplingMs)
    : m_samplingMs(samplingMs > 0 ? samplingMs : 1000)
{
    if (bytesPerSecond > 0)
        m_budget = std::max<qint64>(1, bytesPerSecond * m_samplingMs / 1000);
}

void BandwidthLimiter::advance(qint64 nowMs)
{
    if (m_windowStart < 0 || nowMs - m_windowStart >= m_samplingMs) {
        m_windowStart = nowMs;
        m_used = 0;
    }
}

qint64 BandwidthLimiter::allowance(qint64 nowMs, qint64 wanted)
{
    if (!enabled())
        return wanted;
    advance(nowMs);
    return std::clamp<qint64>(m_budget - m_used, 0, wanted);
}

qint64 BandwidthLimiter::pauseMs(qint64 nowMs) const
{
    if (!enabled() || m_windowStart < 0)
        return 0;
    return std::max<qint64>(0, m_windowStart + m_samplingMs - nowMs);
}

} // namespace loftwing::ftp
