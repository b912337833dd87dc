/*
 * Sleeps in slices of at most 10 ms until a deadline, calling the wait hook before each slice and
 * checking the abort flag both before and after it.
 */
#include "core/base/pause.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

namespace loftwing {

bool pause(int milliseconds, const AbortFlag &abortFlag, const WaitHook &waitHook)
{
    constexpr qint64 sliceMilliseconds = 10;
    // A negative duration counts as zero, and the hook still runs once before true is returned.
    QDeadlineTimer deadline(std::max(0, milliseconds));
    while (!abortFlag.isSet()) {
        if (waitHook)
            waitHook();
        if (abortFlag.isSet())
            break;
        const qint64 remaining = deadline.remainingTime();
        if (remaining <= 0)
            return true;
        QThread::msleep(static_cast<unsigned long>(std::min(sliceMilliseconds, remaining)));
    }
    return false;
}

} // namespace loftwing
