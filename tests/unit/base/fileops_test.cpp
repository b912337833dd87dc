/*
 * Checks the fileops helpers inside a fresh temporary folder per test: creating folders, testing
 * emptiness, pruning the oldest files that match a mask, clearing a folder's files, file sizes,
 * system folder lookups, moving a file into a folder and moving files to the trash. The fixture's
 * write() creates files with chosen contents and modification times. files() turns a folder's
 * listing into one string, so a test can compare the whole folder in a single check.
 */
#include "core/base/fileops.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace loftwing;

namespace {

class FileOps : public ::testing::Test
{
protected:
    // If the temporary folder could not be made, every path built below would point nowhere, so
    // each test stops here first.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Writes a file; a valid modified time is set explicitly so that the age order does not
    // depend on how fast the test runs.
    void write(const QString &name, const QByteArray &content = "x", const QDateTime &modified = {}) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
        // Buffered data written at close would set the modified time to now again.
        ASSERT_TRUE(file.flush());
        if (modified.isValid()) {
            ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        }
    }

    // The file names in the folder, sorted and joined by blanks (readable in failure messages).
    std::string files(const QString &folder = {}) const
    {
        // Only files are listed, so folders such as old.log or sub never appear, and QDir::Hidden
        // lets dot files like .c.log count.
        return QDir(path(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(' ').toStdString();
    }

    // Noon UTC keeps the day fixed whatever the machine's time zone is; n must be a valid day of
    // the month.
    static QDateTime day(int n) { return QDateTime(QDate(2023, 1, n), QTime(12, 0), QTimeZone::utc()); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(FileOps, EnsureFolderCreatesParents)
{
    // A second call on an existing folder still succeeds, and a file standing at the path makes
    // the call fail.
    EXPECT_TRUE(fileops::ensureFolder(path("a/b/c")));
    EXPECT_TRUE(QFileInfo(path("a/b/c")).isDir());
    EXPECT_TRUE(fileops::ensureFolder(path("a/b/c")));
    write("file");
    EXPECT_FALSE(fileops::ensureFolder(path("file")));
}

TEST_F(FileOps, FolderIsEmptyCountsHiddenEntries)
{
    EXPECT_FALSE(fileops::folderIsEmpty(path("missing")));
    ASSERT_TRUE(QDir().mkpath(path("box")));
    EXPECT_TRUE(fileops::folderIsEmpty(path("box")));
    write("box/.hidden");
    EXPECT_FALSE(fileops::folderIsEmpty(path("box")));
}

TEST_F(FileOps, DeleteOldestKeepsTheNewest)
{
    // Written in an order unrelated to their age; ties in time go by name.
    write("e.log", "x", day(5));
    write("a.log", "x", day(3));
    write(".c.log", "x", day(1));
    write("d.log", "x", day(4));
    write("b.log", "x", day(3));
    write("other.txt", "x", day(1));
    ASSERT_TRUE(QDir().mkpath(path("old.log")));

    // Five .log files with 3 kept means the two oldest go. .c.log (day 1) is the oldest; a.log and
    // b.log tie on day 3 and the name decides, so a.log goes and b.log stays. The trailing slash
    // is accepted, other.txt is outside the mask and the old.log folder is not a file.
    EXPECT_EQ(fileops::deleteOldestFiles(m_dir.path() + "/", "*.log", 3), 2);
    EXPECT_EQ(files(), "b.log d.log e.log other.txt");
    EXPECT_TRUE(QFileInfo(path("old.log")).isDir());

    // With three matches left, keeping 3 deletes nothing, and keeping 0 deletes all three and
    // returns that count.
    EXPECT_EQ(fileops::deleteOldestFiles(m_dir.path(), "*.log", 3), 0);
    EXPECT_EQ(fileops::deleteOldestFiles(m_dir.path(), "*.log", 0), 3);
    EXPECT_EQ(files(), "other.txt");
}

TEST_F(FileOps, DeleteOldestRefusesShortFolderOrEmptyMask)
{
    write("a.log", "x", day(1));
    write("b.log", "x", day(2));
    // Folders as short as "/" or "/tm" are refused whatever the mask, and an empty mask deletes
    // nothing, so both temporary files survive.
    EXPECT_EQ(fileops::deleteOldestFiles("/", "*", 0), 0);
    EXPECT_EQ(fileops::deleteOldestFiles("/tm", "*", 0), 0);
    EXPECT_EQ(fileops::deleteOldestFiles(m_dir.path(), "", 0), 0);
    EXPECT_EQ(files(), "a.log b.log");
}

TEST_F(FileOps, DeleteFilesInLeavesSubfolders)
{
    write("a");
    write(".b");
    ASSERT_TRUE(QDir().mkpath(path("sub")));
    write("sub/c");
    // The two top-level files, one of them hidden, are counted and deleted; the subfolder and its
    // file stay, and a missing folder gives 0.
    EXPECT_EQ(fileops::deleteFilesIn(m_dir.path()), 2);
    EXPECT_EQ(files(), "");
    EXPECT_EQ(files("sub"), "c");
    EXPECT_EQ(fileops::deleteFilesIn(path("missing")), 0);
}

TEST_F(FileOps, FileSize)
{
    write("five", "12345");
    EXPECT_EQ(fileops::fileSize(path("five")), 5);
    write("empty", "");
    EXPECT_EQ(fileops::fileSize(path("empty")), 0);
    // -1 marks both a missing path and a folder, while an empty file gives 0.
    EXPECT_EQ(fileops::fileSize(path("missing")), -1);
    EXPECT_EQ(fileops::fileSize(m_dir.path()), -1);
}

TEST_F(FileOps, FoldersOfTheSystem)
{
    const QString temp = fileops::tempFolder();
    EXPECT_FALSE(temp.isEmpty());
    EXPECT_TRUE(temp == "/" || !temp.endsWith('/'));
    EXPECT_EQ(fileops::specialFolder("desktop"), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    EXPECT_EQ(fileops::specialFolder("Start Menu"),
              QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation));
    EXPECT_EQ(fileops::specialFolder("QUICK LAUNCH"), QString());
    EXPECT_EQ(fileops::specialFolder("Favorites"), QString());
}

TEST_F(FileOps, MoveFileIntoFolderReplacesTarget)
{
    ASSERT_TRUE(QDir().mkpath(path("target")));
    write("report.txt", "new");
    write("target/report.txt", "old");
    // Reading "new" back proves the file of the same name in the target was replaced, not kept.
    EXPECT_TRUE(fileops::moveFileIntoFolder(path("report.txt"), path("target")));
    EXPECT_FALSE(QFile::exists(path("report.txt")));
    QFile moved(path("target/report.txt"));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), "new");
}

TEST_F(FileOps, MoveFileIntoFolderNeverLosesTheFile)
{
    ASSERT_TRUE(QDir().mkpath(path("target")));
    write("target/report.txt", "kept");
    // A missing source leaves the target alone.
    EXPECT_FALSE(fileops::moveFileIntoFolder(path("report.txt"), path("target")));
    EXPECT_EQ(fileops::fileSize(path("target/report.txt")), 4);
    // Moving a file into its own folder keeps it.
    EXPECT_TRUE(fileops::moveFileIntoFolder(path("target/report.txt"), path("target/")));
    EXPECT_EQ(fileops::fileSize(path("target/report.txt")), 4);
    // A missing folder is an error, not a rename to the folder's name.
    write("lonely.txt");
    EXPECT_FALSE(fileops::moveFileIntoFolder(path("lonely.txt"), path("nowhere")));
    EXPECT_TRUE(QFile::exists(path("lonely.txt")));
}

TEST_F(FileOps, MoveToTrash)
{
    // The trash of a private data folder, so that the user's trash stays untouched.
    const bool hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray previousDataHome = qgetenv("XDG_DATA_HOME");
    // The trash location follows XDG_DATA_HOME, so the moved file is expected under
    // data/Trash/files inside the temporary folder.
    qputenv("XDG_DATA_HOME", path("data").toUtf8());
    write("gone.txt");
    EXPECT_TRUE(fileops::moveToTrash({path("gone.txt")}));
    EXPECT_FALSE(QFile::exists(path("gone.txt")));
    EXPECT_TRUE(QFile::exists(path("data/Trash/files/gone.txt")));
    // A missing file makes the call fail, while an empty list counts as success.
    EXPECT_FALSE(fileops::moveToTrash({path("never-there.txt")}));
    EXPECT_TRUE(fileops::moveToTrash({}));
    // Puts the variable back, or removes it if it was unset, so later tests in this process see
    // the environment they started with.
    if (hadDataHome)
        qputenv("XDG_DATA_HOME", previousDataHome);
    else
        qunsetenv("XDG_DATA_HOME");
}
