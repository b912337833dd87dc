#pragma once

#include <QString>
#include <QUrl>

namespace loftwing {

class Messages;

// The topics of the help: anchors of the help page ("index.html#Einrichten"). Each window or
// dialog with a "Hilfe" entry or F1 opens its own; the main window opens the start of the page.
namespace helptopic {
inline constexpr char kProjectSetup[] = "Einrichten"; // first-project window, F1 in the project manager
inline constexpr char kProjectSettings[] = "Einstellungen"; // "Hilfe" in the project manager
inline constexpr char kExclusions[] = "Ausschluss";
inline constexpr char kScheduler[] = "Zeitplaner";
inline constexpr char kTroubleshooting[] = "Problemloesung"; // the log manager, the reachability test
inline constexpr char kEditor[] = "EditorundBildbetrachter"; // the editor and the image window
} // namespace helptopic

// Where the help is: "Loftwing.html" or "help/index.html" in the program folder (a portable
// installation may carry its own), else "help/index.html" in the installed data folder
// (<prefix>/share/loftwing, or the source tree's "data" for a program run from the build tree).
// An empty URL when there is none; else the file's URL with the topic as its fragment.
QUrl helpUrl(const QString &topic = QString());

// Opens the help in the desktop's browser at the topic, or in the program's help window when no
// browser can be started; tells the user when there is no help.
void openHelpTopic(Messages &messages, const QString &topic = QString());

} // namespace loftwing
