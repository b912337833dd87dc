#pragma once

#include <QString>

namespace loftwing {

// What the desktop does with a local file or folder: open it with the program the desktop has
// for its kind, or show it in the file manager. Windows take it by reference, so that tests can
// note the requests instead of starting programs.
class DesktopFiles
{
public:
    virtual ~DesktopFiles() = default;

    // Opens the file or folder with the desktop's default program for it (a folder in the file
    // manager); false when no program could be started.
    virtual bool openWithDefaultProgram(const QString &path);
    // Shows the file or folder selected in the file manager (org.freedesktop.FileManager1); where
    // no file manager answers that, opens the folder that holds a file, or the folder itself, with
    // the desktop's default program. False when neither worked.
    virtual bool showInFileManager(const QString &path);
};

} // namespace loftwing
