// The program's server requests as FTP speaks them: the transfer type before each transfer,
// SITE CHMOD for permissions, MFMT for the modification time, and what a refusal means.
#include "core/base/abortflag.h"
#include "core/ftp/ftpclient.h"
#include "core/ftp/ftpremoteserver.h"
#include "support/launchedserver.h"
#include "support/scriptedftpserver.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace loftwing;
using loftwing::test::ScriptedFtpServer;

namespace {

// Bundles a scripted server, whose script starts with the login exchange, with a client and remote
// wrapper pointed at it. Members are built in declaration order, so the client exists before
// remote binds to it.
struct Connection
{
    ScriptedFtpServer server;
    AbortFlag abortFlag;
    ftp::FtpClient client;
    ftp::FtpRemoteServer remote{client};

    // The afterLogin text is appended to the login script, so each test scripts only what follows
    // the 230 reply.
    explicit Connection(const QString &afterLogin)
        : server(QStringLiteral("S: 220 Hallo\nC: USER anna\nS: 331 Passwort\nC: PASS geheim\nS: 230 Ok\n") + afterLogin)
    {
        loftwing::test::ensureCoreApplication();
        // These settings must match the script: it expects exactly USER anna and PASS geheim.
        client.settings().hostName = QStringLiteral("127.0.0.1");
        client.settings().port = QString::number(server.port());
        client.settings().userName = QStringLiteral("anna");
        client.settings().password = QStringLiteral("geheim");
        client.settings().timeoutMilliseconds = 3000;
        // The abort flag is passed as the wait context for the client's blocking calls.
        client.setWaitContext(&abortFlag, {});
    }
};

TEST(FtpRemoteServer, TransfersSetTheirTypeOnceAndPermissionsAndTimesGoAsSiteCommands)
{
    Connection c(QStringLiteral(
        "C: TYPE A\nS: 200 A\n"
        "C: PASV\nPASV\nS: 227 Passiv (127,0,0,1,%P1,%P2)\nC: STOR seite.html\nS: 150 Her damit\nDATA-RECV\n"
        "S: 226 Gespeichert\n"
        "C: TYPE I\nS: 200 I\n"
        "C: PASV\nPASV\nS: 227 Passiv (127,0,0,1,%P1,%P2)\nC: STOR bild.png\nS: 150 Her damit\nDATA-RECV\n"
        "S: 226 Gespeichert\n"
        "C: PASV\nPASV\nS: 227 Passiv (127,0,0,1,%P1,%P2)\nC: STOR bild2.png\nS: 150 Her damit\nDATA-RECV\n"
        "S: 226 Gespeichert\n"
        "C: SITE CHMOD 644 bild.png\nS: 200 Ok\n"
        "C: MFMT 20240305060809 bild.png\nS: 213 Modify=20240305060809; bild.png\n"
        "C: MFMT 20240305060809 alt.png\nS: 502 Kenne ich nicht\n"
        "IDLE\n"));
    QTemporaryDir local;
    const QString file = local.filePath(QStringLiteral("x"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("abc\n");
    out.close();
    ASSERT_TRUE(c.remote.open().ok());
    ASSERT_TRUE(c.remote.logIn().ok());

    UploadOptions text;
    text.text = true;
    EXPECT_TRUE(c.remote.upload(QStringLiteral("seite.html"), file, text).ok());
    EXPECT_TRUE(c.remote.upload(QStringLiteral("bild.png"), file).ok());
    EXPECT_TRUE(c.remote.upload(QStringLiteral("bild2.png"), file).ok()) << "TYPE I is in force already";
    EXPECT_TRUE(c.remote.setPermissions(QStringLiteral("bild.png"), QStringLiteral("644")).ok());
    // 07:08:09 at an offset of 3600 seconds is 06:08:09 UTC, which is the 20240305060809 the
    // script expects in both MFMT lines.
    const QDateTime time(QDate(2024, 3, 5), QTime(7, 8, 9), QTimeZone(3600));
    EXPECT_TRUE(c.remote.setModificationTime(QStringLiteral("bild.png"), time).ok()) << "sent in UTC";
    const RequestResult refused = c.remote.setModificationTime(QStringLiteral("alt.png"), time);
    // The 502 reply code is passed back in the result.
    EXPECT_EQ(refused.code, 502);
    EXPECT_EQ(refused.category, ErrorCategory::Permanent) << "a server without MFMT will not learn it";
    // Any command that did not match the script is listed in failures, so an empty list means the
    // whole exchange matched.
    EXPECT_TRUE(c.server.failures().isEmpty()) << c.server.failures().join(u'\n').toStdString();
    c.remote.disconnect();
    EXPECT_FALSE(c.remote.isConnected());
}

} // namespace
