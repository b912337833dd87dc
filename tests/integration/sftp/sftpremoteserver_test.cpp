// The server requests of the upload run, the client mode and the walks, spoken as SFTP to a real
// sshd: folders, transfers with resume, permissions, times, renames, listings with links, a
// symbolic-link loop, and a connection that breaks during a write.
#include "core/base/abortflag.h"
#include "core/base/logsink.h"
#include "core/client/remotetreewalk.h"
#include "core/sftp/sftpclient.h"
#include "core/sftp/sftpremoteserver.h"
#include "core/transfer/renameprobe.h"
#include "support/sshdserver.h"
#include "support/testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace loftwing;
using namespace loftwing::sftp;
using namespace loftwing::test;

namespace {

class LinesKept : public LogSink
{
public:
    void writeToLog(const QString &message) override { lines << message; }
    QStringList lines;
};

class TrustAll : public HostKeyTrust
{
public:
    bool trustHostKey(const HostKeyInfo &) override { return true; }
};

class SftpRemoteServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString failure = m_sshd.start();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        if (!m_sshd.passwordLogins())
            GTEST_SKIP() << "password logins need root to make the test account";
        SshSettings &settings = m_client.settings();
        settings.hostName = m_sshd.host();
        settings.port = m_sshd.port();
        settings.userName = m_sshd.userName();
        settings.password = m_sshd.password();
        settings.useAgent = false;
        settings.knownHostsFile = m_local.filePath(QStringLiteral("known_hosts"));
        settings.timeoutMs = 10000;
        m_client.setHostKeyTrust(&m_trust);
        m_client.setWaitContext(&m_stop, [this] {
            if (m_hook)
                m_hook();
        });
        ASSERT_TRUE(m_server.open().ok());
        ASSERT_TRUE(m_server.logIn().ok());
    }

    QString site(const QString &relative) const { return m_sshd.siteFolder() + u'/' + relative; }
    QString local(const QString &name) const { return m_local.filePath(name); }

    SshdServer m_sshd;
    QTemporaryDir m_local;
    TrustAll m_trust;
    AbortFlag m_stop;
    std::function<void()> m_hook;
    SftpClient m_client;
    SftpRemoteServer m_server{m_client};
};

