/*
 * Carries out the client mode's operations other than transfers: deleting, making and renaming
 * server folders and files, letter case and permission changes, FTP commands and the raw listing,
 * moving local files and folders to the trash, and synchronizing the two shown folders. The
 * constructor routes in-place name edits from the three pane models through queued connections,
 * registers a handler for each action name and sets up the Delete shortcuts and the trash button
 * as a drop target, whose drag events come through eventFilter. Server work runs through the
 * session's request or runRequest, with the workspace's abort flag cleared before and after longer
 * runs. Afterwards the server side is read again either at once through
 * ClientController::reloadServer or through m_reloadLater once control is back in the event loop.
 */
#include "gui/client/clientoperationscontroller.h"

#include "core/base/fileops.h"
#include "core/base/messages.h"
#include "core/base/pathtext.h"
#include "core/base/textforms.h"
#include "core/base/textprompt.h"
#include "core/client/foldersync.h"
#include "core/client/remotedeletion.h"
#include "core/client/remotenames.h"
#include "core/client/typedcommand.h"
#include "core/filelist/transferlist.h"
#include "core/ftp/ftpclient.h"
#include "core/ftp/ftpreplyparser.h"
#include "core/remote/remotelisting.h"
#include "core/sftp/sftpclient.h"
#include "core/transfer/serversession.h"
#include "core/transfer/transferprogress.h"
#include "core/workspace/workspace.h"
#include "gui/client/clientcontroller.h"
#include "gui/client/clientpanel.h"
#include "gui/client/filepanemodel.h"
#include "gui/client/permissionsdialog.h"
#include "gui/client/serverfoldermodel.h"
#include "gui/client/shownfoldersource.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/transfer/sessioncontroller.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMenu>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace loftwing {

