/*
 * Drives the main window against a local pyftpdlib server and checks the session side of the
 * program: connecting, the login report in the log, stopping a slow login, disconnecting and the
 * log file written on close. SetUp installs a workspace wait hook. Each test then calls
 * startWindow, which starts the server with the given options, stores one project named "Web"
 * pointing at it, records it as the last account, and constructs and starts the window. Tests
 * trigger actions by name through window->actions() and read the resulting state from the session,
 * the status bar and the workspace log buffer.
 */
#include "core/base/programfolders.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/ftp/ftpclient.h"
#include "core/projects/passwordprotection.h"
#include "core/projects/projectfields.h"
#include "core/projects/projectpasswords.h"
#include "core/projects/projectstore.h"
#include "core/transfer/serversession.h"
#include "core/transfer/sessiondisplay.h"
#include "core/workspace/workspace.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/mainwindow/mainstatusbar.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/transfer/sessioncontroller.h"
#include "platform/desktopkeyring.h"
#include "support/ftptestservers.h"
#include "support/privatekeyring.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// The main window with one project pointing at a local pyftpdlib server.
class SessionWindowTest : public testing::Test
{
protected:
    // Members are built in declaration order, so m_home exists before m_store asks
    // ProgramFolders::settingsFile() for its path, and m_store exists before m_workspace is given
    // it; destruction runs in reverse.
    test::TemporaryHome m_home;
    // The folder the project's root setting points at.
    QTemporaryDir m_site;
    SettingsStore m_store{ProgramFolders::settingsFile()};
    Workspace m_workspace{m_store};
    test::RecordingPresenter m_presenter;
    test::PyftpdlibServer m_server;

    void SetUp() override
    {
        // Each call of the hook runs pending Qt events, so timers and socket signals can still
        // fire while a triggered action is running; the stop timer in
        // StopDuringASlowLoginEndsItAtOnce depends on this.
        m_workspace.setWaitHook([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
    }

    std::unique_ptr<MainWindow> startWindow(const test::PyftpdlibServer::Options &options, const QString &password)
    {
        // A start problem is only recorded as a failure, so setup goes on and the test still
        // reaches its own assertions and log output.
        const QString problem = m_server.start(options);
        if (!problem.isEmpty())
            ADD_FAILURE() << problem.toStdString();
        ProjectSettings settings = projectfields::newProjectSettings();
        settings.setString(QStringLiteral("root"), m_site.path());
        settings.setBool(QStringLiteral("cbPruefen"), false);
        settings.setString(QStringLiteral("url"), m_server.address());
        settings.setString(QStringLiteral("port"), QString::number(m_server.port()));
        settings.setString(QStringLiteral("user"), test::PyftpdlibServer::user());
        // The password is stored protected by the PasswordProtection taken from the same store the
        // window reads; with a keyring attached, LogsInWithThePasswordTheKeyringKeeps expects it
        // in the keyring and an empty "pw" in the project file.
        settings.setString(QStringLiteral("pw"), PasswordProtection::fromSettings(m_store).protect(password));
        settings.setString(QStringLiteral("usever"), QStringLiteral("1"));
        settings.setString(QStringLiteral("timeout"), QStringLiteral("10"));
        settings.setString(QStringLiteral("BandLimit"), QStringLiteral("500"));
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void, and this helper returns the window.
        EXPECT_TRUE(ProjectStore(m_store).create(QStringLiteral("Web"), settings));
        // The tests expect the window to come up with this project loaded, as the band limit check
        // right after startUp shows.
        m_store.writeString(settingskeys::Default, QStringLiteral("LastAccount"), QStringLiteral("Web"));
        auto window = std::make_unique<MainWindow>(m_workspace, &m_presenter);
        window->startUp();
        return window;
    }

    // Joins the workspace's log lines with newlines so tests can search for server replies and
    // print the whole log when an expectation fails.
    QString log() const { return const_cast<Workspace &>(m_workspace).logBuffer().lines().join(u'\n'); }
};

TEST_F(SessionWindowTest, ConnectShowsTheReportAndTheSessionUntilDisconnected)
{
    auto window = startWindow({}, test::PyftpdlibServer::password());
    MainStatusBar &bar = *window->statusPanels();
    EXPECT_TRUE(bar.bandLimitShown()) << "the project's limit shows at load";

    // The connect action returns only after the login attempt, since the very next check expects
    // the session to be logged in.
    window->actions().action(QStringLiteral("connectToServer"))->trigger();
    ServerSession &session = window->session().session();
    ASSERT_TRUE(session.isLoggedIn()) << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("Server Name     : ") + m_server.address())) << log().toStdString();
    // Replies are logged with a "< " prefix; 230 is the FTP reply for a completed login.
    EXPECT_TRUE(log().contains(QStringLiteral("< 230")));
    // The plain password must not appear anywhere in the logged dialogue.
    EXPECT_FALSE(log().contains(test::PyftpdlibServer::password())) << "no password in the log";
    // The connected time panel restarts at zero on each connection.
    EXPECT_EQ(bar.panelText(MainStatusBar::ConnectedTime), QStringLiteral("00:00:00"));
    EXPECT_TRUE(window->actions().action(QStringLiteral("stopClient"))->isEnabled());
    EXPECT_TRUE(window->session().display().trafficTimer()->isActive());

