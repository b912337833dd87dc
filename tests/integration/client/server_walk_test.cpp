// The walk and the safe download against pyftpdlib: with MLSD and with LIST, a tree holding two
// folders whose names differ only in letter case, umlauts and blanks; a local target in which a
// folder is a symbolic link.
#include "core/base/abortflag.h"
#include "core/base/logsink.h"
#include "core/base/messages.h"
#include "core/base/statusdisplay.h"
#include "core/client/remotedeletion.h"
#include "core/client/remotedownload.h"
#include "core/client/remotetreewalk.h"
#include "core/ftp/ftpclient.h"
#include "core/ftp/ftpfolderreader.h"
#include "core/ftp/ftpremoteserver.h"
#include "support/ftptestservers.h"
#include "support/recordingpresenter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

using namespace loftwing;
using namespace loftwing::test;

namespace {

// Keeps every log message, so failures can print them and a clean walk can be checked to log
// nothing.
class RecordingLog : public LogSink
{
public:
    void writeToLog(const QString &message) override { lines.append(message); }
    QStringList lines;
};

// As in the other tests, the fatal assertion returns only from this helper, not from the calling
// test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The server's tree below "Seite".
const QMap<QString, QByteArray> &treeFiles()
{
    // The tree holds "A" and "a", which differ only in letter case, a nested a/b, a 70000-byte
    // file, and names with umlauts and blanks. SetUp also adds the empty folder "leer", which has
    // no file and so is not in this map.
    static const QMap<QString, QByteArray> files{
        {QStringLiteral("A/gross.txt"), "GROSS\n"},
        {QStringLiteral("a/klein.txt"), "klein\n"},
        {QStringLiteral("a/b/tief.bin"), QByteArray(70000, '\x5a')},
        {QStringLiteral("über uns/Grüße an alle.txt"), "Zeile\r\n"},
        {QStringLiteral("bilder 2024/foto 1.jpg"), QByteArray(3000, '\xff')},
        {QStringLiteral("index.htm"), "<html></html>"},
    };
    return files;
}

// The parameter true lists with MLSD; false turns off the server's MLST, so LIST is used. Member
// initializers run before SetUp, so remote and reader are built on client while it is still
// unconnected, and client must be declared before remote, which refers to it.
struct ServerTree : testing::TestWithParam<bool>
{
    PyftpdlibServer server;
    AbortFlag abortFlag;
    ftp::FtpClient client;
    ftp::FtpRemoteServer remote{client};
    RecordingLog log;

    void SetUp() override
    {
        // Without MLST the server is listed with LIST.
        PyftpdlibServer::Options options;
        if (!GetParam())
            options.fault = QStringLiteral("no-mlst");
        const QString reason = server.start(options);
        // A skip in SetUp also skips the test body.
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        for (auto file = treeFiles().cbegin(); file != treeFiles().cend(); ++file)
            writeFile(server.rootFolder() + QStringLiteral("/Seite/") + file.key(), file.value());
        QDir().mkpath(server.rootFolder() + QStringLiteral("/Seite/leer"));
        ftp::FtpSettings &settings = client.settings();
        settings.hostName = server.host();
        settings.port = QString::number(server.port());
        settings.userName = PyftpdlibServer::user();
        settings.password = PyftpdlibServer::password();
        settings.timeoutMilliseconds = 5000;
        // The abort flag becomes the client's wait context, so waits on the server can be cut
        // short through it.
        client.setWaitContext(&abortFlag, {});
        // The connection is opened and logged in before any test body runs; tests use it as it is.
        ASSERT_TRUE(client.open().ok());
        ASSERT_TRUE(client.logIn().ok());
    }

