/*
 * Caches the local offset from UTC and applies it to the current UTC time.
 */
#include "core/base/localclock.h"

namespace loftwing {

namespace {

constexpr qint64 kOffsetValidMs = 1000;

} // namespace

QDateTime LocalClock::now()
{
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    const qint64 nowMs = utc.toMSecsSinceEpoch();
    // The offset is taken again when it is unknown, when it is a second old, or when the wall
    // clock went back before the last taking.
    if (!m_offsetKnown || nowMs - m_offsetTakenAtMs >= kOffsetValidMs || nowMs < m_offsetTakenAtMs) {
        m_offsetSeconds = utc.toLocalTime().offsetFromUtc();
        m_offsetTakenAtMs = nowMs;
        m_offsetKnown = true;
    }
    return utc.toOffsetFromUtc(m_offsetSeconds);
}

} // namespace loftwing