TEST_F(SftpRemoteServerTest, FoldersTransfersAndAttributes)
{
    EXPECT_EQ(m_server.currentFolder().folder, m_sshd.siteFolder());
    ASSERT_TRUE(m_server.makeFolder(QStringLiteral("neu")).ok());
    EXPECT_FALSE(m_server.makeFolder(QStringLiteral("neu")).ok()) << "an existing folder refuses";
    ASSERT_TRUE(m_server.changeFolder(QStringLiteral("neu")).ok());
    EXPECT_EQ(m_server.currentFolder().folder, site(QStringLiteral("neu")));
    EXPECT_EQ(m_server.changeFolder(QStringLiteral("fehlt")).code, 550);
    ASSERT_TRUE(m_server.changeFolder(QStringLiteral("..")).ok());

    const QByteArray bytes = patternBytes(1500000, 7);
    ASSERT_TRUE(writeFile(local(QStringLiteral("a.bin")), bytes));
    const TransferResult sent = m_server.upload(QStringLiteral("neu/a.bin"), local(QStringLiteral("a.bin")));
    ASSERT_TRUE(sent.ok()) << sent.errorText.toStdString();
    EXPECT_EQ(sent.bytes, bytes.size());
    EXPECT_EQ(m_server.fileSize(QStringLiteral("neu/a.bin")).size, bytes.size());
    EXPECT_EQ(m_server.fileSize(QStringLiteral("neu/fehlt.bin")).code, 550);

    ASSERT_TRUE(m_server.setPermissions(QStringLiteral("neu/a.bin"), QStringLiteral("640")).ok());
    struct stat status{};
    ASSERT_EQ(::stat(site(QStringLiteral("neu/a.bin")).toLocal8Bit().constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    const QDateTime time = QDateTime::fromSecsSinceEpoch(1600000000);
    ASSERT_TRUE(m_server.setModificationTime(QStringLiteral("neu/a.bin"), time).ok());
    EXPECT_EQ(QFileInfo(site(QStringLiteral("neu/a.bin"))).lastModified().toSecsSinceEpoch(), 1600000000);

    // A cut upload continues where the server's file ends; a cut download where the local ends.
    ASSERT_EQ(::truncate(site(QStringLiteral("neu/a.bin")).toLocal8Bit().constData(), 600000), 0);
    UploadOptions resume;
    resume.mode = UploadOptions::Mode::Resume;
    const TransferResult resumed = m_server.upload(QStringLiteral("neu/a.bin"), local(QStringLiteral("a.bin")), resume);
    ASSERT_TRUE(resumed.ok()) << resumed.errorText.toStdString();
    EXPECT_EQ(resumed.bytes, bytes.size() - 600000);
    EXPECT_EQ(readFile(site(QStringLiteral("neu/a.bin"))), bytes);
    ASSERT_TRUE(writeFile(local(QStringLiteral("zurück.bin")), bytes.left(100000)));
    DownloadOptions continued;
    continued.resume = true;
    ASSERT_TRUE(m_server.download(QStringLiteral("neu/a.bin"), local(QStringLiteral("zurück.bin")), continued).ok());
    EXPECT_EQ(readFile(local(QStringLiteral("zurück.bin"))), bytes);

    // A rename replaces an existing target, as FTP servers do.
    ASSERT_TRUE(writeFile(site(QStringLiteral("neu/b.bin")), "alt"));
    ASSERT_TRUE(m_server.rename(QStringLiteral("neu/a.bin"), QStringLiteral("neu/b.bin")).ok());
    EXPECT_EQ(readFile(site(QStringLiteral("neu/b.bin"))), bytes);

    const ListingResult lines = m_server.longListing(QStringLiteral("neu"));
    ASSERT_TRUE(lines.ok());
    EXPECT_TRUE(lines.listing.contains("-rw-r-----")) << lines.listing.constData();
    EXPECT_TRUE(lines.listing.contains(" b.bin\r\n")) << lines.listing.constData();

    EXPECT_FALSE(m_server.removeFolder(QStringLiteral("neu")).ok()) << "not empty";
    ASSERT_TRUE(m_server.deleteFile(QStringLiteral("neu/b.bin")).ok());
    ASSERT_TRUE(m_server.removeFolder(QStringLiteral("neu")).ok());
    EXPECT_FALSE(QFileInfo::exists(site(QStringLiteral("neu"))));
}

// OpenSSH offers posix-rename@openssh.com: an upload's rename replaces the old file at once.
TEST_F(SftpRemoteServerTest, TheRenameProbeFindsThatARenameReplacesTheFile)
{
    EXPECT_EQ(RenameProbe(m_server).run(QString()), RenameMode::Replace);
    EXPECT_EQ(QDir(m_sshd.siteFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(SftpRemoteServerTest, ListingsShowLinksAndAWalkEndsAtALinkLoop)
{
    ASSERT_TRUE(writeFile(site(QStringLiteral("seiten/index.html")), "<html/>"));
    ASSERT_TRUE(writeFile(site(QStringLiteral(".htaccess")), "x"));
    ASSERT_TRUE(writeFile(site(QStringLiteral("  zwei  Blanks.txt")), "12345"));
    ASSERT_TRUE(QFile::link(QStringLiteral("."), site(QStringLiteral("www"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("seiten/index.html"), site(QStringLiteral("start.html"))));

    const std::unique_ptr<RemoteFolderSource> reader = m_server.folderReader({});
    const std::optional<ListingReadResult> listed = reader->listFolder(m_sshd.siteFolder());
    ASSERT_TRUE(listed.has_value());
    QMap<QString, ListingEntry> byName;
    for (const ListingEntry &entry : listed->entries)
        byName.insert(entry.name, entry);
    EXPECT_EQ(byName.keys(), (QStringList{QStringLiteral("  zwei  Blanks.txt"), QStringLiteral(".htaccess"),
                                         QStringLiteral("seiten"), QStringLiteral("start.html"),
                                         QStringLiteral("www")}));
    EXPECT_TRUE(byName.value(QStringLiteral("seiten")).isFolder);
    EXPECT_TRUE(byName.value(QStringLiteral("www")).isLink);
    EXPECT_TRUE(byName.value(QStringLiteral("www")).isFolder) << "a link to a folder";
    EXPECT_TRUE(byName.value(QStringLiteral("start.html")).isLink);
    EXPECT_EQ(byName.value(QStringLiteral("  zwei  Blanks.txt")).size, 5);
    EXPECT_FALSE(byName.value(QStringLiteral(".htaccess")).dateText.isEmpty());

    // "www -> ." would list the site again and again; the walk never enters a link.
    LinesKept log;
    RemoteTreeWalk walk(*reader, m_stop, log);
    const RemoteTree tree = walk.walk(m_sshd.siteFolder(), QString(), WalkMode::Collect);
    EXPECT_TRUE(tree.complete);
    QStringList files;
    for (const RemoteFile &file : tree.files)
        files << file.path.mid(m_sshd.siteFolder().size() + 1);
    files.sort();
    EXPECT_EQ(files.join(u'|'), QStringLiteral("  zwei  Blanks.txt|.htaccess|seiten/index.html|start.html"))
        << "the link to a file stands for the file";
}

TEST_F(SftpRemoteServerTest, AConnectionThatBreaksDuringAWriteFailsTheUpload)
{
    const QByteArray bytes = patternBytes(40 * 1024 * 1024, 3);
    ASSERT_TRUE(writeFile(local(QStringLiteral("gross.bin")), bytes));
    bool dropped = false;
    QObject::connect(&m_client, &SftpClient::progress, [&](qint64 done, qint64) {
        if (!dropped && done > 2 * 1024 * 1024) {
            dropped = true;
            m_sshd.dropSessions();
        }
    });
    const TransferResult sent = m_server.upload(QStringLiteral("gross.bin"), local(QStringLiteral("gross.bin")));
    EXPECT_TRUE(dropped);
    EXPECT_FALSE(sent.ok());
    EXPECT_TRUE(sent.retryable()) << sent.errorText.toStdString();
    EXPECT_LT(sent.bytes, bytes.size());
    EXPECT_FALSE(m_client.connected());
}

} // namespace
