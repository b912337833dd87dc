/*
 * Covers the Workspace's smaller parts and two helpers beside it: the rule for which actions may
 * run in which window mode, the nested busy count, the status and log wiring, the interruptible
 * pause and the one-time copy of system settings into the user's store. Most tests build a
 * Workspace over a SettingsStore in a temporary directory and watch it through its Qt signals or
 * its log buffer. The logging test replaces workspace.clock with a fixed time, so log lines and
 * saved file names compare exactly.
 */
#include "core/base/messages.h"
#include "core/base/pause.h"
#include "core/base/programfolders.h"
#include "core/base/sessionlogbook.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsmigration.h"
#include "core/base/settingsstore.h"
#include "core/tools/sounds.h"
#include "core/workspace/workspace.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// Each row gives tag, window mode, busy flag and the expected verdict. In these rows FileList
// actions run only in FileList mode while idle, Client actions run in Client mode even when busy,
// and Save and Always run in either mode while busy.
TEST(ActionGate, TagsDecideByModeAndBusyState)
{
    struct Case
    {
        ActionTag tag;
        WindowMode mode;
        bool busy;
        bool mayRun;
    };
    using enum ActionTag;
    const Case cases[] = {
        {FileList, WindowMode::FileList, false, true}, {FileList, WindowMode::FileList, true, false},
        {FileList, WindowMode::Client, false, false},  {Client, WindowMode::Client, true, true},
        {Client, WindowMode::FileList, false, false},  {Save, WindowMode::FileList, true, true},
        {Save, WindowMode::Client, true, true},        {Always, WindowMode::Client, true, true},
    };
    // The failure message prints tag, mode and busy flag as numbers, so a failing row can be told
    // apart.
    for (const Case &c : cases)
        EXPECT_EQ(actionMayRun(c.tag, c.mode, c.busy), c.mayRun)
            << int(c.tag) << ' ' << int(c.mode) << ' ' << c.busy;
}

// Busy guards nest: two guards give two busyChanged signals, not four, and the workspace stays
// busy until the outer one ends. An extra endBusy at zero is ignored, so a single beginBusy
// afterwards is enough to make the workspace busy again.
TEST(Workspace, BusyStateLastsUntilTheOutermostEnd)
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("s.reg")));
    Workspace workspace(store);
    int changes = 0;
    QObject::connect(&workspace, &Workspace::busyChanged, [&] { ++changes; });
    {
        BusyGuard outer(workspace);
        BusyGuard inner(workspace);
        EXPECT_TRUE(workspace.isBusy());
        EXPECT_FALSE(workspace.actionMayRun(ActionTag::FileList));
        EXPECT_TRUE(workspace.actionMayRun(ActionTag::Save));
    }
    EXPECT_FALSE(workspace.isBusy());
    EXPECT_EQ(changes, 2);
    workspace.endBusy(); // an unpaired end does not make the count negative
    workspace.beginBusy();
    EXPECT_TRUE(workspace.isBusy());
}

// With true as the second argument the text is shown and also logged as a hint; without it the
// text is only shown.
TEST(Workspace, ShowStatusLogsAsHintOnlyWhenAsked)
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("s.reg")));
    Workspace workspace(store);
    QStringList shown;
    QObject::connect(&workspace, &Workspace::statusShown, [&](const QString &text) { shown << text; });
    workspace.showStatus(QStringLiteral("eins"));
    workspace.showStatus(QStringLiteral("zwei"), true);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("eins"), QStringLiteral("zwei")}));
    EXPECT_EQ(workspace.logBuffer().lines(), QStringList{QStringLiteral("zwei")}) << "a hint goes to the log without time stamp";
}

