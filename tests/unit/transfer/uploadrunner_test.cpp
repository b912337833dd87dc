/*
 * Integration tests of UploadRunner against a ScriptedFtpServer. The server plays a transcript of
 * expected client commands ("C:") and server replies ("S:"), with extra lines for passive data
 * transfers, idling and closing. The Fixture builds a real FtpClient, ServerSession,
 * SessionDisplay and TransferProgress around a CoreRig, writes local files under a temporary root
 * and adds matching entries to the rig's file list. Each test runs the runner and then checks that
 * the transcript was followed without failures, along with the report counts, the entries' states
 * and texts, the log and, where settings are involved, what the project store kept. The helper
 * functions build transcript pieces for the login, the return to the login folder, plain stores
 * and temporary-name publishes.
 */
#include "core/transfer/uploadrunner.h"

#include "core/base/messages.h"
#include "core/base/textprompt.h"
#include "core/filelist/changecheck.h"
#include "core/ftp/ftpclient.h"
#include "core/projects/passwordprotection.h"
#include "core/projects/projectstore.h"
#include "core/sftp/sftpclient.h"
#include "core/transfer/serversession.h"
#include "core/transfer/sessiondisplay.h"
#include "core/transfer/transferprogress.h"
#include "support/corerig.h"
#include "support/launchedserver.h"
#include "support/recordingpresenter.h"
#include "support/scriptedftpserver.h"
#include "support/temporaryhome.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;
using loftwing::test::CoreRig;
using loftwing::test::RecordingPresenter;
using loftwing::test::ScriptedFtpServer;

namespace {

// Stamped as the modified text on every entry and given as the sent text where a test wants an
// entry already sent; a successful send copies it into sentText.
const QString kModified = QStringLiteral("01.02.2024-10:00:00");
// The rig's clock always returns this, so transfer texts are predictable, such as
// "05.03.2024-07:08:09".
const QDateTime kNow(QDate(2024, 3, 5), QTime(7, 8, 9));

QString login()
{
    // Ends with PWD reporting "/home/web"; the MKD and CWD paths in the tests are built on that
    // login folder. The session starts in TYPE A, which is why ASCII files need no TYPE command.
    return QStringLiteral("S: 220 Hallo\nC: USER web\nS: 331 Passwort\nC: PASS *\nS: 230 Ok\n"
                          "C: TYPE A\nS: 200 A\nC: FEAT\nS: 211 Keine\nC: PWD\nS: 257 \"/home/web\"\n");
}

// The return to the login folder after the folder check.
QString backToLoginFolder()
{
    return QStringLiteral("C: CWD /home/web/\nS: 250 Ok\nC: PWD\nS: 257 \"/home/web\"\n");
}

QString stored(const QString &name)
{
    // .arg replaces only %1 with the STOR name; %P1 and %P2 are not numbered placeholders, so they
    // reach the scripted server unchanged.
    return QStringLiteral("C: PASV\nPASV\nS: 227 Passiv (127,0,0,1,%P1,%P2)\nC: STOR %1\nS: 150 Her damit\nDATA-RECV\n"
                          "S: 226 Gespeichert\n")
        .arg(name);
}

// A connection put together from the rig's pieces as the program puts one together: the engine
// watches the abort flag and calls the wait hook looked up at each wait, the session and what it
// shows work on that engine, and the bytes the engine moves reach the progress of the run.
struct Fixture
{
    QTemporaryDir root;
    CoreRig rig;
    RecordingPresenter presenter;
    Messages messages{presenter};
    NoTextPrompt prompt;
    ftp::FtpClient client;
    sftp::SftpClient sftpClient;
    ServerSession session{rig.transferContext(), messages, client, sftpClient, prompt};
    SessionDisplay display{rig.transferContext(), session, client};
    TransferProgress progress{rig.status(), rig.project(), rig.clock};
    // The runner drives the same session and progress objects that the client's signals feed.
    UploadRunner runner{rig.transferContext(), rig.listUpdateContext(), rig.sounds(), messages, session, progress};

    // The default port 21 serves tests that never connect; the others pass the scripted server's
    // port.
    explicit Fixture(quint16 port = 21)
    {
        loftwing::test::ensureCoreApplication();
        client.setWaitContext(&rig.abortFlag(), [this] {
            if (rig.runControl().waitHook())
                rig.runControl().waitHook()();
        });
        // Only the running count, the second argument, reaches the progress bar.
        QObject::connect(&client, &ftp::FtpClient::progress, &progress,
                         [this](qint64, qint64 currentCount) { progress.onBytesMoved(currentCount); });
        rig.clock = [] { return kNow; };
        LoadedProject &project = rig.project();
        project.name = QStringLiteral("Test");
        // The trailing slash is kept because the expected local paths, such as root +
        // "/sub/b.txt", are built on it.
        project.rootFolder = root.path() + u'/';
        project.rootFolderExists = true;
        project.config.host = QStringLiteral("127.0.0.1");
        project.config.user = QStringLiteral("web");
        project.config.password = QStringLiteral("geheim");
        project.config.port = port;
        project.config.timeout = 5;
        // "," is an empty ASCII list, so every file goes binary; this is why the scripts send
        // "TYPE I" before the first STOR.
        project.config.asciiExtensions = QStringLiteral(",");
        // Most transcripts here are about folders, stops and states: their files go straight to
        // their names. The transcripts of the temporary names and renames set the mode they test.
        project.config.renameMode = RenameMode::Direct;
    }

    // An entry with its local file of `size` bytes (no file when size is negative).
    void add(const QString &relative, EntryState state, qint64 size = 3, const QString &sent = {})
    {
        // A negative size writes no file, so a job taken from that entry finds no local file.
        if (size >= 0) {
            const QString path = root.filePath(relative);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(size, 'x'));
        }
        FileEntry entry;
        // The entry name takes the form the list uses, "..\\" plus backslashed path, and entry()
        // builds the same key to find it again.
        entry.entryName = QStringLiteral("..\\") + QString(relative).replace(u'/', u'\\');
        // An entry without a file records size 0, never a negative size.
        entry.sizeText = QString::number(qMax<qint64>(size, 0));
        entry.modifiedText = kModified;
        entry.sentText = sent;
        entry.state = state;
        rig.fileList().append(entry);
    }

