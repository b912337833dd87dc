#pragma once

#include "core/base/abortflag.h"
#include "core/base/waithook.h"

namespace loftwing {

// Waits the given milliseconds in slices of at most 10 ms, calling the wait hook between them,
// and returns early when the abort flag is set. Returns false when it ended by the abort flag.
bool pause(int milliseconds, const AbortFlag &abortFlag, const WaitHook &waitHook);

} // namespace loftwing
