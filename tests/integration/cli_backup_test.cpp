/*
 * Exercises the command-line backup and restore commands end to end. A project is created, checked
 * and listed, and the data folder is saved into an archive. Then the settings file and Config
 * folder are deleted, and restore must bring back the same project with a byte-identical list.
 * Restore without "--yes" must fail with exit 64. With the window program's single-instance claim
 * held on the same program folder, restore is refused with exit 3, while an unclaimed data folder
 * restores normally.
 */
#include "clirunner.h"
#include "core/base/programfolders.h"
#include "platform/singleinstance.h"
#include "support/temporaryhome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing::test;

namespace {

TEST(CliBackup, BackupThenRestoreBringsEveryProjectBackWithItsList)
{
    QTemporaryDir home;
    QTemporaryDir site;
    // An empty page gives the check one file to list, so the list comparison after the restore is
    // not between two empty outputs.
    QFile page(site.filePath(QStringLiteral("index.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    ASSERT_EQ(runCli(home.path(), {"new", "Seite", "--root", site.path(), "--host", "h", "--user", "u"}).exitCode, 0);
    // Check fills the project's file list; without it "list" would print nothing before and after.
    ASSERT_EQ(runCli(home.path(), {"check", "Seite"}).exitCode, 0);
    const QString listBefore = runCli(home.path(), {"list", "Seite"}).out;
    ASSERT_TRUE(listBefore.contains(QStringLiteral("index.html")));

    // The archive sits in the data folder but outside Config and Loftwing.reg, so it survives the
    // deletion below.
    const QString archive = home.filePath(QStringLiteral("sicher.zip"));
    const CliResult backup = runCli(home.path(), {"backup", archive});
    ASSERT_EQ(backup.exitCode, 0) << backup.err.toStdString();

    // The data is lost.
    ASSERT_TRUE(QDir(home.filePath(QStringLiteral("Config"))).removeRecursively());
    ASSERT_TRUE(QFile::remove(home.filePath(QStringLiteral("Loftwing.reg"))));
    // With the settings file gone, "projects" prints nothing, which shows the data really is lost
    // before the restore.
    EXPECT_TRUE(runCli(home.path(), {"projects"}).out.isEmpty());

    // Restore replaces data, so without "--yes" it must refuse with exit 64 and name the missing
    // option.
    const CliResult unconfirmed = runCli(home.path(), {"restore", archive});
    EXPECT_EQ(unconfirmed.exitCode, 64);
    EXPECT_TRUE(unconfirmed.err.contains(QStringLiteral("--yes")));
    const CliResult restored = runCli(home.path(), {"restore", archive, "--yes"});
    ASSERT_EQ(restored.exitCode, 0) << restored.err.toStdString();
    EXPECT_EQ(runCli(home.path(), {"projects"}).out, QStringLiteral("Seite\n"));
    // The list must match the pre-backup output exactly, not merely contain the page.
    EXPECT_EQ(runCli(home.path(), {"list", "Seite"}).out, listBefore);
}

TEST(CliBackup, NoRestoreWhileTheWindowProgramRunsOnTheSameData)
{
    loftwing::test::TemporaryHome home;
    const QString archive = home.file(QStringLiteral("Restore.zip"));
    // Backup without an archive argument; the restore below reads Restore.zip in the home, so this
    // relies on that being where the default archive lands.
    ASSERT_EQ(runCli(home.path(), {"backup"}).exitCode, 0);
    // The instance key comes from the program folder as this test process resolves it, so it must
    // match the folder the CLI uses for home for the claim to block it.
    loftwing::SingleInstance window(loftwing::windowProgramInstance(loftwing::ProgramFolders::programFolder()));
    ASSERT_TRUE(window.claim());

    const CliResult refused = runCli(home.path(), {"restore", archive, "--yes"});
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Loftwing läuft gerade"))) << refused.err.toStdString();
    QTemporaryDir otherHome;
    // A fresh folder is covered by no claim, so the same archive restores there with exit 0.
    EXPECT_EQ(runCli(otherHome.path(), {"restore", archive, "--yes"}).exitCode, 0) << "another data folder may";
}

} // namespace
