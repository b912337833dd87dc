/*
 * Tests the main window TForm1 against a workspace built on a settings file inside a temporary
 * home, with a recording presenter passed to the window. Every test gets its window from
 * startWindow, which constructs it and runs InitIdle, so menus, panels, stored placement and the
 * temp-folder cleanup are in place before any check. The tests then drive the window through its
 * named actions and events. They read the results back from the status panels, the action states,
 * the workspace and the settings store.
 */
#include "core/shell/programfolders.h"
#include "core/shell/settingskeys.h"
#include "core/shell/settingsstore.h"
#include "core/shell/workspace.h"
#include "gui/shell/mainactions.h"
#include "gui/shell/mainstatusbar.h"
#include "gui/shell/tform1.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusTipEvent>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

class MainWindowTest : public testing::Test
{
protected:
    // Members are built in declaration order, so the temporary home exists before the store opens
    // ProgramFolders::settingsFile(), and the store exists before the workspace takes it;
    // reordering these fields would hand one of them something not yet built.
    test::TemporaryHome m_home;
    SettingsStore m_store{ProgramFolders::settingsFile()};
    Workspace m_workspace{m_store};
    test::RecordingPresenter m_presenter;

    // The window is given the fixture's workspace and presenter, which outlive every window a test
    // creates; InitIdle has to run before the checks, since it does the start-up work the tests
    // look at.
    std::unique_ptr<TForm1> startWindow()
    {
        auto window = std::make_unique<TForm1>(m_workspace, &m_presenter);
        window->InitIdle();
        return window;
    }

    // Looks the action up by object name and dereferences it unchecked, so a misspelt name crashes
    // the test instead of failing it.
    static bool checked(TForm1 &window, const char *name)
    {
        return window.actions().action(QLatin1String(name))->isChecked();
    }
};

TEST_F(MainWindowTest, ShowsTheMenusPanelsAndVersionCaption)
{
    auto window = startWindow();
    QStringList menus;
    for (QAction *menu : window->menuBar()->actions())
        menus << menu->text();
    EXPECT_EQ(menus, (QStringList{"Programm", "Ansicht", "Projekte", "Zeitplaner", "Protokolle", "Datensicherung",
                                  "ftp - client", "Problemlösung", "Info"}));
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("   Loftwing  2.")));
    // The caption is also stored under the Base settings key and must match the title exactly.
    EXPECT_EQ(m_store.readString(settingskeys::Base, QStringLiteral("caption")), window->windowTitle());
    EXPECT_EQ(window->statusPanels()->panelText(MainStatusBar::Status), QStringLiteral("Hinweis"));
    EXPECT_EQ(window->statusPanels()->panelText(MainStatusBar::RemainingTime), QStringLiteral("00:00:00"));
    EXPECT_TRUE(window->isFileListMode());
    EXPECT_TRUE(QDir(ProgramFolders::ConfigFolder()).exists());
}

TEST_F(MainWindowTest, StartEmptiesTheTempFolder)
{
    // A leftover file is placed in the temp folder before the window starts, so its absence
    // afterwards proves that start-up emptied the folder.
    QDir().mkpath(ProgramFolders::ProgramFolder(QStringLiteral("temp")));
    QFile leftover(ProgramFolders::ProgramFolder(QStringLiteral("temp/alt.html")));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    auto window = startWindow();
    EXPECT_FALSE(leftover.exists());
}

TEST_F(MainWindowTest, ClosingAndReopeningKeepsPlacementAndMenuTicks)
{
    {
        // The inner block destroys this window before the second one is built, so the second can
        // only get the placement and ticks from what closing wrote to the settings file.
        auto window = startWindow();
        window->setGeometry(QRect(40, 50, 800, 560));
        window->actions().action(QStringLiteral("iMinToTray"))->trigger();
        window->actions().action(QStringLiteral("iHint"))->trigger();
        window->actions().action(QStringLiteral("itb12"))->trigger();
        window->actions().action(QStringLiteral("ALogBuffer"))->trigger(); // hides the log panel
        window->close();
    }
    auto window = startWindow();
    EXPECT_EQ(window->geometry(), QRect(40, 50, 800, 560));
    EXPECT_TRUE(checked(*window, "iMinToTray"));
    EXPECT_FALSE(checked(*window, "iHint"));
    EXPECT_TRUE(checked(*window, "itb12"));
    EXPECT_FALSE(checked(*window, "itb13"));
    EXPECT_FALSE(checked(*window, "ALogBuffer"));
    EXPECT_FALSE(window->actions().action(QStringLiteral("iTooltip"))->isEnabled()) << "needs tooltips on";
}

