#pragma once

#include "core/base/abortflag.h"
#include "core/base/waithook.h"

namespace loftwing::ftp {

// What every blocking network wait needs: the user's abort flag, the hook called between the
// short wait slices, and the time without any progress after which the wait gives up.
struct WaitContext
{
    const AbortFlag *abortFlag = nullptr;
    WaitHook waitHook;
    int timeoutMs = 30000;

    bool aborted() const { return abortFlag && abortFlag->isSet(); }
};

// The longest single wait on a socket before the wait hook runs again.
inline constexpr int kWaitSliceMs = 10;

} // namespace loftwing::ftp