    ftp::FtpFolderReader reader{client, {}};
};

TEST_P(ServerTree, WalkFindsEveryFolderOnceAndBothLetterCases)
{
    // Walks /Seite in Size mode. The folder list must hold the root, the empty "leer" and both
    // letter cases exactly once each, in sorted order. readsMachineListings must match the
    // parameter, showing which listing the reader chose.
    const RemoteTree tree = RemoteTreeWalk(reader, abortFlag, log).walk(QStringLiteral("/Seite"), {}, WalkMode::Size);
    EXPECT_EQ(reader.readsMachineListings(), GetParam());
    EXPECT_TRUE(tree.complete);
    EXPECT_EQ(tree.folders, (QStringList{"/Seite", "/Seite/A", "/Seite/a", "/Seite/a/b", "/Seite/bilder 2024",
                                         "/Seite/leer", QStringLiteral("/Seite/über uns")}));
    QMap<QString, qint64> found;
    for (const RemoteFile &file : tree.files)
        found.insert(file.path, file.size);
    QMap<QString, qint64> expected;
    qint64 total = 0;
    for (auto file = treeFiles().cbegin(); file != treeFiles().cend(); ++file) {
        expected.insert(QStringLiteral("/Seite/") + file.key(), file.value().size());
        total += file.value().size();
    }
    EXPECT_EQ(found, expected);
    // The total is the sum of the map's sizes: 6 + 6 + 70000 + 7 + 3000 + 13 = 73032 bytes.
    EXPECT_EQ(tree.totalSize, total);
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
}

TEST_P(ServerTree, FolderDownloadComesBackByteForByte)
{
    QTemporaryDir target;
    RemoteDownload download(remote, reader, abortFlag, log);
    QList<qint64> announced;
    // The hook must be called exactly once, with the same byte count the report ends with, before
    // any file is transferred.
    download.setTreeSizeHook([&announced](qint64 size) { announced.append(size); });
    // Despite the trailing slash, the local copy is made as target/Seite.
    const DownloadReport report = download.downloadFolder(QStringLiteral("/Seite/"), target.path());
    EXPECT_TRUE(report.ok()) << log.lines.join('\n').toStdString();
    EXPECT_EQ(report.filesDone, treeFiles().size());
    EXPECT_EQ(report.localFiles.size(), treeFiles().size()) << "each file named for its list entry";
    EXPECT_EQ(announced, QList<qint64>{report.bytes}) << "the progress bar learns the size before the files come";
    for (auto file = treeFiles().cbegin(); file != treeFiles().cend(); ++file) {
        QFile local(target.filePath(QStringLiteral("Seite/") + file.key()));
        ASSERT_TRUE(local.open(QIODevice::ReadOnly)) << file.key().toStdString();
        EXPECT_EQ(local.readAll(), file.value()) << file.key().toStdString();
    }
    EXPECT_TRUE(QFileInfo(target.filePath(QStringLiteral("Seite/leer"))).isDir());
    // Nothing else: no partial files left behind.
    QStringList all;
    // Files and Hidden also count any leftover partial file, so an equal count shows that none was
    // left behind.
    QDirIterator it(target.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        all.append(it.next());
    EXPECT_EQ(all.size(), treeFiles().size()) << all.join('\n').toStdString();
}

TEST_P(ServerTree, NothingIsWrittenThroughALocalLink)
{
    QTemporaryDir target;
    QTemporaryDir outside;
    // The local copy of "a" is a link to a folder outside the target, and "index.htm" a link to a
    // file there.
    ASSERT_TRUE(QDir().mkpath(target.filePath(QStringLiteral("Seite"))));
    // Both links point outside the target: a folder link for "a" and a file link for "index.htm".
    ASSERT_TRUE(QFile::link(outside.path(), target.filePath(QStringLiteral("Seite/a"))));
    writeFile(outside.filePath(QStringLiteral("ziel.htm")), "unberuehrt");
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("ziel.htm")), target.filePath(QStringLiteral("Seite/index.htm"))));

    const DownloadReport report =
        RemoteDownload(remote, reader, abortFlag, log).downloadFolder(QStringLiteral("/Seite"), target.path());
    EXPECT_FALSE(report.ok());
    // The folders a and a/b, the two files in them, and index.htm.
    EXPECT_EQ(report.filesFailed, 5);
    // The outside folder must still hold only its original file, with its original bytes.
    QStringList outsideFiles = QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(outsideFiles, QStringList{"ziel.htm"});
    QFile kept(outside.filePath(QStringLiteral("ziel.htm")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("unberuehrt"));
    // The rest came.
    EXPECT_TRUE(QFileInfo::exists(target.filePath(QStringLiteral("Seite/A/gross.txt"))));
}

// Deletion needs a StatusDisplay; this one ignores every status text and progress update.
class NoStatus : public StatusDisplay
{
public:
    void showStatus(const QString &, bool) override {}
    void setProgress(int, bool) override {}
};

