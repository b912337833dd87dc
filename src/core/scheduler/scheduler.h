#pragma once

#include "core/scheduler/schedulersettings.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace loftwing {

class BusyState;
class ListPresentation;
class RunControl;
class SettingsStore;

// What the scheduler needs from the program around it. The window program shows its dialogs
// and its project list here; tests answer with fakes.
struct SchedulerHooks
{
    // Shows the project as chosen in the project list, without loading it.
    std::function<void(const QString &name)> selectProject;
    // Loads the project as if the user had picked it, with the list update it asks for.
    std::function<void(const QString &name)> loadProject;
    // Runs one project automatically: load it, search and check (always when alwaysSearch is
    // set, else as the project says), upload when there is something to send or delete, then
    // save its list and its logs.
    std::function<void(const QString &name, bool alwaysSearch)> runProject;
    // Shows the countdown with the given button; true when it ran out, false when cancelled.
    std::function<bool(const QString &buttonCaption, int seconds)> countdown;
    // Closes the main window, which ends the program.
    std::function<void()> closeProgram;
    // True once the program is shutting down.
    std::function<bool()> terminating;
    // The current time; the system clock when not given.
    std::function<QDateTime()> now;
    // Waits the milliseconds while window events go on, ending early when the abort flag is
    // set; when not given, pause() with the run control's wait hook.
    std::function<void(int milliseconds)> wait;
};

// The automatic runs: the start check, the run step started from the idle handler (once and
// stay open, once and close, or in an interval measured from the end of each run), the pause,
// and taking over what the scheduler dialog was closed with.
//
// The scheduler has no thread and no timer of its own: a run step is started by the idle
// handler when a run is pending, and every wait goes through the wait hook, so the window stays
// usable. "Stop" (the abort flag) ends an interval wait without a run.
class Scheduler : public QObject
{
    Q_OBJECT
public:
    // The store holds the scheduler's settings and the project index; the run control's abort
    // flag ends the waits; the list's header shows the next start; while the busy state is set,
    // a pending run step waits.
    Scheduler(SettingsStore &store, RunControl &runControl, ListPresentation &presentation, const BusyState &busy,
              SchedulerHooks hooks, QObject *parent = nullptr);

    static inline const QString kCancelRunButton = QStringLiteral("Autoprojekt abbrechen");
    static inline const QString kKeepOpenButton = QStringLiteral("Programm nicht beenden");
    static inline const QString kIdleCaption = QStringLiteral("Automatischer Upload von neuen und geänderten Dateien");
    // The red header while an interval wait runs.
    static QString nextStartCaption(const QDateTime &nextStart);
    // The project named on the command line: the first argument after the program's name that
    // begins with neither "/" nor "-"; empty when there is none.
    static QString commandLineProject(const QStringList &arguments);

    const SchedulerSettings &settings() const { return m_settings; }
    // The program around the scheduler; single hooks may be replaced (a test's clock).
    SchedulerHooks &hooks() { return m_hooks; }
    // The projects ticked for automatic runs, in the order of the project list.
    QStringList automaticProjects() const;

    bool isPaused() const { return m_paused; }
    // Takes over the stored pause state at start-up, without any effect.
    void restorePause(bool paused) { m_paused = paused; }
    // The user switched the pause: on ends a running interval wait without a run; off starts
    // the scheduler again as at program start.
    void setPaused(bool paused);

    // Reads the stored settings and answers whether an automatic run is due. A project named on
    // the command line is chosen in the project list when it exists.
    bool checkAutomaticStart(const QString &commandLineProject = {});
    // At program start: a due run becomes pending. Answers whether it did.
    bool checkAtStart(const QString &commandLineProject);

    bool autorunPending() const { return m_autorunPending; }
    void setAutorunPending(bool pending) { m_autorunPending = pending; }
    // True while a run step is active.
    bool isRunning() const { return m_running; }
    // The idle handler's part: when a run is pending and nothing else is going on, clears the
    // flag and runs one step. Answers whether it ran.
    bool runPendingWork();

    // One run step by the mode.
    void startAutomaticRun();
    // Runs every ticked project once.
    void runAutomaticProjects();

    // The scheduler dialog is about to open.
    void dialogOpening();
    // The scheduler dialog closed. When accepted: the ticks become the project index values,
    // the fields the settings (active only with at least one project ticked); an active
    // scheduler switches the pause off, and in interval mode the cycle starts.
    void dialogClosed(bool accepted, const SchedulerSettings &fields, const QStringList &tickedProjects);

signals:
    // The pause was switched by the scheduler itself (the dialog switched it off).
    void pauseChanged(bool paused);

private:
    void runOnce(bool closeAfterwards);
    void runInterval();
    // The start countdown, when it is on. False when the user cancelled it.
    bool startCountdownPassed();
    void loadFirstProject();
    QDateTime now() const;
    void wait(int milliseconds);
    bool terminating() const;
    bool aborted() const;

    SettingsStore &m_store;
    RunControl &m_runControl;
    ListPresentation &m_presentation;
    const BusyState &m_busy;
    SchedulerHooks m_hooks;
    SchedulerSettings m_settings;
    bool m_paused = false;
    bool m_autorunPending = false;
    bool m_running = false;
};

} // namespace loftwing