    const FileEntry *entry(const QString &relative) const
    {
        const qsizetype row =
            rig.fileList().find(QStringLiteral("..\\") + QString(relative).replace(u'/', u'\\'));
        // nullptr means the run removed the entry, as a successful deletion does.
        return row >= 0 ? &rig.fileList().at(row) : nullptr;
    }

    QString log() { return rig.logLines().join(u'\n'); }
};

void expectScriptDone(const ScriptedFtpServer &server)
{
    // failures() lists each point where the client left the transcript; an empty list means it
    // followed the script.
    EXPECT_TRUE(server.failures().isEmpty()) << server.failures().join(u'\n').toStdString();
}

TEST(UploadRunner, CollectJobsTakesTheEntriesOfEachMode)
{
    Fixture f;
    f.rig.project().config.serverFolder = QStringLiteral("www");
    f.add(QStringLiteral("a.txt"), EntryState::UpToDate);
    f.add(QStringLiteral("sub/b.txt"), EntryState::Ignored);
    f.add(QStringLiteral("c.txt"), EntryState::DeletedLocally, -1);
    f.add(QStringLiteral("d.txt"), EntryState::Changed, 7);
    f.add(QStringLiteral("e.txt"), EntryState::AlwaysSend);
    f.add(QStringLiteral("f.txt"), EntryState::SendFailed, -1);
    f.add(QStringLiteral("g.txt"), EntryState::DeleteOnServer, -1);
    f.add(QStringLiteral("h.txt"), EntryState::DeleteOnServer, -1);
    // Rows count from zero in the order of add, so this marks sub/b.txt, d.txt, f.txt and g.txt.
    f.rig.listPresentation().selection().select({1, 3, 5, 6});

    struct Case
    {
        JobSelection mode;
        QStringList remoteNames;
        QList<qint64> sizes;
    };
    // ToSend takes the Changed, AlwaysSend and SendFailed entries. The Marked modes keep only
    // marked rows: sending skips the Ignored and DeleteOnServer ones, while deleting and
    // downloading take every marked row whatever its state.
    const Case cases[] = {
        {JobSelection::ToSend, {"d.txt", "e.txt", "f.txt"}, {7, 3, 0}},
        {JobSelection::MarkedToSend, {"d.txt", "f.txt"}, {7, -1}}, // the local size; -1 without file
        {JobSelection::ToDelete, {"h.txt", "g.txt"}, {0, 0}},        // last to first
        {JobSelection::MarkedToDelete, {"sub/b.txt", "d.txt", "f.txt", "g.txt"}, {3, 7, 0, 0}},
        {JobSelection::LocallyDeleted, {"c.txt"}, {0}},
        {JobSelection::MarkedToDownload, {"/www/sub/b.txt", "/www/d.txt", "/www/f.txt", "/www/g.txt"}, {3, 7, 0, 0}},
    };
    const auto jobs = [&f](JobSelection selection) {
        const ProjectConfig &config = f.rig.project().config;
        return collectJobs(selection, {f.rig.fileList(), f.rig.listPresentation().selection().selectedRows(),
                                       f.rig.project().rootFolder, config.serverFolder, QString()});
    };
    // A server folder written with its leading "/" gives one "/", not "//www".
    f.rig.project().config.serverFolder = QStringLiteral("/www");
    // Checked once with the leading slash, then the folder is set back to "www" for the table.
    ASSERT_FALSE(jobs(JobSelection::MarkedToDownload).empty());
    EXPECT_EQ(jobs(JobSelection::MarkedToDownload).front().remotePath, QStringLiteral("/www/sub/b.txt"));
    f.rig.project().config.serverFolder = QStringLiteral("www");
    for (const Case &c : cases) {
        QStringList names;
        QList<qint64> sizes;
        for (const TransferJob &job : jobs(c.mode)) {
            names.append(job.remotePath);
            sizes.append(job.size);
        }
        EXPECT_EQ(names, c.remoteNames) << int(c.mode);
        EXPECT_EQ(sizes, c.sizes) << int(c.mode);
    }
    // The remote folder is relative to the server folder and ends with a slash; the local path
    // joins the project root.
    const TransferJob job = jobs(JobSelection::MarkedToDelete).front();
    EXPECT_EQ(job.remoteFolder, QStringLiteral("sub/"));
    EXPECT_EQ(job.localPath, f.root.path() + QStringLiteral("/sub/b.txt"));
    EXPECT_TRUE(jobs(JobSelection::MarkedToDownload).front().remoteFolder.isEmpty());

    f.rig.listPresentation().selection().clear();
    // Without marked rows the marked modes give no jobs at all.
    EXPECT_TRUE(jobs(JobSelection::MarkedToSend).empty());
}

// A new folder costs one MKD; only a failed MKD is followed by a CWD, which tells a folder that
// exists from one that cannot be made. No CWD went anywhere, so none goes back.
TEST(UploadRunner, FoldersAreMadeOnceEachParentFirstAndAFailedOneGivesThe501Line)
{
    QString files;
    for (const char *name : {"sub/deep/a.txt", "sub/deep/b.txt", "sub/deep/c.txt", "wurzel.txt"})
        files += stored(QString::fromUtf8(name));
    // The folderAttribute 705 is applied with SITE CHMOD right after a successful MKD. The STORs
    // still follow after "deep" could not be made, since the expected report counts all four files
    // as sent.
    ScriptedFtpServer server(login()
                             + QStringLiteral("C: MKD /home/web/sub\nS: 257 Angelegt\n"
                                              "C: SITE CHMOD 705 /home/web/sub\nS: 200 Ok\n"
                                              "C: MKD /home/web/sub/deep\nS: 550 Verboten\n"
                                              "C: CWD /home/web/sub/deep\nS: 550 Gibt es nicht\n"
                                              "C: TYPE I\nS: 200 I\n")
                             + files + QStringLiteral("IDLE\n"));
    Fixture f(server.port());
    f.rig.project().config.folderAttribute = QStringLiteral("705");
    for (const char *name : {"sub/deep/a.txt", "sub/deep/b.txt", "sub/deep/c.txt", "wurzel.txt"})
        f.add(QString::fromUtf8(name), EntryState::Changed);
    // Brings the list's states and totals up to date before the run reads them.
    ChangeCheck(f.rig.listUpdateContext(), f.messages).refreshStates();
    int errorSounds = 0;
    QObject::connect(&f.display, &SessionDisplay::errorSound, [&errorSounds] { ++errorSounds; });

    const UploadReport report = f.runner.run({UploadSender::Upload});
    expectScriptDone(server);
    EXPECT_EQ(report.sent, 4);
    const QString log = f.log();
    EXPECT_TRUE(log.contains(QStringLiteral("! 501 Ordner /home/web/sub/deep konnte nicht erstellt werden.")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QLatin1String("Gibt es nicht"))) << "the folder check is muted";
    EXPECT_FALSE(log.contains(QLatin1String("Verboten"))) << "the folder check is muted";
    EXPECT_EQ(errorSounds, 0) << "and makes no sound";
    // The run mutes the log around the folder check and must unmute it afterwards.
    EXPECT_FALSE(f.rig.log().isMuted());
    // The bytes the engine moved reached the progress bar: a quarter per file of the same size,
    // and the bar is emptied when the run ends.
    EXPECT_EQ(f.rig.status().visiblePercents(), (QList<int>{25, 50, 75, 100}));
    ASSERT_FALSE(f.rig.status().progress().isEmpty());
    EXPECT_EQ(f.rig.status().progress().last(), (test::RecordingStatusDisplay::Progress{0, false}));
}