namespace {

// The names a delete question is about, below the question: the first ten, then how many more.
QString namesForQuestion(const QStringList &names)
{
    // Example: with 13 names the text holds ten name lines and then "... und 3 weitere"; each name
    // goes through ftp::escapeControlCharacters, as the raw listing lines do.
    constexpr qsizetype kShown = 10;
    // The leading newline, with the newline before each name, leaves one empty line between the
    // question and the names.
    QString text = QStringLiteral("\n");
    for (qsizetype i = 0; i < names.size() && i < kShown; ++i)
        text += u'\n' + ftp::escapeControlCharacters(names.at(i));
    if (names.size() > kShown)
        text += QStringLiteral("\n... und %1 weitere").arg(names.size() - kShown);
    return text;
}

// The selected rows of a view in list order.
QList<int> selectedRowsOf(const QTreeView *view)
{
    // selectedRows comes in selection order, not row order; callers that remove rows reverse this
    // sorted list.
    QList<int> rows;
    for (const QModelIndex &index : view->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Builds the name and size pairs that foldersync compares: each row's size is parsed back from its
// shown size text, and an empty size text counts as 0.
QList<SyncFile> syncFilesOf(const FilePaneModel &model)
{
    QList<SyncFile> files;
    files.reserve(model.rowCount());
    for (const FilePaneRow &row : model.rows())
        files.append({row.name, row.sizeText.isEmpty() ? 0 : textforms::sizeOfText(row.sizeText)});
    return files;
}

// Shown through showFolderSelectionHint when a folder action finds no suitable selection in the
// server folder list.
const QString kFolderSelectionHint = QStringLiteral(
    "Für diese Aktion muss ein Ordner markiert sein!\r\rMarkieren Sie bitte zuerst mit der linken Maustaste einen oder "
    "\rmehrere Ordner und rufen die Aktion bitte erneut auf.");
// Shown on its own for a single failed row, or with a question whether to go on when several rows
// are changed.
const QString kPermissionsFailed = QStringLiteral("Attribute konnten nicht geändert werden.");

} // namespace

// The collaborators are held as references, so each of them must outlive this controller.
ClientOperationsController::ClientOperationsController(Workspace &workspace, Messages &messages, TextPrompt &prompt,
                                                       MainActions &actions, SessionController &session,
                                                       ClientPanel &panel, ClientController &client, QObject *parent)
    : QObject(parent), m_workspace(workspace), m_messages(messages), m_prompt(prompt), m_actions(actions),
      m_session(session), m_panel(panel), m_client(client)
{
    // Only one reload is pending at a time: start() on a running timer restarts it, so several
    // renames handled in one pass of the event loop lead to a single reload.
    m_reloadLater = new QTimer(this);
    m_reloadLater->setSingleShot(true);
    m_reloadLater->setInterval(0);
    connect(m_reloadLater, &QTimer::timeout, this, [this] {
        // By the time the timer fires the window may have gone back to the file list, and then no
        // server reload is made.
        if (!m_workspace.isFileListMode())
            m_client.reloadServer();
    });

    // Names are edited in place: F2 or a click on the name of a row that is already selected.
    for (QTreeView *list : {m_panel.serverFolders(), m_panel.serverFiles(), m_panel.localFiles()})
        list->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    m_panel.serverFolderModel().setNamesEditable(true);
    m_panel.serverFileModel().setNamesEditable(true);
    m_panel.localFileModel().setNamesEditable(true);
    // Queued: the editor closes first. A rename waits on the server and lets the window handle
    // events meanwhile, which must not reach an editor in the middle of closing.
    connect(&m_panel.serverFolderModel(), &ServerFolderModel::nameEdited, this,
            &ClientOperationsController::renameServerFolder, Qt::QueuedConnection);
    connect(&m_panel.serverFileModel(), &FilePaneModel::nameEdited, this,
            &ClientOperationsController::renameServerFile, Qt::QueuedConnection);
    connect(&m_panel.localFileModel(), &FilePaneModel::nameEdited, this,
            &ClientOperationsController::renameLocalFile, Qt::QueuedConnection);
    // ClientController emits this just before a pane's context menu opens; addMenuEntries appends
    // this controller's entries below its own.
    connect(&m_client, &ClientController::paneMenuShowing, this, &ClientOperationsController::addMenuEntries);
    connectActions();
}

// Each handler is a lambda on this, so the actions must not call it after this controller is gone;
// the names are the ones later looked up again in addMenuEntries.
void ClientOperationsController::connectActions()
{
    MainActions &a = m_actions;
    a.setHandler(QStringLiteral("deleteRemote"), [this] { deleteServerFiles(); });
    a.setHandler(QStringLiteral("deleteServerFolders"), [this] { deleteServerFolders(); });
    a.setHandler(QStringLiteral("makeServerFolder"), [this] { makeServerFolder(); });
    a.setHandler(QStringLiteral("renameServerFolder"), [this] { startRenamingServerFolder(); });
    a.setHandler(QStringLiteral("renameServerFile"), [this] { startRenamingServerFile(); });
    a.setHandler(QStringLiteral("serverNamesLowerCase"), [this] { changeLetterCase(false); });
    a.setHandler(QStringLiteral("serverNamesUpperCase"), [this] { changeLetterCase(true); });
    a.setHandler(QStringLiteral("serverFilePermissions"), [this] { changeFilePermissions(); });
    a.setHandler(QStringLiteral("serverFolderPermissions"), [this] { changeFolderPermissions(); });
    a.setHandler(QStringLiteral("serverSystem"), [this] { askSystem(); });
    a.setHandler(QStringLiteral("serverHelp"), [this] { askHelp(); });
    a.setHandler(QStringLiteral("serverCommand"), [this] { sendTypedCommand(); });
    a.setHandler(QStringLiteral("rawServerListing"), [this] { showServerListing(); });
    a.setHandler(QStringLiteral("deleteLocal"), [this] { deleteLocalFiles(); });
    a.setHandler(QStringLiteral("deleteLocalFolder"), [this] { deleteLocalFolder(); });
    a.setHandler(QStringLiteral("synchronizeFolders"), [this] { synchronizeFolders(); });
    // The synchronize action also sits on the transfer bar, not only in the context menus of the
    // two file lists.
    m_panel.transferBar()->addAction(a.action(QStringLiteral("synchronizeFolders")));

    // The trash button: rows dragged onto it are deleted (after the usual question); a click
    // only says so.
    QAction *trash = a.action(QStringLiteral("clientTrash"));
    // The theme's trash icon is used where the theme has one, else the style's own trash icon.
    trash->setIcon(QIcon::fromTheme(QStringLiteral("user-trash"), QApplication::style()->standardIcon(QStyle::SP_TrashIcon)));
    a.setHandler(QStringLiteral("clientTrash"), [this] {
        m_messages.showInformation(QStringLiteral("Ziehen Sie Dateien oder Ordner auf dieses Symbol um diese zu löschen"),
                                   10);
    });
    m_panel.transferBar()->addAction(trash);
    // The drop handling is set up only when the toolbar's widget for the action is a QToolButton;
    // otherwise the trash answers clicks only.
    if (auto *button = qobject_cast<QToolButton *>(m_panel.transferBar()->widgetForAction(trash))) {
        // The symbol things are dropped on; its caption is its tool tip.
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setObjectName(QStringLiteral("trashButton"));
        button->setAcceptDrops(true);
        // From here on eventFilter receives the button's drag enter, drag move and drop events.
        button->installEventFilter(this);
    }

    // The Delete key deletes the marked files of the file list that has the focus.
    const auto onDelete = [this](QWidget *list, void (ClientOperationsController::*remove)()) {
        // Qt::WidgetShortcut fires only while that list itself has the focus, so Delete in the
        // server file list never deletes local files, and the other way round.
        auto *shortcut = new QShortcut(QKeySequence::Delete, list, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, remove);
    };
    onDelete(m_panel.serverFiles(), &ClientOperationsController::deleteServerFiles);
    onDelete(m_panel.localFiles(), &ClientOperationsController::deleteLocalFiles);
}

// Installed on the trash button: every drag event is consumed here (true is returned), so the
// button never handles a drop itself, and any other event goes on to the base class.
bool ClientOperationsController::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    auto *drop = static_cast<QDropEvent *>(event);
    // A source that is not a tree view, such as a view's viewport, is replaced by its parent
    // widget so it can be compared with the panel's views.
    auto *source = qobject_cast<QWidget *>(drop->source());
    if (source && !qobject_cast<QTreeView *>(source))
        source = source->parentWidget();
    // With perform false this only asks whether the trash takes drags from this source; accepting
    // it on enter and move as well keeps the drop allowed over the button.
    if (dropOnTrash(source, false)) {
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The deletion asks first; the drag's own event loop ends before that.
        if (type == QEvent::Drop)
            QTimer::singleShot(0, this, [this, source] { dropOnTrash(source, true); });
    } else {
        drop->ignore();
    }
    return true;
}

// Maps the pane a drag began in to its delete operation; false for any other source, and for a
// server folder selection made of ".." alone. Example: a selection {".."} is refused, while {"..",
// "docs"} is taken, and deleteServerFolders then passes over "..".
bool ClientOperationsController::dropOnTrash(QWidget *source, bool perform)
{
    if (!source)
        return false;
    if (source == m_panel.serverFiles()) {
        if (perform)
            deleteServerFiles();
    } else if (source == m_panel.localFiles()) {
        if (perform)
            deleteLocalFiles();
    } else if (source == m_panel.serverFolders()) {
        if (m_client.selectedFolderNames() == QStringList{QStringLiteral("..")})
            return false;
        if (perform)
            deleteServerFolders();
    } else if (source == m_panel.localTree()) {
        if (perform)
            deleteLocalFolder();
    } else {
        return false;
    }
    return true;
}

// Every pane gets the separator; the entries that follow it depend on the pane, and a pane not
// listed here gets none.
void ClientOperationsController::addMenuEntries(QWidget *pane, QMenu *menu)
{
    const auto add = [this](QMenu *to, const char *name) { to->addAction(m_actions.action(QLatin1String(name))); };
    menu->addSeparator();
    if (pane == m_panel.serverFiles()) {
        add(menu, "deleteRemote");
        add(menu, "renameServerFile");
        add(menu, "serverFilePermissions");
        // The letter case commands are for those who know them: shown while Ctrl is held.
        if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
            QMenu *letterCase = menu->addMenu(QStringLiteral("Groß/Kleinschreibung"));
            add(letterCase, "serverNamesLowerCase");
            add(letterCase, "serverNamesUpperCase");
        }
        menu->addSeparator();
        add(menu, "synchronizeFolders");
    } else if (pane == m_panel.serverFolders()) {
        add(menu, "makeServerFolder");
        add(menu, "renameServerFolder");
        add(menu, "deleteServerFolders");
        add(menu, "serverFolderPermissions");
        menu->addSeparator();
        QMenu *commands = menu->addMenu(QStringLiteral("FTP-Befehle"));
        add(commands, "serverSystem");
        add(commands, "serverHelp");
        add(commands, "serverCommand");
        add(menu, "rawServerListing");
    } else if (pane == m_panel.localFiles()) {
        add(menu, "deleteLocal");
        menu->addSeparator();
        add(menu, "synchronizeFolders");
    } else if (pane == m_panel.localTree()) {
        add(menu, "deleteLocalFolder");
    }
}

