#include "core/ftp/ftpwait.h"

namespace loftwing::ftp {

FtpWait::FtpWait(const WaitContext &context, const bool &dropped)
    : m_context(context)
    , m_dropped(dropped)
{
    start();
}

void FtpWait::start()
{
    m_sinceStart.start();
    m_sinceActivity.start();
    m_sinceHook.start();
}

void FtpWait::runHook()
{
    m_sinceHook.restart();
    if (m_context.waitHook)
        m_context.waitHook();
}

void FtpWait::runHookIfDue()
{
    if (m_sinceHook.elapsed() >= kWaitSliceMs)
        runHook();
}

FtpResult FtpWait::stopResult() const
{
    return aborted() ? abortedResult() : timedOutResult();
}

FtpResult FtpWait::abortedResult()
{
    return {kCodeAborted, QStringLiteral("426 Abbruch durch Anwender")};
}

FtpResult FtpWait::timedOutResult()
{
    return {kCodeTimedOut, QStringLiteral("426 Zeitüberschreitung")};
}

} // namespace loftwing::ftp
