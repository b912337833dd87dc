#pragma once

#include "core/base/abortflag.h"
#include "core/base/waithook.h"

#include <utility>

namespace loftwing {

// What steers a long operation on the UI thread: the abort flag that "Stop" sets, which the
// operation tests after every step, and the wait hook it calls between its steps so that the
// window stays usable meanwhile. The program holds one for its whole life.
class RunControl
{
public:
    AbortFlag &abortFlag() { return m_abortFlag; }
    const AbortFlag &abortFlag() const { return m_abortFlag; }

    void setWaitHook(WaitHook hook) { m_waitHook = std::move(hook); }
    const WaitHook &waitHook() const { return m_waitHook; }

private:
    AbortFlag m_abortFlag;
    WaitHook m_waitHook;
};

} // namespace loftwing
