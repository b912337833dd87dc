#include "gui/projects/projectmanagercontroller.h"

#include "core/filelist/newfilesearch.h"
#include "core/projects/projectstore.h"
#include "core/workspace/workspace.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/projects/projectcontroller.h"
#include "gui/projects/projectmanagerdialog.h"
#include "gui/widgets/dialogtextprompt.h"

#include <QComboBox>
#include <QTabWidget>

namespace loftwing {

ProjectManagerController::ProjectManagerController(Workspace &workspace, Messages &, MessagePresenter &presenter,
                                                   MainActions &actions, ProjectController &projects,
                                                   QComboBox &projectList, NewFileSearch &search,
                                                   DialUpSession *dialUp, QWidget *window, QObject *parent)
    : QObject(parent), m_workspace(workspace), m_presenter(presenter), m_projects(projects),
      m_projectList(projectList), m_search(search),
      m_dialUp(dialUp), m_window(window), m_prompt(std::make_unique<DialogTextPrompt>(window))
{
    dialogRunner = [](ProjectManagerDialog &dialog) { dialog.exec(); };
    actions.setHandler(QStringLiteral("manageProjects"), [this] { openProjectManager(); });
}

ProjectManagerController::~ProjectManagerController() = default;

void ProjectManagerController::openIfNoProject()
{
    if (ProjectStore(m_workspace.settings()).names().isEmpty())
        openProjectManager();
}

void ProjectManagerController::openProjectManager()
{
    if (m_open)
        return;
    m_open = true;
    const int projectsBefore = int(ProjectStore(m_workspace.settings()).names().size());
    const QString currentBefore = m_workspace.currentProject();
    m_projects.saveIfChanged();
    emit connectionStopRequested();
    emit fileListModeRequested();
    bool currentChanged = false;
    {
        ProjectManagerDialog dialog(m_workspace, m_presenter, *m_prompt, m_dialUp, m_window);
        dialog.pageControl()->setCurrentIndex(0);
        dialogRunner(dialog);
        currentChanged = dialog.currentProjectChanged();
    }
    takeOverResult(projectsBefore, currentBefore, currentChanged);
    m_open = false;
}

void ProjectManagerController::takeOverResult(int projectsBefore, const QString &currentBefore, bool currentChanged)
{
    m_projects.fillProjectList(currentBefore);
    const QString selected = m_projectList.currentIndex() >= 0 ? m_projectList.currentText() : QString();
    if (selected.isEmpty()) {
        if (!currentBefore.isEmpty())
            dropCurrentProject();
        return;
    }
    // The former project is gone (or there was none): the first one takes its place.
    if (selected != currentBefore)
        currentChanged = true;
    ProjectLoader &loader = m_projects.loader();
    if (!currentChanged) {
        loader.loadProjectSettings(selected);
        return;
    }
    if (projectsBefore == 0)
        buildFirstList(selected);
    loader.loadFileList(selected, projectsBefore > 0);
}

void ProjectManagerController::buildFirstList(const QString &name)
{
    ProjectLoader &loader = m_projects.loader();
    if (!loader.loadProjectSettings(name) || !m_workspace.project().rootFolderExists)
        return;
    m_workspace.fileList().reset({});
    m_search.rebuildList();
    loader.saveFileList();
}

void ProjectManagerController::dropCurrentProject()
{
    m_projects.loader().loadProjectSettings(QString());
    m_workspace.fileList().reset({});
    m_workspace.fileList().markSaved();
    m_workspace.listPresentation().setRightCaption(QString());
}

} // namespace loftwing
