#include "core/projects/projectcontainer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

} // namespace