    // Disconnecting finishes later: the loop runs events in 20 ms slices until the session closes
    // or 5000 ms pass, so a hanging disconnect fails the checks below instead of blocking the
    // test.
    window->actions().action(QStringLiteral("stopClient"))->trigger();
    QElapsedTimer waited;
    waited.start();
    while (session.isSessionOpen() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(window->session().display().trafficTimer()->isActive());
    EXPECT_TRUE(bar.panelText(MainStatusBar::ConnectedTime).isEmpty());
    EXPECT_FALSE(window->actions().action(QStringLiteral("stopClient"))->isEnabled());
}

TEST_F(SessionWindowTest, LogsInWithThePasswordTheKeyringKeeps)
{
    test::PrivateKeyring keyring;
    const QString failure = keyring.start();
    // Where no private keyring can be started, the test is skipped instead of failed.
    if (!failure.isEmpty())
        GTEST_SKIP() << failure.toStdString();
    const test::PrivateKeyring::InThisProcess bus(keyring);
    // DesktopKeyring::open is given 15 seconds; a null result fails the test at the next line.
    const std::unique_ptr<DesktopKeyring> desktop = DesktopKeyring::open(std::chrono::seconds(15));
    ASSERT_TRUE(desktop) << "the Secret Service answers on the bus";
    m_store.attachKeyring(desktop.get());

    auto window = startWindow({}, test::PyftpdlibServer::password());
    // The keyring entry is named from the project and the settings key, and holds the plain
    // password.
    EXPECT_EQ(keyring.lookup(ProjectPasswords::entryName(QStringLiteral("Web"), QStringLiteral("pw"))),
              test::PyftpdlibServer::password());
    const ProjectContainer::ReadResult file = ProjectStore(m_store).readSettingsContainer(QStringLiteral("Web"));
    EXPECT_TRUE(ProjectSettings::fromBytes(file.data).value(QStringLiteral("pw")).isEmpty());

    window->actions().action(QStringLiteral("connectToServer"))->trigger();
    EXPECT_TRUE(window->session().session().isLoggedIn()) << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("< 230"))) << log().toStdString();
    // The window is destroyed and the keyring detached here, because desktop and keyring are
    // locals destroyed at the end of the test while m_store, a fixture member, outlives them.
    window.reset();
    m_store.attachKeyring(nullptr);
}

TEST_F(SessionWindowTest, AWrongPasswordLeavesTheServersRefusalInTheLog)
{
    auto window = startWindow({}, QStringLiteral("falsch"));
    window->actions().action(QStringLiteral("connectToServer"))->trigger();
    EXPECT_FALSE(window->session().session().isLoggedIn());
    // 530 is the FTP reply refusing a login; it must reach the log even though the session stays
    // logged out.
    EXPECT_TRUE(log().contains(QStringLiteral("< 530"))) << log().toStdString();
}

TEST_F(SessionWindowTest, StopDuringASlowLoginEndsItAtOnce)
{
    test::PyftpdlibServer::Options slow;
    slow.fault = QStringLiteral("slow");
    // With the "slow" fault the server holds its answers back for 3000 ms.
    slow.delayMs = 3000;
    auto window = startWindow(slow, test::PyftpdlibServer::password());
    // The single shot fires after 300 ms, inside the running connect action through the wait hook,
    // and triggers the stop action.
    QTimer::singleShot(300, window.get(), [&] { window->actions().action(QStringLiteral("stop"))->trigger(); });
    QElapsedTimer elapsed;
    elapsed.start();
    window->actions().action(QStringLiteral("connectToServer"))->trigger();
    // Under 2500 ms proves the stop ended the login well before the server's 3000 ms delay ran
    // out.
    EXPECT_LT(elapsed.elapsed(), 2500);
    EXPECT_FALSE(window->session().session().isLoggedIn());
    EXPECT_FALSE(window->session().client().connected());
}

TEST_F(SessionWindowTest, ClosingWritesTheLogIntoTheProjectFolder)
{
    auto window = startWindow({}, test::PyftpdlibServer::password());
    window->actions().action(QStringLiteral("connectToServer"))->trigger();
    // Closing the window is what writes the session log.
    window->close();
    const QStringList logs =
        QDir(ProgramFolders::projectFolder(QStringLiteral("Web"))).entryList({QStringLiteral("*.ftplog")});
    // On failure the message lists every file in the project folder.
    EXPECT_EQ(logs.size(), 1) << QDir(ProgramFolders::projectFolder(QStringLiteral("Web"))).entryList().join(u' ').toStdString();
}

} // namespace
