// loftwing-cli upload over several connections against pyftpdlib on 127.0.0.1: faults per file,
// a server that allows fewer connections, TLS, a folder the server lost, the band limit across
// files and connections, Ctrl+C and SIGKILL in the middle of a run.
#include "integration/clirunner.h"
#include "support/ftptestservers.h"
#include "support/temporaryhome.h"
#include "support/testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

using namespace loftwing;
using loftwing::test::CliResult;
using loftwing::test::PyftpdlibServer;

namespace {

const QString kProject = QStringLiteral("Viele");

// A site of `count` binary files of `size` bytes and more in ten folders: "ordner3/datei013.bin".
struct ManyFilesSite
{
    loftwing::test::TemporaryHome home;
    QTemporaryDir site;
    PyftpdlibServer server;
    QString skipReason;
    QStringList files; // relative paths
    int fileSize = 0;

    ManyFilesSite(int count, int size, const PyftpdlibServer::Options &options, const QStringList &settings = {})
        : fileSize(size)
    {
        skipReason = server.start(options);
        if (!skipReason.isEmpty())
            return;
        for (int i = 0; i < count; ++i) {
            const QString relative = QStringLiteral("ordner%1/datei%2.bin").arg(i % 10).arg(i, 3, 10, QLatin1Char('0'));
            files.append(relative);
            EXPECT_TRUE(test::writeFile(site.filePath(relative), test::patternBytes(size + i, i)));
        }
        const CliResult created =
            cli({"new", kProject, "--root", site.path(), "--host", server.host(), "--user", PyftpdlibServer::user(),
                 "--port", QString::number(server.port()), "--type", "1", "--password-stdin"},
                PyftpdlibServer::password().toUtf8() + '\n');
        EXPECT_EQ(created.exitCode, 0) << created.err.toStdString();
        if (!settings.isEmpty()) {
            const CliResult changed = cli(QStringList{"set", kProject} + settings);
            EXPECT_EQ(changed.exitCode, 0) << changed.err.toStdString();
        }
    }

    CliResult cli(const QStringList &arguments, const QByteArray &input = {}) const
    {
        return test::runCli(home.path(), arguments, input);
    }

    // Every file gets other bytes of the same size and a time two minutes ahead: the next run
    // sends them all.
    void changeEveryFile() const
    {
        const QDateTime later = QDateTime::currentDateTime().addSecs(120);
        for (int i = 0; i < files.size(); ++i) {
            const QString path = site.filePath(files.at(i));
            ASSERT_TRUE(test::writeFile(path, test::patternBytes(fileSize + i, i + 1)));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(later, QFileDevice::FileModificationTime));
        }
    }

    // Relative path -> state of its entry ("0" sent, "5" failed, ...).
    QMap<QString, QString> states() const
    {
        QMap<QString, QString> result;
        const CliResult listed = cli({"list", kProject});
        EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
        for (const QString &line : listed.out.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(u'\t');
            if (fields.size() >= 7)
                result.insert(fields.at(2).mid(3).replace(u'\\', u'/'), fields.at(0));
        }
        return result;
    }

    bool sameOnServer(const QString &relative) const
    {
        return test::readFile(server.rootFolder() + u'/' + relative) == test::readFile(site.filePath(relative));
    }

    // Every entry marked sent has its whole file on the server.
    void expectSentEntriesOnTheServer(const QMap<QString, QString> &entries) const
    {
        for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
            if (entry.value() == QLatin1String("0")) {
                EXPECT_TRUE(sameOnServer(entry.key())) << entry.key().toStdString();
            }
        }
    }
};

#define START_OR_SKIP(site)                                                                                          \
    if (!(site).skipReason.isEmpty())                                                                                \
    GTEST_SKIP() << (site).skipReason.toStdString()

