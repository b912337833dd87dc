// The extra connections of a verify walk against a server that replays a transcript: the
// requests of one connection in their order, and what the pool does with the folders of a
// connection that is lost.
#include "core/base/abortflag.h"
#include "core/transfer/folderlistingpool.h"
#include "core/transfer/folderlistingworker.h"
#include "support/launchedserver.h"
#include "support/scriptedftpserver.h"

#include <QDeadlineTimer>
#include <QSemaphore>

#include <gtest/gtest.h>

using namespace loftwing;
using loftwing::test::ScriptedFtpServer;

namespace {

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

// The login asks FEAT once, quietly; the folder reader decides between MLSD and LIST by that
// answer and sends no FEAT of its own.
TEST(FolderListingWorker, AsksForTheServersFeaturesOnceAndListsByTheLoginsAnswer)
{
    struct Case
    {
        const char *name;
        const char *features;    // the lines of the FEAT reply between its first and last line
        const char *afterLogin;  // what follows the login up to the listing's data
        const char *listingLine; // the one line of the listing
    };
    const Case cases[] = {
        {"MLST offered", "S:  MLST type*;size*;modify*;perm*;\nS:  UTF8\n",
         "C: OPTS UTF8 ON\nS: 200 UTF8 an\nC: CWD /web/\nS: 250 OK\nC: PWD\nS: 257 \"/web\"\n"
         "C: OPTS MLST type;size;modify;\nS: 200 OK\nC: CWD /web/a\nS: 250 OK\nC: TYPE A\nS: 200 OK\n"
         "C: PASV\nPASV\nS: 227 Passiv (127,0,0,1,%P1,%P2)\nC: MLSD\nS: 150 Liste kommt\n",
         "type=file;size=5;modify=20240101120000; x.txt"},
        {"no MLST", "S:  SIZE\n",
         "C: CWD /web/\nS: 250 OK\nC: PWD\nS: 257 \"/web\"\nC: CWD /web/a\nS: 250 OK\nC: TYPE A\nS: 200 OK\n"
         "C: PASV\nPASV\nS: 227 Passiv (127,0,0,1,%P1,%P2)\nC: LIST\nS: 150 Liste kommt\n",
         "-rw-r--r-- 1 a a 5 Jan 1 2024 x.txt"},
    };
    loftwing::test::ensureCoreApplication();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFtpServer server(QString::fromUtf8(loftwing::test::kScriptedLogin) + "C: FEAT\nS: 211-Erweiterungen\n"
                                 + QString::fromUtf8(c.features) + "S: 211 Ende\n" + QString::fromUtf8(c.afterLogin)
                                 + "DATA-SEND: " + QString::fromUtf8(c.listingLine)
                                 + "\\r\\n\nS: 226 Fertig\nC: QUIT\nS: 221 Tschuess\n");
        AbortFlag stop;
        QSemaphore news;
        FolderListingWorker worker(2, setupFor(server), {}, stop, news);
        bool loggedIn = false;
        std::optional<ListedFolder> listed;
        QObject::connect(&worker, &FolderListingWorker::loginFinished, [&](int, bool ok) { loggedIn = ok; });
        QObject::connect(&worker, &FolderListingWorker::folderListed,
                         [&](int, const ListedFolder &folder) { listed = folder; });

        worker.start();
        worker.list(QStringLiteral("/web/a"));
        worker.finish();

        EXPECT_TRUE(server.waitForEnd());
        EXPECT_TRUE(server.failures().isEmpty()) << server.failures().join(u'\n').toStdString();
        EXPECT_EQ(server.received().count(QStringLiteral("FEAT")), 1);
        EXPECT_TRUE(loggedIn);
        ASSERT_TRUE(listed && listed->listing);
        EXPECT_FALSE(listed->connectionLost);
        ASSERT_EQ(listed->listing->entries.size(), 1);
        EXPECT_EQ(listed->listing->entries.first().name, QStringLiteral("x.txt"));
    }
}

// A connection that breaks while it holds two folders leaves the walk; both folders go back to
// the queue for the other connections, and the log says so once.
TEST(FolderListingPool, FoldersOfALostConnectionGoBackToTheQueue)
{
    loftwing::test::ensureCoreApplication();
    ScriptedFtpServer server(QString::fromUtf8(loftwing::test::kScriptedLogin)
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
