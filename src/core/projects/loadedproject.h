#pragma once

#include "core/projects/projectconfig.h"
#include "core/projects/projectsettings.h"

#include <QString>

namespace loftwing {

// The project loaded in the main window: its settings, its configuration (exclusion rules and
// the rest of what a search and check need) and where its local files are.
struct LoadedProject
{
    QString name; // CurrentProject: empty while none is loaded
    ProjectSettings settings;
    ProjectConfig config;
    // RootFolder: the local root folder with a trailing "/"; empty when not set or missing.
    QString rootFolder;
    bool rootFolderExists = false;
    // A password the keyring could not give at loading. Settings saved from here on would hold
    // no such password, and saving them would remove it from the keyring, so they are not saved.
    QString keyringProblem;
};

} // namespace loftwing
