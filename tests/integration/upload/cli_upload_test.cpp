// loftwing-cli upload and run against pyftpdlib on 127.0.0.1: the server tree after a first
// upload and after changes, attributes, injected faults, Ctrl+C, SIGKILL, locks and exit codes.
#include "core/base/messages.h"
#include "core/base/programfolders.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/filelist/changecheck.h"
#include "core/projects/projectlock.h"
#include "core/projects/projectstore.h"
#include "core/workspace/projectloader.h"
#include "core/workspace/workspace.h"
#include "integration/clirunner.h"
#include "support/ftptestservers.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"
#include "support/testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

using namespace loftwing;
using loftwing::test::CliResult;
using loftwing::test::PyftpdlibServer;
using loftwing::test::runCli;

namespace {

const QString kProject = QStringLiteral("Seite");

// The small site: nested folders, umlauts and blanks, an .htaccess, a .git folder, text files
// (sent ASCII) and binary files.
const QMap<QString, QByteArray> &siteFiles()
{
    static const QMap<QString, QByteArray> files{
        {QStringLiteral("index.html"), "<html>\n<body>Hallo</body>\n</html>\n"},
        {QStringLiteral(".htaccess"), "Options -Indexes\r\n"},
        {QStringLiteral("über uns/Grüße an alle.txt"), "Zeile eins\r\nZeile zwei\r\n"},
        {QStringLiteral("bilder/2024/foto 1.jpg"), test::patternBytes(20000, 1)},
        {QStringLiteral("skript.php"), "<?php echo 1; ?>\n"},
        {QStringLiteral("download/gross.bin"), test::patternBytes(300000, 2)},
        {QStringLiteral("immer.txt"), "wird immer gesendet\n"},
    };
    return files;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

struct UploadSite
{
    loftwing::test::TemporaryHome home;
    QTemporaryDir site;
    PyftpdlibServer server;
    QString skipReason;

    explicit UploadSite(const QString &fault = {}, const QStringList &settings = {}, int maxSessionsPerUser = 0)
    {
        PyftpdlibServer::Options options;
        options.fault = fault;
        options.maxSessionsPerUser = maxSessionsPerUser;
        options.delayMs = 30;
        skipReason = server.start(options);
        if (!skipReason.isEmpty())
            return;
        for (auto file = siteFiles().cbegin(); file != siteFiles().cend(); ++file)
            writeFile(site.filePath(file.key()), file.value());
        writeFile(site.filePath(QStringLiteral(".git/config")), "[core]\n");
        const CliResult created = cli({"new", kProject, "--root", site.path(), "--host", server.host(), "--user",
                                       PyftpdlibServer::user(), "--port", QString::number(server.port()), "--type",
                                       "1", "--password-stdin"},
                                      PyftpdlibServer::password().toUtf8() + '\n');
        EXPECT_EQ(created.exitCode, 0) << created.err.toStdString();
        // One connection: these runs check the requests of a single connection in their order;
        // cli_parallel_upload_test.cpp runs several.
        QStringList set{"set", kProject, "transAscii=htm;html;txt", "EAttr=\"php,cgi,755\"", "FAttr=750",
                        "AutodelLost=true", "parallel=1"};
        const CliResult changed = cli(set + settings);
        EXPECT_EQ(changed.exitCode, 0) << changed.err.toStdString();
    }

    CliResult cli(const QStringList &arguments, const QByteArray &input = {}) const
    {
        return runCli(home.path(), arguments, input);
    }

    // Entry name ("..\a\b.txt") -> the fields of "list": state, status, name, size, modified,
    // sent, transfer.
    QMap<QString, QStringList> entries() const
    {
        QMap<QString, QStringList> result;
        const CliResult listed = cli({"list", kProject});
        EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
        for (const QString &line : listed.out.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(u'\t');
            if (fields.size() >= 7)
                result.insert(fields.at(2), fields);
        }
        return result;
    }

    QString serverFile(const QString &relative) const { return server.rootFolder() + u'/' + relative; }
};

QString entryName(const QString &relative)
{
    return QStringLiteral("..\\") + QString(relative).replace(u'/', u'\\');
}

bool isText(const QString &relative)
{
    return relative.endsWith(QLatin1String(".txt")) || relative.endsWith(QLatin1String(".html"));
}

// Differences between the local site (without .git) and the server's tree; text files compared
// as the server stores ASCII transfers (line ends as LF).
QStringList treeDifferences(const QString &localRoot, const QString &serverRoot)
{
    const auto files = [](const QString &root, bool skipGit) {
        QMap<QString, QByteArray> result;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(root.size() + 1);
            if (skipGit && relative.startsWith(QLatin1String(".git/")))
                continue;
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            QByteArray bytes = file.readAll();
            if (skipGit && isText(relative))
                bytes.replace("\r\n", "\n");
            result.insert(relative, bytes);
        }
        return result;
    };
    const QMap<QString, QByteArray> local = files(localRoot, true);
    const QMap<QString, QByteArray> remote = files(serverRoot, false);
    QStringList differences;
    for (auto it = local.cbegin(); it != local.cend(); ++it) {
        if (!remote.contains(it.key()))
            differences.append(QStringLiteral("missing on the server: ") + it.key());
        else if (remote.value(it.key()) != it.value())
            differences.append(QStringLiteral("different on the server: ") + it.key());
    }
    for (auto it = remote.cbegin(); it != remote.cend(); ++it) {
        if (!local.contains(it.key()))
            differences.append(QStringLiteral("only on the server: ") + it.key());
    }
    return differences;
}

// Marks an entry "immer senden" the way the list's hand edit does.
void markAlwaysSend(const QString &relative)
{
    SettingsStore store(ProgramFolders::settingsFile());
    Workspace workspace(store);
    loftwing::test::RecordingPresenter presenter;
    Messages messages(presenter);
    ProjectLoader loader(workspace, messages);
    loader.loadFileList(kProject, false);
    const qsizetype row = workspace.fileList().find(entryName(relative));
    ASSERT_GE(row, 0);
    FileEntry entry = workspace.fileList().at(row);
    entry.state = EntryState::AlwaysSend;
    workspace.fileList().update(row, entry);
    ASSERT_TRUE(loader.saveFileList());
}

// The server names of the log's requests with this command ("STOR", "DELE"), sorted.
QStringList requestedNames(const QString &log, const QString &command)
{
    const QString prefix = QStringLiteral("> ") + command + u' ';
    QStringList names;
    for (const QString &line : log.split(u'\n')) {
        const qsizetype at = line.indexOf(prefix);
        if (at >= 0)
            names.append(line.mid(at + prefix.size()));
    }
    names.sort();
    return names;
}

QStringList storedNames(const QString &log)
{
    return requestedNames(log, QStringLiteral("STOR"));
}

// After a first upload: index.html edited, "neu/neue Datei.txt" added, download/gross.bin deleted.
void editAddAndDelete(const UploadSite &s)
{
    writeFile(s.site.filePath(QStringLiteral("index.html")), "<html>\n<body>Hallo Welt</body>\n</html>\n");
    QFile edited(s.site.filePath(QStringLiteral("index.html")));
    ASSERT_TRUE(edited.open(QIODevice::ReadWrite));
    ASSERT_TRUE(edited.setFileTime(QDateTime::currentDateTime().addSecs(120), QFileDevice::FileModificationTime));
    edited.close();
    writeFile(s.site.filePath(QStringLiteral("neu/neue Datei.txt")), "neu\n");
    ASSERT_TRUE(QFile::remove(s.site.filePath(QStringLiteral("download/gross.bin"))));
}

#define START_OR_SKIP(site)                                                                                          \
    if (!(site).skipReason.isEmpty())                                                                                \
    GTEST_SKIP() << (site).skipReason.toStdString()

TEST(CliUpload, TheFirstRunMirrorsTheSiteAndTheSecondSendsOnlyTheChanges)
{
    UploadSite s;
    START_OR_SKIP(s);

    const CliResult first = s.cli({"upload", kProject, "--verbose"});
    ASSERT_EQ(first.exitCode, 0) << first.out.toStdString() << first.err.toStdString();
    EXPECT_EQ(treeDifferences(s.site.path(), s.server.rootFolder()), QStringList());
    EXPECT_FALSE(QFileInfo::exists(s.serverFile(QStringLiteral(".git"))));
    EXPECT_TRUE(first.out.contains(QLatin1String("> SITE CHMOD 755 skript.php"))) << first.out.toStdString();
    EXPECT_EQ(QFileInfo(s.serverFile(QStringLiteral("skript.php"))).permissions() & 0x0777, QFileDevice::Permissions(0x0755));
    for (const char *folder : {"bilder", "bilder/2024", "über uns", "download"}) {
        EXPECT_EQ(QFileInfo(s.serverFile(QString::fromUtf8(folder))).permissions() & 0x0777,
                  QFileDevice::Permissions(0x0750))
            << folder;
    }
    const QMap<QString, QStringList> sent = s.entries();
    EXPECT_EQ(sent.size(), siteFiles().size());
    for (const QStringList &fields : sent) {
        EXPECT_EQ(fields.at(0), QStringLiteral("0")) << fields.join(u'|').toStdString();
        EXPECT_EQ(fields.at(5), fields.at(4)) << fields.join(u'|').toStdString();
        EXPECT_FALSE(fields.at(6).isEmpty());
    }
    const QStringList logFiles = QDir(ProgramFolders::projectFolder(kProject)).entryList({"*.ftplog", "*.ftpsnd"});
    EXPECT_EQ(logFiles.size(), 2) << logFiles.join(u' ').toStdString();

    // Nothing changed: no connection, and the list is not saved again.
    const QDateTime savedAt = QFileInfo(ProjectStore::listFile(kProject)).lastModified();
    const CliResult idle = s.cli({"upload", kProject, "--verbose"});
    EXPECT_EQ(idle.exitCode, 0);
    EXPECT_FALSE(idle.out.contains(QLatin1String("USER"))) << idle.out.toStdString();
    EXPECT_EQ(QFileInfo(ProjectStore::listFile(kProject)).lastModified(), savedAt);

    // Edited, added, deleted; one entry always sent.
    markAlwaysSend(QStringLiteral("immer.txt"));
    ASSERT_NO_FATAL_FAILURE(editAddAndDelete(s));

    const CliResult second = s.cli({"upload", kProject, "--verbose"});
    ASSERT_EQ(second.exitCode, 0) << second.out.toStdString() << second.err.toStdString();
    EXPECT_EQ(storedNames(second.out), (QStringList{"immer.txt", "index.html", "neu/neue Datei.txt"}));
    EXPECT_TRUE(second.out.contains(QLatin1String("> DELE download/gross.bin"))) << second.out.toStdString();
    EXPECT_EQ(treeDifferences(s.site.path(), s.server.rootFolder()), QStringList());
    const QMap<QString, QStringList> after = s.entries();
    EXPECT_FALSE(after.contains(entryName(QStringLiteral("download/gross.bin"))));
    const QStringList always = after.value(entryName(QStringLiteral("immer.txt")));
    ASSERT_FALSE(always.isEmpty());
    EXPECT_EQ(always.at(0), QStringLiteral("4")) << "\"immer senden\" stays";
    EXPECT_EQ(always.at(5), always.at(4));
}

TEST(CliUpload, WithoutVerboseOnlyTheErrorsAndTheProjectsLineArePrinted)
{
    UploadSite s(QStringLiteral("refuse-mkd@über uns"));
    START_OR_SKIP(s);

    const CliResult run = s.cli({"upload", kProject});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_FALSE(run.err.contains(QLatin1String("> STOR"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("! 501 Ordner /über uns konnte nicht erstellt werden.")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(kProject + QStringLiteral(": "))) << run.err.toStdString();
    // The log files keep every line.
    const QStringList logs = QDir(ProgramFolders::projectFolder(kProject)).entryList({"*.ftplog"});
    ASSERT_EQ(logs.size(), 1);
    QFile log(ProgramFolders::projectFolder(kProject) + logs.first());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QLatin1String("> STOR")));
}

TEST(CliUpload, EachFaultFailsExactlyItsFileAndTheRunGoesOn)
{
    // One fault per file, all in one run.
    struct Case
    {
        const char *fault;
        const char *file;
        const char *logLine; // a line the run writes about it
    };
    const Case cases[] = {
        {"refuse-stor@skript.php", "skript.php", "< 552"},
        {"drop-data@download/gross.bin", "download/gross.bin", "< 426"},
        {"size-lie@bilder/2024/foto 1.jpg", "bilder/2024/foto 1.jpg", "> SIZE bilder/2024/foto 1.jpg"},
        {"refuse-mkd@über uns", "über uns/Grüße an alle.txt", "! 501 Ordner /über uns konnte nicht erstellt werden."},
    };
    QStringList faults;
    for (const Case &c : cases)
        faults.append(QString::fromUtf8(c.fault));
    UploadSite s(faults.join(u','), {"HostFileSize=true"});
    START_OR_SKIP(s);

    const CliResult run = s.cli({"upload", kProject, "--verbose"});
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString() << run.err.toStdString();
    QStringList failing;
    for (const Case &c : cases) {
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(c.logLine))) << c.logLine;
        failing.append(entryName(QString::fromUtf8(c.file)));
    }
    const QMap<QString, QStringList> entries = s.entries();
    ASSERT_EQ(entries.size(), siteFiles().size());
    for (const QStringList &fields : entries) {
        if (failing.contains(fields.at(2))) {
            EXPECT_EQ(fields.at(0), QStringLiteral("5")) << fields.at(2).toStdString();
            EXPECT_TRUE(fields.at(5).isEmpty()) << fields.at(2).toStdString();
        } else {
            EXPECT_EQ(fields.at(0), QStringLiteral("0")) << fields.at(2).toStdString();
            EXPECT_EQ(fields.at(5), fields.at(4)) << fields.at(2).toStdString();
        }
    }
}

