/*
 * Drives the scheduler through hooks that record each call together with the seconds since a fixed
 * start. The clock moves only when a wait or a project run advances it, and countdown answers come
 * from a script. Each test stores ticked projects and scheduler settings, calls checkAtStart or
 * checkAutomaticStart, then pumps runPendingWork as an idle handler would and compares the event
 * log. The cases cover the start check, interval timing, the one-shot modes with their countdowns,
 * the ways a wait can be interrupted, pause, the settings dialog, and calls made while the program
 * is busy or a step is already running.
 */
#include "core/base/programfolders.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/scheduler/scheduler.h"
#include "support/corerig.h"
#include "support/temporaryhome.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace loftwing;

namespace {

// The scheduler against a program of fakes: a clock that only the waits and the project runs
// move, countdowns answered from a script, and every call written down with the time it came.
class SchedulerTest : public testing::Test
{
protected:
    test::TemporaryHome m_home;
    // The rig is built after the home, so it opens the settings file there; m_store is a reference
    // into the rig.
    test::CoreRig m_rig{ProgramFolders::settingsFile()};
    SettingsStore &m_store = m_rig.settings();
    // Times in the event log are counted from this moment.
    const QDateTime m_start{QDate(2024, 5, 1), QTime(12, 0, 0)};
    QDateTime m_clock = m_start;
    QStringList m_events;
    // Countdown answers in order; a countdown runs out (true) when none is left.
    QList<bool> m_countdownAnswers;
    // Seconds that each project run adds to the clock.
    int m_runSeconds = 0;
    bool m_terminating = false;
    // Callbacks invoked inside a wait or a run, so a test can act at a chosen moment of the
    // timeline.
    std::function<void()> m_duringWait;
    std::function<void()> m_duringRun;
    std::unique_ptr<Scheduler> m_scheduler;

    void SetUp() override
    {
        SchedulerHooks hooks;
        hooks.selectProject = [this](const QString &name) { record(QStringLiteral("gewählt ") + name); };
        hooks.loadProject = [this](const QString &name) { record(QStringLiteral("geladen ") + name); };
        hooks.runProject = [this](const QString &name, bool alwaysSearch) {
            record(QStringLiteral("Lauf ") + name + (alwaysSearch ? QStringLiteral(" immer suchen") : QString()));
            if (m_duringRun)
                m_duringRun();
            // The clock moves after m_duringRun, so a callback sees the time at which the run
            // started.
            m_clock = m_clock.addSecs(m_runSeconds);
        };
        hooks.countdown = [this](const QString &button, int seconds) {
            record(QStringLiteral("Countdown %1 %2").arg(button).arg(seconds));
            // An empty script answers true; otherwise the next scripted answer is used up.
            return m_countdownAnswers.isEmpty() || m_countdownAnswers.takeFirst();
        };
        hooks.closeProgram = [this] { record(QStringLiteral("beendet")); };
        hooks.terminating = [this] { return m_terminating; };
        hooks.now = [this] { return m_clock; };
        hooks.wait = [this](int milliseconds) {
            // The clock advances before m_duringWait runs, so the callback sees the time after
            // this wait step.
            m_clock = m_clock.addMSecs(milliseconds);
            if (m_duringWait)
                m_duringWait();
        };
        // Built in SetUp, after all fixture members exist, because the hooks capture this.
        m_scheduler = std::make_unique<Scheduler>(m_store, m_rig.runControl(), m_rig.listPresentation(), m_rig.busy(),
                                                  std::move(hooks));
    }

    void record(const QString &event)
    {
        // Example: 10200 ms after the start is written as "10.2s", and the start itself as "0s".
        m_events << QStringLiteral("%1s %2").arg(double(m_start.msecsTo(m_clock)) / 1000.0).arg(event);
    }

    void addProjects(const std::vector<std::pair<const char *, bool>> &projects)
    {
        // Ticks are stored as "true" or "false" under each project's name in the Projects section.
        for (const auto &[name, ticked] : projects)
            m_store.writeString(settingskeys::Projects, QLatin1String(name),
                                ticked ? QStringLiteral("true") : QStringLiteral("false"));
    }