// An empty refusal means the name is taken; otherwise the refusal text is shown and false
// returned. Server folder names, server renames and local renames all pass through here.
bool ClientOperationsController::checkTypedName(const QString &name)
{
    const QString refusal = remotenames::refusalOf(name);
    if (refusal.isEmpty())
        return true;
    m_messages.showInformation(refusal);
    return false;
}

void ClientOperationsController::showFolderSelectionHint()
{
    m_messages.showInformation(kFolderSelectionHint);
}

// FTP only: over SFTP a note is shown and false returned without any request. Otherwise the raw
// command runs through runRequest and the result is true only when the reply is ok.
bool ClientOperationsController::sendCommand(const QString &command)
{
    ServerSession &session = m_session.session();
    if (!session.speaksFtp()) {
        m_messages.showInformation(QStringLiteral("Über SFTP gibt es keine FTP-Befehle; der Befehl wurde nicht gesendet."));
        return false;
    }
    return session.runRequest([&] { return session.client().raw(command).ok(); });
}

// Over SFTP the server's setPermissions runs through request; over FTP
// remotenames::permissionCommand builds the command text, which then goes through sendCommand.
bool ClientOperationsController::sendPermissions(const QString &octal, const QString &name)
{
    ServerSession &session = m_session.session();
    if (!session.speaksFtp())
        return session.request([&] { return session.server().setPermissions(name, octal); }).ok();
    return sendCommand(remotenames::permissionCommand(octal, name));
}

