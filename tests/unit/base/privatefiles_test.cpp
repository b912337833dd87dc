/*
 * Checks that privatefiles creates folders and files for the owner alone whatever the process
 * umask, tightens existing ones only when asked, and leaves nothing behind when it fails. Modes
 * are read and changed with helpers from support/filemodes.h, and each test works in its own
 * temporary folder.
 */
#include "core/base/privatefiles.h"

#include "support/filemodes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace loftwing;
using test::modeOf;

namespace {

// Returns a marker text instead of empty bytes when the file cannot be opened, so a failed read
// never looks like an empty file.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Owner-only modes, whatever the umask would have given.
TEST(PrivateFiles, NewFoldersAndFilesAreTheOwnersOnly)
{
    // 022 is a common default and 0 would leave new entries open to everyone, so both must still
    // give owner-only modes.
    for (const mode_t mask : {mode_t(022), mode_t(0)}) {
        SCOPED_TRACE("umask 0" + QString::number(mask, 8).toStdString());
        const test::ScopedUmask umask(mask);
        QTemporaryDir root;
        // The existing root is opened up first, so the check below shows that the helpers leave an
        // existing folder's mode alone.
        ASSERT_TRUE(test::setMode(root.path(), 0755));
        const QDir base(root.path());

        ASSERT_TRUE(privatefiles::ensureFolder(base.filePath("Config/Homepage")));
        ASSERT_TRUE(privatefiles::createMissingFolders(base.filePath("temp/neu")));
        ASSERT_TRUE(privatefiles::writeFile(base.filePath("Config/Homepage/Projekt.zip"), "geheim"));

        EXPECT_EQ(modeOf(root.path()), 0755) << "a folder that was there keeps its mode";
        EXPECT_EQ(test::entriesThatAreNotPrivate(root.path()).toStdString(), "");
        EXPECT_EQ(contentOf(base.filePath("Config/Homepage/Projekt.zip")), "geheim");
    }
}

TEST(PrivateFiles, ExistingOnesAreTightenedWhenWrittenAgain)
{
    QTemporaryDir root;
    const QDir base(root.path());
    ASSERT_TRUE(base.mkpath("Daten/Config"));
    const QString settings = base.filePath("Daten/Loftwing.reg");
    const QString kept = base.filePath("Daten/Loftwing.reg.broken");
    for (const QString &file : {settings, kept}) {
        QFile created(file);
        ASSERT_TRUE(created.open(QIODevice::WriteOnly));
        created.write("alt");
    }
    test::loosenEverythingBelow(root.path());

    // createMissingFolders only creates, while ensureFolder also sets the folder it is given to
    // 0700.
    EXPECT_TRUE(privatefiles::createMissingFolders(base.filePath("Daten/Config")));
    EXPECT_EQ(modeOf(base.filePath("Daten/Config")), 0755) << "createMissingFolders leaves what exists";
    EXPECT_TRUE(privatefiles::ensureFolder(base.filePath("Daten/Config")));
    EXPECT_EQ(modeOf(base.filePath("Daten/Config")), 0700);
    EXPECT_EQ(modeOf(base.filePath("Daten")), 0755) << "only the folder asked for is tightened";

    ASSERT_TRUE(privatefiles::writeFile(settings, "neu"));
    EXPECT_EQ(modeOf(settings), 0600);
    EXPECT_EQ(contentOf(settings), "neu");
    // restrictFile changes the mode to 0600 without touching the contents.
    ASSERT_TRUE(privatefiles::restrictFile(kept));
    EXPECT_EQ(modeOf(kept), 0600);
    EXPECT_EQ(contentOf(kept), "alt");
}

TEST(PrivateFiles, FailuresLeaveNothingBehind)
{
    QTemporaryDir root;
    const QDir base(root.path());
    QString error;
    EXPECT_FALSE(privatefiles::writeFile(base.filePath("fehlt/Projekt.zip"), "geheim", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(privatefiles::restrictFile(base.filePath("fehlt.txt")));
    QFile plain(base.filePath("datei"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_FALSE(privatefiles::ensureFolder(base.filePath("datei/Config"))) << "a file stands in the way";
    // Only the file made by the test remains, so none of the failed calls created a file or
    // folder.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"datei"});
}

} // namespace
