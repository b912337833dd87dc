#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace loftwing {

// Asks for the local root folder of a project: given the folder to start in (used when it
// exists), gives the chosen folder or an empty text when the user cancelled.
using FolderChooser = std::function<QString(const QString &startFolder)>;

// The folder browser of the project dialogs: window title "Homepage Ordner auswählen", the
// request to pick or create the folder above a folder view with a name field, button "ok".
QString chooseHomepageFolder(QWidget *parent, const QString &startFolder);

} // namespace loftwing
