// Automatic runs against a real FTP server: the program starts in the mode "once, then close",
// uploads what changed in each ticked project and closes its window without waiting for anyone.
#include "core/base/logbuffer.h"
#include "core/base/mainwindowsettings.h"
#include "core/base/programfolders.h"
#include "core/base/settingsstore.h"
#include "core/filelist/liststream.h"
#include "core/projects/passwordprotection.h"
#include "core/projects/projectfields.h"
#include "core/projects/projectstore.h"
#include "core/scheduler/schedulersettings.h"
#include "core/workspace/workspace.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/scheduler/schedulercontroller.h"
#include "gui/transfer/sessioncontroller.h"
#include "integration/clirunner.h"
#include "support/ftptestservers.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"
#include "support/testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

using test::writeFile;
using test::readFile;

// Turns the scheduler on in the "once, then close" mode with both countdowns off, so no dialog is
// left waiting for a click. It writes into the given store and must run before the MainWindow that
// reads it is built.
void storeModeOneWithoutCountdowns(SettingsStore &store)
{
    SchedulerSettings scheduler;
    scheduler.active = true;
    scheduler.mode = SchedulerSettings::OnceThenClose;
    scheduler.startCountdown = false;
    scheduler.endCountdown = false;
    scheduler.write(store);
}

// Starts the window as the program does and lets the pending automatic run go.
void startAndRun(MainWindow &window)
{
    SchedulerController &controller = window.scheduler();
    // The waits between the projects and before closing take no time here.
    controller.scheduler().hooks().wait = [](int) { QCoreApplication::processEvents(); };
    window.startUp();
    // startUp() leaves the run pending. onIdle() starts it, and processEvents() carries out the
    // step onIdle queued.
    controller.onIdle();
    QCoreApplication::processEvents();
}

class SchedulerEndToEndTest : public testing::Test
{
protected:
    // Declared first so that the temporary home is in place before ProgramFolders::settingsFile()
    // is asked for the store's path.
    test::TemporaryHome m_home;
    SettingsStore m_store{ProgramFolders::settingsFile()};
    Workspace m_workspace{m_store};
    test::RecordingPresenter m_presenter;
    // Started inside each test. When it cannot start, the test is skipped rather than failed.
    test::PyftpdlibServer m_server;

    // Creates a project that points at the test server, with the password stored in protected form
    // and cbPruefen on. It writes an empty file list, so no file under root is known yet and all
    // count as new. It ticks the project for automatic runs and creates the target folder inside
    // the server's root directory.
    void createProject(const QString &name, const QString &root, const QString &serverFolder)
    {
        ProjectSettings settings = projectfields::newProjectSettings();
        settings.setString(QStringLiteral("root"), root);
        settings.setString(QStringLiteral("url"), m_server.address());
        settings.setString(QStringLiteral("port"), QString::number(m_server.port()));
        settings.setString(QStringLiteral("user"), test::PyftpdlibServer::user());
        // The protection comes from the same store the program later reads, so the program can
        // turn the value back into the server password.
        settings.setString(QStringLiteral("pw"),
                           PasswordProtection::fromSettings(m_store).protect(test::PyftpdlibServer::password()));
        settings.setString(QStringLiteral("dir"), serverFolder);
        settings.setBool(QStringLiteral("cbPruefen"), true);
        ProjectStore store(m_store);
        ASSERT_TRUE(store.create(name, settings));
        ASSERT_TRUE(store.writeList(name, liststream::write({}, {})));
        store.setAutorun(name, true);
        ASSERT_TRUE(QDir().mkpath(m_server.rootFolder() + serverFolder));
    }
};

TEST_F(SchedulerEndToEndTest, ModeOneUploadsEveryTickedProjectAndClosesTheProgram)
{
    // An empty string means the server is running. Any other text is the reason it is not, and it
    // is passed on as the skip message.
    const QString failure = m_server.start();
    if (!failure.isEmpty())
        GTEST_SKIP() << failure.toStdString();

    QTemporaryDir alpha;
    QTemporaryDir beta;
    ASSERT_TRUE(writeFile(alpha.filePath(QStringLiteral("index.html")), "<html>Alpha</html>"));
    // The length 9 is given explicitly because the content has embedded NUL bytes that would cut a
    // plain char-literal constructor short. The subfolder checks that folders are created on the
    // server too.
    ASSERT_TRUE(writeFile(alpha.filePath(QStringLiteral("bilder/logo.gif")), QByteArray("GIF89a\0\1\2", 9)));
    ASSERT_TRUE(writeFile(beta.filePath(QStringLiteral("start.php")), "<?php echo 'Beta'; ?>"));
    createProject(QStringLiteral("Alpha"), alpha.path(), QStringLiteral("/alpha"));
    createProject(QStringLiteral("Beta"), beta.path(), QStringLiteral("/beta"));

    storeModeOneWithoutCountdowns(m_store);
    MainWindow window(m_workspace, &m_presenter);
    startAndRun(window);

    const QString server = m_server.rootFolder();
    EXPECT_EQ(readFile(server + QStringLiteral("/alpha/index.html")), QByteArray("<html>Alpha</html>"));
    EXPECT_EQ(readFile(server + QStringLiteral("/alpha/bilder/logo.gif")), QByteArray("GIF89a\0\1\2", 9));
    EXPECT_EQ(readFile(server + QStringLiteral("/beta/start.php")), QByteArray("<?php echo 'Beta'; ?>"));
    // A hidden window here means the program closed by itself after the last project, as the
    // chosen mode requires.
    EXPECT_FALSE(window.isVisible()) << "the program closed after the last project";
    // No message box was shown at all. If one was, its texts are printed to explain the failure.
    EXPECT_TRUE(m_presenter.shown().isEmpty()) << m_presenter.texts().join('\n').toStdString();

    // After the upload, each project's stored list must hold entries. Every entry must be UpToDate
    // and carry a non-empty sentText.
    for (const char *name : {"Alpha", "Beta"}) {
        const auto stored = ProjectStore(m_store).readListContainer(QLatin1String(name));
        const liststream::ReadResult list = liststream::read(stored.data);
        ASSERT_FALSE(list.entries.empty()) << name;
        for (const FileEntry &entry : list.entries) {
            EXPECT_EQ(entry.state, EntryState::UpToDate) << name << " " << entry.entryName.toStdString();
            EXPECT_FALSE(entry.sentText.isEmpty()) << name << " " << entry.entryName.toStdString();
        }
    }
}

