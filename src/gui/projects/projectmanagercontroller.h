#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QComboBox;
class QWidget;

namespace loftwing {

class DialUpSession;
class MainActions;
class MessagePresenter;
class Messages;
class NewFileSearch;
class ProjectController;
class ProjectManagerDialog;
class TextPrompt;
class Workspace;

// The main window's side of the project manager: before it opens, the file list is saved and
// the window returns to the file list; after it closed, the project list is rebuilt and the
// current project loaded again, or, when it was renamed, deleted or lost its list, loaded anew.
// A first project gets its file list by a full search. With no project at all, the manager
// opens by itself at start.
class ProjectManagerController : public QObject
{
    Q_OBJECT
public:
    ProjectManagerController(Workspace &workspace, Messages &messages, MessagePresenter &presenter,
                             MainActions &actions, ProjectController &projects, QComboBox &projectList,
                             NewFileSearch &search, DialUpSession *dialUp, QWidget *window, QObject *parent = nullptr);
    ~ProjectManagerController() override;

    // "verwalten ...": opens the project manager and takes over its result.
    void openProjectManager();
    // At the end of start-up: opens the project manager when no project exists.
    void openIfNoProject();

    // Shows the dialog modally; replaced by tests, which drive it and close it.
    std::function<void(ProjectManagerDialog &)> dialogRunner;

signals:
    // The window's own FTP connection is to end before the dialog opens.
    void connectionStopRequested();
    // The window is to switch to the file list before the dialog opens.
    void fileListModeRequested();

private:
    void takeOverResult(int projectsBefore, const QString &currentBefore, bool currentChanged);
    void buildFirstList(const QString &name);
    void dropCurrentProject();

    Workspace &m_workspace;
    MessagePresenter &m_presenter;
    ProjectController &m_projects;
    QComboBox &m_projectList;
    NewFileSearch &m_search;
    DialUpSession *m_dialUp;
    QWidget *m_window;
    std::unique_ptr<TextPrompt> m_prompt;
    bool m_open = false;
};

} // namespace loftwing
