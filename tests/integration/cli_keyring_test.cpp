// Passwords in a real keyring: gnome-keyring-daemon on a private session bus, loftwing-cli run
// as a user runs it on a desktop.

#include "clirunner.h"
#include "core/base/programfolders.h"
#include "core/base/settingsstore.h"
#include "core/projects/passwordprotection.h"
#include "core/projects/projectpasswords.h"
#include "core/projects/projectstore.h"
#include "support/ftptestservers.h"
#include "support/privatekeyring.h"
#include "support/temporaryhome.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

using test::CliResult;
using test::PyftpdlibServer;

// The project name shared by every command in these tests.
const QString kProject = QStringLiteral("Seite");
// The line "show" prints when the password is kept in the keyring.
const QString kKeyringLine = QStringLiteral("Kennwort pw: im Schlüsselbund\n");
// The line "show" prints when the password is kept in the project file.
const QString kFileLine = QStringLiteral("Kennwort pw: in der Projektdatei\n");

// A program folder, the private keyring and an FTP server whose password the project keeps.
class CliKeyringTest : public testing::Test
{
protected:
    // One data folder serves both runners, so desktop and session-less runs see the same project.
    test::TemporaryHome m_home;
    // A keyring on its own session bus; its environment is what lets onDesktop reach it.
    test::PrivateKeyring m_keyring;
    PyftpdlibServer m_server;
    QTemporaryDir m_site;

    void SetUp() override
    {
        // GTEST_SKIP in SetUp skips the test body too, so tests run only when both the keyring and
        // the FTP server are up.
        const QString keyringFailure = m_keyring.start();
        if (!keyringFailure.isEmpty())
            GTEST_SKIP() << keyringFailure.toStdString();
        const QString serverFailure = m_server.start();
        if (!serverFailure.isEmpty())
            GTEST_SKIP() << serverFailure.toStdString();
    }

    // loftwing-cli on the desktop with the keyring.
    CliResult onDesktop(const QStringList &arguments, const QByteArray &input = {}) const
    {
        // Starts from the keyring's environment, which carries the session bus, then points the
        // CLI at the test's data folder.
        QProcessEnvironment environment = m_keyring.environment();
        environment.insert(QStringLiteral("LOFTWING_HOME"), m_home.path());
        return test::runCliProgram(QStringLiteral(LOFTWING_CLI_PATH), environment, arguments, input);
    }

    // loftwing-cli without a session bus, as cron runs it.
    CliResult withoutSession(const QStringList &arguments, const QByteArray &input = {}) const
    {
        // Uses the plain CLI environment without the keyring's variables, so no keyring is
        // reachable.
        return test::runCli(m_home.path(), arguments, input);
    }

    QStringList newProject() const
    {
        // The password is not among these arguments; callers pass it as a stdin line for
        // "--password-stdin".
        return {QStringLiteral("new"),  kProject,           QStringLiteral("--root"),   m_site.path(),
                QStringLiteral("--host"), m_server.host(),  QStringLiteral("--user"),   PyftpdlibServer::user(),
                QStringLiteral("--port"), QString::number(m_server.port()), QStringLiteral("--type"),
                QStringLiteral("1"),    QStringLiteral("--password-stdin")};
    }

    std::optional<QString> keyringPassword() const
    {
        // Reads the entry named from the project and the "pw" key; std::nullopt means the keyring
        // holds no such entry.
        return m_keyring.lookup(ProjectPasswords::entryName(kProject, QStringLiteral("pw")));
    }

    // The files of the program folder that hold the password, plain or scrambled; the project
    // file is looked into unpacked.
    QStringList filesHoldingThePassword() const
    {
        // Opens the settings through ProgramFolders as this process resolves them, so it reads the
        // same store as the CLI.
        SettingsStore store(ProgramFolders::settingsFile());
        const QByteArray plain = PyftpdlibServer::password().toUtf8();
        // The scrambled form is what PasswordProtection would write, so a protected copy in the
        // project settings is caught as well as a plain one.
        const QByteArray scrambled = PasswordProtection::fromSettings(store).protect(PyftpdlibServer::password()).toUtf8();
        QStringList holding;
        // A raw byte scan of every file, hidden ones and subfolders included; a packed project
        // file would hide the password, hence the unpacked check below.
        QDirIterator files(m_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(plain))
                holding.append(file.fileName());
        }
        // The project settings are read unpacked from their container and reported under the
        // project's settings-file path.
        const QByteArray settings = ProjectStore(store).readSettingsContainer(kProject).data;
        if (settings.contains(plain) || settings.contains(scrambled))
            holding.append(ProjectStore::settingsFile(kProject));
        return holding;
    }
};