// A project made on the command line, ticked in the scheduler: nothing in its run waits for a
// person, and a message that does come up goes to the log and closes itself.
TEST(SchedulerUnattendedTest, AProjectFromTheCommandLineRunsUnattendedAndTheWindowCloses)
{
    // This test builds its own objects instead of using the fixture, because the projects are made
    // by the command-line program. The settings store is opened only after those runs have written
    // to the home.
    test::TemporaryHome home;
    test::PyftpdlibServer server;
    const QString failure = server.start();
    if (!failure.isEmpty())
        GTEST_SKIP() << failure.toStdString();
    QTemporaryDir site;
    ASSERT_TRUE(writeFile(site.filePath(QStringLiteral("index.html")), "<html>neu</html>"));
    ASSERT_TRUE(QDir().mkpath(server.rootFolder() + QStringLiteral("/www")));
    // The password reaches the command-line program on standard input and ends with a newline.
    const test::CliResult created = test::runCli(
        home.path(),
        {"new", "Neu", "--root", site.path(), "--host", server.address(), "--port", QString::number(server.port()),
         "--user", test::PyftpdlibServer::user(), "--dir", "/www", "--password-stdin"},
        test::PyftpdlibServer::password().toUtf8() + '\n');
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    // A second project whose list went missing: its warning must not hold up the run.
    ASSERT_EQ(test::runCli(home.path(), {"new", "Ohne", "--root", site.path(), "--host", server.address(), "--port",
                                         QString::number(server.port()), "--user", test::PyftpdlibServer::user(),
                                         "--dir", "/www"})
                  .exitCode,
              0);
    ASSERT_TRUE(QFile::remove(home.file(QStringLiteral("Config/Ohne/Dateien.zip"))));

    // Opened after both command-line runs, so the store sees the two projects when they are
    // ticked.
    SettingsStore store{ProgramFolders::settingsFile()};
    ProjectStore(store).setAutorun(QStringLiteral("Neu"), true);
    ProjectStore(store).setAutorun(QStringLiteral("Ohne"), true);
    storeModeOneWithoutCountdowns(store);
    Workspace workspace{store};
    test::RecordingPresenter presenter;
    MainWindow window(workspace, &presenter);
    QStringList logged;
    // Collects every appended log line, from first to last inclusive, in the order they arrive.
    QObject::connect(&workspace.logBuffer(), &LogBuffer::linesAppended, [&](qsizetype first, qsizetype last) {
        for (qsizetype line = first; line <= last; ++line)
            logged.append(workspace.logBuffer().line(line));
    });
    // Shown first so that the later isVisible() check proves the window actually closed, not that
    // it was never opened.
    window.show();
    startAndRun(window);

    EXPECT_EQ(readFile(server.rootFolder() + QStringLiteral("/www/index.html")), QByteArray("<html>neu</html>"));
    EXPECT_FALSE(window.isVisible()) << "the program closed after the last project";
    // Messages do appear here. The loop checks that each one closes itself after between 1 and 10
    // seconds instead of waiting for a person.
    ASSERT_FALSE(presenter.shown().isEmpty());
    for (const test::RecordingPresenter::Shown &box : presenter.shown()) {
        EXPECT_GT(box.seconds, 0) << "waits for a person: " << box.text.toStdString();
        EXPECT_LE(box.seconds, 10) << box.text.toStdString();
    }
    // The messages and the password nobody could give are in the session log.
    const QString log = logged.join(u'\n');
    // Log lines for messages start with "!". The password request is logged instead of asked.
    EXPECT_TRUE(log.contains(QStringLiteral("! Die Dateiliste zum Projekt Ohne ist nicht vorhanden"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("! Password für Server: im automatischen Lauf fragt niemand")))
        << log.toStdString();
}

} // namespace
