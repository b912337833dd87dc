#include "core/shell/settingskeys.h"
#include "core/shell/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

struct CliResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

CliResult runCli(const QString &home, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LOFTWING_HOME"), home);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(LOFTWING_CLI_PATH), arguments);
    process.waitForFinished(30000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(Cli, ProjectsListsTheIndexSortedIgnoringCase)
{
    QTemporaryDir home;
    {
        SettingsStore store(home.filePath(QStringLiteral("Loftwing.reg")));
        for (const char *name : {"zeta", "Alpha", "beta Seite", "Ölmühle"})
            store.writeString(settingskeys::Projects, QString::fromUtf8(name), QStringLiteral("false"));
    }
    const CliResult result = runCli(home.path(), {QStringLiteral("projects")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, QStringLiteral("Alpha\nbeta Seite\nzeta\nÖlmühle\n"));
}

TEST(Cli, ArgumentsItCannotUseGiveExitCode64)
{
    QTemporaryDir home;
    struct Case
    {
        QStringList arguments;
        int exitCode;
        const char *inOutput;
    };
    const Case cases[] = {
        {{QStringLiteral("--help")}, 0, "projects"},
        {{QStringLiteral("--version")}, 0, "loftwing-cli "},
        {{}, 64, "Aufruf:"},
        {{QStringLiteral("hochladen")}, 64, "Unbekannter Befehl: hochladen"},
        {{QStringLiteral("projects"), QStringLiteral("zuviel")}, 64, "keine weiteren Angaben"},
    };
    for (const Case &c : cases) {
        const CliResult result = runCli(home.path(), c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE((result.out + result.err).contains(QString::fromUtf8(c.inOutput)))
            << c.arguments.join(' ').toStdString() << ": " << (result.out + result.err).toStdString();
    }
}

TEST(Cli, BrokenSettingsAreKeptAsideAndReportedOnce)
{
    QTemporaryDir home;
    QFile broken(home.filePath(QStringLiteral("Loftwing.reg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("das ist keine Einstellungsdatei\n");
    broken.close();

    const CliResult first = runCli(home.path(), {QStringLiteral("projects")});
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_TRUE(first.err.contains(QStringLiteral("beschädigt"))) << first.err.toStdString();
    EXPECT_EQ(QDir(home.path()).entryList({QStringLiteral("Loftwing.reg.broken-*")}).size(), 1);

    const CliResult second = runCli(home.path(), {QStringLiteral("projects")});
    EXPECT_TRUE(second.err.isEmpty()) << second.err.toStdString();
}

} // namespace
