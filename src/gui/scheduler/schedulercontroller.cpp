#include "gui/scheduler/schedulercontroller.h"

#include "core/base/unattendedpresenter.h"
#include "core/workspace/automaticrun.h"
#include "core/workspace/workspace.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/projects/projectcontroller.h"
#include "gui/scheduler/countdowndialog.h"
#include "gui/scheduler/schedulerdialog.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace loftwing {

namespace {
const QString kPauseAction = QStringLiteral("pauseScheduler");
const QString kPauseHint = QStringLiteral("Verhindert das Ausführen des Zeitplaners");
} // namespace

SchedulerController::SchedulerController(Workspace &workspace, Messages &messages, UnattendedPresenter &unattended,
                                         MainActions &actions, QComboBox &projectList, ProjectController &projects,
                                         QWidget &window, QObject *parent)
    : QObject(parent), m_workspace(workspace), m_messages(messages), m_unattended(unattended), m_actions(actions),
      m_projectList(projectList),
      m_projects(projects), m_window(window),
      m_scheduler(workspace.settings(), workspace.runControl(), workspace.listPresentation(), workspace, windowHooks())
{
    m_actions.setHandler(QStringLiteral("scheduler"), [this] { openScheduler(); });
    m_actions.setHandler(kPauseAction, [this] { m_scheduler.setPaused(pauseAction()->isChecked()); });
    pauseAction()->setStatusTip(kPauseHint);
    pauseAction()->setToolTip(kPauseHint);
    connect(&m_scheduler, &Scheduler::pauseChanged, this, [this](bool paused) { pauseAction()->setChecked(paused); });
    m_window.installEventFilter(this);
}

SchedulerHooks SchedulerController::windowHooks()
{
    SchedulerHooks hooks;
    hooks.selectProject = [this](const QString &name) { selectProject(name); };
    hooks.loadProject = [this](const QString &name) {
        selectProject(name);
        m_projects.loader().switchProject(name, !m_workspace.isFileListMode());
    };
    hooks.runProject = [this](const QString &name, bool alwaysSearch) { runProject(name, alwaysSearch); };
    hooks.countdown = [this](const QString &buttonCaption, int seconds) {
        return CountdownDialog::countDown(m_workspace.settings(), &m_window, buttonCaption, seconds);
    };
    hooks.closeProgram = [this] { closeProgram(); };
    hooks.terminating = [this] { return m_terminating || QCoreApplication::closingDown(); };
    hooks.now = [this] { return m_workspace.clock(); };
    return hooks;
}

QAction *SchedulerController::pauseAction() const
{
    return m_actions.action(kPauseAction);
}

void SchedulerController::useUploadRunner(UploadRunner &runner)
{
    m_runner = [this, &runner](const QString &name, bool alwaysSearch) {
        AutorunOptions options;
        options.alwaysSearch = alwaysSearch;
        const AutorunResult result = AutomaticRun(m_workspace, m_messages, runner).run(name, options);
        // Nobody may be watching: a project held by another process is told in the log.
        if (result.locked)
            m_workspace.writeToLog(QStringLiteral("! ") + result.lockMessage);
    };
}

void SchedulerController::startUp(bool loadNoProjectAtStart)
{
    // The window has just restored the pause tick from its settings.
    m_scheduler.restorePause(pauseAction()->isChecked());
    if (m_scheduler.checkAtStart(m_commandLineProject))
        return;
    if (loadNoProjectAtStart) {
        // The box shows no project the window has not loaded.
        const QSignalBlocker blocker(m_projectList);
        m_projectList.setCurrentIndex(-1);
        return;
    }
    // The start check may have chosen the project named on the command line; without an
    // automatic run the last project is the one to load.
    m_projects.fillProjectList();
    m_projects.loadSelectedProject();
}

void SchedulerController::onIdle()
{
    if (m_stepQueued || !m_scheduler.autorunPending() || m_scheduler.isRunning())
        return;
    // Started from the event loop, not from inside the idle handler, so that the window's idle
    // updates go on during the waits of the step.
    m_stepQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_stepQueued = false;
        m_scheduler.runPendingWork();
    });
}

void SchedulerController::openScheduler()
{
    m_scheduler.dialogOpening();
    SchedulerDialog dialog(m_workspace.settings(), m_messages, m_scheduler.hooks().countdown, &m_window);
    QStringList projects;
    for (int row = 0; row < m_projectList.count(); ++row)
        projects.append(m_projectList.itemText(row));
    dialog.setProjects(projects, m_scheduler.automaticProjects());
    dialog.rememberFingerprint();
    const bool accepted = dialog.exec() == QDialog::Accepted;
    m_scheduler.dialogClosed(accepted, dialog.fields(), dialog.tickedProjects());
}

void SchedulerController::selectProject(const QString &name)
{
    const QSignalBlocker blocker(m_projectList);
    m_projectList.setCurrentIndex(m_projectList.findText(name, Qt::MatchFixedString));
}

void SchedulerController::runProject(const QString &name, bool alwaysSearch)
{
    // Unsaved changes of the list in the window are kept, also when the run loads the same
    // project again from its file.
    m_projects.saveIfChanged();
    selectProject(name);
    const UnattendedPresenter::Scope unattended(m_unattended);
    if (m_runner)
        m_runner(name, alwaysSearch);
}

void SchedulerController::closeProgram()
{
    // A window hidden in the notification area ends no program by closing.
    const bool hidden = m_window.isHidden();
    const UnattendedPresenter::Scope unattended(m_unattended);
    m_window.close();
    if (hidden)
        QCoreApplication::quit();
}

bool SchedulerController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && event->type() == QEvent::Close)
        m_terminating = true;
    return QObject::eventFilter(watched, event);
}

} // namespace loftwing
