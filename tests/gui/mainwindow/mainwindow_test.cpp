#include "core/base/mainwindowsettings.h"
#include "core/base/programfolders.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/base/windowplacement.h"
#include "core/filelist/liststream.h"
#include "core/projects/projectstore.h"
#include "core/workspace/workspace.h"
#include "gui/mainwindow/logpanel.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/mainwindow/mainstatusbar.h"
#include "gui/mainwindow/mainwindow.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QComboBox>
#include <QProgressBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QStatusTipEvent>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

class MainWindowTest : public testing::Test
{
protected:
    test::TemporaryHome m_home;
    SettingsStore m_store{ProgramFolders::settingsFile()};
    Workspace m_workspace{m_store};
    test::RecordingPresenter m_presenter;

    std::unique_ptr<MainWindow> startWindow()
    {
        auto window = std::make_unique<MainWindow>(m_workspace, &m_presenter);
        window->startUp();
        return window;
    }

    static bool checked(MainWindow &window, const char *name)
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
    EXPECT_EQ(m_store.readString(settingskeys::Base, QStringLiteral("caption")), window->windowTitle());
    EXPECT_EQ(window->statusPanels()->panelText(MainStatusBar::Status), QStringLiteral("Hinweis"));
    EXPECT_EQ(window->statusPanels()->panelText(MainStatusBar::RemainingTime), QStringLiteral("00:00:00"));
    EXPECT_TRUE(window->isFileListMode());
    EXPECT_TRUE(QDir(ProgramFolders::configFolder()).exists());
}

TEST_F(MainWindowTest, StartEmptiesTheTempFolder)
{
    QDir().mkpath(ProgramFolders::programFolder(QStringLiteral("temp")));
    QFile leftover(ProgramFolders::programFolder(QStringLiteral("temp/alt.html")));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    auto window = startWindow();
    EXPECT_FALSE(leftover.exists());
}

TEST_F(MainWindowTest, ClosingAndReopeningKeepsPlacementAndMenuTicks)
{
    {
        auto window = startWindow();
        window->setGeometry(QRect(40, 50, 800, 560));
        window->actions().action(QStringLiteral("minimizeToTray"))->trigger();
        window->actions().action(QStringLiteral("hintsAtPointer"))->trigger();
        window->actions().action(QStringLiteral("transferModeBinary"))->trigger();
        window->actions().action(QStringLiteral("showLog"))->trigger(); // hides the log panel
        window->close();
    }
    auto window = startWindow();
    EXPECT_EQ(window->geometry(), QRect(40, 50, 800, 560));
    EXPECT_TRUE(checked(*window, "minimizeToTray"));
    EXPECT_FALSE(checked(*window, "hintsAtPointer"));
    EXPECT_TRUE(checked(*window, "transferModeBinary"));
    EXPECT_FALSE(checked(*window, "transferModeAuto"));
    EXPECT_FALSE(checked(*window, "showLog"));
    EXPECT_FALSE(window->actions().action(QStringLiteral("fileNamesAtPointer"))->isEnabled()) << "needs tooltips on";
}

TEST_F(MainWindowTest, StoredStartSettingsAndTheProjectsKeepAliveAreApplied)
{
    MainWindowSettings settings = MainWindowSettings::read(m_store);
    settings.logPanelAlign = QStringLiteral("alTop");
    settings.loadNoProjectAtStart = true;
    settings.keepClientConnection = false;
    ASSERT_TRUE(settings.write(m_store));
    ASSERT_TRUE(WindowPlacement::write(m_store, settingskeys::Default, WindowPlacement::Minimized, QRect(30, 40, 900, 600)));
    QTemporaryDir site;
    ProjectStore projects(m_store);
    ASSERT_TRUE(projects.create(QStringLiteral("Seite"),
                                ProjectSettings::fromBytes("root=" + site.path().toUtf8() + "/\r\nnoop=true\r\n")));
    ASSERT_TRUE(projects.writeList(QStringLiteral("Seite"), liststream::write({}, {})));
    m_store.writeString(settingskeys::Default, QStringLiteral("LastAccount"), QStringLiteral("Seite"));

    auto window = startWindow();
    EXPECT_TRUE(window->isMinimized());
    const auto *splitter = qobject_cast<QSplitter *>(window->logPanel()->parentWidget());
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->indexOf(window->logPanel()), 0) << "the log panel stands on top";
    EXPECT_EQ(window->projectList()->currentIndex(), -1) << "no project loaded, none shown";
    EXPECT_TRUE(m_workspace.currentProject().isEmpty());

    window->projectList()->setCurrentIndex(0);
    emit window->projectList()->activated(0); // as a pick by the user
    EXPECT_EQ(m_workspace.currentProject(), QStringLiteral("Seite"));
    EXPECT_TRUE(checked(*window, "keepClientConnection")) << "the project's keep-alive setting ticks the menu";
}