TEST(CliUpload, ALostConnectionFailsItsFileAndLeavesTheRestToTheNextRun)
{
    UploadSite s(QStringLiteral("drop-control@download/gross.bin"));
    START_OR_SKIP(s);
    const CliResult run = s.cli({"upload", kProject, "--verbose"});
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString() << run.err.toStdString();
    const QMap<QString, QStringList> entries = s.entries();
    int failed = 0;
    for (const QStringList &fields : entries) {
        if (fields.at(2) == entryName(QStringLiteral("download/gross.bin")))
            failed += fields.at(0) == QLatin1String("5") ? 1 : 0;
        else
            EXPECT_NE(fields.at(0), QStringLiteral("5")) << fields.at(2).toStdString();
    }
    EXPECT_EQ(failed, 1);
}

// Starts loftwing-cli upload and waits until it has sent its first file.
void startAndWaitForSecondStore(QProcess &process, const UploadSite &s)
{
    QProcessEnvironment environment = loftwing::test::cliEnvironment();
    environment.insert(QStringLiteral("LOFTWING_HOME"), s.home.path());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(LOFTWING_CLI_PATH), {"upload", kProject, "--verbose"});
    // The second STOR means the first file went through with every step after its transfer
    // (attribute, size check), so a stop from here on leaves at least that one sent.
    QByteArray out;
    while (out.count("> STOR ") < 2 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(200);
        out += process.readAllStandardOutput();
    }
}

