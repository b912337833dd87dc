#include "core/base/abortflag.h"
#include "core/sftp/sftpchannel.h"
#include "support/sftpserverprocess.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace loftwing;
using namespace loftwing::sftp;
using loftwing::test::patternBytes;
using loftwing::test::readFile;
using loftwing::test::writeFile;

namespace {

// A channel to OpenSSH's sftp-server in a fresh temporary folder.
class SftpChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString failure = m_server.start();
        if (!failure.isEmpty())
            GTEST_SKIP() << failure.toStdString();
        ASSERT_TRUE(m_folder.isValid());
        m_wait.abortFlag = &m_abort;
        m_wait.timeoutMs = 10000;
        m_channel.setWaitContext(m_wait);
        const ftp::FtpResult started = m_channel.start();
        ASSERT_TRUE(started.ok()) << started.text.toStdString();
    }

    QString path(const QString &name) const { return m_folder.filePath(name); }

    test::SftpServerProcess m_server;
    QTemporaryDir m_folder;
    AbortFlag m_abort;
    ftp::WaitContext m_wait;
    SftpChannel m_channel{m_server};
};

#define EXPECT_OK(result)                                                                                              \
    do {                                                                                                               \
        const ftp::FtpResult outcome_ = (result);                                                                      \
        EXPECT_TRUE(outcome_.ok()) << outcome_.code << " " << outcome_.text.toStdString();                            \
    } while (false)

TEST_F(SftpChannelTest, StartLearnsTheServersExtensions)
{
    EXPECT_TRUE(m_channel.offers("posix-rename@openssh.com"));
    EXPECT_TRUE(m_channel.offers("fsync@openssh.com"));
    EXPECT_TRUE(m_channel.offers("hardlink@openssh.com"));
    EXPECT_FALSE(m_channel.offers("nothing@example.com"));
    QString resolved;
    EXPECT_OK(m_channel.realPath(path(QStringLiteral(".")), resolved));
    EXPECT_EQ(resolved, QFileInfo(m_folder.path()).canonicalFilePath());
    EXPECT_GT(m_channel.totalSent(), 0);
    EXPECT_GT(m_channel.totalReceived(), 0);
}

TEST_F(SftpChannelTest, FoldersAreMadeAndRemoved)
{
    const QString folder = path(QStringLiteral("neuer Ordner"));
    EXPECT_OK(m_channel.makeFolder(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    const ftp::FtpResult again = m_channel.makeFolder(folder);
    EXPECT_EQ(again.code, 550);
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/x"), "x"));
    EXPECT_EQ(m_channel.removeFolder(folder).code, 550); // not empty
    EXPECT_OK(m_channel.removeFile(folder + QStringLiteral("/x")));
    EXPECT_OK(m_channel.removeFolder(folder));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(m_channel.isBroken());
}

TEST_F(SftpChannelTest, ReadFolderGivesNamesAndAttributes)
{
    ASSERT_TRUE(writeFile(path(QStringLiteral("mit Leerzeichen.txt")), "12345"));
    ASSERT_TRUE(writeFile(path(QStringLiteral("Grüße.txt")), "abc"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Unterordner"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("Grüße.txt"), path(QStringLiteral("verweis"))));
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("mit Leerzeichen.txt"))).constData(), 0640), 0);
    const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1500000000, Qt::UTC);
    {
        QFile file(path(QStringLiteral("mit Leerzeichen.txt")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }

    QList<SftpNameEntry> entries;
    EXPECT_OK(m_channel.readFolder(m_folder.path(), entries));
    QMap<QString, SftpNameEntry> byName;
    for (const SftpNameEntry &entry : entries)
        byName.insert(entry.name, entry);
    EXPECT_EQ(byName.keys(), (QStringList{QStringLiteral("Grüße.txt"), QStringLiteral("Unterordner"),
                                          QStringLiteral("mit Leerzeichen.txt"), QStringLiteral("verweis")}));
    const SftpNameEntry blank = byName.value(QStringLiteral("mit Leerzeichen.txt"));
    EXPECT_EQ(blank.attributes.size, 5);
    EXPECT_EQ(blank.attributes.permissions, quint32(0100640));
    EXPECT_EQ(blank.attributes.modified, 1500000000);
    EXPECT_TRUE(blank.longName.startsWith(QStringLiteral("-rw-r-----"))) << blank.longName.toStdString();
    EXPECT_EQ(byName.value(QStringLiteral("Grüße.txt")).rawName, QStringLiteral("Grüße.txt").toUtf8());
    EXPECT_TRUE(byName.value(QStringLiteral("Unterordner")).attributes.isFolder());
    EXPECT_TRUE(byName.value(QStringLiteral("verweis")).attributes.isLink());

    EXPECT_EQ(m_channel.readFolder(path(QStringLiteral("fehlt")), entries).code, 550);
    EXPECT_FALSE(m_channel.isBroken());
}

TEST_F(SftpChannelTest, StatFollowsALinkAndLstatDoesNot)
{
    ASSERT_TRUE(writeFile(path(QStringLiteral("ziel")), "0123456789"));
    ASSERT_TRUE(QFile::link(QStringLiteral("ziel"), path(QStringLiteral("verweis"))));
    SftpAttributes followed;
    SftpAttributes link;
    EXPECT_OK(m_channel.stat(path(QStringLiteral("verweis")), followed));
    EXPECT_OK(m_channel.lstat(path(QStringLiteral("verweis")), link));
    EXPECT_EQ(followed.size, 10);
    EXPECT_FALSE(followed.isLink());
    EXPECT_TRUE(link.isLink());
    QString target;
    EXPECT_OK(m_channel.readLink(path(QStringLiteral("verweis")), target));
    EXPECT_EQ(target, QStringLiteral("ziel"));
}

TEST_F(SftpChannelTest, RenameReplacesOnlyWhenAsked)
{
    ASSERT_TRUE(writeFile(path(QStringLiteral("a")), "A"));
    ASSERT_TRUE(writeFile(path(QStringLiteral("b")), "B"));
    EXPECT_EQ(m_channel.rename(path(QStringLiteral("a")), path(QStringLiteral("b")), false).code, 550);
    EXPECT_EQ(readFile(path(QStringLiteral("b"))), "B");
    EXPECT_OK(m_channel.rename(path(QStringLiteral("a")), path(QStringLiteral("b")), true));
    EXPECT_EQ(readFile(path(QStringLiteral("b"))), "A");
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("a"))));
    EXPECT_OK(m_channel.rename(path(QStringLiteral("b")), path(QStringLiteral("c d")), false));
    EXPECT_EQ(readFile(path(QStringLiteral("c d"))), "A");
}