// Which folders are checked: "alt" holds a file already sent and is not; "weg" holds one too,
// but its server copy is deleted by this run; "da" exists without the list knowing it (MKD
// fails, CWD finds it, and the run goes back to the login folder before the first file).
TEST(UploadRunner, AFolderTheListKnowsToExistIsNotChecked)
{
    // Per the transcript, the folders are checked in sorted order, "da" before "weg", all before
    // the first file. The deletion of weg/alt.txt comes only after every store.
    ScriptedFtpServer server(login()
                             + QStringLiteral("C: MKD /home/web/da\nS: 550 Datei existiert\n"
                                              "C: CWD /home/web/da\nS: 250 Ok\n"
                                              "C: MKD /home/web/weg\nS: 257 Angelegt\n")
                             + backToLoginFolder() + QStringLiteral("C: TYPE I\nS: 200 I\n")
                             + stored(QStringLiteral("alt/neu.txt")) + stored(QStringLiteral("da/neu.txt"))
                             + stored(QStringLiteral("weg/neu.txt"))
                             + QStringLiteral("C: DELE weg/alt.txt\nS: 250 Weg\nIDLE\n"));
    Fixture f(server.port());
    f.add(QStringLiteral("alt/alt.txt"), EntryState::UpToDate, 3, kModified);
    f.add(QStringLiteral("alt/neu.txt"), EntryState::Changed);
    f.add(QStringLiteral("da/neu.txt"), EntryState::Changed);
    f.add(QStringLiteral("weg/alt.txt"), EntryState::DeleteOnServer, -1, kModified);
    f.add(QStringLiteral("weg/neu.txt"), EntryState::Changed);
    ChangeCheck(f.rig.listUpdateContext(), f.messages).refreshStates();

    const UploadReport report = f.runner.run({UploadSender::Upload});

    expectScriptDone(server);
    EXPECT_EQ(report.sent, 3);
    EXPECT_EQ(report.deleted, 1);
}

// The list may be wrong (the folder was removed on the server since): a file that fails in a
// folder that was not checked makes the check happen and goes once more.
TEST(UploadRunner, AFileThatFailsInAnUncheckedFolderChecksItAndGoesAgain)
{
    // The first STOR fails with 553, so both levels of the folder are made before the file goes
    // again. The second file's 553 ends the transcript without any MKD.
    ScriptedFtpServer server(login() + QStringLiteral("C: TYPE I\nS: 200 I\n")
                             + QStringLiteral("C: PASV\nPASV\nS: 227 Passiv (127,0,0,1,%P1,%P2)\nC: STOR alt/sub/neu.txt\n"
                                              "S: 553 Ordner fehlt\n"
                                              "C: MKD /home/web/alt\nS: 257 Angelegt\n"
                                              "C: MKD /home/web/alt/sub\nS: 257 Angelegt\n")
                             + stored(QStringLiteral("alt/sub/neu.txt"))
                             + QStringLiteral("C: PASV\nPASV\nS: 227 Passiv (127,0,0,1,%P1,%P2)\n"
                                              "C: STOR alt/sub/zwei.txt\nS: 553 Voll\nIDLE\n"));
    Fixture f(server.port());
    f.add(QStringLiteral("alt/sub/alt.txt"), EntryState::UpToDate, 3, kModified);
    f.add(QStringLiteral("alt/sub/neu.txt"), EntryState::Changed);
    f.add(QStringLiteral("alt/sub/zwei.txt"), EntryState::Changed);
    ChangeCheck(f.rig.listUpdateContext(), f.messages).refreshStates();
    // Records what the run plays, in place of real sound output.
    struct RecordingPlayer : SoundPlayer
    {
        void play(const QString &file) override { played.append(file); }
        QStringList played;
    } player;
    QTemporaryDir soundFolder;
    const QString okSound = soundFolder.filePath(QStringLiteral("ok.wav"));
    // Creates the ok sound as an empty real file, so the path that setOkSoundFile receives exists.
    ASSERT_TRUE(QFile(okSound).open(QIODevice::WriteOnly));
    f.rig.sounds().setOkSoundFile(okSound);
    f.rig.sounds().setPlayer(&player);

    const UploadReport report = f.runner.run({UploadSender::Upload});

    expectScriptDone(server);
    EXPECT_FALSE(player.played.contains(okSound)) << "no success sound after a failure";
    EXPECT_EQ(f.entry(QStringLiteral("alt/sub/neu.txt"))->state, EntryState::UpToDate);
    EXPECT_EQ(f.entry(QStringLiteral("alt/sub/zwei.txt"))->state, EntryState::SendFailed)
        << "its folder was checked already: no second try";
    EXPECT_EQ(report.sent, 1);
    EXPECT_EQ(report.failed, 1);
}

