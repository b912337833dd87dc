#pragma once

#include <QObject>

class QMainWindow;

namespace loftwing {

class MainActions;
class Messages;
class Workspace;

// The small conveniences of the window: launchers on the desktop and in the applications menu,
// the key list, the screenshot, the information box, and the reachability test of the server.
class ExtrasController : public QObject
{
    Q_OBJECT
public:
    ExtrasController(Workspace &workspace, Messages &messages, MainActions &actions, QMainWindow &window);

    // At start: each launcher tick shows whether its launcher exists.
    void showLauncherTicks();
    // At close: every ticked launcher is written again, so that it starts the program in use.
    void writeTickedLaunchers();
    // "Bildschirminhalt als Grafik speichern": the screen as "screen.png" in the program folder.
    QString saveScreenshot();
    void showHotKeys();
    void showInfo();

private:
    void toggleLauncher(const char *actionName, const char *place);
    bool writeLauncher(const char *place);

    Workspace &m_workspace;
    Messages &m_messages;
    MainActions &m_actions;
    QMainWindow &m_window;
};

} // namespace loftwing
