/*
 * Checks how the scheduler's controller drives the main window: loading projects, pausing,
 * countdowns, automatic runs, closing and the interval cycle. The fixture replaces the
 * controller's hooks before startUp(). The countdown hook logs its calls and answers from a queue,
 * the clock moves only when the wait hook adds the requested milliseconds, and the project runner
 * records each run instead of uploading. idle() stands in for the window's idle moment. Times in
 * the recorded runs are therefore sums of the waits the controller asked for.
 */
#include "core/base/mainwindowsettings.h"
#include "core/base/programfolders.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/filelist/liststream.h"
#include "core/projects/projectfields.h"
#include "core/projects/projectstore.h"
#include "core/scheduler/schedulersettings.h"
#include "core/workspace/workspace.h"
#include "gui/mainwindow/headerpanel.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/scheduler/schedulercontroller.h"
#include "gui/scheduler/schedulerdialog.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace loftwing;

namespace {

// The main window with the scheduler's controller, a clock that only the waits move, scripted
// countdowns and a project runner that writes down what it was asked to run.
class SchedulerControllerTest : public testing::Test
{
protected:
    test::TemporaryHome m_home;
    QTemporaryDir m_site;
    SettingsStore m_store{ProgramFolders::settingsFile()};
    Workspace m_workspace{m_store};
    test::RecordingPresenter m_presenter;
    std::unique_ptr<MainWindow> m_window;
    SchedulerController *m_controller = nullptr;
    // A fixed start time. m_clock begins here and is moved only by the wait hook.
    const QDateTime m_start{QDate(2024, 5, 1), QTime(12, 0, 0)};
    QDateTime m_clock = m_start;
    QStringList m_runs;
    // Each countdown asked for, as "button seconds".
    QStringList m_countdowns;
    // Answers for the countdowns, used in order. An empty queue answers true, meaning the
    // countdown ran out and the run goes on.
    QList<bool> m_countdownAnswers;
    // Called after every wait has moved the clock, so a test can look at the window or act in the
    // middle of a wait.
    std::function<void()> m_duringWait;

    void TearDown() override
    {
        // m_controller points into the window, so it is cleared before the window is destroyed.
        m_controller = nullptr;
        m_window.reset();
    }

    // Makes a project on the temporary site with cbPruefen off, ticked or unticked for automatic
    // runs, with an empty file list.
    void createProject(const QString &name, bool ticked)
    {
        ProjectSettings settings = projectfields::newProjectSettings();
        settings.setString(QStringLiteral("root"), m_site.path());
        settings.setBool(QStringLiteral("cbPruefen"), false);
        ProjectStore store(m_store);
        ASSERT_TRUE(store.create(name, settings));
        ASSERT_TRUE(store.writeList(name, liststream::write({}, {})));
        store.setAutorun(name, ticked);
    }

    void storeScheduler(int mode, const std::function<void(SchedulerSettings &)> &change = {})
    {
        SchedulerSettings settings;
        // Always stored as active. change() may adjust the other fields before they are written.
        settings.active = true;
        settings.mode = mode;
        if (change)
            change(settings);
        settings.write(m_store);
    }

    void startProgram(bool paused)
    {
        MainWindowSettings windowSettings;
        // Written before the window is built, so the window starts up with this pause state.
        windowSettings.schedulerPaused = paused;
        windowSettings.write(m_store);

        m_window = std::make_unique<MainWindow>(m_workspace, &m_presenter);
        m_controller = &m_window->scheduler();
        // The hooks are set after construction but before startUp(), so everything startUp()
        // schedules uses the test clock and countdown.
        SchedulerHooks &hooks = m_controller->scheduler().hooks();
        hooks.countdown = [this](const QString &button, int seconds) {
            m_countdowns << QStringLiteral("%1 %2").arg(button).arg(seconds);
            return m_countdownAnswers.isEmpty() || m_countdownAnswers.takeFirst();
        };
        hooks.now = [this] { return m_clock; };
        hooks.wait = [this](int milliseconds) {
            m_clock = m_clock.addMSecs(milliseconds);
            if (m_duringWait)
                m_duringWait();
        };
        m_controller->setProjectRunner([this](const QString &name, bool alwaysSearch) {
            // For example, "Beta+ (Liste: Beta) 0.2s": the name, "+" when alwaysSearch is set, the
            // project shown in the list at that moment, and the seconds the clock has moved since
            // start.
            m_runs << QStringLiteral("%1%2 (Liste: %3) %4s")
                          .arg(name, alwaysSearch ? QStringLiteral("+") : QString(),
                               m_window->projectList()->currentText())
                          .arg(double(m_start.msecsTo(m_clock)) / 1000.0);
        });
        m_window->startUp();
    }

