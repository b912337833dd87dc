#include "gui/filelist/filelistcontroller.h"

#include "core/filelist/totalstexts.h"
#include "core/shell/workspace.h"
#include "gui/filelist/filelistview.h"
#include "gui/shell/mainactions.h"
#include "gui/shell/mainstatusbar.h"

#include <QAction>
#include <QProgressBar>

namespace loftwing {

FileListController::FileListController(Workspace &workspace, Messages &messages, MainActions &actions,
                                       FileListView &view, MainStatusBar &statusBar, QObject *parent)
    : QObject(parent), m_workspace(workspace), m_actions(actions), m_view(view), m_statusBar(statusBar),
      m_check(workspace, messages), m_search(workspace, messages, m_check), m_exclusionCheck(workspace, messages)
{
    actions.setHandler(QStringLiteral("ListeGetNewfiles"),
                       [this] { runDisabled(QStringLiteral("ListeGetNewfiles"), [this] { m_search.ListeGetNewfilesExecute(true); }); });
    actions.setHandler(QStringLiteral("DateiListeTesten"),
                       [this] { runDisabled(QStringLiteral("DateiListeTesten"), [this] { m_check.DateiListeTestenExecute(); }); });
    actions.setHandler(QStringLiteral("AAktualisieren"), [this] { AAktualisierenExecute(true); });
    actions.setHandler(QStringLiteral("NeueListeErstellen"), [this] {
        runDisabled(QStringLiteral("NeueListeErstellen"), [this] { m_search.NeueListeErstellenExecute(); });
    });
    actions.setHandler(QStringLiteral("AAusschlPruefen"), [this] {
        runDisabled(QStringLiteral("AAusschlPruefen"), [this] { m_exclusionCheck.AAusschlPruefenExecute(false); });
    });

    // A freshly loaded list is brought up to date: fully when the project asks for it, else
    // only its states and totals.
    connect(&workspace, &Workspace::fileListLoaded, this, [this](bool check) {
        if (check)
            AAktualisierenExecute(false);
        else
            m_check.CheckSendDelete();
    });
    connect(&workspace, &Workspace::progressChanged, this, [this](int percent, bool visible) {
        m_statusBar.progressBar()->setValue(percent);
        m_statusBar.progressBar()->setTextVisible(visible);
    });
    connect(&workspace, &Workspace::totalsChanged, this, [this] {
        m_statusBar.setPanelText(MainStatusBar::Tasks, totalstexts::taskCount(m_workspace.fileList().totals));
    });
    connect(&workspace, &Workspace::scrollToTopRequested, this, [this] {
        if (m_view.model()->rowCount() > 0)
            m_view.scrollToTop();
    });
}

void FileListController::runDisabled(const QString &actionName, const std::function<void()> &work)
{
    QAction *action = m_actions.action(actionName);
    action->setEnabled(false);
    work();
    action->setEnabled(true);
}

void FileListController::AAktualisierenExecute(bool ask)
{
    QAction *action = m_actions.action(QStringLiteral("AAktualisieren"));
    action->setEnabled(false);
    m_view.setUpdatesEnabled(false);
    const bool upload = m_check.AAktualisierenExecute(m_search, ask);
    m_view.setUpdatesEnabled(true);
    action->setEnabled(true);
    if (upload)
        m_actions.execute(QStringLiteral("ADateiListeSenden"));
}

} // namespace loftwing
