// The walk over a server tree, on a made-up server: which folders it lists, in which order, what
// it collects and what it refuses to follow.
#include "core/base/abortflag.h"
#include "core/base/logsink.h"
#include "core/client/remotetreewalk.h"
#include "core/ftp/listingparser.h"
#include "core/remote/remotelisting.h"

#include <gtest/gtest.h>

#include <QMap>

#include <functional>

using namespace loftwing;

namespace {

// Keeps every log line so tests can count or compare them.
class RecordingLog : public LogSink
{
public:
    void writeToLog(const QString &message) override { lines.append(message); }
    QStringList lines;
};

// A server of folders given as MLSD text; it records which folders were listed.
class FakeServer : public RemoteFolderSource
{
public:
    // The folder is recorded before anything else, so a folder missing from the map still shows in
    // listed. Asking for stopAt sets the abort flag during that very listing, and the listing is
    // still returned.
    std::optional<ListingReadResult> listFolder(const QString &folder) override
    {
        listed.append(folder);
        if (folder == stopAt)
            abortFlag->set();
        if (!folders.contains(folder))
            return std::nullopt;
        return ftp::readMachineListing(folders.value(folder), ftp::ListingReference::of(QDate(2007, 5, 1)));
    }
    bool usable() const override { return true; }

    // Folder path to MLSD text; a path missing here lists as nullopt.
    QMap<QString, QByteArray> folders;
    QStringList listed;
    QString stopAt;
    // Dereferenced when stopAt is listed, so it must point at the walk's flag; Walk sets it in its
    // constructor.
    AbortFlag *abortFlag = nullptr;
};

// Bundles the fake server, the flag and the log, and links the server to the same flag the walk
// checks.
struct Walk
{
    FakeServer server;
    AbortFlag abortFlag;
    RecordingLog log;

