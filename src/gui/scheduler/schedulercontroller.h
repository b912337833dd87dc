#pragma once

#include "core/scheduler/scheduler.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QComboBox;
class QWidget;

namespace loftwing {

class MainActions;
class Messages;
class ProjectController;
class UnattendedPresenter;
class UploadRunner;
class Workspace;

// The main window's side of the automatic runs: the scheduler dialog ("Zeitplaner ..."), the
// pause ("Vorübergehend anhalten"), the start check, and the pending run step started from the
// window's idle handler. Countdowns show CountdownDialog; the projects are chosen and loaded through
// the window's project list; mode 1 closes the window.
class SchedulerController : public QObject
{
    Q_OBJECT
public:
    // Runs one project automatically (load, search and check, upload, save list and logs).
    using ProjectRunner = std::function<void(const QString &name, bool alwaysSearch)>;

    // The runs and the closing of the window happen with unattended set on the presenter behind
    // messages: nobody may be there to answer.
    SchedulerController(Workspace &workspace, Messages &messages, UnattendedPresenter &unattended,
                        MainActions &actions, QComboBox &projectList, ProjectController &projects, QWidget &window,
                        QObject *parent = nullptr);

    Scheduler &scheduler() { return m_scheduler; }

    // The project named on the command line (Scheduler::commandLineProject).
    void setCommandLineProject(const QString &name) { m_commandLineProject = name; }
    void setProjectRunner(ProjectRunner runner) { m_runner = std::move(runner); }
    // Runs the projects with the window's upload runner, so that the window shows the progress
    // and the log of each upload.
    void useUploadRunner(UploadRunner &runner);

    // The start-up step after the project list was filled: a due automatic run becomes
    // pending; otherwise the last project is loaded unless loadNoProjectAtStart is set.
    void startUp(bool loadNoProjectAtStart);
    // Called at every idle moment of the window: starts a pending run step once the current
    // event has been handled.
    void onIdle();
    // "Zeitplaner ...".
    void openScheduler();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SchedulerHooks windowHooks();
    void selectProject(const QString &name);
    void runProject(const QString &name, bool alwaysSearch);
    void closeProgram();
    QAction *pauseAction() const;

    Workspace &m_workspace;
    Messages &m_messages;
    UnattendedPresenter &m_unattended;
    MainActions &m_actions;
    QComboBox &m_projectList;
    ProjectController &m_projects;
    QWidget &m_window;
    Scheduler m_scheduler;
    ProjectRunner m_runner;
    QString m_commandLineProject;
    bool m_stepQueued = false;
    bool m_terminating = false;
};

} // namespace loftwing