TEST(UploadRunner, StopDuringTheThirdOfFiveFilesLeavesTheRestAsTheyWere)
{
    ScriptedFtpServer server(login() + QStringLiteral("C: TYPE I\nS: 200 I\n")
                             + stored(QStringLiteral("a.txt")) + stored(QStringLiteral("b.txt"))
                             + QStringLiteral("C: PASV\nPASV\nS: 227 Passiv (127,0,0,1,%P1,%P2)\nC: STOR c.txt\nIDLE\n"));
    Fixture f(server.port());
    for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
        f.add(QString::fromUtf8(name), EntryState::Changed, 3, QStringLiteral("alt"));
    f.add(QStringLiteral("weg.txt"), EntryState::DeleteOnServer, -1);
    ChangeCheck(f.rig.listUpdateContext(), f.messages).refreshStates();
    // "Stop" while the third file is on its way.
    QObject::connect(&f.client, &ftp::FtpClient::display, [&f](const QString &line) {
        if (line.startsWith(QLatin1String("> STOR c.txt")))
            f.rig.abortFlag().set();
    });

    const UploadReport report = f.runner.run({UploadSender::Upload});

    expectScriptDone(server);
    EXPECT_FALSE(server.received().join(u'\n').contains(QLatin1String("DELE"))) << "deletions are skipped";
    EXPECT_FALSE(f.client.connected());
    for (const char *name : {"a.txt", "b.txt"}) {
        const FileEntry *entry = f.entry(QString::fromUtf8(name));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->state, EntryState::UpToDate) << name;
        EXPECT_EQ(entry->sentText, kModified);
        EXPECT_EQ(entry->transferText, QStringLiteral("05.03.2024-07:08:09"));
    }
    EXPECT_EQ(f.entry(QStringLiteral("c.txt"))->state, EntryState::SendFailed);
    EXPECT_TRUE(f.entry(QStringLiteral("c.txt"))->sentText.isEmpty());
    for (const char *name : {"d.txt", "e.txt"}) {
        EXPECT_EQ(f.entry(QString::fromUtf8(name))->state, EntryState::Changed) << name;
        EXPECT_EQ(f.entry(QString::fromUtf8(name))->sentText, QStringLiteral("alt")) << name;
    }
    ASSERT_NE(f.entry(QStringLiteral("weg.txt")), nullptr);
    EXPECT_EQ(report.sent, 2);
    EXPECT_EQ(report.failed, 1);
    // d.txt, e.txt and the deletion of weg.txt were never tried.
    EXPECT_EQ(report.notTried, 3);
    EXPECT_EQ(f.rig.log().sentFileLines().size(), 2);
    // The run clears the abort flag and the busy state when it ends, so the next run can start.
    EXPECT_FALSE(f.rig.abortFlag().isSet());
    EXPECT_FALSE(f.rig.busy().isBusy());
}

// The status column follows each entry's state at once: a file sent reads as sent while the
// run goes on and after "Stop", not "wird gesendet" until some later refresh; a file that failed
// reads as failed; files not reached keep the text of their state.
TEST(UploadRunner, EachEntryShowsTheTextOfItsStateWhileTheRunGoesOnAndAfterStop)
{
    ScriptedFtpServer server(login() + QStringLiteral("C: TYPE I\nS: 200 I\n")
                             + stored(QStringLiteral("a.txt")) + stored(QStringLiteral("b.txt"))
                             + QStringLiteral("C: PASV\nPASV\nS: 227 Passiv (127,0,0,1,%P1,%P2)\nC: STOR c.txt\nIDLE\n"));
    Fixture f(server.port());
    for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        f.add(QString::fromUtf8(name), EntryState::Changed, 3, QStringLiteral("alt"));
    ChangeCheck(f.rig.listUpdateContext(), f.messages).refreshStates();
    QHash<QString, QString> shownAtStop;
    // Captures the status texts of the two earlier files at the moment of the stop, before the run
    // finishes.
    QObject::connect(&f.client, &ftp::FtpClient::display, [&](const QString &line) {
        if (!line.startsWith(QLatin1String("> STOR c.txt")))
            return;
        for (const char *name : {"a.txt", "b.txt"})
            shownAtStop.insert(QString::fromUtf8(name), f.entry(QString::fromUtf8(name))->statusText);
        f.rig.abortFlag().set();
    });

    f.runner.run({UploadSender::Upload});

    expectScriptDone(server);
    // An UpToDate entry's status text is empty, so an empty text here means "sent".
    EXPECT_EQ(shownAtStop.value(QStringLiteral("a.txt")), QString()) << "sent before the stop";
    EXPECT_EQ(shownAtStop.value(QStringLiteral("b.txt")), QString()) << "sent before the stop";
    const std::pair<const char *, EntryState> expected[] = {
        {"a.txt", EntryState::UpToDate},
        {"b.txt", EntryState::UpToDate},
        {"c.txt", EntryState::SendFailed},
        {"d.txt", EntryState::Changed},
    };
    for (const auto &[name, state] : expected) {
        const FileEntry *entry = f.entry(QString::fromUtf8(name));
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->state, state) << name;
        EXPECT_EQ(entry->statusText, statusTextOf(state)) << name;
    }
}

// The client mode's and the editor's uploads change entries without a refresh afterwards.
TEST(UploadRunner, AFileSentOutsideARunReadsAsSentInTheList)
{
    ScriptedFtpServer server(login() + QStringLiteral("C: TYPE I\nS: 200 I\n") + stored(QStringLiteral("/home/web/a.txt")));
    Fixture f(server.port());
    f.add(QStringLiteral("a.txt"), EntryState::Changed, 3, QStringLiteral("alt"));
    ChangeCheck(f.rig.listUpdateContext(), f.messages).refreshStates();
    // sendFiles needs an open session: it does not log in by itself, which is why the script has
    // no second login.
    ASSERT_TRUE(f.session.connectToServer()) << f.log().toStdString();

    TransferJob job;
    job.size = 3;
    job.remotePath = QStringLiteral("/home/web/a.txt");
    job.localPath = f.root.filePath(QStringLiteral("a.txt"));
    // The remote path is absolute; the entry is updated from this job alone, with no refreshStates
    // after it.
    const UploadReport report = f.runner.sendFiles({{job}});

    expectScriptDone(server);
    EXPECT_EQ(report.sent, 1);
    EXPECT_EQ(f.entry(QStringLiteral("a.txt"))->state, EntryState::UpToDate);
    EXPECT_EQ(f.entry(QStringLiteral("a.txt"))->statusText, QString());
}

