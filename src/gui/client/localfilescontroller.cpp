/*
 * Wires the local-file commands of the client mode to the panel and the desktop. The constructor
 * registers handlers under action names with MainActions. A context menu on a local pane adds
 * those actions and fixes their target when the menu opens, while a run without the menu takes the
 * target from the focused pane. The search asks for a name mask, runs below the selected folder
 * with the workspace held busy, and shows only complete results in a dialog whose row commands
 * lead back into showLocalFile or the desktop program.
 */
#include "gui/client/localfilescontroller.h"

#include "core/base/busyguard.h"
#include "core/base/messages.h"
#include "core/base/textforms.h"
#include "core/base/textprompt.h"
#include "core/workspace/workspace.h"
#include "gui/client/clientpanel.h"
#include "gui/client/filepanemodel.h"
#include "gui/client/searchresultsdialog.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/widgets/desktopfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTreeView>

#include <utility>

namespace loftwing {

namespace {
// Action names used both when registering handlers and when adding the actions to menus, so the
// two uses must stay equal.
const QString kOpen = QStringLiteral("openLocalWith");
const QString kShow = QStringLiteral("showLocalInFileManager");
} // namespace

LocalFilesController::LocalFilesController(Workspace &workspace, Messages &messages, TextPrompt &prompt,
                                           MainActions &actions, ClientPanel &panel, DesktopFiles &desktop,
                                           QObject *parent)
    : QObject(parent), m_workspace(workspace), m_messages(messages), m_prompt(prompt), m_actions(actions),
      m_panel(panel), m_desktop(desktop)
{
    actions.setHandler(QStringLiteral("searchLocal"), [this] { search(); });
    actions.setHandler(kOpen, [this] { openWithDefaultProgram(takeTarget()); });
    actions.setHandler(kShow, [this] { showInFileManager(takeTarget()); });
}

void LocalFilesController::search()
{
    // Nothing to search without a selected folder, and no second search while one runs or while
    // the workspace is busy with another operation.
    if (m_panel.localFolder().isEmpty() || m_searching || m_workspace.isBusy())
        return;
    // The prompt is prefilled with "*"; a cancelled prompt ends the command here.
    QString answer = QStringLiteral("*");
    if (!m_prompt.askText(QStringLiteral("Dateiname angeben"), QStringLiteral("Bitte geben Sie den Dateinamen ein"),
                          false, answer))
        return;
    // A stopped search shows nothing: its list would be taken for all there is.
    if (const LocalSearchResult found = searchLocalFolder(answer); found.complete)
        showSearchResults(found);
}

LocalSearchResult LocalFilesController::searchLocalFolder(const QString &patterns)
{
    const QString folder = m_panel.localFolder();
    // The guards are repeated because this method is public and may be called without going
    // through search().
    if (folder.isEmpty() || m_searching || m_workspace.isBusy())
        return {};
    // m_searching stays set for the whole search, so a call that arrives before it ends returns an
    // empty result.
    m_searching = true;
    BusyGuard busy(m_workspace);
    LocalSearchResult found = LocalFileSearch(m_workspace.runControl(), m_workspace).search(folder, patterns);
    m_searching = false;
    return found;
}

void LocalFilesController::showSearchResults(const LocalSearchResult &found)
{
    QList<FoundFileRow> rows;
    rows.reserve(found.files.size());
    for (const FoundLocalFile &file : found.files)
        rows.append({file.path, textforms::fileTimestamp(file.modifiedSeconds), file.size, QString()});
    auto *dialog = new SearchResultsDialog(QStringLiteral(" Im lokalen Ordner gefundene Dateien"), rows, found.totalSize,
                                           m_panel.window());
    // The dialog opens without blocking and deletes itself when closed; its row commands call back
    // into this controller.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addRowCommand(QStringLiteral("Im Ordner zeigen"), [this](const QString &path) { showLocalFile(path); });
    dialog->addRowCommand(QStringLiteral("Öffnen mit …"), [this](const QString &path) { openWithDefaultProgram(path); });
    dialog->open();
}

void LocalFilesController::showLocalFile(const QString &path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return;
    // Selecting the folder and refilling the list right away means the file list holds that
    // folder's files before it is searched by name.
    m_panel.selectLocalFolder(file.absolutePath());
    m_panel.fillLocalFiles();
    const FilePaneModel &model = m_panel.localFileModel();
    for (int row = 0; row < model.rowCount(); ++row) {
        // Names are compared exactly, letter case included; when no row matches, the list stays as
        // filled with nothing selected.
        if (model.row(row).name != file.fileName())
            continue;
        QTreeView *list = m_panel.localFiles();
        const QModelIndex index = model.index(row, 0);
        list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        list->scrollTo(index);
        return;
    }
}

void LocalFilesController::addMenuEntries(QWidget *pane, QMenu *menu)
{
    if (pane != m_panel.localTree() && pane != m_panel.localFiles())
        return;
    menu->addSeparator();
    if (pane == m_panel.localTree())
        menu->addAction(m_actions.action(QStringLiteral("searchLocal")));
    // The target is fixed as the menu opens, so a selection change while the menu is open does not
    // change what the command acts on.
    m_menuTarget = targetIn(pane);
    for (const QString &name : {kOpen, kShow}) {
        // Both entries are disabled when there is no target, that is, when no local folder is
        // selected.
        m_actions.setEnabledWhen(name, !m_menuTarget.isEmpty());
        menu->addAction(m_actions.action(name));
    }
}

QString LocalFilesController::targetIn(const QWidget *pane) const
{
    const QString folder = m_panel.localFolder();
    // The tree, and the list while no folder is selected, act on the folder value itself.
    if (pane != m_panel.localFiles() || folder.isEmpty())
        return folder;
    const QTreeView *list = m_panel.localFiles();
    QModelIndexList rows = list->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return folder;
    const QModelIndex current = list->currentIndex();
    // The current row wins when it is selected, else the first row selectedRows lists. Rows 2 and
    // 5 selected with the cursor on 5 give 5; with the cursor on unselected row 3 they give the
    // first listed row.
    const int row = current.isValid() && list->selectionModel()->isRowSelected(current.row()) ? current.row()
                                                                                               : rows.first().row();
    return QDir(folder).filePath(m_panel.localFileModel().row(row).name);
}

QString LocalFilesController::takeTarget()
{
    // Without a menu (the command run by name), the pane with the focus decides.
    QString target = std::exchange(m_menuTarget, QString());
    // The menu target is cleared as it is taken, so a later run by shortcut never acts on a stale
    // menu target.
    if (target.isEmpty())
        target = targetIn(m_panel.localFiles()->hasFocus() ? m_panel.localFiles() : m_panel.localTree());
    return target;
}

void LocalFilesController::openWithDefaultProgram(const QString &path)
{
    // An empty path does nothing; the warning appears only when the desktop call reports failure.
    if (path.isEmpty() || m_desktop.openWithDefaultProgram(path))
        return;
    m_messages.showWarning(QStringLiteral("Es ließ sich kein Programm starten, das\n") + path
                           + QStringLiteral("\nöffnet. Ist auf dem Desktop eines für diese Art Datei eingerichtet?"));
}

void LocalFilesController::showInFileManager(const QString &path)
{
    if (path.isEmpty() || m_desktop.showInFileManager(path))
        return;
    m_messages.showWarning(QStringLiteral("Es ließ sich kein Dateimanager starten, der\n") + path
                           + QStringLiteral("\nzeigt. Ist auf dem Desktop einer eingerichtet?"));
}

} // namespace loftwing
