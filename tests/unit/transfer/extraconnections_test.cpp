// The extra connections of a verify walk against a server that replays a transcript: what the
// pool does with the folders of a connection that is lost.
#include "core/base/abortflag.h"
#include "core/transfer/folderlistingpool.h"
#include "support/launchedserver.h"
#include "support/scriptedftpserver.h"

#include <QDeadlineTimer>
#include <QSemaphore>

#include <gtest/gtest.h>

using namespace loftwing;
using loftwing::test::ScriptedFtpServer;

namespace {

const char *const kLogin = "S: 220 Willkommen\n"
                           "C: USER anna\n"
                           "S: 331 Passwort bitte\n"
                           "C: PASS geheim\n"
                           "S: 230 Angemeldet\n";

ExtraConnectionSetup setupFor(const ScriptedFtpServer &server)
{
    ExtraConnectionSetup setup;
    setup.settings.hostName = QStringLiteral("127.0.0.1");
    setup.settings.port = QString::number(server.port());
    setup.settings.userName = QStringLiteral("anna");
    setup.settings.password = QStringLiteral("geheim");
    setup.settings.timeoutMilliseconds = 3000;
    setup.loginFolder = QStringLiteral("/web/");
    return setup;
}

// A connection that breaks while it holds two folders leaves the walk; both folders go back to
// the queue for the other connections, and the log says so once.
TEST(FolderListingPool, FoldersOfALostConnectionGoBackToTheQueue)
{
    loftwing::test::ensureCoreApplication();
    ScriptedFtpServer server(QString::fromUtf8(kLogin)
                             + "C: FEAT\nS: 211-Erweiterungen\nS:  SIZE\nS: 211 Ende\nC: CWD /web/\nS: 250 OK\n"
                               "C: PWD\nS: 257 \"/web\"\nC: CWD /web/a\nCLOSE\n");
    QStringList log;
    FolderListingPool pool([&](const QString &line) { log.append(line); });
    pool.start(setupFor(server), {}, 1);
    pool.queue(QStringLiteral("/web/a"));
    pool.queue(QStringLiteral("/web/b"));

    const QDeadlineTimer deadline(10000);
    while (pool.liveConnections() > 0 && !deadline.hasExpired())
        pool.serve(50);
    // The second folder's report comes after the connection left; it changes nothing.
    pool.serve(200);

    EXPECT_EQ(pool.liveConnections(), 0);
    EXPECT_TRUE(pool.takeListed().empty());
    EXPECT_FALSE(pool.isAtWorker(QStringLiteral("/web/a")));
    EXPECT_FALSE(pool.isAtWorker(QStringLiteral("/web/b")));
    QStringList queued;
    for (QString folder; pool.takeFirst(folder);)
        queued.append(folder);
    EXPECT_EQ(queued, (QStringList{QStringLiteral("/web/a"), QStringLiteral("/web/b")}));
    EXPECT_EQ(log.filter(QStringLiteral("Verbindung 2 beendet")).join(u'\n').toStdString(),
              "+ Verbindung verloren: Verbindung 2 beendet, weiter mit 1 Verbindungen")
        << log.join(u'\n').toStdString();
    pool.finish({});
}

} // namespace
