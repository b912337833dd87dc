#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace loftwing {

class Messages;

// Asks for the local root folder of a project: given the folder to start in (used when it
// exists), gives the chosen folder or an empty text when the user cancelled.
using FolderChooser = std::function<QString(const QString &startFolder)>;

// The folder browser of the project dialogs: window title "Homepage Ordner auswählen", the
// request to pick or create the folder above a folder view with a name field, button "ok".
QString chooseHomepageFolder(QWidget *parent, const QString &startFolder);

// Opens the help topic in the browser; without a help file it says so for 5 seconds.
void openHelpTopic(Messages &messages, const QString &topic);

} // namespace loftwing