TEST(UploadRunner, AListWithOnlyDeletionsDeletesFromTheLastAndRemovesTheEntries)
{
    ScriptedFtpServer server(login()
                             + QStringLiteral("C: DELE sub/z.txt\nS: 250 Weg\nC: DELE x.txt\nS: 550 Nicht da\nIDLE\n"));
    Fixture f(server.port());
    f.add(QStringLiteral("x.txt"), EntryState::DeleteOnServer, -1);
    f.add(QStringLiteral("y.txt"), EntryState::UpToDate, 3, kModified);
    f.add(QStringLiteral("sub/z.txt"), EntryState::DeleteOnServer, -1);
    ChangeCheck(f.rig.listUpdateContext(), f.messages).refreshStates();

    const UploadReport report = f.runner.run({UploadSender::Upload});

    expectScriptDone(server);
    EXPECT_EQ(f.entry(QStringLiteral("sub/z.txt")), nullptr);
    ASSERT_NE(f.entry(QStringLiteral("x.txt")), nullptr) << "a failed DELE keeps its entry";
    EXPECT_EQ(f.entry(QStringLiteral("x.txt"))->state, EntryState::DeleteOnServer);
    EXPECT_NE(f.entry(QStringLiteral("y.txt")), nullptr);
    EXPECT_EQ(report.deleted, 1);
    EXPECT_EQ(report.deleteFailed, 1);
    EXPECT_EQ(report.sent, 0);
    // Only x.txt, whose DELE failed, is still counted as due for deletion.
    EXPECT_EQ(f.rig.fileList().totals.filesToDelete, 1) << "the status refresh ran at the end";
}

TEST(UploadRunner, AServerReportingAnotherSizeFailsTheFileWithHostFileSize)
{
    ScriptedFtpServer server(login() + QStringLiteral("C: TYPE I\nS: 200 I\n")
                             + stored(QStringLiteral("a.bin")) + QStringLiteral("C: SIZE a.bin\nS: 213 4999\n")
                             + stored(QStringLiteral("b.bin")) + QStringLiteral("C: SIZE b.bin\nS: 213 5000\n")
                             // Off by exactly 4 GiB: equal in the lower 32 bits, and still not the same size.
                             + stored(QStringLiteral("c.bin")) + QStringLiteral("C: SIZE c.bin\nS: 213 4294972296\nIDLE\n"));
    Fixture f(server.port());
    f.rig.project().config.hostFileSize = true;
    f.add(QStringLiteral("a.bin"), EntryState::AlwaysSend, 5000, QStringLiteral("alt"));
    f.add(QStringLiteral("b.bin"), EntryState::AlwaysSend, 5000, QStringLiteral("alt"));
    f.add(QStringLiteral("c.bin"), EntryState::AlwaysSend, 5000, QStringLiteral("alt"));
    ChangeCheck(f.rig.listUpdateContext(), f.messages).refreshStates();

    const UploadReport report = f.runner.run({UploadSender::Upload});

    expectScriptDone(server);
    EXPECT_EQ(f.entry(QStringLiteral("a.bin"))->state, EntryState::SendFailed);
    EXPECT_TRUE(f.entry(QStringLiteral("a.bin"))->sentText.isEmpty());
    // b.bin matches, so it keeps AlwaysSend and gets only its new sent text.
    EXPECT_EQ(f.entry(QStringLiteral("b.bin"))->state, EntryState::AlwaysSend) << "always-send stays";
    EXPECT_EQ(f.entry(QStringLiteral("b.bin"))->sentText, kModified);
    EXPECT_EQ(f.entry(QStringLiteral("c.bin"))->state, EntryState::SendFailed);
    EXPECT_EQ(f.rig.log().sentFileLines().size(), 1);
}

TEST(UploadRunner, AsciiDeleteBeforeAndAttributeByExtension)
{
    ScriptedFtpServer server(login()
                             + QStringLiteral("C: DELE seite.htm\nS: 550 Nicht da\n") + stored(QStringLiteral("seite.htm"))
                             + QStringLiteral("C: DELE skript.php\nS: 250 Weg\nC: TYPE I\nS: 200 I\n")
                             + stored(QStringLiteral("skript.php"))
                             + QStringLiteral("C: SITE CHMOD 755 skript.php\nS: 500 Kein SITE\n"
                                              "C: DELE GROSS.PHP\nS: 250 Weg\n")
                             + stored(QStringLiteral("GROSS.PHP")) + QStringLiteral("IDLE\n"));
    Fixture f(server.port());
    ProjectConfig &config = f.rig.project().config;
    // normalisedAsciiExtensions turns "htm;html" into the form the project keeps.
    config.asciiExtensions = normalisedAsciiExtensions(QStringLiteral("htm;html"));
    config.attributeRules = {QStringLiteral("php,cgi,755")};
    config.deleteBefore = true;
    for (const char *name : {"seite.htm", "skript.php", "GROSS.PHP"})
        f.add(QString::fromUtf8(name), EntryState::Changed);
    ChangeCheck(f.rig.listUpdateContext(), f.messages).refreshStates();

    const UploadReport report = f.runner.run({UploadSender::Upload});

    expectScriptDone(server);
    EXPECT_EQ(report.sent, 3) << "neither a failed DELE nor a failed SITE CHMOD fails the upload";
    ASSERT_EQ(f.rig.log().sentFileLines().size(), 3);
    EXPECT_TRUE(f.rig.log().sentFileLines().at(0).contains(QLatin1String("Mode :  Ascii ")));
    EXPECT_TRUE(f.rig.log().sentFileLines().at(1).contains(QLatin1String("Mode : Binary ")));
}

TEST(UploadRunner, NothingToDoAndTheAnswerNoMakesNoConnectionButEndsTheRun)
{
    // Nothing listens on a free port, so any connection attempt would fail and show in the log.
    Fixture f(loftwing::test::freeTcpPort());
    f.add(QStringLiteral("a.txt"), EntryState::UpToDate, 3, kModified);
    ChangeCheck(f.rig.listUpdateContext(), f.messages).refreshStates();
    // Answers the question of whether to search for changed files.
    f.presenter.answerNext(MessageResult::No);
    QList<bool> uploadEnabled;
    QObject::connect(&f.runner, &UploadRunner::uploadEnabledChanged, [&](bool on) { uploadEnabled.append(on); });
    int hangUps = 0;
    // The hang-up hook runs once even though no connection was made.
    f.runner.hooks.modemOff = [&hangUps] { ++hangUps; };

    const UploadReport report = f.runner.run({UploadSender::Upload});

    ASSERT_EQ(f.presenter.texts().size(), 1);
    EXPECT_EQ(f.presenter.texts().first(),
              QStringLiteral("Es sind keine Dateien zu senden oder vom Server zu löschen.\r\r"
                             "Soll jetzt nach neuen oder geänderten Dateien gesucht werden?"));
    EXPECT_FALSE(f.log().contains(QLatin1String("Start"))) << "no connection attempt";
    EXPECT_EQ(hangUps, 1);
    // Upload is disabled for the run and enabled again at its end.
    EXPECT_EQ(uploadEnabled, (QList<bool>{false, true}));
    EXPECT_FALSE(report.loggedIn);
}

