#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <mutex>

namespace loftwing::ftp {

// Holds transfers to a rate: time is cut into sampling windows, and once a window has moved
// limit × sampling / 1000 bytes, the transfer pauses for the rest of it. The rules are pure (the
// caller gives the time, in milliseconds of a monotonic clock); nowMs() is the limiter's own
// clock, so that one limiter can hold a whole session of transfers to the rate: a file that
// starts in a window another file has used up waits for the next one.
//
// The connections of a parallel upload share one limiter, each from its own thread, so that
// the limit holds for their sum: every member locks. reserve() takes bytes out of the window's
// budget before they move, which keeps two connections from spending the same budget twice.
class BandwidthLimiter
{
public:
    // A limit of 0 or less switches the control off.
    BandwidthLimiter(qint64 bytesPerSecond, int samplingMs);

    // Takes a new limit; the current window and what it moved stay when nothing changed.
    void configure(qint64 bytesPerSecond, int samplingMs);

    bool enabled() const;
    // How many of `wanted` bytes may move at time `nowMs`; 0 means wait pauseMs().
    qint64 allowance(qint64 nowMs, qint64 wanted);
    // Records bytes that moved.
    void consumed(qint64 bytes);
    // allowance() and consumed() of the allowed bytes in one step; 0 means wait pauseMs().
    qint64 reserve(qint64 nowMs, qint64 wanted);
    // Returns reserved bytes that did not move (the end of a file came first).
    void giveBack(qint64 bytes);
    // Milliseconds until the current window ends (0 when disabled).
    qint64 pauseMs(qint64 nowMs) const;
    qint64 budgetPerWindow() const;
    // Milliseconds since the limiter was made.
    qint64 nowMs() const { return m_clock.elapsed(); }

private:
    void advance(qint64 nowMs);
    qint64 allowanceLocked(qint64 nowMs, qint64 wanted);

    mutable std::mutex m_mutex;
    qint64 m_bytesPerSecond = 0;
    qint64 m_budget = 0;
    qint64 m_samplingMs = 1000;
    qint64 m_windowStart = -1;
    qint64 m_used = 0;
    QElapsedTimer m_clock;
};

} // namespace loftwing::ftp
