/*
 * Hands local paths to the desktop: opening goes through QDesktopServices, and showing in the file
 * manager tries FileManagerService first and falls back to opening a folder.
 */
#include "gui/widgets/desktopfiles.h"

#include "platform/filemanagerservice.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace loftwing {

bool DesktopFiles::openWithDefaultProgram(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopFiles::showInFileManager(const QString &path)
{
    if (FileManagerService().showItems({path}))
        return true;
    // For a folder the folder itself is opened, for a file the folder that holds it.
    const QFileInfo item(path);
    return openWithDefaultProgram(item.isDir() ? item.absoluteFilePath() : item.absolutePath());
}

} // namespace loftwing