void ClientOperationsController::deleteServerFiles()
{
    ServerSession &session = m_session.session();
    // Nothing happens while a transfer runs or without a login.
    if (m_client.isTransferring() || !session.isLoggedIn())
        return;
    const QList<int> rows = selectedRowsOf(m_panel.serverFiles());
    if (rows.isEmpty())
        return;
    QStringList names;
    for (int row : rows)
        names.append(m_panel.serverFileModel().row(row).name);
    if (m_messages.showBox(QStringLiteral("Sollen die Dateien auf dem Server wirklich gelöscht werden ?")
                               + namesForQuestion(names),
                           MessageKind::Confirmation, MessageButton::Yes | MessageButton::No)
        != int(MessageResult::Yes))
        return;
    // The names are turned into full paths against the current server folder before any further
    // request.
    QStringList paths;
    for (const QString &name : std::as_const(names))
        paths.append(m_client.serverPathOf(name));
    m_panel.serverFiles()->clearSelection();

    // Disabled while the deletion runs, so the action cannot start it a second time while the
    // request lets the window handle events.
    m_actions.action(QStringLiteral("deleteRemote"))->setEnabled(false);
    // Cleared before, so an earlier Stop does not end this deletion at once, and cleared after, so
    // this deletion's Stop does not reach the next operation.
    m_workspace.abortFlag().clear();
    // A reader with default options; the workspace is passed in three roles to RemoteDeletion.
    const std::unique_ptr<RemoteFolderSource> reader = session.server().folderReader({});
    RemoteDeletion deletion(session.server(), *reader, m_workspace.abortFlag(), m_workspace, m_messages, m_workspace);
    session.runRequest([&] { return deletion.deleteFiles(paths).ok(); });
    // The sound plays and the progress is cleared whatever runRequest returned.
    m_workspace.sounds().playSuccessSound();
    m_session.progress().clearProgress();
    m_workspace.showStatus(QString());
    m_workspace.abortFlag().clear();
    m_actions.setEnabledWhen(QStringLiteral("deleteRemote"), true);
    // The reload shows what is left, and the focus goes back to the list so Delete works again
    // straight away.
    m_client.reloadServer();
    m_panel.serverFiles()->setFocus();
}

