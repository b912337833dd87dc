/*
 * Checks the connect command against a local pyftpdlib FTP server, skipping a test when the server
 * cannot start. Each test creates project "Seite" with the password fed on standard input, then
 * runs connect and reads the protocol transcript on stdout. The right password gives exit 0 with a
 * 230 reply, the SYST command and the connection-type line. A wrong one gives exit 2 with the "<
 * 530" line, and an unknown project gives exit 3. The password must never appear in either output
 * stream.
 */
#include "clirunner.h"
#include "support/ftptestservers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using loftwing::test::PyftpdlibServer;

namespace {

using loftwing::test::CliResult;
using loftwing::test::runCli;

// Creates the project "Seite" for the server with the given password.
void createProject(const QString &home, const QString &root, const PyftpdlibServer &server, const QString &password)
{
    // The password is sent as one line on stdin, which "--password-stdin" reads, so it never
    // appears in the argument list.
    const CliResult created =
        runCli(home, {"new", "Seite", "--root", root, "--host", server.host(), "--user", PyftpdlibServer::user(),
                      "--port", QString::number(server.port()), "--type", "1", "--password-stdin"},
               password.toUtf8() + '\n');
    // ASSERT inside a void helper ends only the helper, yet a failed creation still fails the
    // calling test.
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
}

TEST(CliConnect, LogsInWithTheProjectsSettings)
{
    PyftpdlibServer server;
    // An empty string means the server started; otherwise it carries the reason, and the test is
    // skipped rather than failed.
    const QString failure = server.start();
    if (!failure.isEmpty())
        GTEST_SKIP() << failure.toStdString();
    QTemporaryDir home;
    QTemporaryDir site;
    createProject(home.path(), site.path(), server, PyftpdlibServer::password());

    const CliResult result = runCli(home.path(), {"connect", "Seite"});
    EXPECT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    // 230 is the FTP reply for a successful login, so this proves the stored user and password
    // were used.
    EXPECT_TRUE(result.out.contains(QLatin1String("230"))) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains(QLatin1String("SYST"))) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains(QLatin1String("Verbindungs Typ : Direkt Passiv"))) << result.out.toStdString();
    // Both streams are searched, so a password leaked into an error message also fails the test.
    EXPECT_FALSE((result.out + result.err).contains(PyftpdlibServer::password()));
}

TEST(CliConnect, AWrongPasswordGivesExitCode2WithThe530Line)
{
    PyftpdlibServer server;
    const QString failure = server.start();
    if (!failure.isEmpty())
        GTEST_SKIP() << failure.toStdString();
    QTemporaryDir home;
    QTemporaryDir site;
    // The wrong password is stored in the project itself, so the server answers the login with
    // 530.
    const QString wrong = QStringLiteral("falschesKennwort");
    createProject(home.path(), site.path(), server, wrong);

    const CliResult result = runCli(home.path(), {"connect", "Seite"});
    EXPECT_EQ(result.exitCode, 2) << result.out.toStdString() << result.err.toStdString();
    EXPECT_TRUE(result.out.contains(QLatin1String("< 530"))) << result.out.toStdString();
    EXPECT_FALSE((result.out + result.err).contains(wrong));
}

TEST(CliConnect, AnUnknownProjectGivesExitCode3)
{
    QTemporaryDir home;
    // No project was ever created in this empty folder, so the lookup fails before any network
    // access.
    const CliResult result = runCli(home.path(), {"connect", "GibtEsNicht"});
    EXPECT_EQ(result.exitCode, 3) << result.err.toStdString();
}

} // namespace