TEST(CliParallelUpload, FaultsOnFourConnectionsFailExactlyTheirFilesAndTheRestIsSent)
{
    // Every tenth file of 200 meets a fault, the three kinds in turn: 20 faults.
    QStringList faults;
    QStringList faulty;
    const char *kinds[] = {"refuse-stor", "drop-data", "drop-control"};
    for (int i = 0; i < 200; i += 10) {
        const QString relative = QStringLiteral("ordner%1/datei%2.bin").arg(i % 10).arg(i, 3, 10, QLatin1Char('0'));
        faulty.append(relative);
        faults.append(QString::fromLatin1(kinds[(i / 10) % 3]) + u'@' + relative);
    }
    PyftpdlibServer::Options options;
    options.fault = faults.join(u',');
    ManyFilesSite s(200, 6000, options, {"parallel=4"});
    START_OR_SKIP(s);

    const CliResult run = s.cli({"upload", kProject, "--verbose"});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    for (const char *line : {"> [2] STOR ", "> [3] STOR ", "> [4] STOR "})
        EXPECT_TRUE(run.out.contains(QLatin1String(line))) << line << " - every extra connection sent files";
    EXPECT_TRUE(run.err.contains(QStringLiteral("180 gesendet, 20 fehlgeschlagen"))) << run.err.toStdString();

    const QMap<QString, QString> entries = s.states();
    ASSERT_EQ(entries.size(), 200);
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry)
        EXPECT_EQ(entry.value(), faulty.contains(entry.key()) ? QStringLiteral("5") : QStringLiteral("0"))
            << entry.key().toStdString();
    s.expectSentEntriesOnTheServer(entries);

    // Again with every file changed and two folders the list knows lost on the server: the
    // same faults, also when one of them takes the main connection, fail the same files only.
    for (const char *lost : {"/ordner3", "/ordner5"})
        ASSERT_TRUE(QDir(s.server.rootFolder() + QLatin1String(lost)).removeRecursively());
    ASSERT_NO_FATAL_FAILURE(s.changeEveryFile());
    const CliResult again = s.cli({"upload", kProject, "--verbose"});
    EXPECT_TRUE(again.err.contains(QStringLiteral("180 gesendet, 20 fehlgeschlagen")))
        << again.err.toStdString() << "\nLast lines of the log:\n"
        << again.out.right(6000).toStdString();
    const QMap<QString, QString> after = s.states();
    for (auto entry = after.cbegin(); entry != after.cend(); ++entry)
        EXPECT_EQ(entry.value(), faulty.contains(entry.key()) ? QStringLiteral("5") : QStringLiteral("0"))
            << entry.key().toStdString();
    s.expectSentEntriesOnTheServer(after);
}