    // active and mode are set before change runs, so a case can override them. The scheduler sees
    // these values only through the store.
    SchedulerSettings storeSettings(int mode, const std::function<void(SchedulerSettings &)> &change = {})
    {
        SchedulerSettings settings;
        settings.active = true;
        settings.mode = mode;
        if (change)
            change(settings);
        settings.write(m_store);
        return settings;
    }

    // Starts the program's side: the start check and then every pending step, as the idle
    // handler would, until no step is pending or the limit is reached.
    void runSteps(int limit)
    {
        // The body is empty: the loop stops at the limit or as soon as runPendingWork reports that
        // nothing was done.
        for (int step = 0; step < limit && m_scheduler->runPendingWork(); ++step) {
        }
    }

    // Only the run hook writes "Lauf", so any such event means a project ran.
    bool hasRun() const { return !m_events.filter(QStringLiteral("Lauf")).isEmpty(); }
};

TEST_F(SchedulerTest, StartCheckAnswersYesOnlyForAnActiveModeWithTickedProjectsAndNoPause)
{
    struct Case
    {
        const char *what;
        bool ticked;
        bool paused;
        bool active;
        int mode;
        bool due;
    };
    // Mode -1 means no mode is chosen. An unticked project, a pause or a switched-off scheduler
    // also prevent the start.
    const Case cases[] = {
        {"interval", true, false, true, 2, true},
        {"once", true, false, true, 0, true},
        {"no project ticked", false, false, true, 2, false},
        {"paused", true, true, true, 1, false},
        {"switched off", true, false, false, 2, false},
        {"no mode chosen", true, false, true, -1, false},
    };
    for (const Case &c : cases) {
        // Each case overwrites Alpha's tick and the stored settings, and restores the pause state,
        // before asking.
        addProjects({{"Alpha", c.ticked}});
        storeSettings(c.mode, [&](SchedulerSettings &s) { s.active = c.active; });
        m_scheduler->restorePause(c.paused);
        EXPECT_EQ(m_scheduler->checkAutomaticStart(), c.due) << c.what;
        // settings() reflects what the check just read from the store.
        EXPECT_EQ(m_scheduler->settings().active && m_scheduler->settings().mode != -1, c.due) << c.what;
    }
}

TEST_F(SchedulerTest, TheProjectNamedOnTheCommandLineIsChosenWhenItExists)
{
    // The program name and arguments starting with "-" or "/" are skipped. The first remaining
    // argument is the result, so "Gamma" is ignored, and lines without one give an empty name.
    const std::vector<std::pair<QStringList, QString>> arguments = {
        {{"loftwing", "-minimized", "/x", "beta", "Gamma"}, "beta"},
        {{"loftwing", "--debug"}, ""},
        {{"loftwing"}, ""},
    };
    for (const auto &[line, project] : arguments)
        EXPECT_EQ(Scheduler::commandLineProject(line), project) << line.join(' ').toStdString();

    addProjects({{"Alpha", true}, {"Beta", false}});
    // "beta" selects "Beta" even though it is not ticked, since case is ignored. A name that
    // matches no project records nothing.
    m_scheduler->checkAutomaticStart(QStringLiteral("beta"));
    m_scheduler->checkAutomaticStart(QStringLiteral("Nirgends"));
    EXPECT_EQ(m_events, QStringList{"0s gewählt Beta"});
}

TEST_F(SchedulerTest, AnIntervalBelowTenSecondsWaitsTenSecondsBetweenRuns)
{
    addProjects({{"Alpha", true}, {"Beta", false}, {"Gamma", true}});
    // An interval of 3 seconds is raised to 10.
    storeSettings(SchedulerSettings::Interval, [](SchedulerSettings &s) { s.seconds = 3; });
    QString captionWhileWaiting;
    bool redWhileWaiting = false;
    m_duringWait = [&] {
        captionWhileWaiting = m_rig.listPresentation().header().caption;
        redWhileWaiting = m_rig.listPresentation().header().warning;
    };

    ASSERT_TRUE(m_scheduler->checkAtStart({}));
    runSteps(2);

    // Beta is unticked and skipped. Runs follow each other 0.2s apart, so the first cycle ends at
    // 10.4s and the next one starts ten seconds later, at 20.4s.
    EXPECT_EQ(m_events, (QStringList{"10s Lauf Alpha", "10.2s Lauf Gamma", "20.4s Lauf Alpha", "20.6s Lauf Gamma"}));
    // While waiting, the caption shows the next start time in red; afterwards the caption and its
    // colour return to the plain upload text.
    EXPECT_EQ(captionWhileWaiting, QStringLiteral("Nächster Autostart : 01.05.2024 12:00:20  anhalten mit Stop"));
    EXPECT_TRUE(redWhileWaiting);
    EXPECT_EQ(m_rig.listPresentation().header().caption,
              QStringLiteral("Automatischer Upload von neuen und geänderten Dateien"));
    EXPECT_FALSE(m_rig.listPresentation().header().warning);
    EXPECT_TRUE(m_scheduler->autorunPending()) << "the cycle goes on at the next idle moment";
}

TEST_F(SchedulerTest, TheNextStartCountsFromTheEndOfARunLongerThanTheInterval)
{
    addProjects({{"Alpha", true}});
    storeSettings(SchedulerSettings::Interval, [](SchedulerSettings &s) {
        s.minutes = 1;
        s.runAtStart = true;
    });
    m_runSeconds = 300;

    ASSERT_TRUE(m_scheduler->checkAtStart({}));
    runSteps(2);

    // Each run lasts 300s. The first ends at 300s, the 0.2s gap makes 300.2s, and one minute more
    // gives 360.2s; the third run follows the same way at 720.4s.
    EXPECT_EQ(m_events, (QStringList{"0s Lauf Alpha", "360.2s Lauf Alpha", "720.4s Lauf Alpha"}));
    // The first run at start is skipped only in memory; the stored setting keeps runAtStart on.
    EXPECT_TRUE(SchedulerSettings::read(m_store).runAtStart) << "the first run is left out in memory only";
}

TEST_F(SchedulerTest, RunsOnceByTheModeWithItsCountdowns)
{
    struct Case
    {
        const char *what;
        int mode;
        bool startDialog;
        bool endDialog;
        QList<bool> answers;
        QStringList events;
    };
    const QString start = QStringLiteral("Countdown Autoprojekt abbrechen 4");
    const QString end = QStringLiteral("Countdown Programm nicht beenden 6");
    // Mode 0 stays open and mode 1 closes. A cancelled start countdown only loads the first ticked
    // project, and a cancelled end countdown keeps the program open. Closing waits 3s, from 0.4s
    // to 3.4s, only when neither countdown is on.
    const std::vector<Case> cases = {
        {"stay open", 0, true, true, {}, {"0s " + start, "0s Lauf Alpha", "0.2s Lauf Gamma"}},
        {"stay open, cancelled", 0, true, true, {false}, {"0s " + start, "0s geladen Alpha"}},
        {"stay open without countdown", 0, false, true, {}, {"0s Lauf Alpha", "0.2s Lauf Gamma"}},
        {"close", 1, true, true, {}, {"0s " + start, "0s Lauf Alpha", "0.2s Lauf Gamma", "0.4s " + end, "0.4s beendet"}},
        {"close, start cancelled", 1, true, true, {false}, {"0s " + start, "0s geladen Alpha"}},
        {"close, end cancelled", 1, true, true, {true, false}, {"0s " + start, "0s Lauf Alpha", "0.2s Lauf Gamma", "0.4s " + end}},
        {"close, only the start countdown", 1, true, false, {}, {"0s " + start, "0s Lauf Alpha", "0.2s Lauf Gamma", "0.4s beendet"}},
        {"close, only the end countdown", 1, false, true, {}, {"0s Lauf Alpha", "0.2s Lauf Gamma", "0.4s " + end, "0.4s beendet"}},
        {"close without countdowns", 1, false, false, {}, {"0s Lauf Alpha", "0.2s Lauf Gamma", "3.4s beendet"}},
    };
    addProjects({{"Alpha", true}, {"Beta", false}, {"Gamma", true}});
    for (const Case &c : cases) {
        m_clock = m_start;
        m_events.clear();
        m_countdownAnswers = c.answers;
        storeSettings(c.mode, [&](SchedulerSettings &s) {
            s.startCountdown = c.startDialog;
            s.startCountdownSeconds = 4;
            s.endCountdown = c.endDialog;
            s.endCountdownSeconds = 6;
        });
        ASSERT_TRUE(m_scheduler->checkAtStart({})) << c.what;
        runSteps(3);
        EXPECT_EQ(m_events, c.events) << c.what;
        // The one-shot modes leave nothing pending afterwards.
        EXPECT_FALSE(m_scheduler->autorunPending()) << c.what;
    }
}

TEST_F(SchedulerTest, StopDuringTheLastRunKeepsTheProgramOpen)
{
    addProjects({{"Alpha", true}});
    storeSettings(SchedulerSettings::OnceThenClose, [](SchedulerSettings &s) {
        s.startCountdown = false;
        s.endCountdown = false;
        s.alwaysSearch = true;
    });
    // Stop is pressed during the only run, so OnceThenClose records no close. alwaysSearch reaches
    // the run hook.
    m_duringRun = [this] { m_rig.abortFlag().set(); };
    m_scheduler->checkAtStart({});
    runSteps(1);
    EXPECT_EQ(m_events, QStringList{"0s Lauf Alpha immer suchen"});
}

TEST_F(SchedulerTest, AnIntervalWaitEndsWithoutARun)
{
    struct Case
    {
        const char *what;
        std::function<void()> interrupt;
    };
    // Dialog fields used by the last two cases: once-stay-open, and interval switched off.
    SchedulerSettings onceFields;
    onceFields.active = true;
    onceFields.mode = SchedulerSettings::OnceStayOpen;
    SchedulerSettings inactiveFields = onceFields;
    inactiveFields.active = false;
    inactiveFields.mode = SchedulerSettings::Interval;
    const std::vector<Case> cases = {
        {"Stop", [this] { m_rig.abortFlag().set(); }},
        {"pause", [this] { m_scheduler->setPaused(true); }},
        {"program closing", [this] { m_terminating = true; }},
        {"dialog confirmed with mode 0", [&] { m_scheduler->dialogClosed(true, onceFields, {"Alpha"}); }},
        {"dialog confirmed switched off", [&] { m_scheduler->dialogClosed(true, inactiveFields, {"Alpha"}); }},
    };
    addProjects({{"Alpha", true}});
    for (const Case &c : cases) {
        m_clock = m_start;
        m_events.clear();
        m_terminating = false;
        m_rig.abortFlag().clear();
        m_scheduler->restorePause(false);
        storeSettings(SchedulerSettings::Interval, [](SchedulerSettings &s) { s.minutes = 1; });
        ASSERT_TRUE(m_scheduler->checkAtStart({})) << c.what;
        // The interrupt fires exactly when the one-minute wait has reached 30 seconds.
        m_duringWait = [&] {
            if (m_start.secsTo(m_clock) == 30)
                c.interrupt();
        };
        runSteps(3);
        m_duringWait = {};
        EXPECT_FALSE(hasRun()) << c.what;
        // The wait must end within two seconds of the interrupt, not at the end of the full
        // minute.
        EXPECT_LT(m_start.secsTo(m_clock), 32) << c.what << ": the wait ended at once";
        EXPECT_FALSE(m_scheduler->autorunPending()) << c.what;
        // Every interruption resets the caption and its warning colour to the idle state.
        EXPECT_EQ(m_rig.listPresentation().header().caption, Scheduler::kIdleCaption) << c.what;
        EXPECT_FALSE(m_rig.listPresentation().header().warning) << c.what;
    }
}

TEST_F(SchedulerTest, PauseOnAtStartRunsNothingUntilItIsSwitchedOff)
{
    addProjects({{"Alpha", true}});
    storeSettings(SchedulerSettings::OnceStayOpen, [](SchedulerSettings &s) { s.startCountdown = false; });
    // A pause restored before the start check makes the check answer false.
    m_scheduler->restorePause(true);
    EXPECT_FALSE(m_scheduler->checkAtStart({}));
    runSteps(1);
    EXPECT_FALSE(hasRun());

    m_rig.abortFlag().set();
    // Lifting the pause clears the abort flag and makes a run pending; setting the pause again
    // sets the flag.
    m_scheduler->setPaused(false);
    EXPECT_FALSE(m_rig.abortFlag().isSet());
    EXPECT_TRUE(m_scheduler->autorunPending());
    runSteps(1);
    EXPECT_EQ(m_events, QStringList{"0s Lauf Alpha"});

    m_scheduler->setPaused(true);
    EXPECT_TRUE(m_scheduler->isPaused());
    EXPECT_TRUE(m_rig.abortFlag().isSet());
}

TEST_F(SchedulerTest, ConfirmingTheDialogRewritesTheTicksAndStartsOnlyTheIntervalCycle)
{
    struct Case
    {
        const char *what;
        bool accepted;
        bool active;
        int mode;
        QStringList ticked;
        QStringList autorunList;
        bool pending;
        bool pausedAfter;
    };
    const std::vector<Case> cases = {
        {"interval", true, true, 2, {"Beta"}, {"Beta"}, true, false},
        {"once", true, true, 0, {"Alpha", "Beta"}, {"Alpha", "Beta"}, false, false},
        {"nothing ticked", true, true, 2, {}, {}, false, true},
        {"switched off", true, false, 2, {"Gamma"}, {"Gamma"}, false, true},
        {"not taken", false, true, 2, {"Beta"}, {"Alpha", "Gamma"}, false, true},
    };
    for (const Case &c : cases) {
        addProjects({{"Alpha", true}, {"Beta", false}, {"Gamma", true}});
        // Every case starts paused, with nothing pending, the dialog open and the abort flag set.
        m_scheduler->restorePause(true);
        m_scheduler->setAutorunPending(false);
        m_scheduler->dialogOpening();
        m_rig.abortFlag().set();
        int pauseSignals = 0;
        // Counts pause changes: one when the pause is lifted, none when it stays.
        const QMetaObject::Connection counting =
            QObject::connect(m_scheduler.get(), &Scheduler::pauseChanged, [&] { ++pauseSignals; });
        SchedulerSettings fields;
        fields.active = c.active;
        fields.mode = c.mode;
        // Only an accepted interval with ticked projects leaves a run pending. An accepted once
        // mode lifts the pause without pending a run. Nothing ticked, switched off or not accepted
        // all keep the pause, and "not taken" leaves the old ticks in place.
        m_scheduler->dialogClosed(c.accepted, fields, c.ticked);

        EXPECT_EQ(m_scheduler->automaticProjects(), c.autorunList) << c.what;
        EXPECT_EQ(m_scheduler->autorunPending(), c.pending) << c.what;
        EXPECT_EQ(m_scheduler->isPaused(), c.pausedAfter) << c.what;
        EXPECT_EQ(pauseSignals, c.pausedAfter ? 0 : 1) << c.what;
        QObject::disconnect(counting);
        // The abort flag is cleared after closing the dialog in every case, even when the dialog
        // was not accepted.
        EXPECT_FALSE(m_rig.abortFlag().isSet()) << c.what;
        // The stored ticks match the resulting automatic project list.
        for (const char *name : {"Alpha", "Beta", "Gamma"}) {
            const QString value = m_store.readString(settingskeys::Projects, QLatin1String(name));
            EXPECT_EQ(value, c.autorunList.contains(QLatin1String(name)) ? "true" : "false") << c.what << name;
        }
    }
}

TEST_F(SchedulerTest, APendingRunWaitsWhileTheProgramIsBusyOrAStepRuns)
{
    addProjects({{"Alpha", true}});
    storeSettings(SchedulerSettings::OnceStayOpen, [](SchedulerSettings &s) { s.startCountdown = false; });
    ASSERT_TRUE(m_scheduler->checkAtStart({}));

    m_rig.busy().beginBusy();
    // While the program is busy, no step runs and the pending run is kept.
    EXPECT_FALSE(m_scheduler->runPendingWork());
    EXPECT_TRUE(m_scheduler->autorunPending());
    m_rig.busy().endBusy();

    bool nestedRan = true;
    // A call made from inside a run does nothing and leaves the newly set pending flag for the
    // next idle moment.
    m_duringRun = [&] {
        m_scheduler->setAutorunPending(true);
        nestedRan = m_scheduler->runPendingWork();
    };
    EXPECT_TRUE(m_scheduler->runPendingWork());
    EXPECT_FALSE(nestedRan);
    EXPECT_TRUE(m_scheduler->autorunPending()) << "kept for the next idle moment";
    EXPECT_EQ(m_events, QStringList{"0s Lauf Alpha"});
}

} // namespace