TEST(CliUpload, CtrlCStopsTheRunAndTheListIsStillSaved)
{
    UploadSite s(QStringLiteral("slow"));
    START_OR_SKIP(s);
    QProcess process;
    startAndWaitForSecondStore(process, s);
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 1);
    const QMap<QString, QStringList> entries = s.entries();
    ASSERT_EQ(entries.size(), siteFiles().size());
    int sentEntries = 0;
    for (const QStringList &fields : entries)
        sentEntries += fields.at(0) == QLatin1String("0") ? 1 : 0;
    EXPECT_GE(sentEntries, 1) << "what went out before the stop is recorded";
    EXPECT_LT(sentEntries, int(entries.size()));
}

TEST(CliUpload, AKilledRunLeavesAReadableList)
{
    UploadSite s(QStringLiteral("slow"));
    START_OR_SKIP(s);
    ASSERT_EQ(s.cli({"upload", kProject, "--verbose"}).exitCode, 0);
    // Every file with a line more and a time two minutes ahead.
    const QDateTime later = QDateTime::currentDateTime().addSecs(120);
    for (auto site = siteFiles().cbegin(); site != siteFiles().cend(); ++site) {
        writeFile(s.site.filePath(site.key()), site.value() + '\n');
        QFile file(s.site.filePath(site.key()));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(later, QFileDevice::FileModificationTime));
    }

    QProcess process;
    startAndWaitForSecondStore(process, s);
    process.kill();
    ASSERT_TRUE(process.waitForFinished(5000));

    // The stored list is whole: the one of the first run, every entry sent.
    const QMap<QString, QStringList> entries = s.entries();
    EXPECT_EQ(entries.size(), siteFiles().size());
    // The next run finds every changed file and sends it.
    const CliResult next = s.cli({"upload", kProject, "--verbose"});
    EXPECT_EQ(next.exitCode, 0) << next.out.toStdString();
    EXPECT_EQ(storedNames(next.out).size(), siteFiles().size());
}

