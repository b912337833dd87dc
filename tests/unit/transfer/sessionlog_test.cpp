#include "core/base/programfolders.h"
#include "core/transfer/sessionlog.h"
#include "core/transfer/sessionlogbuffer.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

TEST(SessionLog, TheFirstCharacterRoutesTheMessage)
{
    const QTime now(14, 3, 22, 517);
    struct Case
    {
        const char *message;
        bool fileListMode;
        QStringList lines;
    };
    const Case cases[] = {
        {"< 220 Willkommen", true, {"14:03:22 517 Server  < 220 Willkommen"}},
        {"> USER web", true, {"14:03:22 517 Client  > USER web"}},
        {"> USER web", false, {"14:03:22 517 client  > USER web"}},
        {"+ 1.024 gesendet", true, {"14:03:22 517 Status  + 1.024 gesendet"}},
        {"# DFÜ-Status : verbunden", true, {"14:03:22 517 DFÜ     # DFÜ-Status : verbunden"}},
        {"&Projekt Seite geladen", true, {"Projekt Seite geladen"}},
        {"*socket offen", true, {"14:03:22 517 Debug   socket offen"}},
        {"-Anmeldung", true, {"14:03:22 517 Test    Anmeldung"}},
        {"_! ACHTUNG", true, {"14:03:22 517 -! ACHTUNG"}},
        {"|Betriebssystem: Linux", true, {"14:03:22 517 Betriebssystem: Linux"}},
        {"irgendwas", true, {"14:03:22 517         irgendwas"}},
        {"! 530 Nicht angemeldet.\r\nTip: Prüfen Sie\ndie Angaben", true,
         {"14:03:22 517 Fehler  ! 530 Nicht angemeldet.", "14:03:22 517         Tip: Prüfen Sie",
          "14:03:22 517         die Angaben"}},
        {"", true, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sessionlog::format(QString::fromUtf8(c.message), now, c.fileListMode), c.lines) << c.message;
}

// The lines of an extra upload connection carry its number but keep their label, and an error
// stays an error (the command-line program prints only those without --verbose).
TEST(SessionLog, ExtraConnectionsTagTheirLinesBehindThePrefix)
{
    const struct
    {
        const char *message;
        const char *tagged;
    } cases[] = {
        {"> STOR a.htm", "> [2] STOR a.htm"},
        {"< 226 Transfer complete.", "< [2] 226 Transfer complete."},
        {"! 552 Kein Platz\r\nTip: ...", "! [2] 552 Kein Platz\r\nTip: ..."},
        {"+ Mit Server verbunden", "+ [2] Mit Server verbunden"},
        {"*Zustand", "*[2] Zustand"},
        {"ohne Zeichen", "[2] ohne Zeichen"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sessionlog::taggedMessage(QString::fromUtf8(c.message), 2), QString::fromUtf8(c.tagged)) << c.message;
    const QTime now(9, 0);
    EXPECT_TRUE(sessionlog::isErrorLine(sessionlog::format(sessionlog::taggedMessage("! 530 Nein", 3), now, true).first()));
}

// The session log with a clock and a mode of its own; counts the calls that ask for the panel.
struct LogFixture
{
    QDateTime now{QDate(2026, 12, 13), QTime(9, 5, 7, 42)};
    Clock clock = [this] { return now; };
    bool fileListShown = true;
    int panelRequests = 0;
    SessionLogBuffer log{clock, [this] { return fileListShown; }, [this] { ++panelRequests; }};
};

TEST(SessionLog, MutedLogWritesNothingAndErrorsAskForThePanel)
{
    LogFixture f;
    SessionLogBuffer &log = f.log;
    log.setMuted(true);
    log.writeToLog(QStringLiteral("! Fehler"));
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(f.panelRequests, 0);
    log.setMuted(false);
    log.writeToLog(QStringLiteral("! Fehler"));
    log.writeToLog(QStringLiteral("&Hinweis ohne Zeit"));
    log.writeToLog(QStringLiteral("+ Status"));
    EXPECT_EQ(f.panelRequests, 1);
    log.dropUnstampedLines();
    ASSERT_EQ(log.lines().count(), 2);
    EXPECT_TRUE(log.lines().line(1).endsWith(QStringLiteral("Status  + Status")));
    EXPECT_TRUE(log.lines().line(5).isEmpty()) << "beyond the end is empty, no error";
}

TEST(SessionLog, LinesTakeTheTimeOfTheClockAndTheLabelOfTheModeWhenWritten)
{
    LogFixture f;
    f.log.writeToLog(QStringLiteral("> USER web"));
    f.now = f.now.addSecs(60);
    f.fileListShown = false;
    f.log.writeToLog(QStringLiteral("> PWD"));
    EXPECT_EQ(f.log.lines().lines(),
              (QStringList{"09:05:07 042 Client  > USER web", "09:06:07 042 client  > PWD"}));
}

TEST(SessionLog, SavesLogsOfMoreThanEighteenLinesAndNonEmptySendLists)
{
    test::TemporaryHome home;
    LogFixture f;
    SessionLogBuffer &log = f.log;
    const QDateTime &now = f.now;
    const QString folder = ProgramFolders::projectFolder(QStringLiteral("Seite"));
    const auto files = [&] { return QDir(folder).entryList(QDir::Files, QDir::Name); };
    test::RecordingPresenter presenter;
    Messages messages(presenter);

    EXPECT_TRUE(log.saveLogFiles(QString(), messages)) << "no project: nothing to do";
    for (int i = 0; i < 18; ++i)
        log.writeToLog(QStringLiteral("+ Zeile"));
    EXPECT_TRUE(log.saveLogFiles(QStringLiteral("Seite"), messages));
    EXPECT_TRUE(files().isEmpty()) << "18 lines are not written";
    EXPECT_TRUE(log.lines().isEmpty()) << "but cleared";

    for (int i = 0; i < 19; ++i)
        log.writeToLog(QStringLiteral("+ Zeile"));
    log.recordSentFile(sessionlog::sendListLine(true, now, true, QStringLiteral("/site/index.html")));
    EXPECT_TRUE(log.saveLogFiles(QStringLiteral("Seite"), messages));
    EXPECT_EQ(files(), (QStringList{"13-12-2026-09-05-07-042.ftplog", "13-12-2026-09-05-07-042.ftpsnd"}));
    QFile sent(folder + QStringLiteral("13-12-2026-09-05-07-042.ftpsnd"));
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    EXPECT_EQ(sent.readAll(), QByteArray("Loftwing 13.12.2026 09:05:07  Mode : Binary /site/index.html\r\n"));
    EXPECT_TRUE(log.sentFileLines().isEmpty());
    EXPECT_EQ(sessionlog::sendListLine(false, now, false, QStringLiteral("x")),
              QStringLiteral("Client   13.12.2026 09:05:07  Mode :  Ascii x"));
    EXPECT_TRUE(presenter.shown().isEmpty());
}

// The log manager shows the session that is still going on: what it holds so far is written
// and kept; later writes of the session, and its save at the end, replace the same files.
TEST(SessionLog, TheSessionSoFarIsWrittenAndItsEndReplacesTheSameFilesWithoutDoubles)
{
    test::TemporaryHome home;
    LogFixture f;
    SessionLogBuffer &log = f.log;
    const QString folder = ProgramFolders::projectFolder(QStringLiteral("Seite"));
    const auto files = [&] { return QDir(folder).entryList(QDir::Files, QDir::Name); };
    const auto linesOf = [&](const QString &name) {
        QFile file(folder + name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                                              : QStringList{QStringLiteral("(fehlt)")};
    };
    test::RecordingPresenter presenter;
    Messages messages(presenter);
    const QString log1 = QStringLiteral("13-12-2026-09-05-07-042.ftplog");
    const QString sent1 = QStringLiteral("13-12-2026-09-05-07-042.ftpsnd");

    log.writeToLog(QStringLiteral("+ Erste"));
    log.writeToLog(QStringLiteral("+ Zweite"));
    ASSERT_TRUE(log.saveSessionSoFar(QStringLiteral("Seite"), messages));
    EXPECT_EQ(files(), QStringList{log1}) << "a short log too; no empty send list";
    EXPECT_EQ(linesOf(log1), log.lines().lines());
    EXPECT_EQ(log.lines().count(), 2) << "the panel keeps its lines";

    f.now = f.now.addSecs(90);
    log.writeToLog(QStringLiteral("+ Dritte"));
    log.recordSentFile(QStringLiteral("gesendet a.htm"));
    ASSERT_TRUE(log.saveSessionSoFar(QStringLiteral("Seite"), messages));
    f.now = f.now.addSecs(90);
    log.writeToLog(QStringLiteral("+ Vierte"));
    const QStringList whole = log.lines().lines();
    ASSERT_TRUE(log.saveLogFiles(QStringLiteral("Seite"), messages));
    EXPECT_EQ(files(), (QStringList{log1, sent1})) << "the session keeps the names of its first write";
    EXPECT_EQ(linesOf(log1), whole) << "every line once, also under the 19 lines a log needs otherwise";
    EXPECT_EQ(linesOf(sent1), QStringList{"gesendet a.htm"});
    EXPECT_TRUE(log.lines().isEmpty());

    // The next session writes files of its own.
    log.writeToLog(QStringLiteral("+ Neue Sitzung"));
    ASSERT_TRUE(log.saveSessionSoFar(QStringLiteral("Seite"), messages));
    EXPECT_EQ(files().size(), 3);
    EXPECT_EQ(linesOf(log1), whole);
    EXPECT_TRUE(presenter.shown().isEmpty());
}

TEST(SessionLog, ALogThatCannotBeWrittenIsReportedAndKept)
{
    test::TemporaryHome home;
    LogFixture f;
    SessionLogBuffer &log = f.log;
    const QString folder = ProgramFolders::projectFolder(QStringLiteral("Seite"));
    // A folder where the log file should go: no write can succeed, not even as root.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("13-12-2026-09-05-07-042.ftplog")));
    for (int i = 0; i < 19; ++i)
        log.writeToLog(QStringLiteral("+ Zeile"));
    log.recordSentFile(QStringLiteral("gesendet"));
    test::RecordingPresenter presenter;
    Messages messages(presenter);

    EXPECT_FALSE(log.saveLogFiles(QStringLiteral("Seite"), messages));
    ASSERT_EQ(presenter.shown().size(), 1);
    EXPECT_TRUE(presenter.shown().first().text.startsWith(QStringLiteral("Die Protokolldatei ") + folder))
        << presenter.shown().first().text.toStdString();
    EXPECT_EQ(log.lines().count(), 19) << "the log stays for the next save";
    EXPECT_EQ(log.sentFileLines().size(), 1) << "nothing after the failure is emptied";
}

} // namespace
