#pragma once

namespace loftwing {

// The tag every action of the main window carries; it decides when the action may run.
enum class ActionTag {
    Always = 0,   // runs in every mode and while busy
    FileList = 1, // only in file-list mode and not while busy
    Client = 2,   // only in client mode
    Save = 3,     // saving the file list: always, even while busy
};

enum class WindowMode { FileList, Client };

// True when an action with this tag may run now.
constexpr bool actionMayRun(ActionTag tag, WindowMode mode, bool busy)
{
    switch (tag) {
    case ActionTag::FileList:
        return mode == WindowMode::FileList && !busy;
    case ActionTag::Client:
        return mode == WindowMode::Client;
    case ActionTag::Always:
    case ActionTag::Save:
        return true;
    }
    return true;
}

} // namespace loftwing