void ClientOperationsController::deleteServerFolders()
{
    ServerSession &session = m_session.session();
    const QStringList names = m_client.selectedFolderNames();
    if (names.isEmpty()) {
        showFolderSelectionHint();
        return;
    }
    // An empty selection gets the hint before the login is checked; without a login nothing is
    // asked.
    if (!session.isLoggedIn() || !m_messages.confirmDeletion(QStringLiteral("Sollen die Ordner wirklich gelöscht werden ?")))
        return;
    // ".." is passed over; "." is the current folder itself, and no row after it counts.
    QStringList folders;
    // Example: ["..", "docs", "img"] gives the paths of docs and img; [".", "docs"] gives only the
    // current folder's path, since "." already covers everything in it.
    for (const QString &name : names) {
        if (name == QLatin1String(".."))
            continue;
        folders.append(m_client.serverPathOf(name));
        if (name == QLatin1String("."))
            break;
    }
    // Remembered because the deletion may remove the shown folder itself, as it does when "." was
    // selected.
    const QString shownBefore = session.serverFolder();
    m_workspace.abortFlag().clear();
    // Folders are read with the project's listAll setting while they are deleted.
    FolderReadOptions options;
    options.listAll = m_workspace.project().config.listAll;
    const std::unique_ptr<RemoteFolderSource> reader = session.server().folderReader(options);
    ShownFolderSource source(*reader, m_workspace);
    RemoteDeletion deletion(session.server(), source, m_workspace.abortFlag(), m_workspace, m_messages, m_workspace);
    // The trees go one after another; a Stop ends the loop before the next tree. deleteTree is
    // called before the && test, so one failed tree does not skip the rest, and allDone stays
    // false after any failure.
    session.runRequest([&] {
        bool allDone = true;
        for (const QString &folder : std::as_const(folders)) {
            if (m_workspace.abortFlag().isSet())
                break;
            allDone = deletion.deleteTree(folder).ok() && allDone;
        }
        return allDone;
    });
    m_workspace.showStatus(QString());
    m_workspace.abortFlag().clear();
    showServerAfterDeletion(shownBefore);
}

// Example: with /a/b/c deleted, changing into /a/b/c fails, /a/b is tried next and is kept. The
// walk up ends at "/" or as soon as canContinue() says no; an empty shownBefore starts at "/".
void ClientOperationsController::showServerAfterDeletion(const QString &shownBefore)
{
    // Back to the folder shown before; when it went with the deletion, up to the nearest folder
    // that is still there.
    ServerSession &session = m_session.session();
    QString folder = shownBefore.isEmpty() ? QStringLiteral("/") : shownBefore;
    while (!session.changeServerFolder(folder).ok() && folder != QLatin1String("/") && session.canContinue())
        folder = pathtext::parentFolder(folder);
    m_client.reloadServer();
}

// The checks run in this order: cancel or empty input, a refused name, then an existing folder row
// and then a file row of the same name; both of the last two look only at the lists as shown.
void ClientOperationsController::makeServerFolder()
{
    ServerSession &session = m_session.session();
    if (!session.isLoggedIn())
        return;
    QString name;
    if (!m_prompt.askText(QStringLiteral("Neuen Server Ordner erzeugen"),
                          QStringLiteral("Bitte geben Sie den Namen für den Ordner ein"), false, name)
        || name.isEmpty())
        return;
    if (!checkTypedName(name))
        return;
    if (m_panel.serverFolderModel().rowOf(name) >= 0) {
        m_messages.showInformation(QStringLiteral("Einen Ordner mit diesem Namen gibt es schon."));
        return;
    }
    for (const FilePaneRow &row : m_panel.serverFileModel().rows()) {
        if (row.name == name) {
            m_messages.showInformation(QStringLiteral("Es gibt eine Datei mit diesem Namen!"));
            return;
        }
    }
    // The result of makeServerFolder is not checked here; the reload shows whether the folder is
    // there.
    session.makeServerFolder(m_client.serverPathOf(name));
    m_client.reloadServer();
}

// Exactly one row must be selected; the editor's result comes back through nameEdited into
// renameServerFolder, queued.
void ClientOperationsController::startRenamingServerFolder()
{
    const QList<int> rows = selectedRowsOf(m_panel.serverFolders());
    if (rows.size() != 1) {
        showFolderSelectionHint();
        return;
    }
    m_panel.serverFolders()->setFocus();
    m_panel.serverFolders()->edit(m_panel.serverFolderModel().index(rows.first(), 0));
}

void ClientOperationsController::startRenamingServerFile()
{
    const QList<int> rows = selectedRowsOf(m_panel.serverFiles());
    if (rows.size() != 1) {
        m_messages.showInformation(QStringLiteral("Es muß bzw. darf nur eine Datei markiert sein."), 10);
        return;
    }
    m_panel.serverFiles()->setFocus();
    m_panel.serverFiles()->edit(m_panel.serverFileModel().index(rows.first(), 0));
}