TEST(CliUpload, ExitCodesForNoLoginALockedAndAMissingProject)
{
    UploadSite s;
    START_OR_SKIP(s);
    ASSERT_EQ(s.cli({"set", kProject, "--password-stdin"}, "falsch\n").exitCode, 0);
    const CliResult noLogin = s.cli({"upload", kProject, "--verbose"});
    EXPECT_EQ(noLogin.exitCode, 2) << noLogin.out.toStdString();
    EXPECT_TRUE(noLogin.out.contains(QLatin1String("< 530"))) << noLogin.out.toStdString();

    {
        const ProjectLock lock(kProject);
        ASSERT_TRUE(lock.isLocked());
        const CliResult locked = s.cli({"upload", kProject, "--verbose"});
        EXPECT_EQ(locked.exitCode, 3);
        EXPECT_TRUE(locked.err.contains(QLatin1String("anderen Programm"))) << locked.err.toStdString();
    }
    EXPECT_EQ(s.cli({"upload", "GibtEsNicht"}).exitCode, 3);
}

TEST(CliUpload, RunUploadsEveryTickedProject)
{
    UploadSite s;
    START_OR_SKIP(s);
    const CliResult nothingTicked = s.cli({"run", "--verbose"});
    EXPECT_EQ(nothingTicked.exitCode, 0);
    EXPECT_TRUE(QDir(s.server.rootFolder()).isEmpty());
    {
        SettingsStore store(ProgramFolders::settingsFile());
        ProjectStore(store).setAutorun(kProject, true);
    }
    const CliResult run = s.cli({"run", "--verbose"});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(treeDifferences(s.site.path(), s.server.rootFolder()), QStringList());
}

// How a server renames is learnt by the first upload and kept with the project; "set" pointing the
// project at another server drops it, so that the next upload finds out anew.
TEST(CliUpload, SetToAnotherServerForgetsHowTheOldOneRenames)
{
    UploadSite s;
    START_OR_SKIP(s);
    ASSERT_EQ(s.cli({"upload", kProject}).exitCode, 0);
    const auto renameMode = [] {
        SettingsStore store(ProgramFolders::settingsFile());
        return ProjectStore(store).readSettings(kProject).settings.value(QStringLiteral("RenameMode"));
    };
    EXPECT_FALSE(renameMode().isEmpty()) << "the upload found out how the server renames";
    ASSERT_EQ(s.cli({"set", kProject, "timeout=30"}).exitCode, 0);
    EXPECT_FALSE(renameMode().isEmpty()) << "the same server";
    ASSERT_EQ(s.cli({"set", kProject, "port=2121"}).exitCode, 0);
    EXPECT_TRUE(renameMode().isEmpty());
}

// Every file below a folder with its size, time and content: what a command wrote shows as a
// difference.
QMap<QString, QString> folderSnapshot(const QString &root)
{
    QMap<QString, QString> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files.insert(path, QFileInfo(path).lastModified().toString(Qt::ISODateWithMs) + u' '
                               + QString::fromLatin1(file.readAll().toBase64()));
    }
    return files;
}

// The server names of the status lines with this prefix ("senden", "löschen"), sorted.
QStringList statusNames(const QString &status, const QString &prefix)
{
    QStringList names;
    for (const QString &line : status.split(u'\n')) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() >= 2 && fields.first() == prefix)
            names.append(fields.at(1).mid(3).replace(u'\\', u'/'));
    }
    names.sort();
    return names;
}

