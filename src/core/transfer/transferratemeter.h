#pragma once

#include <QtGlobal>

#include <deque>
#include <utility>

namespace loftwing {

// The rate of a transfer over its last few seconds, from readings of the bytes done so far: it
// follows a rate that changes and is not dragged down by a slow start.
class TransferRateMeter
{
public:
    // The readings of the last windowMs milliseconds count; a rate needs at least minimumSpanMs
    // between the oldest and the newest of them.
    explicit TransferRateMeter(qint64 windowMs = 5000, qint64 minimumSpanMs = 500);

    // The bytes done at timeMs (any steady clock). Fewer bytes than before start the
    // measurement over: a new batch began.
    void addReading(qint64 timeMs, qint64 bytesDone);
    // Bytes per second; -1 until the readings span minimumSpanMs.
    qint64 bytesPerSecond() const;
    void reset() { m_readings.clear(); }

private:
    qint64 m_windowMs;
    qint64 m_minimumSpanMs;
    std::deque<std::pair<qint64, qint64>> m_readings; // (time, bytes done), oldest first
};

} // namespace loftwing