TEST_F(CliKeyringTest, ANewProjectsPasswordIsInTheKeyringNotInItsFilesAndTheCliLogsInWithIt)
{
    // Created with the keyring reachable, so the password must go there rather than into the
    // project file.
    const CliResult created = onDesktop(newProject(), PyftpdlibServer::password().toUtf8() + '\n');
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();

    EXPECT_EQ(keyringPassword(), PyftpdlibServer::password());
    // An empty list means no file holds the password, plain or scrambled.
    EXPECT_EQ(filesHoldingThePassword(), QStringList());

    const CliResult shown = onDesktop({QStringLiteral("show"), kProject});
    EXPECT_TRUE(shown.out.contains(kKeyringLine)) << shown.out.toStdString();
    EXPECT_TRUE(shown.out.contains(QStringLiteral("\npw=********\n"))) << shown.out.toStdString();
    EXPECT_FALSE(shown.out.contains(PyftpdlibServer::password()));

    const CliResult connected = onDesktop({QStringLiteral("connect"), kProject});
    EXPECT_EQ(connected.exitCode, 0) << connected.out.toStdString() << connected.err.toStdString();
    EXPECT_TRUE(connected.out.contains(QLatin1String("< 230"))) << connected.out.toStdString();
    EXPECT_FALSE(connected.out.contains(ProjectPasswords::noKeyringNotice().mid(2)));

    // Without the session the password cannot be had, and the program says so.
    const CliResult cron = withoutSession({QStringLiteral("show"), kProject});
    // Without a session the project file holds no password and the keyring cannot be reached, and
    // "show" reports both.
    EXPECT_TRUE(cron.out.contains(QStringLiteral("Kennwort pw: keines in der Projektdatei (kein Schlüsselbund erreichbar)")))
        << cron.out.toStdString();
    const CliResult cronConnect = withoutSession({QStringLiteral("connect"), kProject});
    EXPECT_TRUE(cronConnect.out.contains(ProjectPasswords::noKeyringNotice().mid(2))) << cronConnect.out.toStdString();
}

TEST_F(CliKeyringTest, APasswordKeptInTheProjectFileMovesIntoTheKeyringAtTheNextSave)
{
    // Created without a session, so the password can only be stored in the project file.
    const CliResult created = withoutSession(newProject(), PyftpdlibServer::password().toUtf8() + '\n');
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    EXPECT_TRUE(withoutSession({QStringLiteral("show"), kProject}).out.contains(kFileLine));
    EXPECT_EQ(keyringPassword(), std::nullopt);

    // Showing the project on the desktop does not move the password; only a save does.
    EXPECT_TRUE(onDesktop({QStringLiteral("show"), kProject}).out.contains(kFileLine)) << "shown, not yet moved";
    // Any accepted change saves the project; 30 lies in the allowed timeout range of 10 to 120, so
    // the save goes through.
    const CliResult saved = onDesktop({QStringLiteral("set"), kProject, QStringLiteral("timeout=30")});
    ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();

    EXPECT_EQ(keyringPassword(), PyftpdlibServer::password());
    // After the move, no file keeps a plain or scrambled copy.
    EXPECT_EQ(filesHoldingThePassword(), QStringList());
    EXPECT_TRUE(onDesktop({QStringLiteral("show"), kProject}).out.contains(kKeyringLine));
    const CliResult connected = onDesktop({QStringLiteral("connect"), kProject});
    EXPECT_EQ(connected.exitCode, 0) << connected.out.toStdString() << connected.err.toStdString();
}

} // namespace