TEST_F(MainWindowTest, HintsGoToTheStatusLineOnlyWhileSwitchedOn)
{
    auto window = startWindow();
    QStatusTipEvent hint(QStringLiteral("Neue Dateien im Stammordner suchen"));
    QApplication::sendEvent(window.get(), &hint);
    EXPECT_EQ(window->statusPanels()->panelText(MainStatusBar::Status), hint.tip());

    // isbHint switches hints off; the next tip must leave the status panel showing the first tip.
    window->actions().action(QStringLiteral("isbHint"))->trigger();
    QStatusTipEvent other(QStringLiteral("Das Programm beenden"));
    QApplication::sendEvent(window.get(), &other);
    EXPECT_EQ(window->statusPanels()->panelText(MainStatusBar::Status), hint.tip());
}

TEST_F(MainWindowTest, RefusesSizesBelowSixHundredByFourHundred)
{
    auto window = startWindow();
    // One pixel under the limit each way; the window's minimum size keeps both dimensions at or
    // above it.
    window->resize(599, 399);
    EXPECT_GE(window->width(), 600);
    EXPECT_GE(window->height(), 400);
}

TEST_F(MainWindowTest, FileListActionsAreRefusedWhileBusyButSavingIsNot)
{
    auto window = startWindow();
    MainActions &actions = window->actions();
    int searches = 0;
    int saves = 0;
    int clientReloads = 0;
    // The handlers are replaced with counters, so triggering an action only counts and does no
    // real work.
    actions.setHandler(QStringLiteral("ListeGetNewfiles"), [&] { ++searches; });
    actions.setHandler(QStringLiteral("ASave"), [&] { ++saves; });
    actions.setHandler(QStringLiteral("ARemoteReload"), [&] { ++clientReloads; });
    // Forcing ARemoteReload enabled means a zero count at the end cannot come from a disabled
    // action.
    actions.setEnabledWhen(QStringLiteral("ARemoteReload"), true);

    {
        // While the guard lives the workspace counts as busy: the file-list search is refused and
        // saving still runs; leaving the block ends the busy state, so the next search is counted.
        BusyGuard busy(m_workspace);
        actions.action(QStringLiteral("ListeGetNewfiles"))->trigger();
        actions.action(QStringLiteral("ASave"))->trigger();
    }
    EXPECT_EQ(searches, 0);
    EXPECT_EQ(saves, 1);

    actions.action(QStringLiteral("ListeGetNewfiles"))->trigger();
    EXPECT_EQ(searches, 1);
    actions.action(QStringLiteral("ARemoteReload"))->trigger();
    EXPECT_EQ(clientReloads, 0) << "client actions only run in client mode";
}

TEST_F(MainWindowTest, ActionsWithoutTheirFeatureStayDisabled)
{
    auto window = startWindow();
    // Runs the idle update that sets each action's enabled state before the states are read.
    window->ApplicationEvents1Idle();
    for (const char *name : {"ABackupAcc", "ARestore"})
        EXPECT_FALSE(window->actions().action(QLatin1String(name))->isEnabled()) << name;
    for (const char *name : {"AAbbruch", "ABeenden", "ALogBuffer"})
        EXPECT_TRUE(window->actions().action(QLatin1String(name))->isEnabled()) << name;
}

TEST_F(MainWindowTest, StopSetsTheAbortFlagAndSuspendClosesTheWindow)
{
    auto window = startWindow();
    // AAbbruch sets the abort flag; clearing it afterwards makes the later check prove that
    // onSuspendRequested sets it by itself.
    window->actions().action(QStringLiteral("AAbbruch"))->trigger();
    EXPECT_TRUE(m_workspace.abortFlag().isSet());
    m_workspace.abortFlag().clear();

    // The window is shown first, so being invisible afterwards proves the suspend request took it
    // down.
    window->show();
    window->onSuspendRequested();
    EXPECT_TRUE(m_workspace.abortFlag().isSet());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(m_workspace.logBuffer().lines().last().endsWith(
        QStringLiteral("Fehler  ! Powerdown Nachricht von Windows, Programm wird abgebrochen.")));
}

} // namespace