TEST_P(ServerTree, AFolderIsDeletedWithEverythingBelowIt)
{
    // A sibling whose name starts like the deleted folder's stays.
    writeFile(server.rootFolder() + QStringLiteral("/Seite-alt/bleibt.txt"), "x");
    RecordingPresenter presenter;
    Messages messages(presenter);
    NoStatus status;
    const DeletionReport report =
        RemoteDeletion(remote, reader, abortFlag, log, messages, status).deleteTree(QStringLiteral("/Seite"));
    EXPECT_TRUE(report.ok()) << log.lines.join('\n').toStdString();
    EXPECT_EQ(report.filesDeleted, treeFiles().size());
    // Seven folders: /Seite itself plus A, a, a/b, "bilder 2024", leer and "über uns".
    EXPECT_EQ(report.foldersRemoved, 7);
    // A clean deletion must not show the user any message.
    EXPECT_TRUE(presenter.texts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(server.rootFolder() + QStringLiteral("/Seite")));
    EXPECT_TRUE(QFileInfo::exists(server.rootFolder() + QStringLiteral("/Seite-alt/bleibt.txt")));
}

// true is named Mlsd and false List.
INSTANTIATE_TEST_SUITE_P(Listings, ServerTree, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "Mlsd" : "List"; });

} // namespace

namespace {

// The same against vsftpd (TLS, no MLSD: the folders are read with LIST): a new folder, a rename,
// and a tree deleted with everything below it.
TEST(VsftpdTree, FoldersAreMadeRenamedAndDeletedWithEverythingBelow)
{
    VsftpdServer server;
    const QString failure = server.start();
    if (!failure.isEmpty())
        GTEST_SKIP() << failure.toStdString();
    const QString upload = server.uploadFolder();
    QTemporaryDir local;
    writeFile(local.filePath(QStringLiteral("inhalt")), "inhalt");
    AbortFlag abortFlag;
    ftp::FtpClient client;
    ftp::FtpRemoteServer remote{client};
    ftp::FtpSettings &settings = client.settings();
    settings.hostName = server.host();
    settings.port = QString::number(server.port());
    settings.userName = QStringLiteral("anonymous");
    settings.password = QStringLiteral("test@example.org");
    // Explicit TLS over the control connection, with passive data connections.
    settings.sslType = ftp::SslType::AuthTls;
    settings.passive = true;
    // The server certificate's fingerprint is trusted in advance, so TLS login succeeds without a
    // prompt.
    settings.trustedFingerprints = {certificateFingerprintOf(server.certificatePath())};
    settings.timeoutMilliseconds = 5000;
    client.setWaitContext(&abortFlag, {});
    ASSERT_TRUE(client.open().ok() && client.logIn().ok())
        << server.log().toStdString();
    // The tree is made over FTP, so that it belongs to vsftpd's user.
    for (const char *folder : {"baum", "baum/über uns", "baum/x", "baum/x/y"})
        ASSERT_TRUE(client.makeDirectory(QStringLiteral("/upload/") + QString::fromUtf8(folder)).ok());
    // Binary type is set once before storing, so the stored files keep their bytes unchanged.
    ASSERT_TRUE(client.setType(ftp::TransferType::Binary).ok());
    for (const char *file : {"baum/a.txt", "baum/über uns/b c.txt", "baum/x/y/z.bin"})
        ASSERT_TRUE(client.store(QStringLiteral("/upload/") + QString::fromUtf8(file), local.filePath(QStringLiteral("inhalt"))).ok());

    EXPECT_TRUE(client.makeDirectory(QStringLiteral("/upload/neu")).ok());
    EXPECT_TRUE(QFileInfo(upload + QStringLiteral("/neu")).isDir());
    EXPECT_TRUE(client.rename(QStringLiteral("/upload/baum/a.txt"), QStringLiteral("/upload/baum/A neu.txt")).ok());
    EXPECT_TRUE(QFileInfo::exists(upload + QStringLiteral("/baum/A neu.txt")));

    RecordingLog log;
    ftp::FtpFolderReader reader(client, {});
    RecordingPresenter presenter;
    Messages messages(presenter);
    NoStatus status;
    // Only /upload/baum goes: three files, the renamed one among them, and four folders (baum,
    // "über uns", x, x/y). /upload/neu is untouched.
    const DeletionReport report =
        RemoteDeletion(remote, reader, abortFlag, log, messages, status).deleteTree(QStringLiteral("/upload/baum"));
    // This server offers no MLST, so the reader must have used LIST.
    EXPECT_FALSE(reader.readsMachineListings());
    EXPECT_TRUE(report.ok()) << log.lines.join('\n').toStdString() << server.log().right(2000).toStdString();
    EXPECT_EQ(report.filesDeleted, 3);
    EXPECT_EQ(report.foldersRemoved, 4);
    EXPECT_FALSE(QFileInfo::exists(upload + QStringLiteral("/baum")));
    EXPECT_TRUE(QFileInfo(upload + QStringLiteral("/neu")).isDir());
}

} // namespace
