/*
 * Checks how ProgramFolders chooses the program's data folder and the paths derived from it.
 * resolve() takes an environment and the executable's folder and is checked against a table of
 * cases. programFolder() and the derived paths come from a cached result that reset() clears, so a
 * changed environment only takes effect after a reset. installedDataFolderBeside() looks for a
 * share folder next to a bin folder.
 */
#include "core/base/programfolders.h"

#include "support/temporaryhome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace loftwing;

TEST(ProgramFolders, ResolutionRules)
{
    // Executable folders: a portable install by marker file, one by Config folder, a plain
    // install, and one whose "portable" is a folder rather than the marker file.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir base(root.path());
    for (const char *name : {"marker", "config", "plain", "markerfolder", "markerfolder/portable", "config/Config"})
        ASSERT_TRUE(base.mkpath(name));
    QFile marker(base.filePath("marker/portable"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();

    // The rows give the order of precedence. A non-empty LOFTWING_HOME wins, cleaned of doubled
    // slashes and "..". Next comes an executable folder holding a portable file (a folder of that
    // name does not count) or a Config folder. Then an absolute XDG_DATA_HOME with the program's
    // folder name added. Last comes HOME plus .local/share and that name. Every result ends in a
    // slash.
    struct Case
    {
        const char *what;
        QStringList environment; // NAME=value
        QString executableFolder;
        QString expected;
    } const cases[] = {
        {"LOFTWING_HOME wins, cleaned", {"LOFTWING_HOME=/srv/lw//data/../home", "XDG_DATA_HOME=/xdg"},
         base.filePath("marker"), "/srv/lw/home/"},
        {"LOFTWING_HOME with slash", {"LOFTWING_HOME=/srv/home/"}, {}, "/srv/home/"},
        {"empty LOFTWING_HOME ignored", {"LOFTWING_HOME=", "HOME=/home/u"}, base.filePath("plain"),
         "/home/u/.local/share/Loftwing/"},
        {"portable marker file", {"HOME=/home/u"}, base.filePath("marker"), base.filePath("marker") + "/"},
        {"Config folder", {"HOME=/home/u"}, base.filePath("config") + "/", base.filePath("config") + "/"},
        {"portable folder is no marker", {"HOME=/home/u"}, base.filePath("markerfolder"),
         "/home/u/.local/share/Loftwing/"},
        {"XDG_DATA_HOME", {"XDG_DATA_HOME=/data/", "HOME=/home/u"}, base.filePath("plain"), "/data/Loftwing/"},
        {"relative XDG_DATA_HOME ignored", {"XDG_DATA_HOME=data", "HOME=/home/u"}, base.filePath("plain"),
         "/home/u/.local/share/Loftwing/"},
        {"HOME default", {"HOME=/home/u"}, {}, "/home/u/.local/share/Loftwing/"},
    };
    for (const Case &c : cases) {
        QProcessEnvironment environment;
        for (const QString &entry : c.environment) {
            // Each entry is split at its first '=', so "LOFTWING_HOME=" is inserted as an empty
            // variable rather than skipped.
            const qsizetype equals = entry.indexOf('=');
            environment.insert(entry.left(equals), entry.mid(equals + 1));
        }
        EXPECT_EQ(ProgramFolders::resolve(environment, c.executableFolder), c.expected) << c.what;
    }
}

TEST(ProgramFolders, DerivedPathsFollowTheResolvedFolder)
{
    QString firstFolder;
    {
        const test::TemporaryHome home;
        firstFolder = home.path();
        // The folder is cleaned and ends in a slash, so the derived paths simply append their
        // names.
        EXPECT_EQ(ProgramFolders::programFolder(), QDir::cleanPath(home.path()) + "/");
        EXPECT_EQ(ProgramFolders::programFolder("ok.wav"), ProgramFolders::programFolder() + "ok.wav");
        EXPECT_EQ(ProgramFolders::configFolder(), ProgramFolders::programFolder() + "Config/");
        EXPECT_EQ(ProgramFolders::projectFolder("Web"), ProgramFolders::programFolder() + "Config/Web/");
        EXPECT_EQ(ProgramFolders::settingsFile(), ProgramFolders::programFolder() + "Loftwing.reg");
    }
    // reset() lets a changed LOFTWING_HOME take effect.
    const test::TemporaryHome second;
    EXPECT_NE(second.path(), firstFolder);
    EXPECT_EQ(ProgramFolders::programFolder(), QDir::cleanPath(second.path()) + "/");
}

TEST(ProgramFolders, CachedUntilReset)
{
    const test::TemporaryHome home;
    const QString resolved = ProgramFolders::programFolder();
    const QByteArray saved = qgetenv("LOFTWING_HOME");
    qputenv("LOFTWING_HOME", "/somewhere/else");
    // The environment changed, but the cached folder is still returned.
    EXPECT_EQ(ProgramFolders::programFolder(), resolved);
    ProgramFolders::reset();
    EXPECT_EQ(ProgramFolders::programFolder(), "/somewhere/else/");
    // Restores the variable and clears the cache again, so later tests resolve from the original
    // environment.
    qputenv("LOFTWING_HOME", saved);
    ProgramFolders::reset();
}

TEST(ProgramFolders, InstalledDataLiesBesideTheProgramsFolder)
{
    // <prefix>/bin/loftwing finds <prefix>/share/loftwing; a program copied elsewhere alone finds
    // nothing, and a file in the data folder's place is no data folder.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir base(root.path());
    for (const char *name : {"usr/bin", "usr/share/loftwing/help", "alone", "broken/bin", "broken/share"})
        ASSERT_TRUE(base.mkpath(name));
    QFile notAFolder(base.filePath("broken/share/loftwing"));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();

    // From a bin folder the sibling share/loftwing is found and returned with a slash. A folder
    // without that sibling, a file in its place or an empty path all give an empty string.
    EXPECT_EQ(ProgramFolders::installedDataFolderBeside(base.filePath("usr/bin")),
              base.filePath("usr/share/loftwing") + "/");
    EXPECT_EQ(ProgramFolders::installedDataFolderBeside(base.filePath("alone")), QString());
    EXPECT_EQ(ProgramFolders::installedDataFolderBeside(base.filePath("broken/bin")), QString());
    EXPECT_EQ(ProgramFolders::installedDataFolderBeside(QString()), QString());
}
