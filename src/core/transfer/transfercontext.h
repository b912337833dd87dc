#pragma once

#include "core/base/actiongate.h"
#include "core/base/clock.h"

#include <functional>

namespace loftwing {

class BusyState;
class RunControl;
class SessionLogBook;
class SettingsStore;
class StatusDisplay;
struct LoadedProject;

// What the code that talks to the server works with, besides the engine itself: the loaded
// project (its connection settings; a trusted certificate is added to it), the settings store
// its project is kept in, the run control that stops a request, the busy state a connection
// holds, the session log, the status line and progress bar, the clock for log stamps and
// timers, and the window's mode (file list or client), which decides what the session does
// while idle.
struct TransferContext
{
    LoadedProject &project;
    SettingsStore &settings;
    RunControl &runControl;
    BusyState &busy;
    SessionLogBook &log;
    StatusDisplay &status;
    const Clock &clock;
    std::function<WindowMode()> windowMode;
};

} // namespace loftwing