TEST_F(SftpChannelTest, PermissionsAndModificationTimeReachTheDisk)
{
    const QString file = path(QStringLiteral("f"));
    ASSERT_TRUE(writeFile(file, "x"));
    EXPECT_OK(m_channel.setPermissions(file, 0604));
    EXPECT_OK(m_channel.setModificationTime(file, 1234567890));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0604u);
    EXPECT_EQ(status.st_mtime, 1234567890);
    EXPECT_EQ(status.st_atime, 1234567890);
}

TEST_F(SftpChannelTest, FailuresAreMappedToResults)
{
    SftpAttributes attributes;
    const ftp::FtpResult missing = m_channel.stat(path(QStringLiteral("fehlt")), attributes);
    EXPECT_EQ(missing.code, 550);
    EXPECT_TRUE(missing.text.startsWith(QStringLiteral("550 Datei oder Ordner nicht gefunden"))) << missing.text.toStdString();

    const ftp::FtpResult nul = m_channel.removeFile(path(QStringLiteral("a")) + QChar(0) + QStringLiteral("b"));
    EXPECT_EQ(nul.code, ftp::kCodeBadArgument);

    qint64 moved = -1;
    const ftp::FtpResult download = m_channel.download(path(QStringLiteral("fehlt")), path(QStringLiteral("lokal")), false, 0, moved);
    EXPECT_EQ(download.code, 550);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("lokal"))));

    const ftp::FtpResult upload = m_channel.upload(path(QStringLiteral("x")), path(QStringLiteral("lokal fehlt")),
                                                   SftpChannel::UploadMode::Replace, 0, moved);
    EXPECT_EQ(upload.code, ftp::kCodeFailure);
    EXPECT_TRUE(upload.permanent);
    EXPECT_FALSE(m_channel.isBroken());
}

TEST_F(SftpChannelTest, UploadReplacesResumesAndAppends)
{
    const QByteArray content = patternBytes(5 * 1024 * 1024 + 123, 1);
    const QString local = path(QStringLiteral("lokal.bin"));
    const QString remote = path(QStringLiteral("Server Datei.bin"));
    ASSERT_TRUE(writeFile(local, content));
    qint64 reported = 0;
    m_channel.setProgress([&](qint64 done, qint64 delta) {
        reported += delta;
        EXPECT_EQ(done, reported);
    });

    qint64 moved = 0;
    EXPECT_OK(m_channel.upload(remote, local, SftpChannel::UploadMode::Replace, 0, moved));
    EXPECT_EQ(moved, content.size());
    EXPECT_EQ(reported, content.size());
    EXPECT_TRUE(readFile(remote) == content);
    m_channel.setProgress({});

    // Resume at a given offset and at the server file's size: the server's bytes before it stay.
    const qint64 middle = 2 * 1024 * 1024 + 7;
    for (const qint64 resumeAt : {middle, qint64(-1)}) {
        SCOPED_TRACE(resumeAt);
        const QByteArray damaged = content.left(middle);
        ASSERT_TRUE(writeFile(remote, damaged));
        if (resumeAt >= 0) {
            ASSERT_TRUE(writeFile(remote, damaged + QByteArray(1000, 'z'))); // beyond resumeAt: overwritten
        }
        EXPECT_OK(m_channel.upload(remote, local, SftpChannel::UploadMode::Resume, resumeAt, moved));
        EXPECT_EQ(moved, content.size() - middle);
        EXPECT_TRUE(readFile(remote) == content);
    }

    ASSERT_TRUE(writeFile(remote, "Anfang"));
    EXPECT_OK(m_channel.upload(remote, local, SftpChannel::UploadMode::Append, -1, moved));
    EXPECT_EQ(moved, content.size());
    EXPECT_TRUE(readFile(remote) == QByteArray("Anfang") + content);
}

