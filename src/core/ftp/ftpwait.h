#pragma once

#include "core/ftp/ftptypes.h"
#include "core/ftp/waitcontext.h"

#include <QElapsedTimer>

namespace loftwing::ftp {

// The clock and the exits of one blocking request: the timeout restarts whenever data moves,
// the abort flag (or an abort of the connection from the wait hook) ends it, and the wait hook
// runs between the slices of at most kWaitSliceMs in which the request waits on its sockets.
class FtpWait
{
public:
    // `dropped` is set by the client when its connections were dropped from inside the hook.
    FtpWait(const WaitContext &context, const bool &dropped);

    // Starts the clock of a new request.
    void start();
    // Data moved: the timeout starts again.
    void noteActivity() { m_sinceActivity.restart(); }

    int timeoutMs() const { return m_context.timeoutMs; }
    bool timedOut() const { return m_sinceActivity.elapsed() >= m_context.timeoutMs; }
    bool aborted() const { return m_context.aborted() || m_dropped; }
    // Milliseconds since start().
    qint64 elapsedMs() const { return m_sinceStart.elapsed(); }
    // The length of the next wait slice.
    static constexpr int sliceMs() { return kWaitSliceMs; }

    // Runs the wait hook.
    void runHook();
    // Runs the wait hook when the last run is at least one slice ago; for loops that rarely
    // have to wait (a fast transfer), so that the window stays responsive.
    void runHookIfDue();

    // The abort or timeout result, whichever applies (abort first).
    FtpResult stopResult() const;
    static FtpResult abortedResult();
    static FtpResult timedOutResult();

    const WaitContext &context() const { return m_context; }

private:
    WaitContext m_context;
    const bool &m_dropped;
    QElapsedTimer m_sinceStart;
    QElapsedTimer m_sinceActivity;
    QElapsedTimer m_sinceHook;
};

} // namespace loftwing::ftp
