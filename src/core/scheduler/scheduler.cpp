#include "core/scheduler/scheduler.h"

#include "core/base/busystate.h"
#include "core/base/pause.h"
#include "core/base/runcontrol.h"
#include "core/base/settingsstore.h"
#include "core/filelist/listpresentation.h"
#include "core/projects/projectstore.h"

#include <algorithm>

namespace loftwing {

namespace {

// The interval never runs faster than this.
constexpr int kMinimumIntervalSeconds = 10;
// Slices of the interval wait; between them the wait looks at the clock and the abort flag.
constexpr int kIntervalWaitSliceMs = 500;
constexpr int kPauseBetweenProjectsMs = 200;
// Mode 1 without any countdown: time to see the last lines before the program closes.
constexpr int kCloseDelayMs = 3000;

// Marks a run step as active for the life of the object.
class RunningGuard
{
public:
    explicit RunningGuard(bool &running) : m_running(running) { m_running = true; }
    ~RunningGuard() { m_running = false; }
    RunningGuard(const RunningGuard &) = delete;
    RunningGuard &operator=(const RunningGuard &) = delete;

private:
    bool &m_running;
};

} // namespace

Scheduler::Scheduler(SettingsStore &store, RunControl &runControl, ListPresentation &presentation,
                     const BusyState &busy, SchedulerHooks hooks, QObject *parent)
    : QObject(parent), m_store(store), m_runControl(runControl), m_presentation(presentation), m_busy(busy),
      m_hooks(std::move(hooks))
{
}

QString Scheduler::nextStartCaption(const QDateTime &nextStart)
{
    return QStringLiteral("Nächster Autostart : ") + nextStart.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))
         + QStringLiteral("  anhalten mit Stop");
}

QString Scheduler::commandLineProject(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!argument.startsWith(QLatin1Char('/')) && !argument.startsWith(QLatin1Char('-')))
            return argument;
    }
    return {};
}

QStringList Scheduler::automaticProjects() const
{
    return ProjectStore(m_store).autorunNames();
}

void Scheduler::setPaused(bool paused)
{
    m_paused = paused;
    if (paused) {
        m_runControl.abortFlag().set();
        return;
    }
    m_runControl.abortFlag().clear();
    if (checkAutomaticStart())
        m_autorunPending = true;
}

bool Scheduler::checkAutomaticStart(const QString &commandLineProject)
{
    m_settings.active = false;
    m_settings.mode = SchedulerSettings::NoMode;
    if (!commandLineProject.isEmpty() && m_hooks.selectProject) {
        if (const auto indexName = ProjectStore(m_store).indexName(commandLineProject))
            m_hooks.selectProject(*indexName);
    }
    if (!automaticProjects().isEmpty() && !m_paused)
        m_settings = SchedulerSettings::read(m_store);
    return m_settings.active && m_settings.mode != SchedulerSettings::NoMode;
}

bool Scheduler::checkAtStart(const QString &commandLineProject)
{
    const bool due = checkAutomaticStart(commandLineProject);
    if (due)
        m_autorunPending = true;
    return due;
}

bool Scheduler::runPendingWork()
{
    if (!m_autorunPending || m_running || m_busy.isBusy())
        return false;
    m_autorunPending = false;
    startAutomaticRun();
    return true;
}

void Scheduler::startAutomaticRun()
{
    const RunningGuard running(m_running);
    switch (m_settings.mode) {
    case SchedulerSettings::OnceStayOpen:
        runOnce(false);
        break;
    case SchedulerSettings::OnceThenClose:
        runOnce(true);
        break;
    case SchedulerSettings::Interval:
        runInterval();
        break;
    default:
        break;
    }
}

void Scheduler::runOnce(bool closeAfterwards)
{
    if (!startCountdownPassed()) {
        loadFirstProject();
        return;
    }
    if (!closeAfterwards) {
        runAutomaticProjects();
        return;
    }
    if (!aborted())
        runAutomaticProjects();
    bool close = true;
    if (m_settings.endCountdown)
        close = m_hooks.countdown && m_hooks.countdown(kKeepOpenButton, m_settings.endCountdownSeconds);
    else if (!m_settings.startCountdown)
        wait(kCloseDelayMs);
    if (close && !aborted() && m_hooks.closeProgram)
        m_hooks.closeProgram();
}

void Scheduler::runInterval()
{
    if (m_settings.runAtStart) {
        m_settings.runAtStart = false;
        runAutomaticProjects();
    }
    const QDateTime nextStart = now().addSecs(std::max(m_settings.intervalSeconds(), kMinimumIntervalSeconds));
    m_presentation.setCaption(nextStartCaption(nextStart), true);

    const auto stillInterval = [this] {
        return m_settings.active && m_settings.mode == SchedulerSettings::Interval;
    };
    while (stillInterval()) {
        if (now() >= nextStart || terminating() || aborted())
            break;
        wait(kIntervalWaitSliceMs);
    }
    if (stillInterval() && !terminating() && !aborted() && now() >= nextStart) {
        runAutomaticProjects();
        // The next interval starts at the next idle moment, counted from the end of this run.
        m_autorunPending = true;
    }
    m_presentation.setCaption(kIdleCaption, false);
}

void Scheduler::runAutomaticProjects()
{
    for (const QString &name : automaticProjects()) {
        if (m_hooks.runProject)
            m_hooks.runProject(name, m_settings.alwaysSearch);
        wait(kPauseBetweenProjectsMs);
    }
}

bool Scheduler::startCountdownPassed()
{
    if (!m_settings.startCountdown)
        return true;
    return m_hooks.countdown && m_hooks.countdown(kCancelRunButton, m_settings.startCountdownSeconds);
}

void Scheduler::loadFirstProject()
{
    const QStringList projects = automaticProjects();
    if (!projects.isEmpty() && m_hooks.loadProject)
        m_hooks.loadProject(projects.constFirst());
}

void Scheduler::dialogOpening()
{
    m_runControl.abortFlag().clear();
}

void Scheduler::dialogClosed(bool accepted, const SchedulerSettings &fields, const QStringList &tickedProjects)
{
    if (accepted) {
        ProjectStore projects(m_store);
        {
            SettingsStore::Batch batch(m_store);
            for (const QString &name : projects.names())
                projects.setAutorun(name, false);
            // Only projects of the index: a name removed meanwhile must not come back as a tick.
            for (const QString &name : tickedProjects) {
                if (const auto indexName = projects.indexName(name))
                    projects.setAutorun(*indexName, true);
            }
        }
        const QStringList autorunList = automaticProjects();
        m_settings = fields;
        m_settings.active = fields.active && !autorunList.isEmpty();
        if (m_settings.active && m_paused) {
            m_paused = false;
            emit pauseChanged(false);
        }
        if (m_settings.active && m_settings.mode == SchedulerSettings::Interval && !autorunList.isEmpty() && !m_paused)
            m_autorunPending = true;
    }
    m_runControl.abortFlag().clear();
}

QDateTime Scheduler::now() const
{
    return m_hooks.now ? m_hooks.now() : QDateTime::currentDateTime();
}

void Scheduler::wait(int milliseconds)
{
    if (m_hooks.wait)
        m_hooks.wait(milliseconds);
    else
        pause(milliseconds, m_runControl.abortFlag(), m_runControl.waitHook());
}

bool Scheduler::terminating() const
{
    return m_hooks.terminating && m_hooks.terminating();
}

bool Scheduler::aborted() const
{
    return m_runControl.abortFlag().isSet();
}

} // namespace loftwing