    Walk() { server.abortFlag = &abortFlag; }
    RemoteTree run(const QString &start, const QString &filter = {})
    {
        // Each run builds a new RemoteTreeWalk and always uses Collect mode.
        return RemoteTreeWalk(server, abortFlag, log).walk(start, filter, WalkMode::Collect);
    }
};

// The collected files' paths, in the order the walk collected them.
QStringList pathsOf(const RemoteTree &tree)
{
    QStringList paths;
    for (const RemoteFile &file : tree.files)
        paths.append(file.path);
    return paths;
}

// The start /site/ comes back as root /site. Folders whose names differ only in letter case are
// both listed. Files follow the listing order of their folders, and totalSize is 3 + 10 + 20 + 30
// = 63. Here foldersDeepestFirst is the listing order reversed.
TEST(RemoteTreeWalk, WalksSiblingFoldersThatDifferOnlyInLetterCase)
{
    Walk walk;
    walk.server.folders = {
        {"/site", "type=dir; a\r\ntype=dir; A\r\ntype=file;size=3; index.htm\r\n"},
        {"/site/A", "type=file;size=10; gross.txt\r\n"},
        {"/site/a", "type=file;size=20; klein.txt\r\ntype=dir; b\r\n"},
        {"/site/a/b", "type=file;size=30; tief.txt\r\n"},
    };
    const RemoteTree tree = walk.run(QStringLiteral("/site/"));
    EXPECT_TRUE(tree.complete);
    EXPECT_EQ(tree.root, QStringLiteral("/site"));
    // Sorted by path, letter case counting ("A" before "a"), each folder once.
    EXPECT_EQ(walk.server.listed, (QStringList{"/site", "/site/A", "/site/a", "/site/a/b"}));
    EXPECT_EQ(tree.folders, walk.server.listed);
    EXPECT_EQ(pathsOf(tree),
              (QStringList{"/site/index.htm", "/site/A/gross.txt", "/site/a/klein.txt", "/site/a/b/tief.txt"}));
    EXPECT_EQ(tree.totalSize, 63);
    EXPECT_EQ(tree.foldersDeepestFirst(), (QStringList{"/site/a/b", "/site/a", "/site/A", "/site"}));
}

// Of the root's entries only echt is followed. In /echt, schleife repeats echt's unique fact u1
// and zurueck the root's fact r, so neither is listed. The six passed-over lines counted below fit
// the four names holding a slash plus those two folders.
TEST(RemoteTreeWalk, NamesThatAreNotOneComponentAreNeverFollowed)
{
    Walk walk;
    walk.server.folders = {
        {"/", "type=cdir;unique=r; /\r\n"
              "type=pdir; ..\r\n"
              "type=dir; ../oben\r\n"
              "type=dir; a/..\r\n"
              "type=file;size=1; ../x\r\n"
              "type=file;size=1; a/b\r\n"
              "type=dir;unique=u1; echt\r\n"},
        // A link back up: the same unique fact as a folder already queued.
        {"/echt", "type=dir;unique=u1; schleife\r\ntype=dir;unique=r; zurueck\r\ntype=file;size=2; f\r\n"},
    };
    const RemoteTree tree = walk.run(QStringLiteral("/"));
    EXPECT_EQ(walk.server.listed, (QStringList{"/", "/echt"}));
    EXPECT_EQ(pathsOf(tree), QStringList{"/echt/f"});
    EXPECT_EQ(walk.log.lines.filter(QStringLiteral("übergangen")).size(), 6) << walk.log.lines.join('\n').toStdString();
}

// Only names holding htm in that letter case pass: index.htm and x.shtml, but not INDEX.HTM or
// bild.gif.
TEST(RemoteTreeWalk, FilterIsACaseSensitiveSubstring)
{
    Walk walk;
    walk.server.folders = {{"/", "type=file;size=1; index.htm\r\ntype=file;size=1; x.shtml\r\n"
                                 "type=file;size=1; INDEX.HTM\r\ntype=file;size=1; bild.gif\r\n"}};
    EXPECT_EQ(pathsOf(walk.run(QStringLiteral("/"), QStringLiteral("htm"))), (QStringList{"/index.htm", "/x.shtml"}));
}

// /a is missing from the map, so it goes to unreadFolders and the walk goes on. Listing /b sets
// the abort flag, so /c is never listed and the tree is incomplete. An empty start is walked as /.
TEST(RemoteTreeWalk, UnreadableFoldersArePassedOverAndStopEndsTheWalk)
{
    Walk walk;
    walk.server.folders = {
        {"/", "type=dir; a\r\ntype=dir; b\r\ntype=dir; c\r\n"},
        {"/b", "type=file;size=1; x\r\n"},
        {"/c", "type=file;size=1; y\r\n"},
    };
    walk.server.stopAt = QStringLiteral("/b");
    const RemoteTree tree = walk.run(QString());
    EXPECT_EQ(tree.unreadFolders, QStringList{"/a"});
    EXPECT_EQ(walk.server.listed, (QStringList{"/", "/a", "/b"}));
    EXPECT_FALSE(tree.complete);
}

TEST(RemoteTreeWalk, ListingProblemsAreLogged)
{
    // A LIST-form source: a line without a month word.
    class ListServer : public RemoteFolderSource
    {
    public:
        std::optional<ListingReadResult> listFolder(const QString &) override
        {
            // Foo is no month word, so the line is not recognised; the bell character stays in it
            // for the log check.
            return ftp::readListing("-rw-r--r--   1 web users 5 Foo 10 14:05 kaputt\x07\r\n",
                                    ftp::ListingReference::of(QDate(2007, 5, 1)));
        }
        bool usable() const override { return true; }
    } server;
    AbortFlag abortFlag;
    RecordingLog log;
    RemoteTreeWalk(server, abortFlag, log).walk(QStringLiteral("/"), {}, WalkMode::Search);
    // Two lines are logged: a fixed notice, then the offending line with its control character
    // written as \x07.
    EXPECT_EQ(log.lines, (QStringList{"! Directory Stuktur nicht erkannt!",
                                      "! -rw-r--r--   1 web users 5 Foo 10 14:05 kaputt\\x07"}));
}

} // namespace

