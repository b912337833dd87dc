/*
 * Builds the file list's context menu, its header menu and the main window's jobs menu, and
 * registers their command handlers on MainActions. The handlers delegate to a ListActions object
 * that this class creates. A ViewSelection is installed as the presentation's selection and
 * withdrawn when the view or this object goes away. Other parts add commands through
 * addContextCommand and addJobsCommand with a SelectionNeed, and each menu enables its entries
 * from the selection count just before it shows. Event filters on the view and its viewport give
 * entry tooltips and clear the selection on Escape, and the header's sort arrow follows the
 * presentation's sort state.
 */
#include "gui/filelist/filelistmenus.h"

#include "core/base/fileops.h"
#include "core/base/messages.h"
#include "core/filelist/listactions.h"
#include "core/workspace/workspace.h"
#include "gui/filelist/extensionchoicedialog.h"
#include "gui/filelist/filelistmodel.h"
#include "gui/filelist/filelistview.h"
#include "gui/filelist/viewselection.h"
#include "gui/mainwindow/headerpanel.h"
#include "gui/mainwindow/mainactions.h"

#include <QAction>
#include <QFileInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

namespace loftwing {

namespace {

// Where the context menu opens after a selection by age: from the list's top left corner.
constexpr QPoint kMenuAfterSelectionOffset{200, 6};

} // namespace

// m_selection is created in the initialiser list, so it exists before it is handed to the
// presentation.
FileListMenus::FileListMenus(Workspace &workspace, Messages &messages, ChangeCheck &check, MainActions &actions,
                             FileListView &view, QMainWindow &window)
    : QObject(&window), m_workspace(workspace), m_messages(messages), m_actions(actions), m_view(view),
      m_window(window), m_selection(std::make_unique<ViewSelection>(view))
{
    ListPresentation &presentation = workspace.listPresentation();
    // Parented to this object, so it is deleted together with the menus.
    m_listActions = new ListActions(workspace.fileList(), presentation, workspace.runControl(), workspace, workspace,
                                    messages, check, this);
    // From here on, the presentation reads the selection through this view-backed object until
    // releaseSelection.
    presentation.setSelection(m_selection.get());
    // The view can die before this object, which hangs on the window. The selection is withdrawn
    // then, so the presentation does not keep the dead view's selection.
    connect(&view, &QObject::destroyed, this, [this] { releaseSelection(); });

    // Handlers come before the menus. Per setEnabled below, an action stays disabled until it has
    // a handler, and addCommand copies the enabled state at that point.
    registerHandlers();
    buildContextMenu();
    buildHeaderMenu();
    fillJobsMenu();

    // The request gives a viewport position, which is mapped to screen coordinates for the popup.
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { popupContextMenu(m_view.viewport()->mapToGlobal(position)); });
    // The view gets key presses; tooltip events arrive at the viewport, so it is filtered too.
    view.installEventFilter(this);
    m_viewport = view.viewport();
    m_viewport->installEventFilter(this);

    QHeaderView *header = view.header();
    // Clicks on sections only reach sortByColumn when sections are clickable.
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        m_listActions->sortByColumn(section);
        // A click on a short list sorts nothing, but the header must not show an arrow of its own.
        showSortIndicator();
    });
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this,
            [this, header](const QPoint &position) { m_headerMenu->popup(header->mapToGlobal(position)); });
    // The arrow is redrawn each time the sort state changes, and once now for the initial state.
    connect(&presentation, &ListPresentation::sortStateChanged, this, &FileListMenus::showSortIndicator);
    showSortIndicator();

    connect(m_listActions, &ListActions::listFocusRequested, this, [this] { m_view.setFocus(); });

    // The header panel is optional. The bytes callback may be unset, and then 0 is passed.
    if (auto *listHeader = window.findChild<HeaderPanel *>(QStringLiteral("fileListHeader"))) {
        connect(listHeader, &HeaderPanel::rightButtonClicked, this,
                [this] { m_listActions->showStatusSummary(m_bytesSentInRun ? m_bytesSentInRun() : 0); });
    }
}

FileListMenus::~FileListMenus()
{
    // Released here as well, in case the view still exists.
    releaseSelection();
}

