/*
 * Binds the main window's file-list actions to the ChangeCheck, NewFileSearch and ExclusionCheck
 * objects this controller owns. It also relays workspace and presentation signals to the status
 * bar and the list view. Most actions run with their own action disabled until the work returns.
 * The update path also suspends view repaints and may then trigger the upload action.
 */
#include "gui/filelist/filelistcontroller.h"

#include "core/filelist/totalstexts.h"
#include "core/workspace/workspace.h"
#include "gui/filelist/filelistview.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/mainwindow/mainstatusbar.h"

#include <QAction>
#include <QProgressBar>

namespace loftwing {

// Members are built in declaration order. m_check exists before m_search, which receives a
// reference to it.
FileListController::FileListController(Workspace &workspace, Messages &messages, MainActions &actions,
                                       FileListView &view, MainStatusBar &statusBar, QObject *parent)
    : QObject(parent), m_workspace(workspace), m_actions(actions), m_view(view), m_statusBar(statusBar),
      m_check(workspace.listUpdateContext(), messages),
      m_search(workspace.listUpdateContext(), workspace, messages, m_check),
      m_exclusionCheck(workspace.fileList(), workspace.listPresentation(), workspace.project(), workspace.runControl(),
                       messages)
{
    // The action stays disabled while its work runs synchronously, and is re-enabled afterwards.
    actions.setHandler(QStringLiteral("searchNewFiles"),
                       [this] { runDisabled(QStringLiteral("searchNewFiles"), [this] { m_search.searchNewFiles(true); }); });
    actions.setHandler(QStringLiteral("checkForChanges"),
                       [this] { runDisabled(QStringLiteral("checkForChanges"), [this] { m_check.checkForChanges(); }); });
    // Update has its own path, which also suspends repaints and may ask about uploading.
    actions.setHandler(QStringLiteral("updateList"), [this] { updateFileList(true); });
    actions.setHandler(QStringLiteral("rebuildList"), [this] {
        runDisabled(QStringLiteral("rebuildList"), [this] { m_search.rebuildList(); });
    });
    actions.setHandler(QStringLiteral("checkExclusions"), [this] {
        runDisabled(QStringLiteral("checkExclusions"), [this] { m_exclusionCheck.removeExcludedEntries(false); });
    });

    // A freshly loaded list is brought up to date: fully when the project asks for it, else
    // only its states and totals.
    connect(&workspace, &Workspace::fileListLoaded, this, [this](bool check) {
        // The flag carried by the signal decides between a full update without the upload question
        // and a refresh of states only.
        if (check)
            updateFileList(false);
        else
            m_check.refreshStates();
    });
    connect(&workspace, &Workspace::progressChanged, this, [this](int percent, bool visible) {
        // Each progress report sets the bar's value and whether its percentage text is shown.
        m_statusBar.progressBar()->setValue(percent);
        m_statusBar.progressBar()->setTextVisible(visible);
    });
    connect(&workspace.listPresentation(), &ListPresentation::totalsChanged, this, [this] {
        // The tasks panel is rewritten from the list totals each time the totals change.
        m_statusBar.setPanelText(MainStatusBar::Tasks, totalstexts::taskCount(m_workspace.fileList().totals));
    });
    connect(&workspace.listPresentation(), &ListPresentation::scrollToTopRequested, this, [this] {
        // An empty model has nothing to scroll.
        if (m_view.model()->rowCount() > 0)
            m_view.scrollToTop();
    });
}

void FileListController::runDisabled(const QString &actionName, const std::function<void()> &work)
{
    // The action must exist under that name. Afterwards it is enabled, whatever state it had
    // before.
    QAction *action = m_actions.action(actionName);
    action->setEnabled(false);
    work();
    action->setEnabled(true);
}

void FileListController::updateFileList(bool ask)
{
    QAction *action = m_actions.action(QStringLiteral("updateList"));
    action->setEnabled(false);
    // Repaints are held back during the update, so the view is not redrawn for each change made on
    // the way.
    m_view.setUpdatesEnabled(false);
    const bool upload = m_check.updateFileList(m_search, ask);
    m_view.setUpdatesEnabled(true);
    action->setEnabled(true);
    // The upload runs only when the update returned true, and only after the view and the action
    // are usable again.
    if (upload)
        m_actions.execute(QStringLiteral("upload"));
}

} // namespace loftwing
