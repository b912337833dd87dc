#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QMainWindow;
class QMenu;

namespace loftwing {

class ChangeCheck;
class FileListView;
class ListActions;
class MainActions;
class Messages;
class ViewSelection;
class Workspace;

// The menus and mouse and key handling of the file list: the list's context menu
// ("popDateiListe"), the column header menu ("popDateilisteHeader"), the marking and sorting
// commands of the tool bar's "Aktionen" menu ("popupJobs"), sorting by a column click with the
// header arrow, Escape clearing the selection, the entries' tooltips and the status summary of
// the list header's button. It puts the view's selection into the workspace for the list
// operations. One object does all of this wiring for the main window.
class FileListMenus : public QObject
{
    Q_OBJECT
public:
    // What a command needs selected to be enabled when its menu opens.
    enum class SelectionNeed { Nothing, Some, ExactlyOne };

    FileListMenus(Workspace &workspace, Messages &messages, ChangeCheck &check, MainActions &actions,
                  FileListView &view, QMainWindow &window);
    ~FileListMenus() override;

    ListActions &listActions() { return *m_listActions; }
    QMenu *contextMenu() const { return m_contextMenu; }
    QMenu *headerMenu() const { return m_headerMenu; }
    QMenu *jobsMenu() const { return m_jobsMenu; }

    // Places for the commands of other parts of the program:
    // in the context menu before the marking commands (viewing, upload, the desktop's menu),
    void addContextCommand(QAction *action, SelectionNeed need);
    // in the context menu's "Dateien löschen" (deleting the local files), shown once filled,
    void addFileDeleteCommand(QAction *action);
    // "Dateien löschen" > "lokal" (the entries leave the list) and "lokal und vom Server" (the
    // entries stay, their server copies are deleted by the next upload run): after the question,
    // the local files of the selected entries go to the trash.
    void deleteLocalFilesOfSelected(bool alsoOnServer);
    // at the top of "Aktionen" (send, download, delete, attributes).
    void addJobsCommand(QAction *action, SelectionNeed need);

    // What the running upload has sent so far, for the status summary; none by default.
    void setBytesSentInRun(std::function<qint64()> source) { m_bytesSentInRun = std::move(source); }

    // Opens the context menu at a position on the screen, which it remembers.
    void popupContextMenu(const QPoint &globalPosition);

    // Selection by age: asks for the number of days, selects, reports and opens the context menu.
    void markByAge();
    // Selection by extension: offers the list's extensions and selects the chosen ones.
    void markByExtension();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct NeedingAction
    {
        QPointer<QAction> action;
        SelectionNeed need;
    };

    void registerHandlers();
    void buildContextMenu();
    void buildHeaderMenu();
    void fillJobsMenu();
    QMenu *buildStatusMenu(QWidget *parent, bool withAllEntries);
    // Adds an action of the main window to a menu; with a caption of its own the menu shows a
    // separate item that runs the action and follows its enabled state.
    QAction *addCommand(QMenu *menu, const char *name, const QString &caption = {});
    void beforeContextMenuShows();
    void beforeJobsMenuShows();
    void applyNeeds(const QList<NeedingAction> &actions);
    void setEnabled(QAction *action, bool enabled);
    void runDisabled(const QString &name, const std::function<void()> &work);
    void showSortIndicator();
    bool showEntryTooltip(QEvent *event);
    // The list presentation returns to a selection of its own when the view's goes.
    void releaseSelection();

    Workspace &m_workspace;
    Messages &m_messages;
    MainActions &m_actions;
    FileListView &m_view;
    QWidget *m_viewport = nullptr;
    QMainWindow &m_window;
    std::unique_ptr<ViewSelection> m_selection;
    ListActions *m_listActions = nullptr;

    QMenu *m_contextMenu = nullptr;
    QMenu *m_contextStatusMenu = nullptr;
    QMenu *m_fileDeleteMenu = nullptr;
    QMenu *m_removeMenu = nullptr;
    QAction *m_contextCommandsEnd = nullptr;
    QMenu *m_headerMenu = nullptr;
    QMenu *m_jobsMenu = nullptr;
    QMenu *m_jobsStatusMenu = nullptr;
    QAction *m_jobsCommandsEnd = nullptr;
    QList<NeedingAction> m_contextNeeds;
    QList<NeedingAction> m_jobsNeeds;
    QPoint m_contextMenuPosition;
    bool m_contextMenuOpened = false;
    std::function<qint64()> m_bytesSentInRun;
};

} // namespace loftwing