TEST(CliUpload, AnEmptiedRootFolderDeletesNothingUntilTheScriptAllowsIt)
{
    UploadSite s;
    START_OR_SKIP(s);
    ASSERT_EQ(s.cli({"upload", kProject, "--verbose"}).exitCode, 0);
    const QMap<QString, QByteArray> serverBefore = [&s] {
        QMap<QString, QByteArray> files;
        for (const QString &relative : siteFiles().keys()) {
            QFile file(s.serverFile(relative));
            file.open(QIODevice::ReadOnly);
            files.insert(relative, file.readAll());
        }
        return files;
    }();
    // The root folder is there but empty, as an unmounted drive leaves its mount point.
    for (const QString &entry : QDir(s.site.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        ASSERT_TRUE(QFileInfo(s.site.filePath(entry)).isDir() ? QDir(s.site.filePath(entry)).removeRecursively()
                                                              : QFile::remove(s.site.filePath(entry)));

    const QMap<QString, QString> homeBefore = folderSnapshot(s.home.path());
    const CliResult status = s.cli({"status", kProject});
    EXPECT_EQ(status.exitCode, 1) << status.out.toStdString() << status.err.toStdString();
    EXPECT_TRUE(status.out.contains(QStringLiteral("0 Dateien senden (0  b), 7 Dateien löschen, 7 Dateien in der Liste")))
        << status.out.toStdString();
    EXPECT_TRUE(status.out.contains(QStringLiteral("Löschschutz"))) << status.out.toStdString();
    EXPECT_EQ(folderSnapshot(s.home.path()), homeBefore) << "status writes nothing";

    const CliResult guarded = s.cli({"upload", kProject, "--verbose"});
    EXPECT_EQ(guarded.exitCode, 1) << guarded.out.toStdString() << guarded.err.toStdString();
    EXPECT_TRUE(guarded.out.contains(
        QStringLiteral("! Löschen auf dem Server abgebrochen: 7 von 7 Dateien wären gelöscht worden. Ist der lokale "
                       "Ordner leer oder nicht verbunden?")))
        << guarded.out.toStdString();
    EXPECT_FALSE(guarded.out.contains(QLatin1String("USER"))) << "nothing to send: no connection";
    EXPECT_TRUE(guarded.err.contains(QLatin1String("--allow-mass-delete"))) << guarded.err.toStdString();
    for (auto file = serverBefore.cbegin(); file != serverBefore.cend(); ++file) {
        QFile onServer(s.serverFile(file.key()));
        ASSERT_TRUE(onServer.open(QIODevice::ReadOnly)) << file.key().toStdString();
        EXPECT_EQ(onServer.readAll(), file.value()) << file.key().toStdString();
    }
    const QMap<QString, QStringList> marked = s.entries();
    EXPECT_EQ(marked.size(), siteFiles().size());
    for (const QStringList &fields : marked)
        EXPECT_EQ(fields.at(0), QStringLiteral("6")) << "still to be deleted: " << fields.at(2).toStdString();

    const CliResult allowed = s.cli({"upload", kProject, "--allow-mass-delete", "--verbose"});
    EXPECT_EQ(allowed.exitCode, 0) << allowed.out.toStdString() << allowed.err.toStdString();
    EXPECT_EQ(requestedNames(allowed.out, QStringLiteral("DELE")).size(), siteFiles().size());
    EXPECT_EQ(treeDifferences(s.site.path(), s.server.rootFolder()), QStringList());
    EXPECT_TRUE(s.entries().isEmpty());
}

TEST(CliUpload, StatusNamesWhatTheNextUploadSendsAndDeletesAndWritesNothing)
{
    UploadSite s;
    START_OR_SKIP(s);
    ASSERT_EQ(s.cli({"upload", kProject, "--verbose"}).exitCode, 0);
    ASSERT_NO_FATAL_FAILURE(editAddAndDelete(s));
    {
        // The window had another project open last; a look at this one must not change that.
        SettingsStore store(ProgramFolders::settingsFile());
        ASSERT_TRUE(store.writeString(settingskeys::Default, QStringLiteral("LastAccount"), QStringLiteral("Andere")));
    }

    const QMap<QString, QString> homeBefore = folderSnapshot(s.home.path());
    const CliResult status = s.cli({"status", kProject});
    ASSERT_EQ(status.exitCode, 0) << status.out.toStdString() << status.err.toStdString();
    EXPECT_EQ(folderSnapshot(s.home.path()), homeBefore) << "status writes nothing";
    EXPECT_EQ(statusNames(status.out, QStringLiteral("senden")), (QStringList{"index.html", "neu/neue Datei.txt"}))
        << status.out.toStdString();
    EXPECT_EQ(statusNames(status.out, QStringLiteral("löschen")), QStringList{"download/gross.bin"});
    EXPECT_TRUE(status.out.contains(QStringLiteral(", 1 Dateien löschen, 8 Dateien in der Liste\n")))
        << status.out.toStdString();
    EXPECT_FALSE(status.out.contains(QStringLiteral("Löschschutz")));

    const CliResult upload = s.cli({"upload", kProject, "--verbose"});
    ASSERT_EQ(upload.exitCode, 0) << upload.out.toStdString() << upload.err.toStdString();
    EXPECT_EQ(storedNames(upload.out), statusNames(status.out, QStringLiteral("senden")));
    EXPECT_EQ(requestedNames(upload.out, QStringLiteral("DELE")), statusNames(status.out, QStringLiteral("löschen")));
}

} // namespace

namespace {

// Every file of the site given a new time (an hour later, as a copy or a time zone shift does,
// and a plain touch): nothing is sent, and the new times are kept. A same-size edit is sent.
TEST(CliUpload, TouchingEveryFileSendsNothingButASameSizeEditIsSent)
{
    UploadSite s;
    START_OR_SKIP(s);
    const auto setTime = [&](const QString &relative, const QDateTime &time) {
        QFile file(s.site.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    };
    // Written a minute ago, so that the touch below gives it another time text.
    ASSERT_NO_FATAL_FAILURE(setTime(QStringLiteral("index.html"), QDateTime::currentDateTime().addSecs(-60)));
    ASSERT_EQ(s.cli({"upload", kProject}).exitCode, 0);
    for (auto file = siteFiles().cbegin(); file != siteFiles().cend(); ++file)
        ASSERT_NO_FATAL_FAILURE(
            setTime(file.key(), QFileInfo(s.site.filePath(file.key())).lastModified().addSecs(3600)));
    ASSERT_NO_FATAL_FAILURE(setTime(QStringLiteral("index.html"), QDateTime::currentDateTime()));

    const CliResult status = s.cli({"status", kProject});
    ASSERT_EQ(status.exitCode, 0) << status.out.toStdString() << status.err.toStdString();
    EXPECT_TRUE(status.out.startsWith(QStringLiteral("0 Dateien senden ("))) << status.out.toStdString();
    const CliResult check = s.cli({"check", kProject});
    ASSERT_EQ(check.exitCode, 0) << check.err.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("7 Dateien mit neuer Zeit, aber gleichem Inhalt: nicht gesendet")))
        << check.out.toStdString();
    for (const QStringList &fields : s.entries()) {
        EXPECT_EQ(fields.at(0), QStringLiteral("0")) << fields.join(u'|').toStdString();
        EXPECT_EQ(fields.at(5), fields.at(4)) << "the new time is the sent one: " << fields.join(u'|').toStdString();
    }
    const CliResult idle = s.cli({"upload", kProject, "--verbose"});
    EXPECT_EQ(idle.exitCode, 0);
    EXPECT_FALSE(idle.out.contains(QLatin1String("USER"))) << idle.out.toStdString();

    // Another byte, the same size and the same time.
    const QString script = s.site.filePath(QStringLiteral("skript.php"));
    const QDateTime scriptTime = QFileInfo(script).lastModified();
    writeFile(script, "<?php echo 2; ?>\n");
    ASSERT_NO_FATAL_FAILURE(setTime(QStringLiteral("skript.php"), scriptTime));
    const CliResult edited = s.cli({"status", kProject});
    EXPECT_EQ(statusNames(edited.out, QStringLiteral("senden")), QStringList{"skript.php"}) << edited.out.toStdString();
    const CliResult upload = s.cli({"upload", kProject, "--verbose"});
    ASSERT_EQ(upload.exitCode, 0) << upload.out.toStdString() << upload.err.toStdString();
    EXPECT_EQ(storedNames(upload.out), QStringList{"skript.php"});
    EXPECT_EQ(treeDifferences(s.site.path(), s.server.rootFolder()), QStringList());
}

// A file or a folder moved away, checked (its entries marked for deletion on the server), and
// moved back: nothing of it is deleted on the server, and the next run has nothing to do.
TEST(CliUpload, FilesMovedAwayAndBackAreNeverDeletedOnTheServer)
{
    UploadSite s;
    START_OR_SKIP(s);
    ASSERT_EQ(s.cli({"upload", kProject}).exitCode, 0);

    const struct
    {
        const char *what;
        QString path;
    } cases[] = {{"one file", QStringLiteral("skript.php")}, {"a folder", QStringLiteral("bilder")}};
    QTemporaryDir away;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString moved = away.filePath(QStringLiteral("weg"));
        ASSERT_TRUE(QDir().rename(s.site.filePath(c.path), moved));
        const CliResult checked = s.cli({"check", kProject});
        EXPECT_EQ(checked.exitCode, 0) << checked.err.toStdString();
        EXPECT_TRUE(s.cli({"status", kProject}).out.contains(QStringLiteral("löschen\t"))) << "marked for deletion";
        ASSERT_TRUE(QDir().rename(moved, s.site.filePath(c.path)));

        const CliResult run = s.cli({"upload", kProject, "--verbose"});
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        EXPECT_FALSE(run.out.contains(QLatin1String("> DELE"))) << run.out.toStdString();
        EXPECT_EQ(treeDifferences(s.site.path(), s.server.rootFolder()), QStringList());
        for (const QStringList &fields : s.entries())
            EXPECT_EQ(fields.at(0), QStringLiteral("0")) << fields.join(u'|').toStdString();
    }
}

} // namespace

