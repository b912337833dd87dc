#include "platform/crashreport.h"
#include "platform/singleinstance.h"
#include "support/filemodes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace loftwing;

namespace {

TEST(SingleInstance, SecondStartAsksTheFirstToRestoreAndGivesWay)
{
    int argc = 1;
    char name[] = "loftwing_platform_tests";
    char *argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);

    const QString instanceName = QStringLiteral("Loftwing test ") + QUuid::createUuid().toString(QUuid::Id128);
    SingleInstance first(instanceName);
    ASSERT_TRUE(first.claim());
    int restoreRequests = 0;
    QObject::connect(&first, &SingleInstance::restoreRequested, [&] { ++restoreRequests; });

    SingleInstance second(instanceName);
    EXPECT_FALSE(second.claim());

    QDeadlineTimer deadline(5000);
    while (restoreRequests == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(restoreRequests, 1);
}

TEST(CrashReport, FatalSignalAppendsAStampedReport)
{
    QTemporaryDir dir;
    const QString reportFile = dir.filePath(QStringLiteral("execute.txt"));
    {
        QFile earlier(reportFile);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("[01.01.2026 10:00:00] frühere Meldung\n");
    }
    ASSERT_TRUE(test::setMode(reportFile, 0644));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        crashreport::install(reportFile);
        std::raise(SIGSEGV);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV) << "the program still ends the way it would have";

    QFile report(reportFile);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[01.01.2026 10:00:00] frühere Meldung\n")));
    EXPECT_EQ(test::modeOf(reportFile), 0600) << "the report names files: for the user alone";
    EXPECT_TRUE(text.contains(QRegularExpression(
        QStringLiteral("\\n\\[\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\\] Programmabbruch: Speicherzugriffsfehler"))));
}

} // namespace