TEST_F(MainWindowTest, AChosenSkinSurvivesARestart)
{
    {
        auto window = startWindow(); // ships the skins into the program folder
        MainWindowSettings settings = MainWindowSettings::read(m_store);
        settings.skinFile = ProgramFolders::programFolder(QStringLiteral("Skins/dunkel.ssk"));
        settings.skinActive = true;
        ASSERT_TRUE(QFile::exists(settings.skinFile));
        window->close();
        ASSERT_TRUE(settings.write(m_store));
    }
    {
        auto window = startWindow();
        EXPECT_TRUE(checked(*window, "useSkin"));
        window->actions().action(QStringLiteral("useSkin"))->trigger(); // switched off
        EXPECT_FALSE(checked(*window, "useSkin"));
        window->close();
    }
    auto window = startWindow();
    EXPECT_FALSE(checked(*window, "useSkin")) << "off stays off";
    EXPECT_EQ(MainWindowSettings::read(m_store).skinFile, ProgramFolders::programFolder(QStringLiteral("Skins/dunkel.ssk")));
}

TEST_F(MainWindowTest, HintsGoToTheStatusLineOnlyWhileSwitchedOn)
{
    auto window = startWindow();
    QStatusTipEvent hint(QStringLiteral("Neue Dateien im Stammordner suchen"));
    QApplication::sendEvent(window.get(), &hint);
    EXPECT_EQ(window->statusPanels()->panelText(MainStatusBar::Status), hint.tip());

    window->actions().action(QStringLiteral("hintsInStatusBar"))->trigger();
    QStatusTipEvent other(QStringLiteral("Das Programm beenden"));
    QApplication::sendEvent(window.get(), &other);
    EXPECT_EQ(window->statusPanels()->panelText(MainStatusBar::Status), hint.tip());
}

TEST_F(MainWindowTest, RefusesSizesBelowSixHundredByFourHundred)
{
    auto window = startWindow();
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
    actions.setHandler(QStringLiteral("searchNewFiles"), [&] { ++searches; });
    actions.setHandler(QStringLiteral("saveList"), [&] { ++saves; });
    actions.setHandler(QStringLiteral("reloadRemote"), [&] { ++clientReloads; });
    actions.setEnabledWhen(QStringLiteral("reloadRemote"), true);

    {
        BusyGuard busy(m_workspace);
        actions.action(QStringLiteral("searchNewFiles"))->trigger();
        actions.action(QStringLiteral("saveList"))->trigger();
    }
    EXPECT_EQ(searches, 0);
    EXPECT_EQ(saves, 1);

    actions.action(QStringLiteral("searchNewFiles"))->trigger();
    EXPECT_EQ(searches, 1);
    actions.action(QStringLiteral("reloadRemote"))->trigger();
    EXPECT_EQ(clientReloads, 0) << "client actions only run in client mode";
}

TEST_F(MainWindowTest, ActionsFollowWhatTheyNeed)
{
    auto window = startWindow();
    window->onIdle();
    EXPECT_FALSE(window->actions().action(QStringLiteral("backupConfiguration"))->isEnabled()) << "no project yet";
    for (const char *name : {"restoreConfiguration", "stop", "quit", "showLog"})
        EXPECT_TRUE(window->actions().action(QLatin1String(name))->isEnabled()) << name;
}

TEST_F(MainWindowTest, StopSetsTheAbortFlagAndSuspendClosesTheWindow)
{
    auto window = startWindow();
    window->actions().action(QStringLiteral("stop"))->trigger();
    EXPECT_TRUE(m_workspace.abortFlag().isSet());
    m_workspace.abortFlag().clear();

    window->show();
    window->onSuspendRequested();
    EXPECT_TRUE(m_workspace.abortFlag().isSet());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(m_workspace.logBuffer().lines().last().endsWith(
        QStringLiteral("Fehler  ! Powerdown Nachricht von Windows, Programm wird abgebrochen.")));
}

} // namespace