namespace {

// A file deleted, one changed (same size, later time) and one added on the server: verify names
// exactly those three; after --mark and upload the site verifies clean but for the added file,
// which is shown and never deleted.
TEST(CliUpload, VerifyNamesWhatChangedOnTheServerAndMarkRepairsIt)
{
    UploadSite s;
    START_OR_SKIP(s);
    ASSERT_EQ(s.cli({"upload", kProject}).exitCode, 0);
    const CliResult clean = s.cli({"verify", kProject});
    EXPECT_EQ(clean.exitCode, 0) << clean.out.toStdString() << clean.err.toStdString();

    ASSERT_TRUE(QFile::remove(s.serverFile(QStringLiteral("download/gross.bin"))));
    const QString photo = s.serverFile(QStringLiteral("bilder/2024/foto 1.jpg"));
    writeFile(photo, test::patternBytes(20000, 9));
    {
        QFile file(photo);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime));
    }
    writeFile(s.serverFile(QStringLiteral("fremd.txt")), "nicht von uns\n");

    const CliResult found = s.cli({"verify", kProject});
    EXPECT_EQ(found.exitCode, 1);
    QStringList lines = found.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    lines.removeLast(); // the summary
    for (QString &line : lines)
        line = line.section(u'\t', 0, 1);
    lines.sort();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("fehlt\t/download/gross.bin"), QStringLiteral("geändert\t/bilder/2024/foto 1.jpg"),
                                  QStringLiteral("unbekannt\t/fremd.txt")}))
        << found.out.toStdString();

    const CliResult marked = s.cli({"verify", kProject, "--mark"});
    EXPECT_TRUE(marked.out.contains(QLatin1String("2 Dateien zum Senden markiert"))) << marked.out.toStdString();
    ASSERT_EQ(s.cli({"upload", kProject}).exitCode, 0);
    const CliResult repaired = s.cli({"verify", kProject});
    EXPECT_TRUE(repaired.out.startsWith(QStringLiteral("unbekannt\t/fremd.txt\n0 fehlen, 0 andere Größe, 0 auf dem Server geändert, 1 unbekannt")))
        << repaired.out.toStdString();
    EXPECT_EQ(test::readFile(s.serverFile(QStringLiteral("bilder/2024/foto 1.jpg"))), test::patternBytes(20000, 1));
    EXPECT_TRUE(QFile::exists(s.serverFile(QStringLiteral("fremd.txt"))));
}