namespace {

// LIST shows a link of size 0 like a folder; it is never entered, and a deletion removes the
// link itself (so the tree it points to stays).
TEST(RemoteTreeWalk, FolderLinksAreNotEnteredAndADeletionTakesTheLinkItself)
{
    // The root lists a real folder echt and a link verweis of size 0; every other folder lists one
    // file f.
    class ListServer : public RemoteFolderSource
    {
    public:
        std::optional<ListingReadResult> listFolder(const QString &folder) override
        {
            listed.append(folder);
            if (folder == QLatin1String("/"))
                return ftp::readListing("drwxr-xr-x 2 a a 4096 Mar 10 14:05 echt\r\n"
                                        "lrwxrwxrwx 1 a a 0 Mar 10 14:05 verweis -> /anderswo\r\n",
                                        ftp::ListingReference::of(QDate(2007, 5, 1)));
            return ftp::readListing("-rw-r--r-- 1 a a 5 Mar 10 14:05 f\r\n", ftp::ListingReference::of(QDate(2007, 5, 1)));
        }
        bool usable() const override { return true; }
        QStringList listed;
    };
    struct Case
    {
        WalkMode mode;
        QStringList files;
    };
    // In Delete mode the link is collected as a path to remove, ahead of echt's file. Collect mode
    // leaves it out. In both modes only / and /echt are listed and kept as folders.
    const Case cases[] = {
        {WalkMode::Collect, {"/echt/f"}},
        {WalkMode::Delete, {"/verweis", "/echt/f"}},
    };
    for (const Case &c : cases) {
        ListServer server;
        AbortFlag abortFlag;
        RecordingLog log;
        const RemoteTree tree = RemoteTreeWalk(server, abortFlag, log).walk(QStringLiteral("/"), {}, c.mode);
        EXPECT_EQ(server.listed, (QStringList{"/", "/echt"}));
        EXPECT_EQ(pathsOf(tree), c.files);
        EXPECT_EQ(tree.folders, (QStringList{"/", "/echt"}));
    }
}

// A server that makes each folder's MLSD text (without unique facts, as servers that show links
// as plain folders send it) from its path.
class GeneratedServer : public RemoteFolderSource
{
public:
    // Holds the function that turns each folder path into its MLSD text.
    explicit GeneratedServer(std::function<QByteArray(const QString &)> folderText) : m_folderText(std::move(folderText)) {}
    // Records each request and parses the generated text, so no folder here is ever unreadable.
    std::optional<ListingReadResult> listFolder(const QString &folder) override
    {
        listed.append(folder);
        return ftp::readMachineListing(m_folderText(folder), ftp::ListingReference::of(QDate(2007, 5, 1)));
    }
    bool usable() const override { return true; }
    QStringList listed;

private:
    std::function<QByteArray(const QString &)> m_folderText;
};

TEST(RemoteTreeWalk, AFolderThatListsAFolderAboveItAgainIsSkippedAndTheRestIsWalked)
{
    // "www/loop" is a link to "www" that the server lists as a folder, again and again.
    const QByteArray www = "type=dir;modify=20070101000000; loop\r\n"
                           "type=file;size=5;modify=20070101000000; index.htm\r\n";
    // / holds www and bilder, and /bilder holds one file. Every other path, /www and /www/loop
    // alike, gets the same text, so loop would go on forever if it were followed.
    GeneratedServer server([&www](const QString &folder) -> QByteArray {
        if (folder == QLatin1String("/"))
            return "type=dir;modify=20070101000000; www\r\ntype=dir;modify=20070101000000; bilder\r\n";
        if (folder == QLatin1String("/bilder"))
            return "type=file;size=7;modify=20070101000000; a.gif\r\n";
        return www;
    });
    AbortFlag abortFlag;
    RecordingLog log;
    // One server and one log serve both modes. listed is cleared for each run, while the log keeps
    // the lines of both runs.
    for (const WalkMode mode : {WalkMode::Collect, WalkMode::Delete}) {
        server.listed.clear();
        const RemoteTree tree = RemoteTreeWalk(server, abortFlag, log).walk(QStringLiteral("/"), {}, mode);
        // bilder is listed before www, and /www/loop is listed once. Because it shows the same
        // content as /www it lands in skippedFolders, is never entered, and the tree still counts
        // as complete.
        EXPECT_EQ(server.listed, (QStringList{"/", "/bilder", "/www", "/www/loop"}));
        EXPECT_EQ(pathsOf(tree), (QStringList{"/bilder/a.gif", "/www/index.htm"}));
        EXPECT_EQ(tree.folders, (QStringList{"/", "/bilder", "/www"})) << "a deletion never removes through it";
        EXPECT_EQ(tree.skippedFolders, QStringList{"/www/loop"});
        EXPECT_TRUE(tree.complete);
    }
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! Ordner übergangen, er zeigt denselben Inhalt wie /www: /www/loop")))
        << log.lines.join(u'\n').toStdString();
}

TEST(RemoteTreeWalk, AFolderDeeperThanTheLimitIsSkipped)
{
    // Every folder holds "x" and a file named after its depth, so no two listings are alike.
    GeneratedServer server([](const QString &folder) {
        // Depth is the count of slashes, with / as 0: /x is 1 and /x/x is 2, so every listing
        // differs.
        const int depth = folder == QLatin1String("/") ? 0 : int(folder.count(u'/'));
        return QByteArray("type=dir;modify=20070101000000; x\r\ntype=file;size=1;modify=20070101000000; f")
               + QByteArray::number(depth) + "\r\n";
    });
    AbortFlag abortFlag;
    RecordingLog log;
    // The depth limit holds in Size mode as well as in the modes tested above.
    const RemoteTree tree = RemoteTreeWalk(server, abortFlag, log).walk(QStringLiteral("/"), {}, WalkMode::Size);
    // The root and depths 1 to kMaximumFolderDepth are listed. The x one level deeper is skipped,
    // and its path has kMaximumFolderDepth + 1 slashes. Each listed folder adds one file.
    EXPECT_EQ(server.listed.size(), kMaximumFolderDepth + 1) << "the root and 64 levels";
    ASSERT_EQ(tree.skippedFolders.size(), 1);
    EXPECT_EQ(tree.skippedFolders.first().count(u'/'), kMaximumFolderDepth + 1);
    EXPECT_EQ(tree.files.size(), kMaximumFolderDepth + 1);
    ASSERT_FALSE(log.lines.isEmpty());
    // The skip is the last line logged, and it names the skipped path.
    EXPECT_TRUE(log.lines.last().startsWith(QStringLiteral("! Ordner übergangen, zu tief verschachtelt: /x/x/x")));
}

// A reader that lists ahead of the walk (over several connections) lists what foldersToEnter
// names: every folder the walk enters below a listed folder, and no link, odd name or folder
// beyond the depth limit.
TEST(RemoteTreeWalk, FoldersToEnterAreTheFoldersTheWalkEnters)
{
    // A server of one folder; every folder below it is empty.
    class OneFolderServer : public RemoteFolderSource
    {
    public:
        // The chosen top folder lists the given listing and every other folder an empty
        // ListingReadResult, and each request is recorded.
        std::optional<ListingReadResult> listFolder(const QString &folder) override
        {
            listed.append(folder);
            return folder == top ? topListing : ListingReadResult{};
        }
        bool usable() const override { return true; }
        QString top;
        ListingReadResult topListing;
        QStringList listed;
    };
    const ftp::ListingReference reference = ftp::ListingReference::of(QDate(2007, 5, 1));
    // MLSD: only echt and Echt are entered. LIST: echt is entered, but the link and . are not. At
    // the limit, the top is kMaximumFolderDepth levels deep, so its children x and y lie beyond it
    // and nothing is entered.
    const struct
    {
        const char *what;
        QString folder;
        ListingReadResult listing;
    } cases[] = {
        {"MLSD with odd names", QStringLiteral("/"),
         ftp::readMachineListing("type=cdir; /\r\ntype=pdir; ..\r\ntype=dir; ../oben\r\ntype=dir; a/..\r\n"
                                 "type=file;size=1; f\r\ntype=dir; echt\r\ntype=dir; Echt\r\n",
                                 reference)},
        {"LIST with a link", QStringLiteral("/site"),
         ftp::readListing("drwxr-xr-x 2 a a 4096 Mar 10 14:05 echt\r\n"
                          "lrwxrwxrwx 1 a a 0 Mar 10 14:05 verweis -> /anderswo\r\n"
                          "drwxr-xr-x 2 a a 4096 Mar 10 14:05 .\r\n",
                          reference)},
        {"at the depth limit", QStringLiteral("/d").repeated(kMaximumFolderDepth),
         ftp::readMachineListing("type=dir; x\r\ntype=dir; y\r\n", reference)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        OneFolderServer server;
        server.top = c.folder;
        server.topListing = c.listing;
        AbortFlag abortFlag;
        RecordingLog log;
        RemoteTreeWalk(server, abortFlag, log).walk(c.folder, {}, WalkMode::Collect);
        ASSERT_FALSE(server.listed.isEmpty());
        // The first request is the start folder itself; what remains is what the walk entered
        // below it.
        server.listed.removeFirst();
        // foldersToEnter works on the listing alone without a walk. The walk lists in sorted
        // order, so sorting its result is enough for the comparison.
        QStringList ahead = RemoteTreeWalk::foldersToEnter(c.folder, c.listing);
        ahead.sort();
        EXPECT_EQ(ahead, server.listed);
    }
}

} // namespace