void ClientOperationsController::renameServerFolder(int row, const QString &oldName, const QString &newName)
{
    // Retried every 20 ms with the same row and names until the session is free, so the edit is
    // not lost; the row index is the one from the time of the edit.
    if (m_session.session().isCommandBusy()) {
        // Another request (a reload, say) waits on the server: the edit is taken after it.
        QTimer::singleShot(20, this, [this, row, oldName, newName] { renameServerFolder(row, oldName, newName); });
        return;
    }
    if (oldName == QLatin1String(".") || oldName == QLatin1String("..")) {
        // These two rows are not names of their own; the reload shows them as they were.
        m_reloadLater->start();
        return;
    }
    // The model row changes only after the server took the rename.
    if (renameOnServer(oldName, newName))
        m_panel.serverFolderModel().renameRow(row, oldName, newName);
}

void ClientOperationsController::renameServerFile(int row, const QString &oldName, const QString &newName)
{
    if (m_session.session().isCommandBusy()) {
        QTimer::singleShot(20, this, [this, row, oldName, newName] { renameServerFile(row, oldName, newName); });
        return;
    }
    if (renameOnServer(oldName, newName))
        m_panel.serverFileModel().renameRow(row, oldName, newName);
}

// Empty, unchanged or refused names return false without any request. Example: in "/www", renaming
// "a.htm" to "b.htm" asks for the folder with its trailing slash plus each name.
bool ClientOperationsController::renameOnServer(const QString &oldName, const QString &newName)
{
    if (newName.isEmpty() || newName == oldName || !checkTypedName(newName))
        return false;
    ServerSession &session = m_session.session();
    const QString folder = pathtext::folderWithSlash(session.serverFolder());
    if (!session.request([&] { return session.server().rename(folder + oldName, folder + newName); }).ok()) {
        // On failure any pending reload is cancelled before the message; on success a reload is
        // queued, so the lists are read again once control is back in the event loop.
        m_reloadLater->stop();
        m_messages.showInformation(oldName + QStringLiteral(" konnte nicht umbenannt werden"));
        return false;
    }
    m_reloadLater->start();
    return true;
}

// The same checks as on the server, but the rename happens in the shown local folder with no
// request.
void ClientOperationsController::renameLocalFile(int row, const QString &oldName, const QString &newName)
{
    if (newName.isEmpty() || newName == oldName)
        return;
    if (!checkTypedName(newName))
        return;
    const QString folder = pathtext::folderWithSlash(m_panel.localFolder());
    // QFile::rename never replaces an existing file, so no other file is lost.
    if (QFile::rename(folder + oldName, folder + newName))
        m_panel.localFileModel().renameRow(row, oldName, newName);
    else
        m_messages.showInformation(oldName + QStringLiteral("  konnte nicht umbenannt werden"), 10);
}