// The lines of a log without their times ("07:31:49 771 Fehler  ! ..." -> "Fehler  ! ...").
QStringList withoutTimes(const QString &log)
{
    QStringList lines = log.split(u'\n', Qt::SkipEmptyParts);
    for (QString &line : lines)
        line = line.section(u' ', 2);
    return lines;
}

// Over several connections verify finds exactly what it finds over one: a file missing, one of
// another size and one unknown in a folder two levels down, and a link back to the root that
// the walk refuses with a "!" line, once with MLSD and once with LIST showing the link as a
// plain folder. Replies are slowed, so that the extra connections take their share.
TEST(CliUpload, VerifyOverSeveralConnectionsFindsWhatOneConnectionFinds)
{
    for (const char *fault : {"slow", "slow,no-mlst,links-as-folders"}) {
        SCOPED_TRACE(fault);
        UploadSite s(QString::fromLatin1(fault));
        START_OR_SKIP(s);
        ASSERT_EQ(s.cli({"upload", kProject}).exitCode, 0);
        ASSERT_TRUE(QFile::remove(s.serverFile(QStringLiteral("download/gross.bin"))));
        writeFile(s.serverFile(QStringLiteral("skript.php")), "<?php echo 2; ?>\n\n");
        writeFile(s.serverFile(QStringLiteral("bilder/2024/fremd.txt")), "nicht von uns\n");
        ASSERT_TRUE(QFile::link(QStringLiteral(".."), s.serverFile(QStringLiteral("bilder/zurück"))));

        const CliResult one = s.cli({"verify", kProject, "--parallel", "1"});
        EXPECT_EQ(one.exitCode, 1);
        QStringList found = one.out.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(found.isEmpty());
        found.removeLast(); // the summary
        for (QString &line : found)
            line = line.section(u'\t', 0, 1);
        found.sort();
        EXPECT_EQ(found, (QStringList{QStringLiteral("Größe\t/skript.php"), QStringLiteral("fehlt\t/download/gross.bin"),
                                      QStringLiteral("unbekannt\t/bilder/2024/fremd.txt")}))
            << one.out.toStdString();
        EXPECT_TRUE(one.out.contains(QStringLiteral(", 1 Ordner übergangen"))) << one.out.toStdString();
        EXPECT_TRUE(one.err.contains(QStringLiteral("! Ordner übergangen, er zeigt denselben Inhalt wie /: /bilder/zurück")))
            << one.err.toStdString();

        for (const char *connections : {"2", "3"}) {
            SCOPED_TRACE(connections);
            const CliResult several = s.cli({"verify", kProject, "--parallel", connections});
            EXPECT_EQ(several.exitCode, one.exitCode);
            EXPECT_EQ(several.out, one.out);
            EXPECT_EQ(withoutTimes(several.err), withoutTimes(one.err));
        }
        const CliResult logged = s.cli({"verify", kProject, "--parallel", "3", "--verbose"});
        static const QRegularExpression listedByAnother(QStringLiteral("> \\[[23]\\] (MLSD|LIST)"));
        EXPECT_TRUE(logged.out.contains(listedByAnother)) << logged.out.toStdString();
    }
}

// A server that allows one session per user refuses the extra connections; the main connection
// walks the whole tree alone. Its replies come slowly, so the walk still runs when the refusals
// arrive.
TEST(CliUpload, VerifyWalksEverythingWhenNoExtraConnectionMayLogIn)
{
    UploadSite s(QStringLiteral("slow"), {}, 1);
    START_OR_SKIP(s);
    ASSERT_EQ(s.cli({"upload", kProject}).exitCode, 0);
    const CliResult checked = s.cli({"verify", kProject, "--parallel", "3", "--verbose"});
    EXPECT_EQ(checked.exitCode, 0) << checked.out.toStdString() << checked.err.toStdString();
    // Which extra connection the server turns away first depends on which asks first.
    static const QRegularExpression refused(QStringLiteral("\\+ Anmeldung nicht möglich: Verbindung [23] beendet"));
    EXPECT_TRUE(checked.out.contains(refused)) << checked.out.toStdString();
    EXPECT_TRUE(checked.out.contains(QStringLiteral("0 fehlen, 0 andere Größe, 0 auf dem Server geändert, 0 unbekannt; "
                                                    "7 Dateien der Liste geprüft")))
        << checked.out.toStdString();
}

