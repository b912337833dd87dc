/*
 * Registers the handlers of the window's extras: desktop and start-menu launchers, the hotkey
 * list, a screenshot, the info box and a reachability test. The controller is a QObject child of
 * the main window and keeps references to the workspace, messages and actions, which must outlive
 * it. Launcher ticks are read from the special folders by showLauncherTicks and written back
 * through toggleLauncher or writeTickedLaunchers.
 */
#include "gui/tools/extrascontroller.h"

#include "core/base/fileops.h"
#include "core/base/messages.h"
#include "core/base/programfolders.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/tools/desktoplauncher.h"
#include "core/workspace/workspace.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/tools/hotkeysdialog.h"
#include "gui/tools/infobox.h"
#include "gui/tools/reachabilitydialog.h"
#include "gui/widgets/applicationicon.h"
#include "loftwing_version.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>

namespace loftwing {

namespace {

// The launchers and the places they stand for.
constexpr std::pair<const char *, const char *> kLaunchers[] = {{"desktopLink", "DESKTOP"},
                                                                {"startMenuLink", "START MENU"}};

} // namespace

// Each launcher action captures its own name and place, so one handler serves both entries of
// kLaunchers.
ExtrasController::ExtrasController(Workspace &workspace, Messages &messages, MainActions &actions,
                                   QMainWindow &window)
    : QObject(&window), m_workspace(workspace), m_messages(messages), m_actions(actions), m_window(window)
{
    for (const auto &[actionName, place] : kLaunchers)
        actions.setHandler(QLatin1String(actionName), [this, actionName, place] { toggleLauncher(actionName, place); });
    actions.setHandler(QStringLiteral("showHotKeys"), [this] { showHotKeys(); });
    actions.setHandler(QStringLiteral("screenshot"), [this] {
        const QString file = saveScreenshot();
        // An empty path means the grab or save failed; then no message is shown.
        if (file.isEmpty())
            return;
        m_messages.showInformation(QStringLiteral("Bildschirminhalt als Grafik im Ordner des Loftwing angelegt.\r\r")
                                   + file
                                   + QStringLiteral("\r\rSie können einer Mail an uns diese Grafik anfügen, um ein "
                                                    "Problem besser darzustellen."));
    });
    actions.setHandler(QStringLiteral("about"), [this] { showInfo(); });
    actions.setHandler(QStringLiteral("reachabilityTest"), [this] {
        // The test targets the host of the current project's configuration.
        ReachabilityDialog dialog(m_workspace.settings(), m_messages, m_workspace.project().config.host, &m_window);
        dialog.exec();
    });
}

// Ticks each launcher action when a launcher already exists in its special folder.
void ExtrasController::showLauncherTicks()
{
    for (const auto &[actionName, place] : kLaunchers)
        m_actions.action(QLatin1String(actionName))
            ->setChecked(desktoplauncher::exists(fileops::specialFolder(QLatin1String(place))));
}

bool ExtrasController::writeLauncher(const char *place)
{
    // The icon lies beside the data, so that a launcher finds it also when the program is not
    // installed.
    const QString icon = ProgramFolders::programFolder(QStringLiteral("loftwing.png"));
    // The icon file is rewritten at 128 pixels on every call before the launcher is written.
    applicationIcon().pixmap(128).save(icon, "PNG");
    return desktoplauncher::write(fileops::specialFolder(QLatin1String(place)), QCoreApplication::applicationFilePath(),
                                  icon);
}

void ExtrasController::toggleLauncher(const char *actionName, const char *place)
{
    // The action's tick has already changed with the click.
    if (m_actions.action(QLatin1String(actionName))->isChecked())
        writeLauncher(place);
    else
        desktoplauncher::remove(fileops::specialFolder(QLatin1String(place)));
}

// Writes a launcher for every ticked action, refreshing existing ones.
void ExtrasController::writeTickedLaunchers()
{
    for (const auto &[actionName, place] : kLaunchers) {
        if (m_actions.action(QLatin1String(actionName))->isChecked())
            writeLauncher(place);
    }
}

QString ExtrasController::saveScreenshot()
{
    // Uses the window's screen, or the primary screen if the window has none; with no screen at
    // all there is nothing to grab.
    QScreen *screen = m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QString file = ProgramFolders::programFolder(QStringLiteral("screen.png"));
    // Grabbing window id 0 captures the whole screen, not only this window; the file is
    // overwritten each time.
    if (!screen->grabWindow(0).save(file, "PNG"))
        return {};
    return file;
}

void ExtrasController::showHotKeys()
{
    // Lists every QAction found among the main window's children.
    HotKeysDialog dialog(m_window.findChildren<QAction *>(), &m_window);
    dialog.exec();
}

void ExtrasController::showInfo()
{
    // Holding Ctrl resizes the main window to 800 by 600 instead of showing the info box.
    if (QApplication::keyboardModifiers().testFlag(Qt::ControlModifier)) {
        m_window.resize(800, 600);
        return;
    }
    const QString webSite = m_workspace.settings().readString(settingskeys::Base, QStringLiteral("Webseite"));
    // The box has no parent, so it is a separate top-level window.
    auto *box = new InfoBox(QString::fromLatin1(kFileVersion), webSite);
    box->show();
}

} // namespace loftwing