// Pages wait for the other files of the run on every connection: none of them is written on the
// server before the last picture is complete, so that no new page points at a missing file.
TEST(CliParallelUpload, PagesStartOnlyOnceEveryOtherFileIsOnTheServer)
{
    PyftpdlibServer::Options options;
    options.fault = QStringLiteral("slow");
    options.delayMs = 5;
    ManyFilesSite s(24, 200000, options, {"parallel=4"});
    START_OR_SKIP(s);
    QStringList pages;
    for (int i = 0; i < 6; ++i) {
        pages.append(QStringLiteral("ordner%1/seite%1.html").arg(i));
        ASSERT_TRUE(test::writeFile(s.site.filePath(pages.last()), "<html></html>\n"));
    }

    const CliResult run = s.cli({"upload", kProject, "--verbose"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QDateTime lastOther;
    for (const QString &relative : s.files) {
        ASSERT_TRUE(s.sameOnServer(relative)) << relative.toStdString();
        lastOther = std::max(lastOther, QFileInfo(s.server.rootFolder() + u'/' + relative).lastModified());
    }
    for (const QString &page : pages) {
        ASSERT_TRUE(s.sameOnServer(page)) << page.toStdString();
        EXPECT_GE(QFileInfo(s.server.rootFolder() + u'/' + page).lastModified(), lastOther) << page.toStdString();
    }
}

TEST(CliParallelUpload, ServersThatLogInAtUserOrAnswerPassWith202ServeEveryConnection)
{
    // RFC 959 lets a server log the user in on USER alone (230) or answer a right PASS with 202.
    for (const char *fault : {"login-at-user", "pass-202"}) {
        SCOPED_TRACE(fault);
        PyftpdlibServer::Options options;
        options.fault = QString::fromLatin1(fault);
        ManyFilesSite s(40, 3000, options, {"parallel=4"});
        START_OR_SKIP(s);

        const CliResult connected = s.cli({"connect", kProject});
        EXPECT_EQ(connected.exitCode, 0) << connected.err.toStdString();
        const CliResult run = s.cli({"upload", kProject, "--verbose"});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        for (const char *line : {"> [2] STOR ", "> [3] STOR ", "> [4] STOR "})
            EXPECT_TRUE(run.out.contains(QLatin1String(line))) << line << " - every extra connection logged in";
        const QMap<QString, QString> entries = s.states();
        EXPECT_EQ(entries.size(), 40);
        EXPECT_EQ(entries.values().count(QStringLiteral("0")), 40);
        s.expectSentEntriesOnTheServer(entries);
        const CliResult listed = s.cli({"ls", kProject, "ordner3"});
        EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
        EXPECT_TRUE(listed.out.contains(QLatin1String("datei003.bin"))) << listed.out.toStdString();
    }
}

TEST(CliParallelUpload, AServerAllowingTwoSessionsGetsTheRunDoneWithTwo)
{
    PyftpdlibServer::Options options;
    options.maxSessionsPerUser = 2;
    ManyFilesSite s(40, 3000, options);
    START_OR_SKIP(s);

    const CliResult run = s.cli({"upload", kProject, "--parallel", "4", "--verbose"});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    // Which extra connections log in first is up to the threads: two of them are refused.
    EXPECT_EQ(run.out.count(QRegularExpression(QStringLiteral("< \\[\\d\\] 530 "))), 2) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QLatin1String("weiter mit 2 Verbindungen"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QRegularExpression(QStringLiteral("> \\[\\d\\] STOR "))))
        << "the one extra connection allowed sends";
    const QMap<QString, QString> entries = s.states();
    ASSERT_EQ(entries.size(), 40);
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry)
        EXPECT_EQ(entry.value(), QStringLiteral("0")) << entry.key().toStdString();
    s.expectSentEntriesOnTheServer(entries);
}

// The extra connections log in as the main one did: TLS, and a certificate the user trusted once.
TEST(CliParallelUpload, ExtraConnectionsUseTlsWithTheCertificateTheProjectTrusts)
{
    // Slow replies: the main connection is not done before the others have made their handshakes.
    PyftpdlibServer::Options options;
    options.tls = PyftpdlibServer::Tls::Explicit;
    options.fault = QStringLiteral("slow");
    options.delayMs = 20;
    ManyFilesSite s(30, 3000, options, {"SSLType=1"});
    START_OR_SKIP(s);
    ASSERT_EQ(s.cli({"trust", kProject, "--yes"}).exitCode, 0);

    const CliResult run = s.cli({"upload", kProject, "--parallel", "4", "--verbose"});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    for (const char *line : {"> [2] AUTH TLS", "> [3] PROT P", "> [4] PROT P"})
        EXPECT_TRUE(run.out.contains(QLatin1String(line))) << line;
    EXPECT_TRUE(run.out.contains(QRegularExpression(QStringLiteral("> \\[\\d\\] STOR "))))
        << "the extra connections send files";
    const QMap<QString, QString> entries = s.states();
    ASSERT_EQ(entries.size(), 30);
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry)
        EXPECT_EQ(entry.value(), QStringLiteral("0")) << entry.key().toStdString();
    s.expectSentEntriesOnTheServer(entries);
}

// The list knows the folders from the first run, so the second does not check them; the server
// lost one meanwhile. Every file of the second run is changed, so that all connections are busy
// when they reach that folder: its files fail at first, several at once, and each goes once more
// after the folder was made again, as on one connection.
TEST(CliParallelUpload, FilesOfAFolderTheServerLostAreSentAfterTheFolderIsMadeAgain)
{
    // Slow replies, so that the extra connections are logged in before the main one is done.
    PyftpdlibServer::Options options;
    options.fault = QStringLiteral("slow");
    options.delayMs = 20;
    ManyFilesSite s(80, 2000, options);
    START_OR_SKIP(s);
    ASSERT_EQ(s.cli({"upload", kProject, "--parallel", "4"}).exitCode, 0);
    ASSERT_TRUE(QDir(s.server.rootFolder() + QStringLiteral("/ordner3")).removeRecursively());
    ASSERT_NO_FATAL_FAILURE(s.changeEveryFile());

    const CliResult run = s.cli({"upload", kProject, "--parallel", "4", "--verbose"});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("80 gesendet, 0 fehlgeschlagen"))) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QRegularExpression(QStringLiteral("> \\[\\d\\] STOR ordner3/"))))
        << "extra connections sent into the lost folder";
    const QMap<QString, QString> entries = s.states();
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry)
        EXPECT_EQ(entry.value(), QStringLiteral("0")) << entry.key().toStdString();
    s.expectSentEntriesOnTheServer(entries);
}