// The workspace keeps one session log and hands it on: its error lines ask for the log panel,
// the window mode labels its lines, a save goes to the folder of the loaded project, and the
// error sound keeps quiet while it is muted.
TEST(Workspace, WiresItsSessionLogToTheWindowAndTheProject)
{
    test::TemporaryHome home;
    SettingsStore store(ProgramFolders::settingsFile());
    Workspace workspace(store);
    const QDateTime now(QDate(2026, 12, 13), QTime(9, 5, 7, 42));
    // A fixed clock makes log lines and file names predictable: the log line starts with hours,
    // minutes, seconds and milliseconds, as in 09:05:07 042, and the saved file name is built from
    // the date and the same time down to milliseconds.
    workspace.clock = [&] { return now; };
    int panelRequests = 0;
    QObject::connect(&workspace, &Workspace::logPanelRequested, [&] { ++panelRequests; });

    // A line starting with ! counts as an error and asks once for the log panel.
    workspace.writeToLog(QStringLiteral("! Fehler"));
    EXPECT_EQ(panelRequests, 1);
    workspace.setMode(WindowMode::Client);
    // After setMode(Client), lines written through the transfer context's log carry the label
    // client after the time stamp.
    workspace.transferContext().log.writeToLog(QStringLiteral("> PWD"));
    EXPECT_EQ(workspace.logBuffer().lines().last(), QStringLiteral("09:05:07 042 client  > PWD"));

    test::RecordingPresenter presenter;
    Messages messages(presenter);
    // The project name picks the folder the save goes to; the recorded sent line is written there
    // as a single .ftpsnd file, and the pending lines are cleared afterwards.
    workspace.project().name = QStringLiteral("Seite");
    workspace.recordSentFile(QStringLiteral("gesendet"));
    EXPECT_TRUE(workspace.saveLogFiles(messages));
    EXPECT_EQ(QDir(ProgramFolders::projectFolder(QStringLiteral("Seite"))).entryList(QDir::Files),
              QStringList{QStringLiteral("13-12-2026-09-05-07-042.ftpsnd")});
    EXPECT_TRUE(workspace.sentFileLines().isEmpty());

    // Counts play calls instead of playing, so the test can see whether the error sound was
    // suppressed.
    struct Player : SoundPlayer
    {
        int plays = 0;
        void play(const QString &) override { ++plays; }
    } player;
    // The file is created empty; only its path matters, because Player never reads it.
    const QString soundFile = home.file(QStringLiteral("fehler.wav"));
    QFile sound(soundFile);
    ASSERT_TRUE(sound.open(QIODevice::WriteOnly));
    sound.close();
    workspace.sounds().setPlayer(&player);
    workspace.sounds().setErrorSoundFile(soundFile);
    {
        // Muting the transfer log for this scope also silences the error sound, so no play happens
        // inside the block and one happens after it.
        LogMuteGuard mute(workspace.transferContext().log);
        workspace.sounds().playErrorSound();
    }
    EXPECT_EQ(player.plays, 0) << "quiet while the log is muted";
    workspace.sounds().playErrorSound();
    EXPECT_EQ(player.plays, 1);
}

// The hook runs while pause waits; setting the abort flag on its third call ends a 5000 ms pause
// early, so it returns false in under a second. After clear(), a 30 ms pause with an empty hook
// runs to its end and returns true.
TEST(Pause, EndsEarlyOnAbortAndCallsTheHookMeanwhile)
{
    AbortFlag abort;
    int hookCalls = 0;
    QElapsedTimer timer;
    timer.start();
    const bool completed = pause(5000, abort, [&] {
        if (++hookCalls == 3)
            abort.set();
    });
    EXPECT_FALSE(completed);
    EXPECT_EQ(hookCalls, 3);
    EXPECT_LT(timer.elapsed(), 1000);

    abort.clear();
    EXPECT_TRUE(pause(30, abort, {}));
}

// The first migration copies the system file's values and writes Version 1.5 under the base key; a
// second call returns false and keeps the value the user changed in the meantime.
TEST(SettingsMigration, CopiesSystemSettingsOnceAndMarksTheVersion)
{
    QTemporaryDir dir;
    const QString systemFile = dir.filePath(QStringLiteral("system.reg"));
    {
        SettingsStore system(systemFile);
        system.writeString(settingskeys::Default, QStringLiteral("LastAccount"), QStringLiteral("Firma"));
    }
    SettingsStore user(dir.filePath(QStringLiteral("user.reg")));
    EXPECT_TRUE(migrateSystemSettings(user, systemFile));
    EXPECT_EQ(user.readString(settingskeys::Default, QStringLiteral("LastAccount")), QStringLiteral("Firma"));
    EXPECT_EQ(user.readString(settingskeys::Base, QStringLiteral("Version")), QStringLiteral("1.5"));

    user.writeString(settingskeys::Default, QStringLiteral("LastAccount"), QStringLiteral("Privat"));
    EXPECT_FALSE(migrateSystemSettings(user, systemFile));
    EXPECT_EQ(user.readString(settingskeys::Default, QStringLiteral("LastAccount")), QStringLiteral("Privat"));
}

} // namespace
