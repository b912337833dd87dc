#pragma once

#include <QtGlobal>

namespace loftwing::ftp {

// Holds a transfer to a rate: time is cut into sampling windows, and once a window has moved
// limit × sampling / 1000 bytes, the transfer pauses for the rest of it. Pure: the caller gives
// the time (milliseconds of a monotonic clock).
class BandwidthLimiter
{
public:
    // A limit of 0 or less switches the control off.
    BandwidthLimiter(qint64 bytesPerSecond, int samplingMs);

    bool enabled() const { return m_budget > 0; }
    // How many of `wanted` bytes may move at time `nowMs`; 0 means wait pauseMs().
    qint64 allowance(qint64 nowMs, qint64 wanted);
    // Records bytes that moved.
    void consumed(qint64 bytes) { m_used += bytes; }
    // Milliseconds until the current window ends (0 when disabled).
    qint64 pauseMs(qint64 nowMs) const;
    qint64 budgetPerWindow() const { return m_budget; }

private:
    void advance(qint64 nowMs);

    qint64 m_budget = 0;
    qint64 m_samplingMs = 1000;
    qint64 m_windowStart = -1;
    qint64 m_used = 0;
};

} // namespace loftwing::ftp
