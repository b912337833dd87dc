// Deleting a server folder tree: the requests sent, in which order, and what a failed deletion
// leaves standing after the question whether to go on.
#include "core/base/abortflag.h"
#include "core/base/logsink.h"
#include "core/base/messages.h"
#include "core/base/statusdisplay.h"
#include "core/client/remotedeletion.h"
#include "core/ftp/ftpclient.h"
#include "core/ftp/ftpremoteserver.h"
#include "core/ftp/listingparser.h"
#include "core/remote/remotelisting.h"
#include "support/recordingpresenter.h"
#include "support/scriptedftpserver.h"

#include <gtest/gtest.h>

#include <QMap>

using namespace loftwing;
using namespace loftwing::test;

namespace {

// Accepts log, status and progress calls and drops them, for the roles whose output this test does
// not check.
class Quiet : public LogSink, public StatusDisplay
{
public:
    void writeToLog(const QString &) override {}
    void showStatus(const QString &, bool) override {}
    void setProgress(int, bool) override {}
};

// Folders as MLSD text; the walk reads them from here, the deletions go to the scripted server.
class Listings : public RemoteFolderSource
{
public:
    // Unknown folders give nullopt. Known ones are parsed as MLSD text against a fixed reference
    // date.
    std::optional<ListingReadResult> listFolder(const QString &folder) override
    {
        if (!folders.contains(folder))
            return std::nullopt;
        return ftp::readMachineListing(folders.value(folder), ftp::ListingReference::of(QDate(2007, 5, 1)));
    }
    bool usable() const override { return true; }
    // /site/del holds a.txt and two folders of one file each, so a full deletion takes three DELE
    // and three RMD.
    QMap<QString, QByteArray> folders{
        {"/site/del", "type=file;size=1; a.txt\r\ntype=dir; sub\r\ntype=dir; sub2\r\n"},
        {"/site/del/sub", "type=file;size=2; b.txt\r\n"},
        {"/site/del/sub2", "type=file;size=3; c.txt\r\n"},
    };
};

TEST(RemoteDeletion, AFailureKeepsTheFoldersAboveItAndTheAnswerDecidesAboutTheRest)
{
    // The full exchange: every file is deleted first in walk order, then CWD to the parent /site,
    // then RMD from the deepest folder up. %1 is the reply to the DELE of b.txt and %2 is the
    // reply to the RMD of sub2.
    const QString dele = QStringLiteral(
        "C: DELE /site/del/a.txt\nS: 250 ok\n"
        "C: DELE /site/del/sub/b.txt\nS: %1\n"
        "C: DELE /site/del/sub2/c.txt\nS: 250 ok\n"
        "C: CWD /site\nS: 250 ok\n"
        "C: RMD /site/del/sub2\nS: %2\n"
        "C: RMD /site/del/sub\nS: 250 ok\n"
        "C: RMD /site/del\nS: 250 ok\n");
    struct Case
    {
        const char *what;
        QString script;     // after the login
        QList<int> answers; // to the questions, in order
        QStringList questions;
        int filesDeleted;
        int foldersRemoved;
        bool stopped;
    };
    // Asked when b.txt stays: both folders above it, sub and /site/del, are named as kept.
    const QString fileKept = QStringLiteral(
        "Die Datei\n/site/del/sub/b.txt\nkonnte nicht gelöscht werden.\n"
        "die folgenden Ordner können deshalb nicht entfernt werden :\n/site/del/sub\n/site/del\n\n"
        " trotzdem weiter machen ?");
    // Asked when sub2 stays: only its parent /site/del is named, not its sibling sub.
    const QString folderKept = QStringLiteral(
        "Der Ordner \n/site/del/sub2\nkonnte nicht gelöscht werden.\n"
        "die folgenden Ordner können deshalb nicht entfernt werden :\n/site/del\n\n trotzdem weiter machen ?");
    const QString fullScript = dele.arg(QStringLiteral("250 ok"), QStringLiteral("250 ok"));
    // Each failing case cuts from the script the requests that must not be sent. When b.txt stays,
    // sub and /site/del are never removed. After No, nothing follows the failed DELE. When sub2
    // stays, sub is still removed and only /site/del is left standing.
    const Case cases[] = {
        {"everything goes, files first, then folders children first", fullScript, {}, {}, 3, 3, false},
        {"a file that stays keeps its folders; Yes goes on",
         dele.arg(QStringLiteral("550 Keine Berechtigung"), QStringLiteral("250 ok"))
             .remove(QStringLiteral("C: RMD /site/del/sub\nS: 250 ok\nC: RMD /site/del\nS: 250 ok\n")),
         {MessageResult::Yes},
         {fileKept},
         2,
         1,
         false},
        {"No ends the deletion at once",
         QStringLiteral("C: DELE /site/del/a.txt\nS: 250 ok\nC: DELE /site/del/sub/b.txt\nS: 550 nein\n"),
         {MessageResult::No},
         {fileKept},
         1,
         0,
         true},
        {"a folder that stays keeps its parents, not its siblings",
         dele.arg(QStringLiteral("250 ok"), QStringLiteral("550 nicht leer"))
             .remove(QStringLiteral("C: RMD /site/del\nS: 250 ok\n")),
         {MessageResult::Yes},
         {folderKept},
         3,
         1,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case script starts with the greeting and the login exchange, and the case's own
        // requests follow.
        ScriptedFtpServer server(QStringLiteral("S: 220 hallo\nC: USER anna\nS: 331 weiter\nC: PASS *\nS: 230 drin\n")
                                 + c.script);
        ftp::FtpClient client;
    ftp::FtpRemoteServer remote{client};
        client.settings().hostName = QStringLiteral("127.0.0.1");
        client.settings().port = QString::number(server.port());
        client.settings().userName = QStringLiteral("anna");
        client.settings().password = QStringLiteral("geheim");
        AbortFlag abortFlag;
        // The same AbortFlag goes to the client and to the deletion below.
        client.setWaitContext(&abortFlag, [] {});
        // The login is done here, before the deletion, so the case script covers only deletion
        // requests.
        ASSERT_TRUE(client.open().ok() && client.logIn().ok());
        RecordingPresenter presenter;
        // Answers are queued before the run; each question takes the next answer in order.
        for (int answer : c.answers)
            presenter.answerNext(answer);
        Messages messages(presenter);
        Listings listings;
        Quiet quiet;
        const DeletionReport report =
            RemoteDeletion(remote, listings, abortFlag, quiet, messages, quiet).deleteTree(QStringLiteral("/site/del/"));
        // The scripted server must reach its end and report no failures, which ties the requests
        // sent to the case's script.
        EXPECT_TRUE(server.waitForEnd());
        EXPECT_EQ(server.failures(), QStringList());
        EXPECT_EQ(presenter.texts(), c.questions);
        EXPECT_EQ(report.filesDeleted, c.filesDeleted);
        EXPECT_EQ(report.foldersRemoved, c.foldersRemoved);
        EXPECT_EQ(report.stopped, c.stopped);
    }
}

// enclosingFolders lists the folders from the path's parent up to the root, deepest first. A
// trailing slash on the root is dropped, while / itself is kept. A path outside the root, or the
// root itself, gives none.
TEST(RemoteDeletion, EnclosingFoldersReachUpToTheRootAndNoFurther)
{
    using Folders = QStringList;
    EXPECT_EQ(RemoteDeletion::enclosingFolders("/site/del/sub/b.txt", "/site/del/"), (Folders{"/site/del/sub", "/site/del"}));
    EXPECT_EQ(RemoteDeletion::enclosingFolders("/site/del/f", "/site/del"), Folders{"/site/del"});
    EXPECT_EQ(RemoteDeletion::enclosingFolders("/a/b", "/"), (Folders{"/a", "/"}));
    EXPECT_EQ(RemoteDeletion::enclosingFolders("/site/delta/f", "/site/del"), Folders{}) << "a sibling with a longer name";
    EXPECT_EQ(RemoteDeletion::enclosingFolders("/site/del", "/site/del"), Folders{}) << "the root itself";
}

} // namespace