    // An idle moment of the window, then the step it queued.
    void idle()
    {
        m_controller->onIdle();
        QCoreApplication::processEvents();
    }

    // The pause action is looked up by name each time it is needed.
    QAction *pauseAction() const { return m_window->actions().action(QStringLiteral("pauseScheduler")); }
};

TEST_F(SchedulerControllerTest, WithThePauseOnTheLastProjectIsLoadedAndNothingRunsUntilThePauseEnds)
{
    createProject(QStringLiteral("Alpha"), true);
    createProject(QStringLiteral("Beta"), false);
    m_store.writeString(settingskeys::Default, QStringLiteral("LastAccount"), QStringLiteral("Beta"));
    storeScheduler(SchedulerSettings::OnceStayOpen, [](SchedulerSettings &s) { s.startCountdown = false; });

    // With the pause on, the stored last project is loaded instead of starting a run.
    startProgram(true);
    idle();
    EXPECT_EQ(m_workspace.currentProject(), QStringLiteral("Beta"));
    EXPECT_TRUE(m_runs.isEmpty());
    EXPECT_EQ(pauseAction()->statusTip(), QStringLiteral("Verhindert das Ausführen des Zeitplaners"));

    // Triggering the checked pause action switches it off. The next idle moment then runs the only
    // ticked project, Alpha, at 0 s, with Alpha selected in the list.
    pauseAction()->trigger();
    EXPECT_FALSE(pauseAction()->isChecked());
    idle();
    EXPECT_EQ(m_runs, QStringList{"Alpha (Liste: Alpha) 0s"});
}

TEST_F(SchedulerControllerTest, CancellingTheStartCountdownKeepsTheProgramOpenWithTheFirstTickedProject)
{
    createProject(QStringLiteral("Alpha"), false);
    createProject(QStringLiteral("Beta"), true);
    createProject(QStringLiteral("Gamma"), true);
    m_store.writeString(settingskeys::Default, QStringLiteral("LastAccount"), QStringLiteral("Alpha"));
    storeScheduler(SchedulerSettings::OnceThenClose);
    // The start countdown is answered false, as if its button had been pressed.
    m_countdownAnswers = {false};

    startProgram(false);
    // While a run is pending, startUp() loads no project, not even the stored Alpha.
    EXPECT_TRUE(m_workspace.currentProject().isEmpty()) << "a pending run loads no last project";
    idle();
    EXPECT_EQ(m_countdowns, QStringList{"Autoprojekt abbrechen 3"});
    // After the cancel, the first ticked project (Beta, since Alpha is unticked) is loaded and the
    // window stays open with nothing run.
    EXPECT_EQ(m_workspace.currentProject(), QStringLiteral("Beta"));
    EXPECT_EQ(m_window->projectList()->currentText(), QStringLiteral("Beta"));
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_TRUE(m_runs.isEmpty());
}

TEST_F(SchedulerControllerTest, ModeOneWithoutCountdownsClosesTheWindowThreeSecondsAfterTheLastProject)
{
    createProject(QStringLiteral("Alpha"), true);
    createProject(QStringLiteral("Beta"), true);
    storeScheduler(SchedulerSettings::OnceThenClose, [](SchedulerSettings &s) {
        s.startCountdown = false;
        s.endCountdown = false;
        s.alwaysSearch = true;
    });

    startProgram(false);
    idle();
    // Beta runs 200 ms after Alpha. alwaysSearch from the settings reaches the runner, shown by
    // the "+".
    EXPECT_EQ(m_runs, (QStringList{"Alpha+ (Liste: Alpha) 0s", "Beta+ (Liste: Beta) 0.2s"}));
    EXPECT_FALSE(m_window->isVisible());
    // The clock ends at 3400 ms: Beta ran at 200 ms, so 3200 ms of waits follow it before the
    // window closes.
    EXPECT_EQ(m_start.msecsTo(m_clock), 3400);
    EXPECT_TRUE(m_countdowns.isEmpty());
}

TEST_F(SchedulerControllerTest, ConfirmingTheDialogInIntervalModeStartsTheCycleThatStopEnds)
{
    createProject(QStringLiteral("Alpha"), true);
    createProject(QStringLiteral("Beta"), false);
    createProject(QStringLiteral("Gamma"), false);
    startProgram(true);

    // The scheduler action opens the dialog modally, so the script is queued and runs inside that
    // dialog's event loop.
    QTimer::singleShot(0, [this] {
        auto *dialog = qobject_cast<SchedulerDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Unticks all, then setProjects() ticks only Beta, and interval mode is chosen before the
        // active box is clicked, because clicking it with nothing ticked is refused.
        dialog->findChild<QAction *>(QStringLiteral("iAlleDemarkieren"))->trigger();
        dialog->setProjects({"Alpha", "Beta", "Gamma"}, {"Beta"});
        dialog->findChild<QComboBox *>(QStringLiteral("modeBox"))->setCurrentIndex(SchedulerSettings::Interval);
        dialog->findChild<QCheckBox *>(QStringLiteral("activeBox"))->click();
        // Queued before the close, because closing a changed dialog asks whether to keep the
        // changes.
        m_presenter.answerNext(MessageResult::Yes);
        dialog->requestClose();
    });
    m_window->actions().execute(QStringLiteral("scheduler"));

    // The ticks are stored as the strings "true" and "false" per project.
    EXPECT_EQ(m_store.readString(settingskeys::Projects, QStringLiteral("Alpha")), QStringLiteral("false"));
    EXPECT_EQ(m_store.readString(settingskeys::Projects, QStringLiteral("Beta")), QStringLiteral("true"));
    EXPECT_EQ(m_store.readString(settingskeys::Projects, QStringLiteral("Gamma")), QStringLiteral("false"));
    EXPECT_FALSE(pauseAction()->isChecked());
    // Confirming an active interval setup ends the pause and leaves a run pending.
    EXPECT_TRUE(m_controller->scheduler().autorunPending());

    QString captionWhileWaiting;
    bool redWhileWaiting = false;
    // Records the header while the controller waits, and presses Stop once the clock reaches 5 s,
    // halfway through the wait.
    m_duringWait = [&] {
        captionWhileWaiting = m_window->fileListHeader()->caption();
        redWhileWaiting = m_window->fileListHeader()->captionWarning();
        if (m_start.secsTo(m_clock) == 5)
            m_window->actions().execute(QStringLiteral("stop"));
    };
    idle();
    // While waiting, the caption names the next start, ten seconds after the fixed start, and is
    // shown as a warning.
    EXPECT_EQ(captionWhileWaiting, QStringLiteral("Nächster Autostart : 01.05.2024 12:00:10  anhalten mit Stop"));
    EXPECT_TRUE(redWhileWaiting);
    // After Stop, the caption goes back to its normal text, no project has run, and nothing is
    // pending.
    EXPECT_EQ(m_window->fileListHeader()->caption(),
              QStringLiteral("Automatischer Upload von neuen und geänderten Dateien"));
    EXPECT_FALSE(m_window->fileListHeader()->captionWarning());
    EXPECT_TRUE(m_runs.isEmpty());
    EXPECT_FALSE(m_controller->scheduler().autorunPending());
}

TEST_F(SchedulerControllerTest, ClosingTheDialogUnchangedConfirmsItWithoutStartingARun)
{
    createProject(QStringLiteral("Alpha"), true);
    createProject(QStringLiteral("Beta"), false);
    storeScheduler(SchedulerSettings::OnceStayOpen, [](SchedulerSettings &s) { s.startCountdown = false; });
    startProgram(true);
    // Drops anything shown during startup, so the check below covers only the dialog.
    m_presenter.clear();

    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<SchedulerDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->requestClose();
    });
    m_window->actions().execute(QStringLiteral("scheduler"));
    idle();

    // An unchanged dialog closes without asking, and the stored ticks stay as they were.
    EXPECT_TRUE(m_presenter.shown().isEmpty());
    EXPECT_EQ(m_store.readString(settingskeys::Projects, QStringLiteral("Alpha")), QStringLiteral("true"));
    EXPECT_EQ(m_store.readString(settingskeys::Projects, QStringLiteral("Beta")), QStringLiteral("false"));
    EXPECT_FALSE(pauseAction()->isChecked()) << "an active scheduler ends the pause";
    EXPECT_TRUE(m_runs.isEmpty()) << "once modes run only at program start";
}

} // namespace