// 60 files of about 5 KiB (300 KiB) at 100 KB/s: one window's budget for the first 100 KiB, two
// more for the rest, so at least two seconds, however many connections share the limit.
TEST(CliParallelUpload, TheBandLimitHoldsForTheWholeRunOnOneAndOnFourConnections)
{
    for (const char *connections : {"1", "4"}) {
        ManyFilesSite s(60, 5120, {}, {"BandLimit=100"});
        if (!s.skipReason.isEmpty()) {
            GTEST_SKIP() << s.skipReason.toStdString();
        }
        QElapsedTimer timer;
        timer.start();
        const CliResult run = s.cli({"upload", kProject, "--parallel", connections, "--verbose"});
        const qint64 elapsedMs = timer.elapsed();
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_GE(elapsedMs, 1800) << connections << " connection(s)";
        EXPECT_LE(elapsedMs, 8000) << connections << " connection(s)";
        s.expectSentEntriesOnTheServer(s.states());
    }
}

// Starts loftwing-cli upload over four connections and waits until `stores` files were begun.
void startAndWaitForStores(QProcess &process, const ManyFilesSite &s, int stores)
{
    QProcessEnvironment environment = loftwing::test::cliEnvironment();
    environment.insert(QStringLiteral("LOFTWING_HOME"), s.home.path());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(LOFTWING_CLI_PATH), {"upload", kProject, "--parallel", "4", "--verbose"});
    QByteArray out;
    while (out.count(" STOR ") < stores && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(200);
        out += process.readAllStandardOutput();
    }
}

TEST(CliParallelUpload, CtrlCStopsEveryConnectionAndNoUnsentFileCountsAsSent)
{
    PyftpdlibServer::Options options;
    options.fault = QStringLiteral("slow");
    options.delayMs = 30;
    ManyFilesSite s(80, 4000, options);
    START_OR_SKIP(s);
    QProcess process;
    startAndWaitForStores(process, s, 12);
    QElapsedTimer stopping;
    stopping.start();
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_LT(stopping.elapsed(), 5000) << "the stop does not wait for the queued files; the log after Ctrl+C:\n"
                                        << process.readAllStandardOutput().right(6000).toStdString();
    EXPECT_EQ(process.exitCode(), 1);

    const QMap<QString, QString> entries = s.states();
    ASSERT_EQ(entries.size(), 80);
    const qsizetype sent = std::count(entries.cbegin(), entries.cend(), QStringLiteral("0"));
    EXPECT_GE(sent, 1);
    EXPECT_LT(sent, 80);
    s.expectSentEntriesOnTheServer(entries);
}

TEST(CliParallelUpload, AKilledFourConnectionRunLeavesAReadableList)
{
    PyftpdlibServer::Options options;
    options.fault = QStringLiteral("slow");
    options.delayMs = 30;
    ManyFilesSite s(24, 4000, options);
    START_OR_SKIP(s);
    ASSERT_EQ(s.cli({"upload", kProject, "--parallel", "4"}).exitCode, 0);
    ASSERT_NO_FATAL_FAILURE(s.changeEveryFile());

    QProcess process;
    startAndWaitForStores(process, s, 6);
    process.kill();
    ASSERT_TRUE(process.waitForFinished(5000));

    EXPECT_EQ(s.states().size(), 24);
    const CliResult next = s.cli({"upload", kProject, "--parallel", "4", "--verbose"});
    EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
    EXPECT_TRUE(next.err.contains(QStringLiteral("24 gesendet"))) << next.err.toStdString();
}

} // namespace
