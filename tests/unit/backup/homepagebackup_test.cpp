#include "core/backup/earlierdataimport.h"
#include "core/backup/homepagebackup.h"
#include "core/base/programfolders.h"
#include "core/base/settingsstore.h"
#include "core/filelist/filelist.h"
#include "core/projects/projectstore.h"
#include "support/temporaryhome.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

using test::writeFile;

TEST(HomepageBackup, TheChosenNameAlwaysEndsInZip)
{
    const std::pair<const char *, const char *> cases[] = {
        {"/b/Seite", "/b/Seite.zip"},       {"/b/Seite.zip", "/b/Seite.zip"}, {"/b/Seite.ZIP", "/b/Seite.ZIP"},
        {"/b/Seite.exe", "/b/Seite.zip"},   {"/b/s.v1.tar", "/b/s.v1.zip"},
    };
    for (const auto &[chosen, expected] : cases)
        EXPECT_EQ(homepagebackup::archiveNameFor(QLatin1String(chosen)), QLatin1String(expected)) << chosen;
}

TEST(HomepageBackup, PacksTheListedFilesWithTheirFoldersAndCountsOnlyThoseThere)
{
    QTemporaryDir site;
    QTemporaryDir target;
    ASSERT_TRUE(writeFile(site.filePath(QStringLiteral("index.html")), "<html>"));
    ASSERT_TRUE(writeFile(site.filePath(QStringLiteral("bilder/Grüße 1.gif")), QByteArray(5000, 'g')));
    FileList list;
    std::vector<FileEntry> entries;
    for (const char *name : {"..\\index.html", "..\\weg.html", "..\\bilder\\Grüße 1.gif"}) {
        FileEntry entry;
        entry.entryName = QString::fromUtf8(name);
        entries.push_back(entry);
    }
    list.reset(std::move(entries));
    const QStringList files = homepagebackup::filesOf(list);
    EXPECT_EQ(files, (QStringList{"index.html", "weg.html", "bilder/Grüße 1.gif"}));

    const QString archive = target.filePath(QStringLiteral("Seite.zip"));
    QList<int> entriesReported;
    const homepagebackup::Outcome outcome =
        homepagebackup::write(archive, site.path(), files, [&](int entry, double, double) {
            if (entriesReported.isEmpty() || entriesReported.last() != entry)
                entriesReported.append(entry);
            return true;
        });
    EXPECT_EQ(outcome.packed, 2);
    EXPECT_EQ(outcome.missing, QStringList{site.filePath(QStringLiteral("weg.html"))});
    EXPECT_FALSE(entriesReported.isEmpty());

    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    QProcess test;
    test.start(unzip, {QStringLiteral("-t"), archive});
    ASSERT_TRUE(test.waitForFinished());
    EXPECT_EQ(test.exitCode(), 0) << test.readAll().toStdString();
    QProcess content;
    content.start(unzip, {QStringLiteral("-Z1"), archive});
    ASSERT_TRUE(content.waitForFinished());
    EXPECT_EQ(QString::fromUtf8(content.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"index.html", "bilder/Grüße 1.gif"}));
}

TEST(HomepageBackup, ACancelLeavesNoArchive)
{
    QTemporaryDir site;
    QTemporaryDir target;
    QStringList files;
    for (int i = 0; i < 20; ++i) {
        files.append(QStringLiteral("datei%1.bin").arg(i));
        ASSERT_TRUE(writeFile(site.filePath(files.last()), QByteArray(200000, char('a' + i))));
    }
    const QString archive = target.filePath(QStringLiteral("Seite.zip"));
    const homepagebackup::Outcome outcome =
        homepagebackup::write(archive, site.path(), files, [](int entry, double, double) { return entry < 5; });
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.packed, 0);
    EXPECT_FALSE(QFile::exists(archive));
    EXPECT_TRUE(QDir(target.path()).isEmpty()) << "no temporary file stays behind";
}

TEST(EarlierDataImport, TheEarlierArchiveBecomesTheProjectsAndIsRemoved)
{
    test::TemporaryHome home;
    SettingsStore store(ProgramFolders::settingsFile());
    ASSERT_TRUE(QDir().mkpath(ProgramFolders::configFolder()));
    ASSERT_TRUE(writeFile(ProgramFolders::programFolder(QStringLiteral("Logfiles/alt.log")), "alt"));
    const auto entry = [](const char *name, const QByteArray &data) {
        return ziparchive::Source{QString::fromUtf8(name), {}, data, ziparchive::Compression::Deflate};
    };
    const QString archive = ProgramFolders::programFolder(QStringLiteral("Loftwing.con"));
    ASSERT_TRUE(ziparchive::write(archive, {entry("Alpha", "url=ftp.alpha.de\r\n"), entry("Alpha.planer", ""),
                                            entry("Alpha.ftpbin", "liste alpha"), entry("Beta.ftpbin", "liste beta"),
                                            entry("Beta", "url=ftp.beta.de\r\n")})
                    .ok);

    const earlierdataimport::Outcome outcome = earlierdataimport::importIfPresent(store);
    EXPECT_TRUE(outcome.attempted);
    EXPECT_EQ(outcome.imported, 5);
    EXPECT_TRUE(outcome.failed.isEmpty()) << outcome.failed.join(u',').toStdString();
    ProjectStore projects(store);
    EXPECT_EQ(projects.names(), (QStringList{"Alpha", "Beta"}));
    EXPECT_EQ(projects.autorunNames(), QStringList{"Alpha"}) << "the tick stays whatever the entry order";
    EXPECT_EQ(projects.readListContainer(QStringLiteral("Beta")).data, QByteArray("liste beta"));
    EXPECT_TRUE(projects.readSettingsContainer(QStringLiteral("Alpha")).data.contains("ftp.alpha.de"));
    EXPECT_FALSE(QFile::exists(archive));
    EXPECT_FALSE(QFile::exists(ProgramFolders::programFolder(QStringLiteral("import.zip"))));
    EXPECT_FALSE(QFile::exists(ProgramFolders::programFolder(QStringLiteral("Logfiles"))));

    // Only once: the configuration folder is no longer empty.
    ASSERT_TRUE(ziparchive::write(archive, {entry("Gamma", "url=x\r\n")}).ok);
    EXPECT_FALSE(earlierdataimport::importIfPresent(store).attempted);
}

TEST(EarlierDataImport, NamesThatReachOtherFoldersAreRefusedAndTheArchiveIsKept)
{
    test::TemporaryHome home;
    SettingsStore store(ProgramFolders::settingsFile());
    ASSERT_TRUE(QDir().mkpath(ProgramFolders::configFolder()));
    const auto entry = [](const char *name) {
        return ziparchive::Source{QString::fromUtf8(name), {}, QByteArray("x"), ziparchive::Compression::Deflate};
    };
    const QString archive = ProgramFolders::programFolder(QStringLiteral("Acc.con"));
    ASSERT_TRUE(ziparchive::write(archive, {entry("../../ausbruch.ftpbin"), entry("a/b"), entry("Gut")}).ok);

    const earlierdataimport::Outcome outcome = earlierdataimport::importIfPresent(store);
    EXPECT_EQ(outcome.imported, 1);
    EXPECT_EQ(outcome.failed.size(), 2);
    EXPECT_EQ(ProjectStore(store).names(), QStringList{"Gut"});
    EXPECT_FALSE(QFile::exists(ProgramFolders::programFolder(QStringLiteral("../ausbruch"))));
    EXPECT_TRUE(QFile::exists(archive)) << "kept for another try when something failed";
}

} // namespace