void FileListMenus::releaseSelection()
{
    ListPresentation &presentation = m_workspace.listPresentation();
    // Only our own selection is removed, so one installed later by someone else is left in place.
    if (&presentation.selection() == m_selection.get())
        presentation.setSelection(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Commands

void FileListMenus::runDisabled(const QString &name, const std::function<void()> &work)
{
    // Same pattern as the controller: the action is re-enabled unconditionally once the work
    // returns.
    QAction *action = m_actions.action(name);
    action->setEnabled(false);
    work();
    action->setEnabled(true);
}

void FileListMenus::registerHandlers()
{
    ListActions &list = *m_listActions;
    // Registers a handler that runs its work through runDisabled under the action's own name. The
    // work is captured by value.
    const auto disabledWhileRunning = [this](const char *name, std::function<void()> work) {
        const QString actionName = QLatin1String(name);
        m_actions.setHandler(actionName, [this, actionName, work] { runDisabled(actionName, work); });
    };
    disabledWhileRunning("markAlwaysSend", [&list] { list.markAlwaysSend(); });
    disabledWhileRunning("markIgnored", [&list] { list.markIgnored(); });
    disabledWhileRunning("treatAsSent", [&list] { list.treatAsSent(); });
    disabledWhileRunning("treatAsNotSent", [&list] { list.treatAsNotSent(); });
    disabledWhileRunning("removeMarkedEntries", [&list] { list.removeSelected(); });
    disabledWhileRunning("removeLostFiles", [&list] { list.removeLostFiles(); });
    disabledWhileRunning("removeFolderEntries", [&list] { list.removeFolderOfSelected(); });
    disabledWhileRunning("checkFileNames", [&list] { list.selectDoubtfulNames(); });
    disabledWhileRunning("deleteListedLocally", [this] { deleteLocalFilesOfSelected(false); });
    disabledWhileRunning("deleteListedEverywhere", [this] { deleteLocalFilesOfSelected(true); });
    m_actions.setHandler(QStringLiteral("selectAll"), [this] {
        m_listActions->selectAll();
        // The menu the command came from has closed by now; it opens again where it was.
        QTimer::singleShot(0, this, [this] {
            popupContextMenu(m_contextMenuOpened ? m_contextMenuPosition
                                                 : m_view.mapToGlobal(kMenuAfterSelectionOffset));
        });
    });

    // These handlers run without disabling their action.
    const auto plain = [this](const char *name, std::function<void()> work) {
        m_actions.setHandler(QLatin1String(name), std::move(work));
    };
    plain("treatAllAsSent", [&list] { list.treatAllAsSent(); });
    plain("treatAllAsNotSent", [&list] { list.treatAllAsNotSent(); });
    plain("markChangedWithinDays", [this] { markByAge(); });
    plain("markByExtension", [this] { markByExtension(); });
    plain("sortByState", [&list] { list.sortWorkFirst(); });
    plain("sortByFileName", [&list] { list.sortByFileName(); });
    plain("sortByExtension", [&list] { list.sortByExtension(); });
    plain("sortMenu", [&list] { list.showSortInfo(); });
    // Both sort entries show the same sort information.
    plain("sortList", [&list] { list.showSortInfo(); });
}

void FileListMenus::markByAge()
{
    // When ListActions declines to start, no question is asked.
    if (!m_listActions->beginSelectionByAge())
        return;
    bool answered = false;
    const QString answer = QInputDialog::getText(&m_window, QStringLiteral("Bitte Anzahl der Tage angeben"),
                                                 QStringLiteral("Wie viele Tage ?"), QLineEdit::Normal, QString(),
                                                 &answered);
    // Cancelling gives the empty default, which is no number either.
    const std::optional<int> days = ListActions::daysFromAnswer(answered ? answer : QString());
    if (!days)
        return;
    // With nothing selected, neither the message nor the menu appears.
    const qsizetype count = m_listActions->selectChangedWithin(*days);
    if (count == 0)
        return;
    m_messages.showInformation(ListActions::selectionByAgeText(count));
    // The context menu opens at the fixed offset, so the user can act on the new selection
    // straight away.
    popupContextMenu(m_view.mapToGlobal(kMenuAfterSelectionOffset));
}

void FileListMenus::markByExtension()
{
    // An empty list or one without extensions shows no dialog.
    if (m_workspace.fileList().isEmpty())
        return;
    const QStringList extensions = m_listActions->collectExtensions();
    if (extensions.isEmpty())
        return;
    // The dialog lives on the stack and exec() blocks. Cancelling leaves the selection unchanged.
    ExtensionChoiceDialog dialog(extensions, &m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_listActions->selectByExtensions(dialog.checkedExtensions());
}

// ---------------------------------------------------------------------------------------------
// Menus

QAction *FileListMenus::addCommand(QMenu *menu, const char *name, const QString &caption)
{
    QAction *source = m_actions.action(QLatin1String(name));
    // With no caption, the shared action itself goes into the menu, with its own text and state.
    if (caption.isEmpty()) {
        menu->addAction(source);
        return source;
    }
    // With a custom caption, a menu-owned copy is made. It mirrors the source's enabled state via
    // changed and runs the same handler through execute.
    auto *item = new QAction(caption, menu);
    // The suffix keeps the copy's object name different from the source's.
    item->setObjectName(QLatin1String(name) + QStringLiteral("Item"));
    item->setStatusTip(source->statusTip());
    item->setEnabled(source->isEnabled());
    connect(source, &QAction::changed, item, [source, item] { item->setEnabled(source->isEnabled()); });
    const QString actionName = QLatin1String(name);
    connect(item, &QAction::triggered, this, [this, actionName] { m_actions.execute(actionName); });
    menu->addAction(item);
    return item;
}

QMenu *FileListMenus::buildStatusMenu(QWidget *parent, bool withAllEntries)
{
    // Shared by the context and jobs menus. Only the context menu asks for the all-entries
    // commands here; the jobs menu adds them at top level instead.
    auto *menu = new QMenu(QStringLiteral("Status ändern"), parent);
    addCommand(menu, "markAlwaysSend", QStringLiteral("Unabhängig vom Prüfergebnis immer senden"));
    addCommand(menu, "markIgnored");
    menu->addSeparator();
    addCommand(menu, "treatAsSent");
    addCommand(menu, "treatAsNotSent");
    if (withAllEntries) {
        menu->addSeparator();
        addCommand(menu, "treatAllAsSent");
        addCommand(menu, "treatAllAsNotSent");
    }
    return menu;
}

void FileListMenus::buildContextMenu()
{
    // Parented to the view, so it is destroyed with it.
    m_contextMenu = new QMenu(&m_view);
    m_contextMenu->setObjectName(QStringLiteral("popDateiListe"));

    m_contextStatusMenu = buildStatusMenu(m_contextMenu, true);
    m_contextStatusMenu->setObjectName(QStringLiteral("iStatusAendern"));
    m_contextMenu->addMenu(m_contextStatusMenu);

    // Deleting the local files themselves; its commands belong to another part of the program.
    m_fileDeleteMenu = new QMenu(QStringLiteral("Dateien löschen"), m_contextMenu);
    m_fileDeleteMenu->setObjectName(QStringLiteral("iDateienLoeschen"));
    // Hidden until addFileDeleteCommand puts an action in it and shows it.
    m_contextMenu->addMenu(m_fileDeleteMenu)->setVisible(false);
    addFileDeleteCommand(m_actions.action(QStringLiteral("deleteListedLocally")));
    addFileDeleteCommand(m_actions.action(QStringLiteral("deleteListedEverywhere")));

    m_removeMenu = new QMenu(QStringLiteral("Aus der Dateiliste entfernen"), m_contextMenu);
    m_removeMenu->setObjectName(QStringLiteral("iAusListeEntfernen"));
    addCommand(m_removeMenu, "removeMarkedEntries");
    addCommand(m_removeMenu, "removeLostFiles");
    addCommand(m_removeMenu, "removeFolderEntries");
    m_contextMenu->addMenu(m_removeMenu);

    // Commands of other parts go between these separators (adjacent separators collapse).
    m_contextMenu->addSeparator();
    // Kept as the insertion point: addContextCommand inserts before it, between the two
    // separators.
    m_contextCommandsEnd = m_contextMenu->addSeparator();

    addCommand(m_contextMenu, "selectAll");
    addCommand(m_contextMenu, "markChangedWithinDays");
    addCommand(m_contextMenu, "markByExtension");
    addCommand(m_contextMenu, "checkFileNames");
    m_contextMenu->addSeparator();
    addCommand(m_contextMenu, "sortByState");
    addCommand(m_contextMenu, "sortMenu");
    m_contextMenu->addSeparator();
    addCommand(m_contextMenu, "saveListButton");

    // Enabling by selection happens each time, just before the menu appears.
    connect(m_contextMenu, &QMenu::aboutToShow, this, &FileListMenus::beforeContextMenuShows);
}

void FileListMenus::buildHeaderMenu()
{
    m_headerMenu = new QMenu(m_view.header());
    m_headerMenu->setObjectName(QStringLiteral("popDateilisteHeader"));
    addCommand(m_headerMenu, "sortByState");
    addCommand(m_headerMenu, "sortByFileName");
    addCommand(m_headerMenu, "sortByExtension");
    m_headerMenu->addSeparator();
    addCommand(m_headerMenu, "sortList");
}

void FileListMenus::fillJobsMenu()
{
    // An existing jobs menu in the window is reused; otherwise one is created under the same name.
    m_jobsMenu = m_window.findChild<QMenu *>(QStringLiteral("popupJobs"));
    if (!m_jobsMenu) {
        m_jobsMenu = new QMenu(QStringLiteral("Aktionen"), &m_window);
        m_jobsMenu->setObjectName(QStringLiteral("popupJobs"));
    }
    // The transfer commands come first; they are inserted before this separator.
    m_jobsCommandsEnd = m_jobsMenu->addSeparator();

    // False here, because the all-entries commands follow directly in the jobs menu itself.
    m_jobsStatusMenu = buildStatusMenu(m_jobsMenu, false);
    m_jobsStatusMenu->setObjectName(QStringLiteral("iJobsStatusAendern"));
    m_jobsMenu->addMenu(m_jobsStatusMenu);
    addCommand(m_jobsMenu, "treatAllAsSent");
    addCommand(m_jobsMenu, "treatAllAsNotSent");
    m_jobsMenu->addSeparator();
    addCommand(m_jobsMenu, "markChangedWithinDays");
    addCommand(m_jobsMenu, "markByExtension");
    addCommand(m_jobsMenu, "checkFileNames");
    m_jobsMenu->addSeparator();
    addCommand(m_jobsMenu, "sortByState");
    addCommand(m_jobsMenu, "sortByFileName");
    addCommand(m_jobsMenu, "sortByExtension");
    addCommand(m_jobsMenu, "sortList");

    connect(m_jobsMenu, &QMenu::aboutToShow, this, &FileListMenus::beforeJobsMenuShows);
    // The toolbar button is enabled only once the menu is filled.
    if (auto *button = m_window.findChild<QToolButton *>(QStringLiteral("tbAktionen")))
        button->setEnabled(true);
}

void FileListMenus::addContextCommand(QAction *action, SelectionNeed need)
{
    // Inserting before the marker keeps commands in the order they were added. The need is kept
    // for applyNeeds.
    m_contextMenu->insertAction(m_contextCommandsEnd, action);
    m_contextNeeds.append({action, need});
}

void FileListMenus::addFileDeleteCommand(QAction *action)
{
    m_fileDeleteMenu->addAction(action);
    // The submenu becomes visible with its first action.
    m_fileDeleteMenu->menuAction()->setVisible(true);
}

void FileListMenus::deleteLocalFilesOfSelected(bool alsoOnServer)
{
    // Without a selection, nothing is asked or deleted.
    if (m_selection->isEmpty())
        return;
    const QString question = alsoOnServer ? QStringLiteral("Sollen die lokalen und Server Dateien wirklich gelöscht werden ?")
                                          : QStringLiteral("Sollen die lokalen Dateien wirklich gelöscht werden ?");
    if (!m_messages.confirmDeletion(question))
        return;
    const QString root = m_workspace.project().rootFolder;
    // The local paths are built from the project's root folder.
    const QStringList paths = m_listActions->localPathsOfSelected(root);
    // Into the trash, so that a slip can be undone from the desktop's trash.
    QStringList failed;
    for (const QString &path : paths) {
        // Paths that no longer exist are skipped, not counted as failures. Only a failed trash
        // move is recorded.
        if (QFileInfo::exists(path) && !fileops::moveToTrash({path}))
            failed.append(path);
    }
    // Whether or not moves failed, the entries are either marked for server deletion or removed
    // from the list.
    if (alsoOnServer)
        m_listActions->markSelectedForServerDeletion(root);
    else
        m_listActions->removeSelected();
    // The warning lists each failed path on its own line.
    if (!failed.isEmpty())
        m_messages.showWarning(QStringLiteral("Diese Dateien konnten nicht in den Papierkorb verschoben werden:\n")
                               + failed.join(u'\n'));
}

void FileListMenus::addJobsCommand(QAction *action, SelectionNeed need)
{
    // Same scheme as addContextCommand, using the jobs menu's marker.
    m_jobsMenu->insertAction(m_jobsCommandsEnd, action);
    m_jobsNeeds.append({action, need});
}

// Actions known to MainActions are switched through it by object name. Any other action is set
// directly.
void FileListMenus::setEnabled(QAction *action, bool enabled)
{
    // An action of the main window stays disabled until it has a handler.
    if (m_actions.all().contains(action))
        m_actions.setEnabledWhen(action->objectName(), enabled);
    else
        action->setEnabled(enabled);
}

void FileListMenus::applyNeeds(const QList<NeedingAction> &actions)
{
    // The count is read once for all entries.
    const qsizetype selected = m_selection->count();
    for (const NeedingAction &entry : actions) {
        // Entries whose action is null are skipped.
        if (!entry.action)
            continue;
        switch (entry.need) {
        case SelectionNeed::Nothing: break;
        case SelectionNeed::Some: setEnabled(entry.action, selected > 0); break;
        // Example: with two entries selected, Some enables its action and ExactlyOne disables its
        // own.
        case SelectionNeed::ExactlyOne: setEnabled(entry.action, selected == 1); break;
        }
    }
}

void FileListMenus::beforeContextMenuShows()
{
    const bool selected = !m_selection->isEmpty();
    m_contextStatusMenu->menuAction()->setEnabled(selected);
    m_fileDeleteMenu->menuAction()->setEnabled(selected);
    // Removing marked entries is a shared action, so it is switched through MainActions as well.
    m_actions.setEnabledWhen(QStringLiteral("removeMarkedEntries"), selected);
    applyNeeds(m_contextNeeds);
}

void FileListMenus::beforeJobsMenuShows()
{
    // Only the status submenu depends on the selection here; the rest follows the registered
    // needs.
    m_jobsStatusMenu->menuAction()->setEnabled(!m_selection->isEmpty());
    applyNeeds(m_jobsNeeds);
}

void FileListMenus::popupContextMenu(const QPoint &globalPosition)
{
    // Remembered so the select-all handler can reopen the menu at the same place.
    m_contextMenuPosition = globalPosition;
    m_contextMenuOpened = true;
    m_contextMenu->popup(globalPosition);
}

// ---------------------------------------------------------------------------------------------
// Header, keys and tooltips

void FileListMenus::showSortIndicator()
{
    const ListSortState &state = m_workspace.listPresentation().sortState();
    QHeaderView *header = m_view.header();
    // The arrow shows only when the state asks for it and the column is a real model column; for
    // example, column -1 hides it.
    const bool shown = state.arrowShown && state.column >= 0 && state.column < FileListModel::ColumnCount;
    header->setSortIndicatorShown(shown);
    if (shown)
        header->setSortIndicator(state.column, state.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

bool FileListMenus::showEntryTooltip(QEvent *event)
{
    // The caller passes only ToolTip events, which arrive as QHelpEvent.
    auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = m_view.indexAt(help->pos());
    const FileList &list = m_workspace.fileList();
    // A tooltip needs the pointer option checked and a row inside the file list, since model rows
    // index the list directly. Otherwise any tooltip is hidden and the event is consumed, so no
    // default tooltip appears.
    if (!m_actions.action(QStringLiteral("fileNamesAtPointer"))->isChecked() || !index.isValid() || index.row() >= list.size()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    const QString text = ListActions::tooltipText(m_workspace.project().rootFolder, list.at(index.row()));
    // The tooltip closes once the pointer leaves that entry's rectangle.
    QToolTip::showText(help->globalPos(), text, m_view.viewport(), m_view.visualRect(index));
    return true;
}

bool FileListMenus::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by the pointer kept at the start: the view may be half destroyed when its
    // viewport's last events arrive.
    if (watched == m_viewport && event->type() == QEvent::ToolTip)
        return showEntryTooltip(event);
    // Escape without modifiers clears the selection and is consumed; all other keys pass on.
    if (watched == &m_view && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            m_selection->clear();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace loftwing
