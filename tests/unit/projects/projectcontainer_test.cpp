#include "core/projects/containerentryreader.h"
#include "core/projects/projectcontainer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace loftwing;
using Status = ProjectContainer::Status;

namespace {

class ProjectContainerTest : public testing::Test
{
protected:
    QTemporaryDir m_dir;
    QString m_file = m_dir.filePath(QStringLiteral("Homepage/Projekt.zip"));
    QByteArray m_content = QByteArray("url=ftp.example.org\r\nuser=webmaster\r\n").repeated(20);
};

TEST_F(ProjectContainerTest, OpensWithItsProjectNameOnly)
{
    ASSERT_TRUE(ProjectContainer::write(m_file, QStringLiteral("Homepage"), m_content));
    const auto own = ProjectContainer::read(m_file, QStringLiteral("Homepage"));
    EXPECT_EQ(own.status, Status::Ok);
    EXPECT_EQ(own.data, m_content);

    // Another name is another entry name and another password.
    EXPECT_NE(ProjectContainer::read(m_file, QStringLiteral("Andere")).status, Status::Ok);
    EXPECT_EQ(ProjectContainer::read(m_dir.filePath(QStringLiteral("fehlt.zip")), QStringLiteral("Homepage")).status,
              Status::Missing);
}

TEST_F(ProjectContainerTest, TheEntryIsEncryptedAndCompressed)
{
    ASSERT_TRUE(ProjectContainer::write(m_file, QStringLiteral("Homepage"), m_content));
    QFile file(m_file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray archive = file.readAll();
    EXPECT_FALSE(archive.contains("webmaster"));
    EXPECT_LT(archive.size(), m_content.size());
    // General purpose flag bit 0 (encrypted) and method 8 (deflate) in the local header.
    ASSERT_GT(archive.size(), 10);
    EXPECT_EQ(archive.at(6) & 1, 1);
    EXPECT_EQ(archive.at(8), 8);
}

TEST_F(ProjectContainerTest, DamagedArchivesFailCleanly)
{
    const QByteArray archive = ProjectContainer::pack(QStringLiteral("Homepage"), m_content);
    ASSERT_FALSE(archive.isEmpty());
    std::mt19937 random(7);
    int failures = 0;
    for (int round = 0; round < 400; ++round) {
        QByteArray damaged = archive;
        if (round % 2 == 0) {
            damaged.truncate(qsizetype(random() % quint32(archive.size())));
        } else {
            for (int flips = 0; flips < 3; ++flips)
                damaged[qsizetype(random() % quint32(archive.size()))] ^= char(1 + random() % 255);
        }
        const auto result = ProjectContainer::unpack(damaged, QStringLiteral("Homepage"));
        if (result.status != Status::Ok)
            ++failures;
        else
            EXPECT_EQ(result.data, m_content) << "a damage that still reads must give the right data";
    }
    EXPECT_GT(failures, 300);
    EXPECT_EQ(ProjectContainer::unpack(QByteArray("PK\x03\x04 kaputt"), QStringLiteral("Homepage")).status,
              Status::Unreadable);
}

TEST_F(ProjectContainerTest, WritingReplacesTheOldFileWhole)
{
    ASSERT_TRUE(ProjectContainer::write(m_file, QStringLiteral("Homepage"), QByteArray("alt")));
    ASSERT_TRUE(ProjectContainer::write(m_file, QStringLiteral("Homepage"), m_content));
    EXPECT_EQ(ProjectContainer::read(m_file, QStringLiteral("Homepage")).data, m_content);
    EXPECT_EQ(QDir(m_dir.filePath(QStringLiteral("Homepage"))).entryList(QDir::Files),
              QStringList{QStringLiteral("Projekt.zip")})
        << "no temporary file is left behind";
}

TEST_F(ProjectContainerTest, ReadingInPiecesGivesTheStatusOfReadingWhole)
{
    const QString name = QStringLiteral("Homepage");
    const QByteArray good = ProjectContainer::pack(name, m_content);
    ASSERT_FALSE(good.isEmpty());
    // The checksum's low byte changed in the local header and the central directory: the password
    // check, which uses only the high byte, passes and the data inflate, but do not match it.
    const QByteArray crc = good.mid(14, 4);
    QByteArray otherCrc = crc;
    otherCrc[0] = char(crc[0] ^ 0x5A);
    const QByteArray badChecksum = QByteArray(good).replace(crc, otherCrc);
    // Written as "Homepagf", renamed to "Homepage": the entry is there, the password is wrong.
    const QByteArray wrongPassword =
        ProjectContainer::pack(QStringLiteral("Homepagf"), m_content).replace("Homepagf", "Homepage");
    struct Case
    {
        const char *what;
        QByteArray archive; // empty: there is no file
        Status status;
        // How often the entry was handed out: a read that failed is tried again. A wrong password
        // passes the check of the random encryption header in one archive of 256; the garbage is
        // then read twice (-1: not counted).
        int readings;
    };
    const Case cases[] = {
        {"a good archive", good, Status::Ok, 1},
        {"a bad checksum, which a second read would only repeat", badChecksum, Status::BadChecksum, 1},
        {"a wrong password", wrongPassword, Status::Unreadable, -1},
        {"a cut-off archive", good.left(good.size() / 2), Status::Unreadable, 0},
        {"no file", {}, Status::Missing, 0},
    };
    for (const Case &c : cases) {
        const QString file = m_dir.filePath(QStringLiteral("Dateien.zip"));
        QFile::remove(file);
        if (!c.archive.isEmpty()) {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.archive);
        }
        const ProjectContainer::ReadResult whole = ProjectContainer::read(file, name);
        EXPECT_EQ(whole.status, c.status) << c.what;

        // Half of the entry in pieces of 7 bytes: the rest is read past, so the checksum is
        // checked all the same.
        int readings = 0;
        QByteArray half;
        const Status status = ProjectContainer::readInPieces(file, name, [&](ContainerEntryReader &entry) {
            ++readings;
            half.clear();
            char piece[7];
            while (half.size() < entry.size() / 2) {
                const qint64 got = entry.read(piece, sizeof piece);
                if (got <= 0)
                    break;
                half.append(piece, got);
            }
        });
        EXPECT_EQ(status, c.status) << c.what;
        if (c.readings >= 0)
            EXPECT_EQ(readings, c.readings) << c.what;
        if (c.status == Status::Ok)
            EXPECT_TRUE(m_content.startsWith(half)) << c.what;
    }
}

} // namespace