// Rows are handled from the last one upward; each is deselected before its rename, so if the loop
// stops, only the rows not yet reached stay selected.
void ClientOperationsController::changeLetterCase(bool upper)
{
    ServerSession &session = m_session.session();
    QList<int> rows = selectedRowsOf(m_panel.serverFiles());
    std::reverse(rows.begin(), rows.end());
    const QString folder = pathtext::folderWithSlash(session.serverFolder());
    for (int row : std::as_const(rows)) {
        m_panel.serverFiles()->selectionModel()->select(m_panel.serverFileModel().index(row, 0),
                                                        QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        const QString name = m_panel.serverFileModel().row(row).name;
        const QString changed = remotenames::withLetterCase(name, upper);
        // A name the case change leaves as it is costs no request.
        if (changed == name)
            continue;
        if (session.request([&] { return session.server().rename(folder + name, folder + changed); }).ok())
            m_panel.serverFileModel().renameRow(row, name, changed);
        else
            m_messages.showInformation(name + QStringLiteral("  konnte nicht umbenannt werden"), 10);
        // The loop ends when the session cannot go on.
        if (!session.canContinue())
            break;
    }
}

// The dialog is preset from the first selected row's attributes, and the octal value chosen
// applies to every selected row.
void ClientOperationsController::changeFilePermissions()
{
    const QList<int> rows = selectedRowsOf(m_panel.serverFiles());
    if (rows.isEmpty() || !m_session.session().isLoggedIn())
        return;
    const QString attributes = m_panel.serverFileModel().row(rows.first()).attributes;
    if (attributes == QLatin1String("."))
        return; // a DOS listing names no permissions
    PermissionsDialog dialog(m_panel.window(), m_dialogPresenter);
    dialog.setFolderMode(false);
    dialog.setPermissionText(attributes);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString octal = dialog.octalText();
    bool anyChanged = false;
    for (int row : rows) {
        if (sendPermissions(octal, m_panel.serverFileModel().row(row).name)) {
            anyChanged = true;
            continue;
        }
        // A single row only gets a message; with several rows the user decides whether the
        // remaining rows are tried.
        if (rows.size() == 1) {
            m_messages.showInformation(kPermissionsFailed, 10);
            break;
        }
        if (m_messages.showBox(kPermissionsFailed + QStringLiteral("\nWeiter machen ?"), MessageKind::Confirmation,
                               MessageButton::Yes | MessageButton::No)
            != int(MessageResult::Yes))
            break;
    }
    // The list is read again only when at least one row was changed.
    if (anyChanged)
        m_client.reloadServer();
}

// Only the first selected folder row is changed; rows whose attributes are "." (as in a DOS
// listing) are left alone.
void ClientOperationsController::changeFolderPermissions()
{
    const QList<int> rows = selectedRowsOf(m_panel.serverFolders());
    if (rows.isEmpty()) {
        showFolderSelectionHint();
        return;
    }
    if (!m_session.session().isLoggedIn())
        return;
    const ServerFolderModel::Row &row = m_panel.serverFolderModel().row(rows.first());
    if (row.attributes == QLatin1String("."))
        return;
    const QString name = row.name;
    PermissionsDialog dialog(m_panel.window(), m_dialogPresenter);
    dialog.setFolderMode(true);
    dialog.setPermissionText(row.attributes);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (sendPermissions(dialog.octalText(), name))
        m_client.reloadServer();
    else
        m_messages.showInformation(kPermissionsFailed, 10);
}

// Over SFTP the server's banner is written to the log with a "+ " prefix instead of sending a
// request.
void ClientOperationsController::askSystem()
{
    ServerSession &session = m_session.session();
    if (!session.speaksFtp()) {
        m_workspace.writeToLog(QStringLiteral("+ ") + session.sftpClient().serverBanner());
        return;
    }
    session.runRequest([&] { return session.client().system().ok(); });
}

void ClientOperationsController::askHelp()
{
    sendCommand(QStringLiteral("HELP"));
}

// Cancelled or blank input ends here; typedcommand::refusalOf screens the command, which is then
// sent trimmed.
void ClientOperationsController::sendTypedCommand()
{
    QString command;
    if (!m_prompt.askText(QStringLiteral("Bitte FTP Cmd für den Server eingeben ....."), QStringLiteral("Commando ?"),
                          false, command)
        || command.trimmed().isEmpty())
        return;
    const QString refusal = typedcommand::refusalOf(command);
    if (!refusal.isEmpty()) {
        m_messages.showInformation(refusal);
        return;
    }
    sendCommand(command.trimmed());
}

void ClientOperationsController::showServerListing()
{
    ServerSession &session = m_session.session();
    if (!session.isLoggedIn())
        return;
    // The listing bytes are read as UTF-8 and split at CR LF, with a two-line header of text and
    // 79 dashes above them.
    const ListingResult listing = session.readServerFolder();
    if (!listing.ok())
        return;
    QStringList lines{QStringLiteral("Sie sehen hier die original Daten die der Sever für diesen Ordner gesendet hat!"),
                      QString(79, u'-')};
    // Control characters a server sends in names are shown escaped, never acted upon.
    for (const QString &line : QString::fromUtf8(listing.listing).split(QStringLiteral("\r\n")))
        lines.append(ftp::escapeControlCharacters(line));
    // Example: "a\r\nb\r\n" splits into "a", "b" and "", and the final empty piece is dropped; the
    // header lines themselves are never removed.
    if (lines.size() > 2 && lines.last().isEmpty())
        lines.removeLast();
    // The caller of rawListingReady gets a title naming the server folder and the whole text at
    // once.
    emit rawListingReady(QStringLiteral(" Verzeichnis : ") + session.serverFolder(), lines.join(u'\n'));
}

void ClientOperationsController::deleteLocalFiles()
{
    const QString folder = m_panel.localFolder();
    QList<int> rows = selectedRowsOf(m_panel.localFiles());
    // Without a shown local folder or a selection nothing is asked.
    if (folder.isEmpty() || rows.isEmpty())
        return;
    QStringList names;
    for (int row : std::as_const(rows))
        names.append(m_panel.localFileModel().row(row).name);
    if (m_messages.showBox(QStringLiteral("Sollen die Dateien gelöscht werden ?") + namesForQuestion(names),
                           MessageKind::Confirmation, MessageButton::Yes | MessageButton::No)
        != int(MessageResult::Yes))
        return;
    // Rows go from the last one upward; each file is moved to the trash rather than removed,
    // failures are collected and shown in one warning, and the list is filled again in any case.
    std::reverse(rows.begin(), rows.end());
    QStringList failed;
    for (int row : std::as_const(rows)) {
        const QString name = m_panel.localFileModel().row(row).name;
        if (!fileops::moveToTrash({pathtext::folderWithSlash(folder) + name}))
            failed.append(name);
    }
    m_panel.fillLocalFiles();
    if (!failed.isEmpty())
        m_messages.showWarning(QStringLiteral("Diese Dateien konnten nicht in den Papierkorb verschoben werden:\n")
                               + failed.join(u'\n'));
}

void ClientOperationsController::deleteLocalFolder()
{
    const QString folder = m_panel.localFolder();
    // A drive or file system root is never offered for deletion.
    if (folder.isEmpty() || QDir(folder).isRoot())
        return;
    // Taken before the move, because afterwards the folder is gone and the tree shows its parent
    // instead.
    const QString parent = QFileInfo(folder).path();
    if (m_messages.showBox(
            QStringLiteral("Soll der Ordner, inkl. aller Unterordner und Dateien, wirklich gelöscht werden ?"),
            MessageKind::Warning, MessageButton::Yes | MessageButton::No)
        != int(MessageResult::Yes))
        return;
    if (!fileops::moveToTrash({folder})) {
        m_messages.showWarning(QStringLiteral("Der Ordner ") + folder
                               + QStringLiteral(" konnte nicht in den Papierkorb verschoben werden."));
        return;
    }
    m_panel.selectLocalFolder(parent);
    m_panel.fillLocalFiles();
}

// Nothing happens while a transfer runs, without a login or without a shown local folder.
void ClientOperationsController::synchronizeFolders()
{
    ServerSession &session = m_session.session();
    if (m_client.isTransferring() || !session.isLoggedIn() || m_panel.localFolder().isEmpty())
        return;
    QAction *action = m_actions.action(QStringLiteral("synchronizeFolders"));
    // Disabled for the whole run, across both questions and transfers, and enabled again at the
    // end whatever was answered.
    action->setEnabled(false);
    m_workspace.abortFlag().clear();
    const QString serverFolder = session.serverFolder();
    const QString localFolder = pathtext::folderWithSlash(m_panel.localFolder());
    bool anyMissing = false;

    // The first list given to missingIn is local and the second the server's, so this is what
    // would be sent.
    const QList<SyncFile> toSend =
        foldersync::missingIn(syncFilesOf(m_panel.localFileModel()), syncFilesOf(m_panel.serverFileModel()));
    if (!toSend.isEmpty()) {
        anyMissing = true;
        if (m_messages.showBox(foldersync::sendQuestion(toSend.size(), foldersync::totalSize(toSend)),
                               MessageKind::Confirmation, MessageButton::Yes | MessageButton::No)
            == int(MessageResult::Yes)) {
            QStringList paths;
            for (const SyncFile &file : toSend)
                paths.append(localFolder + file.name);
            m_client.uploadFiles(paths, serverFolder, false);
        }
    }
    // The server side as it is after the sending: what was just sent is not fetched back.
    const QList<SyncFile> toFetch =
        foldersync::missingIn(syncFilesOf(m_panel.serverFileModel()), syncFilesOf(m_panel.localFileModel()));
    if (!toFetch.isEmpty()) {
        anyMissing = true;
        if (m_messages.showBox(foldersync::fetchQuestion(toFetch.size(), foldersync::totalSize(toFetch)),
                               MessageKind::Confirmation, MessageButton::Yes | MessageButton::No)
            == int(MessageResult::Yes)) {
            QList<ClientController::ServerFile> files;
            for (const SyncFile &file : toFetch)
                files.append({pathtext::folderWithSlash(serverFolder) + file.name, file.size, QString()});
            // downloadServerFiles asks before a different local file is replaced.
            m_client.downloadServerFiles(files, m_panel.localFolder());
        }
    }
    // The transfers may have left the session in another server folder; only then does it change
    // back and the server side get read again.
    if (anyMissing) {
        if (session.serverFolder() != serverFolder && session.changeServerFolder(serverFolder).ok())
            m_client.reloadServer();
    } else {
        // Shown only when neither direction found anything to transfer.
        m_messages.showInformation(QStringLiteral("Es sind keine Dateien zu übertragen."), 10);
    }
    m_workspace.abortFlag().clear();
    action->setEnabled(true);
}

} // namespace loftwing