TEST_F(SftpChannelTest, DownloadIsWholeOrResumed)
{
    const QByteArray content = patternBytes(3 * 1024 * 1024 + 5, 2);
    const QString remote = path(QStringLiteral("Server.bin"));
    const QString local = path(QStringLiteral("lokal.bin"));
    ASSERT_TRUE(writeFile(remote, content));
    ASSERT_TRUE(writeFile(local, QByteArray(5 * 1024 * 1024, 'a'))); // longer: must be cut

    qint64 moved = 0;
    EXPECT_OK(m_channel.download(remote, local, false, 0, moved));
    EXPECT_EQ(moved, content.size());
    EXPECT_TRUE(readFile(local) == content);

    const qint64 middle = 1024 * 1024 + 3;
    for (const qint64 resumeAt : {middle, qint64(-1)}) {
        SCOPED_TRACE(resumeAt);
        // Junk after resumeAt is cut off when resumeAt is given.
        ASSERT_TRUE(writeFile(local, content.left(middle) + (resumeAt >= 0 ? QByteArray("Müll") : QByteArray())));
        EXPECT_OK(m_channel.download(remote, local, true, resumeAt, moved));
        EXPECT_EQ(moved, content.size() - middle);
        EXPECT_TRUE(readFile(local) == content);
    }

    ASSERT_TRUE(writeFile(remote, QByteArray()));
    EXPECT_OK(m_channel.download(remote, local, false, 0, moved));
    EXPECT_EQ(moved, 0);
    EXPECT_TRUE(readFile(local).isEmpty());
}

TEST_F(SftpChannelTest, ServerKilledMidUploadIsAFailure)
{
    const QString local = path(QStringLiteral("gross.bin"));
    ASSERT_TRUE(writeFile(local, patternBytes(16 * 1024 * 1024, 3)));
    m_channel.setProgress([&](qint64 done, qint64) {
        if (done >= 1024 * 1024 && m_server.isRunning())
            m_server.kill();
    });
    qint64 moved = 0;
    const ftp::FtpResult result = m_channel.upload(path(QStringLiteral("ziel.bin")), local,
                                                   SftpChannel::UploadMode::Replace, 0, moved);
    EXPECT_EQ(result.code, ftp::kCodeFailure) << result.text.toStdString();
    EXPECT_TRUE(result.text.startsWith(QStringLiteral("426 Verbindung unterbrochen")));
    EXPECT_TRUE(m_channel.isBroken());
    EXPECT_LT(moved, 16 * 1024 * 1024);
    SftpAttributes attributes;
    EXPECT_EQ(m_channel.stat(local, attributes).code, ftp::kCodeFailure);
}

TEST_F(SftpChannelTest, AbortFlagEndsATransferWith427)
{
    const QString local = path(QStringLiteral("gross.bin"));
    const QString remote = path(QStringLiteral("ziel.bin"));
    ASSERT_TRUE(writeFile(local, patternBytes(16 * 1024 * 1024, 4)));
    ASSERT_TRUE(writeFile(remote, patternBytes(16 * 1024 * 1024, 5)));
    for (const bool upload : {true, false}) {
        SCOPED_TRACE(upload ? "upload" : "download");
        test::SftpServerProcess server;
        ASSERT_TRUE(server.start().isEmpty());
        SftpChannel channel(server);
        AbortFlag abort;
        ftp::WaitContext wait;
        wait.abortFlag = &abort;
        channel.setWaitContext(wait);
        ASSERT_TRUE(channel.start().ok());
        channel.setProgress([&](qint64 done, qint64) {
            if (done >= 1024 * 1024)
                abort.set();
        });
        qint64 moved = 0;
        const ftp::FtpResult result = upload
            ? channel.upload(remote, local, SftpChannel::UploadMode::Replace, 0, moved)
            : channel.download(remote, path(QStringLiteral("zurueck.bin")), false, 0, moved);
        EXPECT_EQ(result.code, ftp::kCodeAborted) << result.text.toStdString();
        EXPECT_TRUE(channel.isBroken());
        EXPECT_LT(moved, 16 * 1024 * 1024);
    }
}

} // namespace