TEST(UploadRunner, TheCommandsOnMarkedEntriesTellWhenThereIsNothingToDo)
{
    struct Case
    {
        UploadSender sender;
        const char *message;
    };
    const Case cases[] = {
        {UploadSender::SendMarked, "?"},
        {UploadSender::DeleteMarked, "?"},
        {UploadSender::DeleteLocallyDeleted, "Es gibt keine entsprechenden Dateien in der Dateiliste"},
        {UploadSender::DownloadMarked, "Es gibt keine entsprechenden Dateien in der Dateiliste"},
    };
    for (const Case &c : cases) {
        // A new fixture per case, so presenter texts from one case do not carry into the next.
        Fixture f;
        f.add(QStringLiteral("a.txt"), EntryState::UpToDate, 3, kModified);
        f.runner.run({c.sender});
        // Nothing is marked, so each command ends with its message, and each message is the only
        // text shown.
        EXPECT_EQ(f.presenter.texts(), QStringList{QString::fromUtf8(c.message)}) << int(c.sender);
    }
}

// One file to send and ten of eleven entries to delete: a mass deletion in every policy.
TEST(UploadRunner, AMassDeletionIsAskedRefusedOrAllowedAndWhatIsDueIsSentEitherWay)
{
    struct Case
    {
        const char *name;
        MassDeletion policy;
        int answer;   // the window's answer to the question, when it asks
        bool asks;
        bool deletes;
    };
    const Case cases[] = {
        {"window, No", MassDeletion::Ask, MessageResult::No, true, false},
        {"window, Yes", MassDeletion::Ask, MessageResult::Yes, true, true},
        {"automatic run", MassDeletion::Refuse, MessageResult::Yes, false, false},
        {"automatic run, allowed", MassDeletion::Allow, MessageResult::No, false, true},
    };
    const QString refusedLine = QStringLiteral(
        "! Löschen auf dem Server abgebrochen: 10 von 11 Dateien wären gelöscht worden. Ist der lokale Ordner leer "
        "oder nicht verbunden?");
    // Ten of eleven entries are to be deleted: more than half and at least ten, so every policy
    // treats it as a mass deletion.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList deletions;
        for (int i = 0; i < 10; ++i)
            deletions.append(QStringLiteral("weg%1.txt").arg(i));
        // DELE goes from the last entry to the first; the work-first sort keeps the names in order.
        QString deleteScript;
        for (auto name = deletions.crbegin(); name != deletions.crend(); ++name)
            deleteScript += QStringLiteral("C: DELE %1\nS: 250 Weg\n").arg(*name);
        ScriptedFtpServer server(login() + QStringLiteral("C: TYPE I\nS: 200 I\n")
                                 + stored(QStringLiteral("neu.txt")) + (c.deletes ? deleteScript : QString())
                                 + QStringLiteral("IDLE\n"));
        Fixture f(server.port());
        f.add(QStringLiteral("neu.txt"), EntryState::Changed, 3, QStringLiteral("alt"));
        for (const QString &name : deletions)
            f.add(name, EntryState::DeleteOnServer, -1);
        ChangeCheck(f.rig.listUpdateContext(), f.messages).refreshStates();
        // The answer is read only by the Ask policy; the other two never show a window.
        f.presenter.answerNext(c.answer);

        const UploadReport report = f.runner.run({UploadSender::Upload, c.policy});

        expectScriptDone(server);
        if (c.asks) {
            ASSERT_EQ(f.presenter.shown().size(), 1);
            EXPECT_EQ(f.presenter.shown().first().text,
                      QStringLiteral("Es sollen 10 von 11 Dateien auf dem Server gelöscht werden. Wurde der lokale "
                                     "Ordner geleert oder ist ein Laufwerk nicht verbunden?\r\rTrotzdem löschen?"));
            EXPECT_EQ(f.presenter.shown().first().buttons, MessageButton::Yes | MessageButton::No);
        } else {
            EXPECT_TRUE(f.presenter.shown().isEmpty());
        }
        EXPECT_EQ(f.log().contains(refusedLine), c.policy == MassDeletion::Refuse) << f.log().toStdString();
        EXPECT_EQ(f.entry(QStringLiteral("neu.txt"))->state, EntryState::UpToDate) << "sent in every case";
        EXPECT_EQ(report.sent, 1);
        EXPECT_EQ(report.deleted, c.deletes ? 10 : 0);
        // Deletions that were not allowed are counted as held back and stay marked in the list.
        EXPECT_EQ(report.deletionsHeldBack, c.deletes ? 0 : 10);
        EXPECT_EQ(f.rig.fileList().size(), c.deletes ? 1 : 11);
        EXPECT_EQ(f.rig.fileList().totals.filesToDelete, c.deletes ? 0 : 10) << "held back: still marked";
    }
}

TEST(UploadRunner, DeletingTheLocallyDeletedFilesOfTheWholeListAsksFirst)
{
    Fixture f(loftwing::test::freeTcpPort());
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        f.add(QString::fromUtf8(name), EntryState::DeletedLocally, -1);
    // Three of three is the whole list, so the run asks even though three is below the minimum of
    // ten.
    f.presenter.answerNext(MessageResult::No);

    const UploadReport report = f.runner.run({UploadSender::DeleteLocallyDeleted});

    EXPECT_EQ(f.presenter.texts(),
              QStringList{QStringLiteral("Es sollen 3 von 3 Dateien auf dem Server gelöscht werden. Wurde der lokale "
                                         "Ordner geleert oder ist ein Laufwerk nicht verbunden?\r\r"
                                         "Trotzdem löschen?")});
    // The answer No ends the run before any connection is tried.
    EXPECT_FALSE(report.connectionTried) << "No: the run does not even connect";
    EXPECT_EQ(f.rig.fileList().size(), 3);
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        EXPECT_EQ(f.entry(QString::fromUtf8(name))->state, EntryState::DeletedLocally) << name;
}

