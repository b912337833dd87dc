#pragma once

#include "core/base/waithook.h"

#include <QElapsedTimer>

namespace loftwing {

// Lets the window breathe during a long loop: step() calls the wait hook (which processes
// window events) at most every few milliseconds, so that the window repaints and "Stop" can be
// pressed without the loop paying for an event round per item.
class ResponsiveLoop
{
public:
    explicit ResponsiveLoop(const WaitHook &waitHook, int intervalMs = 15)
        : m_waitHook(waitHook), m_intervalMs(intervalMs)
    {
    }

    // The first step lets the window in at once; later ones once the interval has passed since
    // the previous one began.
    void step()
    {
        if (!m_waitHook || (m_timer.isValid() && m_timer.elapsed() < m_intervalMs))
            return;
        m_timer.start();
        m_waitHook();
    }

private:
    const WaitHook &m_waitHook;
    int m_intervalMs;
    QElapsedTimer m_timer;
};

} // namespace loftwing
