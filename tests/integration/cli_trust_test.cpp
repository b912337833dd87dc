/*
 * Runs the command-line tool's trust command end to end against a pyftpdlib server that offers
 * explicit TLS. Every runCli call in a test uses the same temporary home, so the project and any
 * stored fingerprint carry over from one call to the next. The first test needs its steps in a
 * fixed order: create the project, see connect refused, decline trust and see nothing stored,
 * accept with --yes, connect successfully, then ask again and be told the certificate is already
 * trusted. The second test covers missing or unknown project names and a project without SSL.
 */
#include "clirunner.h"
#include "support/ftptestservers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using loftwing::test::CliResult;
using loftwing::test::PyftpdlibServer;
using loftwing::test::runCli;

namespace {

TEST(CliTrust, AnUntrustedCertificateFailsUntilTrustStoresItsFingerprint)
{
    PyftpdlibServer server;
    PyftpdlibServer::Options options;
    options.tls = PyftpdlibServer::Tls::Explicit;
    // start returns an empty string on success; any other text is the reason, and the test is
    // skipped rather than failed.
    const QString failure = server.start(options);
    if (!failure.isEmpty())
        GTEST_SKIP() << failure.toStdString();
    // The fingerprint is computed straight from the server's certificate file, so the tool's
    // printed fingerprint can be checked against a value it did not produce.
    const QString fingerprint = loftwing::test::certificateFingerprintOf(server.certificatePath());
    ASSERT_FALSE(fingerprint.isEmpty());

    QTemporaryDir home;
    QTemporaryDir site;
    // The password comes on stdin with a trailing newline, so it never appears on the command
    // line; "--ssl 1" makes this project use TLS.
    const CliResult created = runCli(home.path(),
                                     {"new", "Seite", "--root", site.path(), "--host", server.host(), "--user",
                                      PyftpdlibServer::user(), "--port", QString::number(server.port()), "--type",
                                      "1", "--ssl", "1", "--password-stdin"},
                                     PyftpdlibServer::password().toUtf8() + '\n');
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();

    // No fingerprint is stored yet, so connecting is expected to end with exit code 2 and the
    // "certificate not verifiable" text.
    const CliResult refused = runCli(home.path(), {"connect", "Seite"});
    EXPECT_EQ(refused.exitCode, 2) << refused.out.toStdString() << refused.err.toStdString();
    EXPECT_TRUE(refused.out.contains(QStringLiteral("Zertifikat nicht überprüfbar"))) << refused.out.toStdString();

    // Answering "n" gives exit code 1, and both the prompt and the fingerprint must be printed
    // before the answer is read.
    const CliResult declined = runCli(home.path(), {"trust", "Seite"}, "n\n");
    EXPECT_EQ(declined.exitCode, 1) << declined.out.toStdString() << declined.err.toStdString();
    EXPECT_TRUE(declined.out.contains(QLatin1String("Diesem Zertifikat vertrauen? (j/n)"))) << declined.out.toStdString();
    EXPECT_TRUE(declined.out.contains(fingerprint)) << declined.out.toStdString();
    EXPECT_EQ(runCli(home.path(), {"connect", "Seite"}).exitCode, 2) << "declining stores nothing";

    // --yes skips the prompt; the output lists the fingerprint and the subject, and neither stream
    // may contain the project's password.
    const CliResult trusted = runCli(home.path(), {"trust", "Seite", "--yes"});
    EXPECT_EQ(trusted.exitCode, 0) << trusted.out.toStdString() << trusted.err.toStdString();
    EXPECT_TRUE(trusted.out.contains(QStringLiteral("SHA-256         : ") + fingerprint)) << trusted.out.toStdString();
    EXPECT_TRUE(trusted.out.contains(QStringLiteral("Ausgestellt für : "))) << trusted.out.toStdString();
    EXPECT_FALSE((trusted.out + trusted.err).contains(PyftpdlibServer::password()));

    const CliResult connected = runCli(home.path(), {"connect", "Seite"});
    EXPECT_EQ(connected.exitCode, 0) << connected.out.toStdString() << connected.err.toStdString();

    // No --yes and no input: the call still exits 0 because the fingerprint is already stored and
    // no prompt is needed.
    const CliResult again = runCli(home.path(), {"trust", "Seite"});
    EXPECT_EQ(again.exitCode, 0) << again.out.toStdString() << again.err.toStdString();
    EXPECT_TRUE(again.out.contains(QStringLiteral("bereits vertrauenswürdig"))) << again.out.toStdString();
}

TEST(CliTrust, WrongArgumentsAndProjectsWithoutSsl)
{
    QTemporaryDir home;
    QTemporaryDir site;
    // The test expects exit code 64 when no project name is given and 3 when the named project
    // does not exist.
    EXPECT_EQ(runCli(home.path(), {"trust"}).exitCode, 64);
    EXPECT_EQ(runCli(home.path(), {"trust", "GibtEsNicht"}).exitCode, 3);
    // This project has no --ssl, so trust has no certificate to check: it exits 1 and says "kein
    // SSL" on stderr.
    ASSERT_EQ(runCli(home.path(), {"new", "Klar", "--root", site.path(), "--host", "127.0.0.1", "--user", "u",
                                   "--password-stdin"},
                     "pw\n")
                  .exitCode,
              0);
    const CliResult plain = runCli(home.path(), {"trust", "Klar", "--yes"});
    EXPECT_EQ(plain.exitCode, 1);
    EXPECT_TRUE(plain.err.contains(QLatin1String("kein SSL"))) << plain.err.toStdString();
}

} // namespace