// A file sent under its temporary name and renamed over its real name.
QString published(const QString &name, const QString &beforeRename = {})
{
    // The temporary name is the real name with a dot in front and ".loftwing-part" after;
    // beforeRename lets a case put the DELE of the old file between the store and the rename.
    return stored(QStringLiteral(".%1.loftwing-part").arg(name)) + beforeRename
           + QStringLiteral("C: RNFR .%1.loftwing-part\nS: 350 Weiter\nC: RNTO %1\nS: 250 Umbenannt\n").arg(name);
}

// Each file goes to its temporary name and is renamed over its own once complete; where the
// server cannot rename over a file, or "DeleteBefore" asks for it, the old file is deleted just
// before the rename. Pages go after the other files of the run, in list order otherwise. The
// log names the real files only.
TEST(UploadRunner, FilesGoToTemporaryNamesAndPagesLast)
{
    struct Case
    {
        const char *name;
        RenameMode mode;
        bool deleteBefore;
        bool deletes;
    };
    const Case cases[] = {
        {"rename over", RenameMode::Replace, false, false},
        {"rename over, DeleteBefore", RenameMode::Replace, true, true},
        {"delete, then rename", RenameMode::DeleteThenRename, false, true},
    };
    for (const Case &c : cases) {
        const auto file = [&c](const char *name) {
            const QString real = QString::fromUtf8(name);
            return published(real, c.deletes ? QStringLiteral("C: DELE %1\nS: 550 Gibt es nicht\n").arg(real)
                                             : QString());
        };
        // The list order is index.html, bild.gif, seite.php, style.css. The non-pages bild.gif and
        // style.css therefore go first, then the pages index.html and seite.php.
        ScriptedFtpServer server(login() + QStringLiteral("C: TYPE I\nS: 200 I\n") + file("bild.gif")
                                 + file("style.css") + file("index.html") + file("seite.php") + QStringLiteral("IDLE\n"));
        Fixture f(server.port());
        f.rig.project().config.renameMode = c.mode;
        f.rig.project().config.deleteBefore = c.deleteBefore;
        for (const char *name : {"index.html", "bild.gif", "seite.php", "style.css"})
            f.add(QString::fromUtf8(name), EntryState::Changed);
        ChangeCheck(f.rig.listUpdateContext(), f.messages).refreshStates();
        int errorSounds = 0;
        QObject::connect(&f.display, &SessionDisplay::errorSound, [&errorSounds] { ++errorSounds; });

        const UploadReport report = f.runner.run({UploadSender::Upload});

        expectScriptDone(server);
        EXPECT_EQ(report.sent, 4) << c.name;
        const QString log = f.log();
        // The log shows the STOR under the real name although the server received the temporary
        // name.
        EXPECT_TRUE(log.contains(QLatin1String("> STOR index.html"))) << c.name << log.toStdString();
        EXPECT_FALSE(log.contains(QLatin1String("loftwing-part"))) << c.name << log.toStdString();
        EXPECT_FALSE(log.contains(QLatin1String("RNFR"))) << c.name;
        EXPECT_FALSE(log.contains(QLatin1String("Gibt es nicht"))) << c.name << ": a missing old file is no failure";
        EXPECT_EQ(errorSounds, 0) << c.name;
        EXPECT_FALSE(f.rig.log().isMuted()) << c.name;
        EXPECT_EQ(f.rig.log().sentFileLines().size(), 4) << c.name;
    }
}

// The first upload of a project finds out, with two empty files, what the server does with a
// rename onto an existing name, writes one line about it and keeps it with the project.
TEST(UploadRunner, TheFirstUploadFindsOutHowTheServerRenames)
{
    // Both probe files are stored under temporary names, and then the first is renamed onto the
    // second, which exists.
    const QString probeFiles =
        QStringLiteral("C: TYPE I\nS: 200 I\n") + stored(QStringLiteral(".loftwing-probe-1.loftwing-part"))
        + stored(QStringLiteral(".loftwing-probe-2.loftwing-part"))
        + QStringLiteral("C: RNFR .loftwing-probe-1.loftwing-part\nS: 350 Weiter\n"
                         "C: RNTO .loftwing-probe-2.loftwing-part\n");
    struct Case
    {
        const char *name;
        QString afterFirstRename; // from the RNTO's reply to the removal of the probe's files
        RenameMode found;
        QString line;
        QString file;
    };
    const Case cases[] = {
        {"pyftpdlib, vsftpd: the rename replaces", QStringLiteral("S: 250 Umbenannt\nC: DELE .loftwing-probe-2.loftwing-part\nS: 250 Weg\n"),
         RenameMode::Replace, QStringLiteral("+ Der Server ersetzt Dateien beim Umbenennen"), published(QStringLiteral("a.txt"))},
        {"no rename over an existing file",
         QStringLiteral("S: 553 Datei existiert\nC: DELE .loftwing-probe-2.loftwing-part\nS: 250 Weg\n"
                        "C: RNFR .loftwing-probe-1.loftwing-part\nS: 350 Weiter\n"
                        "C: RNTO .loftwing-probe-2.loftwing-part\nS: 250 Umbenannt\n"
                        "C: DELE .loftwing-probe-2.loftwing-part\nS: 250 Weg\n"),
         RenameMode::DeleteThenRename, QStringLiteral("+ Der Server ersetzt beim Umbenennen keine Dateien"),
         published(QStringLiteral("a.txt"), QStringLiteral("C: DELE a.txt\nS: 550 Gibt es nicht\n"))},
        {"no renames at all",
         QStringLiteral("S: 502 Nicht erlaubt\nC: DELE .loftwing-probe-2.loftwing-part\nS: 250 Weg\n"
                        "C: RNFR .loftwing-probe-1.loftwing-part\nS: 502 Nicht erlaubt\n"
                        "C: DELE .loftwing-probe-1.loftwing-part\nS: 250 Weg\n"),
         RenameMode::Direct, QStringLiteral("! Der Server erlaubt kein Umbenennen"), stored(QStringLiteral("a.txt"))},
    };
    for (const Case &c : cases) {
        // A temporary home, so the project store writes its settings outside the user's real
        // settings.
        test::TemporaryHome home;
        ScriptedFtpServer server(login() + probeFiles + c.afterFirstRename + c.file + QStringLiteral("IDLE\n"));
        Fixture f(server.port());
        // Unknown is what makes the run probe the server before the first file.
        f.rig.project().config.renameMode = RenameMode::Unknown;
        // The project must exist in the store so that the rename mode found can be written back to
        // it.
        ASSERT_TRUE(ProjectStore(f.rig.settings()).create(QStringLiteral("Test"), ProjectSettings()));
        f.add(QStringLiteral("a.txt"), EntryState::Changed);
        ChangeCheck(f.rig.listUpdateContext(), f.messages).refreshStates();

        const UploadReport report = f.runner.run({UploadSender::Upload});

        expectScriptDone(server);
        EXPECT_EQ(report.sent, 1) << c.name;
        EXPECT_EQ(f.rig.project().config.renameMode, c.found) << c.name;
        const QString log = f.log();
        EXPECT_EQ(log.count(c.line), 1) << c.name << log.toStdString();
        EXPECT_FALSE(log.contains(QLatin1String("probe"))) << c.name << log.toStdString();
        const ProjectContainer::ReadResult stored = ProjectStore(f.rig.settings()).readSettingsContainer(QStringLiteral("Test"));
        ASSERT_EQ(stored.status, ProjectContainer::Status::Ok) << c.name;
        // The rename mode is kept as an integer under "RenameMode" and read back through
        // renameModeOf.
        EXPECT_EQ(renameModeOf(ProjectSettings::fromBytes(stored.data).getInteger(QStringLiteral("RenameMode"), 0)), c.found)
            << c.name;
    }
}

