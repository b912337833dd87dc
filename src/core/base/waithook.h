#pragma once

#include <functional>

namespace loftwing {

// Called between the short slices of every wait of the program logic. The window program
// processes its pending window events here, so that it repaints and "Stop" can be pressed; the
// command-line program and tests do nothing.
using WaitHook = std::function<void()>;

} // namespace loftwing
