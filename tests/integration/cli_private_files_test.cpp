#include "clirunner.h"
#include "support/filemodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

using loftwing::test::CliResult;
using loftwing::test::entriesThatAreNotPrivate;
using loftwing::test::runCli;

// A new project, checked once, and the same project changed after an earlier version left
// everything readable by others: the program folder and all below it are the user's alone.
TEST(CliPrivateFiles, AProjectLeavesOnlyFoldersAndFilesOfTheUser)
{
    QTemporaryDir site;
    const auto addPage = [&](const QString &name) {
        QFile page(site.filePath(name));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    };
    addPage(QStringLiteral("index.html"));

    for (const mode_t mask : {mode_t(022), mode_t(0)}) {
        SCOPED_TRACE("umask 0" + QString::number(mask, 8).toStdString());
        const test::ScopedUmask umask(mask);
        QTemporaryDir parent;
        const QString home = parent.filePath(QStringLiteral("Loftwing"));
        const auto run = [&](const QStringList &arguments) {
            const CliResult result = runCli(home, arguments, "geheim\n");
            EXPECT_EQ(result.exitCode, 0) << arguments.join(' ').toStdString() << ": " << result.err.toStdString();
        };

        run({"new", "Homepage", "--root", site.path(), "--host", "h", "--user", "u", "--password-stdin"});
        run({"check", "Homepage"});
        run({"backup"});
        for (const char *file : {"Loftwing.reg", "Config/Homepage/Projekt.zip", "Config/Homepage/Dateien.zip",
                                 "Restore.zip"})
            EXPECT_TRUE(QFileInfo::exists(QDir(home).filePath(file))) << file;
        EXPECT_EQ(test::modeOf(home), 0700);
        EXPECT_EQ(entriesThatAreNotPrivate(home).toStdString(), "");

        // A new page, so that the list is written again.
        test::loosenEverythingBelow(parent.path());
        addPage(QStringLiteral("neu-%1.html").arg(mask));
        run({"set", "Homepage", "port=2121"});
        run({"check", "Homepage"});
        run({"backup"});
        EXPECT_EQ(test::modeOf(home), 0700) << "tightened when the program finds it";
        EXPECT_EQ(entriesThatAreNotPrivate(home).toStdString(), "");
    }
}

// A portable install: the executable's folder may be shared and keeps its mode.
TEST(CliPrivateFiles, APortableInstallKeepsTheModeOfTheExecutablesFolder)
{
    const test::ScopedUmask umask(0);
    QTemporaryDir install;
    QTemporaryDir site;
    ASSERT_TRUE(test::setMode(install.path(), 0755));
    const QString program = install.filePath(QStringLiteral("loftwing-cli"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LOFTWING_CLI_PATH), program));
    QFile marker(install.filePath(QStringLiteral("portable")));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();

    QProcessEnvironment environment = loftwing::test::cliEnvironment();
    environment.remove(QStringLiteral("LOFTWING_HOME"));
    const CliResult created = test::runCliProgram(
        program, environment, {"new", "Homepage", "--root", site.path(), "--host", "h", "--user", "u"});
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();

    EXPECT_TRUE(QFileInfo::exists(install.filePath(QStringLiteral("Config/Homepage/Projekt.zip"))));
    EXPECT_EQ(test::modeOf(install.path()), 0755);
    EXPECT_EQ(entriesThatAreNotPrivate(install.path(), {"loftwing-cli", "portable"}).toStdString(), "");

    // The settings, left open by an earlier version, are narrowed at the next start.
    ASSERT_TRUE(test::setMode(install.filePath(QStringLiteral("Loftwing.reg")), 0644));
    EXPECT_EQ(test::runCliProgram(program, environment, {"projects"}).exitCode, 0);
    EXPECT_EQ(test::modeOf(install.filePath(QStringLiteral("Loftwing.reg"))), 0600);
}

} // namespace