// A cut upload leaves the file the server held before in its old version, and no file under the
// name of a new one: the transfer went to a temporary name. A connection that breaks leaves that
// temporary file (which "verify" does not count as unknown); the next run removes it.
TEST(CliUpload, ACutUploadLeavesTheOldVersionOrNoFileAndTheNextRunRemovesTheRest)
{
    struct Case
    {
        const char *fault;
        bool existedBefore;
        bool temporaryLeft;
    };
    const Case cases[] = {
        {"cut-data@download/gross.bin", true, true},
        {"cut-data@download/gross.bin", false, true},
        {"drop-data@download/gross.bin", true, false},
        {"drop-control@download/gross.bin", true, false}, // cut before any data
    };
    const QString file = QStringLiteral("download/gross.bin");
    const QString temporary = QStringLiteral("download/.gross.bin.loftwing-part");
    for (const Case &c : cases) {
        UploadSite s(QString::fromUtf8(c.fault));
        START_OR_SKIP(s);
        if (c.existedBefore)
            writeFile(s.serverFile(file), "alte Version\n");

        const CliResult cut = s.cli({"upload", kProject, "--verbose"});
        EXPECT_EQ(cut.exitCode, 1) << c.fault << cut.out.toStdString();
        if (c.existedBefore)
            EXPECT_EQ(test::readFile(s.serverFile(file)), QByteArray("alte Version\n")) << c.fault;
        else
            EXPECT_FALSE(QFileInfo::exists(s.serverFile(file))) << c.fault;
        EXPECT_EQ(QFileInfo::exists(s.serverFile(temporary)), c.temporaryLeft) << c.fault;
        EXPECT_FALSE(cut.out.contains(QLatin1String("loftwing-part"))) << c.fault << cut.out.toStdString();
        EXPECT_TRUE(cut.out.contains(QLatin1String("> STOR download/gross.bin"))) << c.fault;
        const CliResult verified = s.cli({"verify", kProject});
        EXPECT_FALSE(verified.out.contains(QLatin1String("loftwing-part"))) << c.fault << verified.out.toStdString();

        // The file is given up, another one changes: the next run sends that and cleans up.
        ASSERT_TRUE(QFile::remove(s.site.filePath(file)));
        writeFile(s.site.filePath(QStringLiteral("immer.txt")), "geändert\n");
        {
            QFile changed(s.site.filePath(QStringLiteral("immer.txt")));
            ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
            ASSERT_TRUE(changed.setFileTime(QDateTime::currentDateTime().addSecs(120), QFileDevice::FileModificationTime));
        }
        const CliResult next = s.cli({"upload", kProject, "--verbose"});
        EXPECT_FALSE(QFileInfo::exists(s.serverFile(temporary))) << c.fault << next.out.toStdString();
        EXPECT_FALSE(next.out.contains(QLatin1String("loftwing-part"))) << c.fault << next.out.toStdString();
        EXPECT_EQ(test::readFile(s.serverFile(QStringLiteral("immer.txt"))), QByteArray("geändert\n")) << c.fault;
    }
}

// Pages go after every other file of the run, whatever their place in the list. The first upload
// finds out what the server does with renames and says it in one line: a server that cannot
// rename over a file gets the old one deleted just before the rename, one that does not rename
// at all gets each file directly.
TEST(CliUpload, PagesGoLastAndEachServerGetsTheRenamesItTakes)
{
    struct Case
    {
        const char *fault;
        const char *line;
    };
    const Case cases[] = {
        {"", "+ Der Server ersetzt Dateien beim Umbenennen"},
        {"no-rename-over", "+ Der Server ersetzt beim Umbenennen keine Dateien"},
        {"no-rename", "! Der Server erlaubt kein Umbenennen"},
    };
    for (const Case &c : cases) {
        UploadSite s(QString::fromUtf8(c.fault));
        START_OR_SKIP(s);
        writeFile(s.serverFile(QStringLiteral("index.html")), "alt\n");

        const CliResult run = s.cli({"upload", kProject, "--verbose"});
        ASSERT_EQ(run.exitCode, 0) << c.fault << run.out.toStdString() << run.err.toStdString();
        EXPECT_EQ(treeDifferences(s.site.path(), s.server.rootFolder()), QStringList()) << c.fault;
        EXPECT_EQ(run.out.count(QString::fromUtf8(c.line)), 1) << c.fault << run.out.toStdString();
        // The stored order: every page after every other file.
        QStringList stored;
        for (const QString &line : run.out.split(u'\n')) {
            const qsizetype at = line.indexOf(QLatin1String("> STOR "));
            if (at >= 0)
                stored.append(line.mid(at + 7));
        }
        ASSERT_EQ(stored.size(), siteFiles().size()) << c.fault << run.out.toStdString();
        const auto isPage = [](const QString &name) { return name.endsWith(QLatin1String(".html")) || name.endsWith(QLatin1String(".php")); };
        const auto firstPage = std::find_if(stored.cbegin(), stored.cend(), isPage);
        EXPECT_EQ(std::count_if(firstPage, stored.cend(), isPage), 2) << c.fault << stored.join(u',').toStdString();
        EXPECT_FALSE(run.out.contains(QLatin1String("loftwing-p"))) << c.fault << run.out.toStdString();
    }
}

} // namespace