// A connection cut while a file goes out leaves the old version under its name (no rename, no
// deletion) and the temporary file recorded with the project; the next run that does not send
// that file again removes the temporary file first.
TEST(UploadRunner, ACutUploadLeavesTheOldFileAndTheNextRunRemovesItsTemporaryFile)
{
    test::TemporaryHome home;
    {
        ScriptedFtpServer server(login() + QStringLiteral("C: TYPE I\nS: 200 I\n")
                                 + published(QStringLiteral("a.txt"), QStringLiteral("C: DELE a.txt\nS: 250 Weg\n"))
                                 + QStringLiteral("C: PASV\nPASV\nS: 227 Passiv (127,0,0,1,%P1,%P2)\n"
                                                  "C: STOR .b.txt.loftwing-part\nS: 150 Her damit\nCLOSE\n"));
        Fixture f(server.port());
        f.rig.project().config.renameMode = RenameMode::Replace;
        f.rig.project().config.deleteBefore = true;
        ASSERT_TRUE(ProjectStore(f.rig.settings()).create(QStringLiteral("Test"), ProjectSettings()));
        f.add(QStringLiteral("a.txt"), EntryState::Changed, 3, kModified);
        f.add(QStringLiteral("b.txt"), EntryState::Changed, 3, kModified);
        ChangeCheck(f.rig.listUpdateContext(), f.messages).refreshStates();

        const UploadReport report = f.runner.run({UploadSender::Upload});

        // The transcript ends with a cut rather than an idle, so the test waits for the server's
        // end and does not ask for a clean script.
        server.waitForEnd();
        EXPECT_EQ(report.sent, 1);
        EXPECT_EQ(report.failed, 1);
        const QString received = server.received().join(u'\n');
        EXPECT_FALSE(received.contains(QLatin1String("DELE b.txt"))) << "the old file stays";
        // The partial upload is recorded by its real name, not its temporary name.
        EXPECT_EQ(f.rig.project().config.partialUploads, QStringList{QStringLiteral("b.txt")});
    }
    ScriptedFtpServer server(login() + QStringLiteral("C: DELE .b.txt.loftwing-part\nS: 250 Weg\nC: TYPE I\nS: 200 I\n")
                             + published(QStringLiteral("c.txt")) + QStringLiteral("IDLE\n"));
    Fixture f(server.port());
    f.rig.project().config.renameMode = RenameMode::Replace;
    const ProjectContainer::ReadResult stored = ProjectStore(f.rig.settings()).readSettingsContainer(QStringLiteral("Test"));
    ASSERT_EQ(stored.status, ProjectContainer::Status::Ok);
    ProjectSettings settings = ProjectSettings::fromBytes(stored.data);
    // The second fixture has a fresh project, so the list is read back from the stored settings as
    // the program would read it.
    f.rig.project().config.partialUploads = ProjectConfig::read(settings, PasswordProtection()).partialUploads;
    EXPECT_EQ(f.rig.project().config.partialUploads, QStringList{QStringLiteral("b.txt")}) << "kept with the project";
    f.add(QStringLiteral("b.txt"), EntryState::UpToDate, 3, kModified);
    f.add(QStringLiteral("c.txt"), EntryState::Changed, 3, kModified);
    ChangeCheck(f.rig.listUpdateContext(), f.messages).refreshStates();

    EXPECT_EQ(f.runner.run({UploadSender::Upload}).sent, 1);

    expectScriptDone(server);
    EXPECT_TRUE(f.rig.project().config.partialUploads.isEmpty());
    EXPECT_FALSE(f.log().contains(QLatin1String("loftwing-part")));
    const ProjectContainer::ReadResult after = ProjectStore(f.rig.settings()).readSettingsContainer(QStringLiteral("Test"));
    // Once the list is empty, the key is removed from the stored settings, not written as an empty
    // value.
    EXPECT_FALSE(ProjectSettings::fromBytes(after.data).contains(QStringLiteral("PartialUploads")));
}

// A resumed upload continues the server's copy under its real name: no temporary name for it.
TEST(UploadRunner, AResumedFileContinuesTheServerCopyItself)
{
    // SIZE reports 1 byte already on the server, so REST 1 resumes at that offset. STOR goes to
    // "a.txt" itself, even with Replace mode set.
    ScriptedFtpServer server(login()
                             + QStringLiteral("C: SIZE a.txt\nS: 213 1\nC: TYPE I\nS: 200 I\n"
                                              "C: PASV\nPASV\nS: 227 Passiv (127,0,0,1,%P1,%P2)\nC: REST 1\nS: 350 Ab 1\n"
                                              "C: STOR a.txt\nS: 150 Her damit\nDATA-RECV\nS: 226 Gespeichert\nIDLE\n"));
    Fixture f(server.port());
    f.rig.project().config.renameMode = RenameMode::Replace;
    const QString local = f.root.filePath(QStringLiteral("a.txt"));
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("abc");
    file.close();
    ASSERT_TRUE(f.session.connectToServer());

    FileUploadRequest request;
    TransferJob job;
    job.size = 3;
    job.remotePath = QStringLiteral("a.txt");
    job.localPath = local;
    request.jobs = {job};
    request.resume = true;
    EXPECT_EQ(f.runner.sendFiles(request).sent, 1);
    expectScriptDone(server);
}

} // namespace
