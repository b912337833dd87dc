/*
 * Keeps the window start, the bytes used and the budget under one mutex; every public member locks
 * it once, and the unlocked helpers advance and allowanceLocked do the window arithmetic for the
 * locking members.
 */
#include "core/ftp/bandwidthlimiter.h"

#include <algorithm>

namespace loftwing::ftp {

BandwidthLimiter::BandwidthLimiter(qint64 bytesPerSecond, int samplingMs)
{
    m_clock.start();
    configure(bytesPerSecond, samplingMs);
}

void BandwidthLimiter::configure(qint64 bytesPerSecond, int samplingMs)
{
    const std::lock_guard lock(m_mutex);
    // A sampling of zero or less falls back to one second, and a negative rate is taken as 0,
    // which switches the limit off.
    const qint64 sampling = samplingMs > 0 ? samplingMs : 1000;
    const qint64 rate = std::max<qint64>(bytesPerSecond, 0);
    if (rate == m_bytesPerSecond && sampling == m_samplingMs)
        return;
    m_bytesPerSecond = rate;
    m_samplingMs = sampling;
    // The budget is at least one byte per window: 300 bytes/s over 1000 ms gives 300, and 1 byte/s
    // over 100 ms gives 1 instead of 0.
    m_budget = rate > 0 ? std::max<qint64>(1, rate * m_samplingMs / 1000) : 0;
    // A changed limit drops the old window, so the next allowance opens a fresh one.
    m_windowStart = -1;
    m_used = 0;
}

void BandwidthLimiter::advance(qint64 nowMs)
{
    // The first call, or any call once the window has run out, opens a new window at nowMs with
    // nothing used.
    if (m_windowStart < 0 || nowMs - m_windowStart >= m_samplingMs) {
        m_windowStart = nowMs;
        m_used = 0;
    }
}

bool BandwidthLimiter::enabled() const
{
    const std::lock_guard lock(m_mutex);
    return m_budget > 0;
}

qint64 BandwidthLimiter::budgetPerWindow() const
{
    const std::lock_guard lock(m_mutex);
    return m_budget;
}

qint64 BandwidthLimiter::allowanceLocked(qint64 nowMs, qint64 wanted)
{
    if (m_budget <= 0)
        return wanted;
    advance(nowMs);
    // The rest of the budget, never negative and never above wanted: with budget 300, 250 used and
    // 100 wanted, 50 are allowed.
    return std::clamp<qint64>(m_budget - m_used, 0, wanted);
}

qint64 BandwidthLimiter::allowance(qint64 nowMs, qint64 wanted)
{
    const std::lock_guard lock(m_mutex);
    return allowanceLocked(nowMs, wanted);
}

void BandwidthLimiter::consumed(qint64 bytes)
{
    const std::lock_guard lock(m_mutex);
    m_used += bytes;
}

qint64 BandwidthLimiter::reserve(qint64 nowMs, qint64 wanted)
{
    const std::lock_guard lock(m_mutex);
    const qint64 allowed = allowanceLocked(nowMs, wanted);
    m_used += allowed;
    return allowed;
}

void BandwidthLimiter::giveBack(qint64 bytes)
{
    const std::lock_guard lock(m_mutex);
    m_used = std::max<qint64>(0, m_used - std::max<qint64>(bytes, 0));
}

qint64 BandwidthLimiter::pauseMs(qint64 nowMs) const
{
    const std::lock_guard lock(m_mutex);
    if (m_budget <= 0 || m_windowStart < 0)
        return 0;
    return std::max<qint64>(0, m_windowStart + m_samplingMs - nowMs);
}

} // namespace loftwing::ftp
