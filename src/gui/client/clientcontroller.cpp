/*
 * Runs the FTP client mode. It connects the ClientPanel's four panes, their context menus, header
 * clicks, drag and drop, and a set of MainActions handlers to operations on the ServerSession held
 * by the SessionController. enter saves the list, connects and fills both sides, and leave sets
 * the workspace abort flag so a running operation ends. Downloads go through fetch, which runs a
 * RemoteDownload inside session.runRequest, while uploads hand a FileUploadRequest to the
 * session's runner. Searches and folder sizes walk the server tree through walk. Most operations
 * clear the shared abort flag when they start and again when they end.
 */
#include "gui/client/clientcontroller.h"

#include "core/base/messages.h"
#include "core/base/pathtext.h"
#include "core/base/textforms.h"
#include "core/base/textprompt.h"
#include "core/client/remotedownload.h"
#include "core/client/replacepolicy.h"
#include "core/filelist/filewalker.h"
#include "core/filelist/transferlist.h"
#include "core/ftp/ftpclient.h"
#include "core/ftp/listingparser.h"
#include "core/remote/remotelisting.h"
#include "core/transfer/serversession.h"
#include "core/transfer/runoutcome.h"
#include "core/transfer/transferprogress.h"
#include "core/transfer/uploadrunner.h"
#include "core/workspace/workspace.h"
#include "gui/client/clientpanel.h"
#include "gui/client/filepanemodel.h"
#include "gui/client/serverfoldermodel.h"
#include "gui/client/searchresultsdialog.h"
#include "gui/client/shownfoldersource.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/transfer/sessioncontroller.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QTreeView>

#include <algorithm>

namespace loftwing {

// Only wiring happens here. Nothing talks to the server until enter is called.
ClientController::ClientController(Workspace &workspace, Messages &messages, TextPrompt &prompt, MainActions &actions,
                                   SessionController &session, ClientPanel &panel, QObject *parent)
    : QObject(parent), m_workspace(workspace), m_messages(messages), m_prompt(prompt), m_actions(actions),
      m_session(session), m_panel(panel)
{
    connectActions();
    connectPanes();
}

ClientController::~ClientController() = default;

void ClientController::connectActions()
{
    MainActions &a = m_actions;
    a.setHandler(QStringLiteral("reloadRemote"), [this] { reloadServer(); });
    a.setHandler(QStringLiteral("reloadLocal"), [this] { reloadLocal(); });
    a.setHandler(QStringLiteral("localFollowsRemote"), [this] { followServer(); });
    a.setHandler(QStringLiteral("fileListMode"), [this] { emit fileListModeRequested(); });
    a.setHandler(QStringLiteral("serverLoginFolder"), [this] { goToLoginFolder(); });
    a.setHandler(QStringLiteral("clientDownload"), [this] { downloadSelected(); });
    a.setHandler(QStringLiteral("clientUpload"), [this] { uploadSelected(); });
    // Append upload is the plain upload with append true, which becomes FileUploadRequest::resume.
    a.setHandler(QStringLiteral("appendUpload"), [this] { uploadSelected(true); });
    // Resume sets RemoteDownload::setContinuesShorterFiles for every file of this download.
    a.setHandler(QStringLiteral("resumeDownload"), [this] { downloadSelected(true); });
    a.setHandler(QStringLiteral("sortFoldersByName"),
                 [this] { m_panel.serverFolderModel().setSortKey(ServerFolderModel::SortKey::Name); });
    a.setHandler(QStringLiteral("sortFoldersByDate"),
                 [this] { m_panel.serverFolderModel().setSortKey(ServerFolderModel::SortKey::Date); });
    a.setHandler(QStringLiteral("searchServer"), [this] {
        // "*.*" is only the proposed answer. searchFilterOf strips all its wildcards, so accepting
        // it unchanged searches with an empty filter.
        QString answer = QStringLiteral("*.*");
        if (!m_prompt.askText(QStringLiteral("Dateiname angeben"), QStringLiteral("Bitte geben Sie den Dateinamen ein"),
                              false, answer))
            return;
        // A search that was stopped (or lost its connection) shows nothing: its list would be
        // taken for the whole answer.
        if (const RemoteTree tree = searchServer(answer); tree.complete)
            showSearchResults(tree);
    });
    a.setHandler(QStringLiteral("serverFolderSize"), [this] {
        // A message appears only when exactly one folder row was selected (otherwise nullopt) and
        // the walk ran to its end.
        if (const std::optional<RemoteTree> tree = measureSelectedFolder(); tree && tree->complete)
            m_messages.showInformation(QStringLiteral("Dieser Ordner belegt ") + textforms::sizeWithUnit(tree->totalSize));
    });
    a.setHandler(QStringLiteral("selectAllLocal"), [this] { m_panel.localFiles()->selectAll(); });
    a.setHandler(QStringLiteral("selectAllServer"), [this] { m_panel.serverFiles()->selectAll(); });
    a.setHandler(QStringLiteral("resetLocalTree"), [this] { resetLocalTree(m_panel.localFolder()); });
    a.setHandler(QStringLiteral("newLocalFolder"), [this] { makeLocalFolder(); });
    // The follow switch: the menu item and the tool bar show one state.
    QAction *follow = a.action(QStringLiteral("localFollowsServer"));
    // Triggering the switch outside file-list mode runs followServer at once, which still checks
    // the enabled state of localFollowsRemote.
    connect(follow, &QAction::triggered, this, [this] {
        if (!m_workspace.isFileListMode())
            followServer();
    });

    // A nullptr entry becomes a tool bar separator. The array order is the tool bar's order.
    static const char *const navigation[] = {"fileListMode", "stopClient", "stop", nullptr, "reloadRemote",
                                             "serverLoginFolder", "localFollowsServer"};
    for (const char *name : navigation) {
        if (name)
            m_panel.toolBar()->addAction(a.action(QLatin1String(name)));
        else
            m_panel.toolBar()->addSeparator();
    }
    for (const char *name : {"clientUpload", "clientDownload", "searchServer", "serverFolderSize"})
        m_panel.transferBar()->addAction(a.action(QLatin1String(name)));
    // Each pane gets its own menu list. An empty name becomes a separator in showPaneMenu. The
    // QStringList is captured by value, so it outlives the initializer list.
    const auto menuOf = [this](QWidget *pane, std::initializer_list<const char *> names) {
        pane->setContextMenuPolicy(Qt::CustomContextMenu);
        QStringList list;
        for (const char *name : names)
            list.append(QLatin1String(name));
        connect(pane, &QWidget::customContextMenuRequested, this,
                [this, pane, list](const QPoint &at) { showPaneMenu(pane, list, at); });
    };
    menuOf(m_panel.localTree(), {"resetLocalTree", "newLocalFolder"});
    menuOf(m_panel.localFiles(), {"reloadLocal", "selectAllLocal", "", "clientUpload", "appendUpload", "", "viewLocalFile"});
    menuOf(m_panel.serverFolders(), {"reloadRemote", "serverLoginFolder", "", "sortFoldersByName", "sortFoldersByDate", "",
                                     "serverFolderSize", "searchServer", "clientDownload"});
    menuOf(m_panel.serverFiles(), {"reloadRemote", "selectAllServer", "", "clientDownload", "resumeDownload", "searchServer",
                                   "", "viewServerFile"});
}

void ClientController::showPaneMenu(QWidget *pane, const QStringList &names, const QPoint &at)
{
    // Entries that act on selected rows are enabled by what is selected when the menu opens.
    const int folderRows = int(m_panel.serverFolders()->selectionModel()->selectedRows().size());
    const int fileRows = int(m_panel.serverFiles()->selectionModel()->selectedRows().size());
    QMenu menu(pane);
    for (const QString &name : names) {
        if (name.isEmpty()) {
            menu.addSeparator();
            continue;
        }
        QAction *action = m_actions.action(name);
        bool enabled = true;
        // Examples: serverFolderSize needs exactly one folder row; clientDownload from the file
        // pane needs one file row, and from any other pane one folder row. Names not listed stay
        // enabled.
        if (name == QLatin1String("serverFolderSize"))
            enabled = folderRows == 1;
        else if (name == QLatin1String("resumeDownload"))
            enabled = fileRows > 0;
        else if (name == QLatin1String("viewServerFile"))
            enabled = fileRows > 0;
        else if (name == QLatin1String("clientUpload") || name == QLatin1String("appendUpload")
                 || name == QLatin1String("viewLocalFile"))
            enabled = !m_panel.localFiles()->selectionModel()->selectedRows().isEmpty();
        else if (name == QLatin1String("clientDownload"))
            enabled = pane == m_panel.serverFiles() ? fileRows > 0 : folderRows > 0;
        // The action's enabled state is changed on the shared action itself, which the tool bars
        // and main menu also show while this menu is open.
        m_actions.setEnabledWhen(name, enabled);
        menu.addAction(action);
    }
    // Listeners may add entries to the menu before it opens; the menu lives only until exec
    // returns.
    emit paneMenuShowing(pane, &menu);
    menu.exec(pane->mapToGlobal(at));
    // Every listed action is enabled again afterwards, so the menu's limits do not stick to the
    // tool bar and main menu.
    for (const QString &name : names) {
        if (!name.isEmpty())
            m_actions.setEnabledWhen(name, true);
    }
}

// The folder falls back to the project root folder and then to the temp path. An empty folder with
// a missing root shows QDir::tempPath().
void ClientController::resetLocalTree(const QString &folder)
{
    const QString root = m_workspace.project().rootFolder;
    QString shown = folder;
    if (shown.isEmpty() || !QDir(shown).exists())
        shown = !root.isEmpty() && QDir(root).exists() ? root : QDir::tempPath();
    m_panel.selectLocalFolder(shown);
    m_panel.fillLocalFiles();
}

void ClientController::makeLocalFolder()
{
    const QString parent = m_panel.localFolder();
    if (parent.isEmpty())
        return;
    // The folder is made through the tree's model, so the tree shows it at once. An invalid index
    // means nothing was made, and nothing else changes.
    const QModelIndex made = m_panel.localFolderModel().mkdir(m_panel.localFolderModel().index(parent),
                                                              QStringLiteral("Neuer Ordner"));
    if (!made.isValid())
        return;
    m_panel.selectLocalFolder(parent);
    m_panel.localTree()->expand(made.parent());
    // The parent is expanded first so the new row is visible when its in-place rename opens.
    m_panel.localTree()->edit(made);
}

void ClientController::connectPanes()
{
    // Drags between the panes; a drop is handled here, never by the views.
    for (QTreeView *pane : {m_panel.localTree(), m_panel.localFiles(), m_panel.serverFolders(), m_panel.serverFiles()}) {
        pane->setDragEnabled(true);
        pane->setDragDropMode(QAbstractItemView::DragDrop);
        pane->setDefaultDropAction(Qt::CopyAction);
        pane->viewport()->setAcceptDrops(true);
        // Drag events arrive at the viewport, not the view. eventFilter gets the view back through
        // watched->parent().
        pane->viewport()->installEventFilter(this);
    }
    connect(&m_panel, &ClientPanel::localFolderPicked, this, [this] { m_panel.fillLocalFiles(); });
    // Only the row number is passed. openServerFolder takes the name from the selection, not from
    // this index.
    connect(m_panel.serverFolders(), &QTreeView::doubleClicked, this,
            [this](const QModelIndex &index) { openServerFolder(index.row()); });
    // With Ctrl held, the click also sorts the other file list by the same column.
    connect(m_panel.localFiles()->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        sortFileList(false, column, QApplication::keyboardModifiers() & Qt::ControlModifier);
    });
    connect(m_panel.serverFiles()->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        sortFileList(true, column, QApplication::keyboardModifiers() & Qt::ControlModifier);
    });
}

// Returns false and asks for file-list mode when login or connection fails. The server panes are
// then left empty.
bool ClientController::enter()
{
    ServerSession &session = m_session.session();
    m_actions.action(QStringLiteral("startClient"))->setEnabled(false);
    m_session.progress().clearProgress();
    m_workspace.abortFlag().clear();
    // The file list is saved before client mode starts, through the same action the menu uses.
    m_actions.execute(QStringLiteral("saveList"));

    emit clientModeRequested();
    m_panel.setCaption(QStringLiteral("ftp-client : ") + m_workspace.currentProject());
    m_panel.applyRatio();
    m_actions.setEnabledWhen(QStringLiteral("updateList"), false);
    m_actions.setEnabledWhen(QStringLiteral("upload"), false);
    m_actions.setEnabledWhen(QStringLiteral("localFollowsRemote"),
                             m_actions.action(QStringLiteral("localFollowsServer"))->isChecked());

    // The server panes are emptied before connecting, so no listing from an earlier session or
    // project stays visible.
    clearServerSide();
    m_panel.localFileModel().sort(int(FilePaneColumn::Date), Qt::DescendingOrder);
    m_panel.serverFileModel().sort(int(FilePaneColumn::Date), Qt::DescendingOrder);
    for (QTreeView *list : {m_panel.localFiles(), m_panel.serverFiles()})
        list->header()->setSortIndicator(int(FilePaneColumn::Date), Qt::DescendingOrder);

    // Without a login the cached reader is dropped. readServerFolder makes a new one from the
    // session after it connects.
    if (!session.isLoggedIn())
        m_reader.reset();
    session.connectToServer();
    if (!session.isLoggedIn() || !session.engine().connected()) {
        emit fileListModeRequested();
        return false;
    }
    m_panel.localTree()->setEnabled(true);
    const QString root = m_workspace.project().rootFolder;
    // The local side starts at the project root if it exists, otherwise at the temp path, as in
    // resetLocalTree.
    m_panel.selectLocalFolder(!root.isEmpty() && QDir(root).exists() ? root : QDir::tempPath());
    reloadServer();
    m_panel.fillLocalFiles();
    return true;
}

void ClientController::leave()
{
    m_panel.localTree()->setEnabled(false);
    // A client operation still waiting on the server sees the flag and ends; it clears the flag
    // itself when it is done. With nothing running the flag is cleared here at once.
    m_workspace.abortFlag().set();
    if (!m_session.session().isCommandBusy())
        m_workspace.abortFlag().clear();
    m_actions.setEnabledWhen(QStringLiteral("updateList"), true);
    m_actions.setEnabledWhen(QStringLiteral("upload"), true);
}

void ClientController::clearServerSide()
{
    m_panel.serverFolderModel().clear();
    m_panel.serverFileModel().clear();
}

// The panes are cleared first, so a listing that fails or is stopped leaves them empty rather than
// stale.
void ClientController::reloadServer()
{
    clearServerSide();
    ServerSession &session = m_session.session();
    if (!session.isLoggedIn())
        return;
    m_panel.setServerCaption(QStringLiteral("Server Ordner:     ") + session.serverFolder() + QString(10, u' '));
    readServerFolder();
    // Following runs after each reload, so the local pane keeps to the counterpart of the new
    // server folder when the switch is on.
    followServer();
}

void ClientController::readServerFolder()
{
    ServerSession &session = m_session.session();
    // Cleared so that an earlier Stop does not end this listing at once.
    m_workspace.abortFlag().clear();
    // The reader is reused between reloads with listAll from the project config. It is dropped in
    // enter and on a project change, so a new one follows each session and config.
    if (!m_reader) {
        FolderReadOptions options;
        options.listAll = m_workspace.project().config.listAll;
        m_reader = session.server().folderReader(options);
    }
    const QString folder = session.serverFolder();
    std::optional<ListingReadResult> listing;
    // runRequest's lambda reports success by returning whether a listing came back. On failure the
    // already cleared panes stay empty.
    session.runRequest([&] {
        listing = m_reader->listFolder(folder);
        return listing.has_value();
    });
    if (!listing)
        return;
    QList<FilePaneRow> files;
    files.reserve(listing->entries.size());
    for (const ListingEntry &entry : std::as_const(listing->entries)) {
        // Only named non-folder entries go to the file pane. The folder pane gets the full entry
        // list and filters it itself.
        if (!entry.isFolder && !entry.name.isEmpty())
            files.append({entry.name, entry.dateText, entry.sizeText, entry.attributes});
    }
    m_panel.serverFileModel().setRows(std::move(files));
    m_panel.serverFolderModel().setListing(listing->entries, folder);
    if (!listing->unrecognisedLines.isEmpty())
        m_messages.showInformation(QStringLiteral("Directory Stuktur nicht erkannt!"), 10);
    // Only the first line with a size error is reported, however many there were.
    if (!listing->sizeErrorLines.isEmpty())
        m_messages.showWarning(ftp::sizeErrorText(listing->sizeErrorLines.first()));
}

void ClientController::reloadLocal()
{
    m_panel.fillLocalFiles();
}

// "." gives the current folder, or "/" when that is empty; ".." gives its parent. Any other name
// is appended to the current folder after folderWithSlash.
QString ClientController::serverPathOf(const QString &name) const
{
    const QString current = m_session.session().serverFolder();
    if (name == QLatin1String("."))
        return current.isEmpty() ? QStringLiteral("/") : current;
    if (name == QLatin1String(".."))
        return pathtext::parentFolder(current);
    return pathtext::folderWithSlash(current) + name;
}

void ClientController::openServerFolder(int row)
{
    // The row only has to be in range. The folder opened is the single selected row, so with
    // several rows selected a double click only reloads.
    const QModelIndexList selected = m_panel.serverFolders()->selectionModel()->selectedRows();
    if (selected.size() == 1 && row >= 0 && row < m_panel.serverFolderModel().rowCount()) {
        const QString name = m_panel.serverFolderModel().row(selected.first().row()).name;
        // "." keeps the folder. reloadServer runs in every case, so the double click also
        // refreshes the listing.
        if (name != QLatin1String("."))
            m_session.session().changeServerFolder(serverPathOf(name));
    }
    reloadServer();
}

void ClientController::goToLoginFolder()
{
    const QString login = m_session.session().loginFolder();
    if (!login.isEmpty())
        m_session.session().changeServerFolder(login);
    reloadServer();
}

void ClientController::followServer()
{
    // The enabled state of localFollowsRemote is the switch: enter sets it from whether
    // localFollowsServer is checked.
    if (!m_actions.action(QStringLiteral("localFollowsRemote"))->isEnabled())
        return;
    const ServerSession &session = m_session.session();
    const QString login = session.loginFolder();
    const QString current = pathtext::folderWithSlash(session.serverFolder());
    // Only folders below the login folder have a counterpart below the root folder.
    if (login.isEmpty() || !current.startsWith(login))
        return;
    const QString root = QDir::cleanPath(m_workspace.project().rootFolder);
    if (root.isEmpty() || root == QLatin1String("."))
        return;
    // Example: login "/www/", server folder "/www/img/" and root "C:/site" give mid "img/" and
    // counterpart "C:/site/img".
    const QString counterpart = QDir::cleanPath(root + u'/' + current.mid(login.size()));
    // Guards against ".." in the server path climbing out of the root: the counterpart must be the
    // root itself or lie below it.
    if (counterpart != root && !counterpart.startsWith(pathtext::folderWithSlash(root)))
        return;
    // A missing counterpart is skipped, and so is one already shown, which saves a refill.
    if (!QDir(counterpart).exists() || counterpart == m_panel.localFolder())
        return;
    m_panel.selectLocalFolder(counterpart);
    m_panel.fillLocalFiles();
}

QStringList ClientController::selectedFolderNames() const
{
    QModelIndexList rows = m_panel.serverFolders()->selectionModel()->selectedRows();
    // selectedRows follows the selection order, so the rows are sorted to give names top to
    // bottom.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList names;
    for (const QModelIndex &index : std::as_const(rows))
        names.append(m_panel.serverFolderModel().row(index.row()).name);
    return names;
}

// Examples: "*.html" gives "html", "index.*" gives "index", and "*.*" gives an empty filter.
QString ClientController::searchFilterOf(const QString &answer)
{
    QString filter = answer;
    // The order matters: removing a lone "*" first would turn "*.html" into ".html".
    for (const QString &wildcard : {QStringLiteral("*."), QStringLiteral(".*"), QStringLiteral("*")}) {
        while (filter.contains(wildcard))
            filter.remove(wildcard);
    }
    return filter;
}

RemoteTree ClientController::walk(const QString &start, const QString &filter, WalkMode mode)
{
    ServerSession &session = m_session.session();
    m_workspace.abortFlag().clear();
    FolderReadOptions options;
    options.listAll = m_workspace.project().config.listAll;
    // Each walk gets its own reader, not m_reader, and finishes it inside the request.
    const std::unique_ptr<RemoteFolderSource> reader = session.server().folderReader(options);
    ShownFolderSource source(*reader, m_workspace);
    RemoteTree tree;
    session.runRequest([&] {
        tree = RemoteTreeWalk(source, m_workspace.abortFlag(), m_workspace).walk(start, filter, mode);
        reader->finish();
        // An incomplete tree, stopped or cut off, is still returned. The callers test
        // tree.complete before showing it.
        return tree.complete;
    });
    m_workspace.showStatus(QString());
    m_workspace.abortFlag().clear();
    return tree;
}

RemoteTree ClientController::searchServer(const QString &answer)
{
    const QStringList selected = selectedFolderNames();
    // One selected folder row starts the search there; no row or several rows start it at the
    // login folder.
    const QString start = selected.size() == 1 ? pathtext::folderWithSlash(serverPathOf(selected.first()))
                                               : m_session.session().loginFolder();
    const RemoteTree tree = walk(start, searchFilterOf(answer), WalkMode::Search);
    // The panes are refilled after every walk, whether it completed or not.
    reloadServer();
    return tree;
}

std::optional<RemoteTree> ClientController::measureSelectedFolder()
{
    const QStringList selected = selectedFolderNames();
    if (selected.size() != 1)
        return std::nullopt;
    const RemoteTree tree = walk(pathtext::folderWithSlash(serverPathOf(selected.first())), QString(), WalkMode::Size);
    reloadServer();
    return tree;
}

void ClientController::showSearchResults(const RemoteTree &tree)
{
    QList<FoundFileRow> rows;
    rows.reserve(tree.files.size());
    for (const RemoteFile &file : tree.files)
        rows.append({file.path, file.dateText, file.size, file.attributes});
    // The dialog is parented to the panel's window and deleted when closed. open() returns at
    // once, so the controller keeps no pointer to it.
    auto *dialog = new SearchResultsDialog(QStringLiteral(" Auf dem Server gefundene Dateien"), rows, tree.totalSize,
                                           m_panel.window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void ClientController::downloadSelected(bool resume)
{
    // Selected file rows are always included. Folder rows are added when the folder pane has focus
    // or no file row is selected.
    const bool folderRows =
        m_panel.serverFolders()->hasFocus() || m_panel.serverFiles()->selectionModel()->selectedRows().isEmpty();
    downloadRows(m_panel.localFolder(), folderRows, true, resume);
}

void ClientController::downloadFoldersInto(const QString &targetFolder)
{
    // A drop of folders onto the local tree also moves the local pane to the target folder
    // afterwards.
    downloadRows(targetFolder, true, false, false);
    m_panel.selectLocalFolder(targetFolder);
    m_panel.fillLocalFiles();
}

void ClientController::downloadFilesInto(const QString &targetFolder)
{
    downloadRows(targetFolder, false, true, false);
}

void ClientController::downloadRows(const QString &target, bool folderRows, bool fileRows, bool resume)
{
    ServerSession &session = m_session.session();
    // Nothing happens without a target, while a transfer or folder collection runs, or when the
    // session cannot continue.
    if (target.isEmpty() || isTransferring() || !session.canContinue())
        return;
    // Folder rows: ".." is passed over; "." brings what the current folder holds straight into
    // the local folder, and no row after it is taken.
    QStringList folders;
    bool currentFolder = false;
    if (folderRows) {
        for (const QString &name : selectedFolderNames()) {
            if (name == QLatin1String(".")) {
                currentFolder = true;
                break;
            }
            if (name != QLatin1String(".."))
                folders.append(serverPathOf(name));
        }
    }
    QModelIndexList selectedFiles;
    if (fileRows)
        selectedFiles = m_panel.serverFiles()->selectionModel()->selectedRows();
    std::sort(selectedFiles.begin(), selectedFiles.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QList<ServerFile> files;
    for (const QModelIndex &index : std::as_const(selectedFiles)) {
        const FilePaneRow &row = m_panel.serverFileModel().row(index.row());
        // An empty size text becomes -1, an unknown size. It counts as 0 toward the progress
        // total.
        files.append({serverPathOf(row.name), row.sizeText.isEmpty() ? -1 : textforms::sizeOfText(row.sizeText),
                      row.dateText});
    }
    // With nothing to fetch, fetch is not called, so the download action is never disabled.
    if (folders.isEmpty() && files.isEmpty() && !currentFolder)
        return;
    fetch(target, folders, files, currentFolder, resume);
}

// Returns false on an empty target or list, or when busy. Otherwise it returns fetch's result, the
// DownloadReport's ok().
bool ClientController::downloadServerFiles(const QList<ServerFile> &files, const QString &targetFolder)
{
    if (targetFolder.isEmpty() || files.isEmpty() || isTransferring()
        || !m_session.session().canContinue())
        return false;
    return fetch(targetFolder, {}, files, false, false);
}

bool ClientController::fetch(const QString &target, const QStringList &folders, const QList<ServerFile> &files,
                             bool currentFolder, bool resume)
{
    ServerSession &session = m_session.session();
    // Disabled for the whole run, so a second download cannot start from the action. It is enabled
    // again at the end whatever the outcome.
    m_actions.action(QStringLiteral("clientDownload"))->setEnabled(false);
    m_workspace.abortFlag().clear();
    FolderReadOptions options;
    options.listAll = m_workspace.project().config.listAll;
    const std::unique_ptr<RemoteFolderSource> reader = session.server().folderReader(options);
    ShownFolderSource source(*reader, m_workspace);
    RemoteDownload download(session.server(), source, m_workspace.abortFlag(), m_workspace);
    // One policy for the whole operation: "Alle ersetzen" and "Alle überspringen" hold for the
    // rest of it.
    ReplacePolicy replacePolicy(&m_messages);
    download.setReplacePolicy(&replacePolicy);
    // Partial files are used unless the project's noTempFiles is set.
    download.setUsesPartialFiles(!m_workspace.project().config.noTempFiles);
    download.setContinuesShorterFiles(resume);
    // The progress bar follows the bytes of the selected files (their sizes are known from the list)
    // and of each folder tree once it was walked.
    TransferProgress &progress = m_session.progress();
    // Example: sizes 1000, -1 and 500 give a starting total of 1500 bytes.
    progress.totalBytes = 0;
    progress.currentBytes = 0;
    for (const ServerFile &file : std::as_const(files))
        progress.totalBytes += qMax<qint64>(file.size, 0);
    progress.startEstimate();
    // Each folder tree's size is added once it has been walked, so totalBytes grows while the
    // download runs.
    download.setTreeSizeHook([&progress](qint64 size) { progress.totalBytes += size; });
    DownloadReport total;
    // Every counter is summed, and the local file lists are joined. stopped stays true once any
    // single download reports it.
    const auto add = [&total](const DownloadReport &report) {
        total.filesDone += report.filesDone;
        total.filesReplaced += report.filesReplaced;
        total.filesSkipped += report.filesSkipped;
        total.filesFailed += report.filesFailed;
        total.namesRefused += report.namesRefused;
        total.foldersSkipped += report.foldersSkipped;
        total.linesSkipped += report.linesSkipped;
        total.bytes += report.bytes;
        total.localFiles += report.localFiles;
        total.stopped = total.stopped || report.stopped;
    };
    // Files come first, then folders, then the contents of ".". The abort flag is tested before
    // each item, so Stop ends the run between items.
    const bool done = session.runRequest([&] {
        for (const ServerFile &file : std::as_const(files)) {
            if (m_workspace.abortFlag().isSet())
                break;
            m_workspace.showStatus(QStringLiteral("Download : ") + file.path);
            add(download.downloadFile(file.path, file.size, target, file.dateText));
        }
        for (const QString &folder : std::as_const(folders)) {
            if (m_workspace.abortFlag().isSet())
                break;
            add(download.downloadFolder(folder, target));
        }
        if (currentFolder && !m_workspace.abortFlag().isSet())
            add(download.downloadFolderContents(serverPathOf(QStringLiteral(".")), target));
        reader->finish();
        // runRequest's success is DownloadReport::ok() of the summed report.
        return total.ok();
    });
    // Files that belong to the site have their list entries updated, in folders too.
    for (const QString &localFile : std::as_const(total.localFiles))
        m_session.runner().noteDownloaded(localFile);
    progress.clearProgress();
    m_workspace.showStatus(QString());
    m_workspace.sounds().playSuccessSound();
    m_workspace.abortFlag().clear();
    m_actions.setEnabledWhen(QStringLiteral("clientDownload"), true);
    m_panel.fillLocalFiles();
    return done;
}

// Works only when the local file pane has focus. dropOn sets that focus before it executes the
// upload action.
void ClientController::uploadSelected(bool append)
{
    const QString folder = m_panel.localFolder();
    if (!m_panel.localFiles()->hasFocus() || folder.isEmpty())
        return;
    QModelIndexList rows = m_panel.localFiles()->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList paths;
    for (const QModelIndex &index : std::as_const(rows))
        paths.append(pathtext::folderWithSlash(folder) + m_panel.localFileModel().row(index.row()).name);
    uploadFiles(paths, m_session.session().serverFolder(), append);
    // Focus goes back to the local pane after the upload and reload.
    m_panel.localFiles()->setFocus();
}

// Each file goes straight into serverFolder under its own name, e.g. "C:/site/a.htm" into "/www/"
// becomes "/www/a.htm". No folders are made.
void ClientController::uploadFiles(const QStringList &localPaths, const QString &serverFolder, bool append)
{
    ServerSession &session = m_session.session();
    if (localPaths.isEmpty() || isTransferring() || !session.canContinue())
        return;
    m_actions.action(QStringLiteral("clientUpload"))->setEnabled(false);
    m_workspace.abortFlag().clear();
    FileUploadRequest request;
    // Append is handed on as resume for every job of the request.
    request.resume = append;
    ReplacePolicy replacePolicy(&m_messages);
    request.replacePolicy = &replacePolicy;
    for (const QString &localPath : localPaths) {
        const QFileInfo file(localPath);
        TransferJob job;
        job.localPath = localPath;
        job.size = file.size();
        job.remotePath = pathtext::folderWithSlash(serverFolder) + file.fileName();
        request.jobs.push_back(job);
    }
    // A failed upload has its error sound and message from the window (RunOutcomeController).
    if (!runoutcome::failed(m_session.runner().sendFiles(request)))
        m_workspace.sounds().playSuccessSound();
    m_workspace.abortFlag().clear();
    m_actions.setEnabledWhen(QStringLiteral("clientUpload"), true);
    reloadServer();
}

void ClientController::uploadLocalFolder(const QString &localFolder, const QString &serverBase)
{
    ServerSession &session = m_session.session();
    const QString folder = QDir::cleanPath(localFolder);
    if (folder.isEmpty() || !QDir(folder).exists() || isTransferring() || !session.canContinue())
        return;
    m_workspace.abortFlag().clear();
    // The files below the folder as the local file list shows them: hidden ones stay out, links
    // to folders are not followed.
    const QString parent = QFileInfo(folder).path();
    const QString base = pathtext::folderWithSlash(serverBase);
    // While the tree is walked (the wait hook runs), no other transfer may start.
    m_collectingFolder = true;
    FileUploadRequest request;
    request.makeFolders = true;
    ReplacePolicy replacePolicy(&m_messages);
    request.replacePolicy = &replacePolicy;
    TransferList &jobs = request.jobs;
    qint64 total = 0;
    // A large tree takes a while: the window stays usable (and Stop works) through the wait hook,
    // run every few milliseconds rather than for every file.
    QElapsedTimer sinceHook;
    sinceHook.start();
    // As in the file list: files go whatever their name (".htaccess" too); folders whose name
    // begins with "." (tool data such as ".git"), except ".well-known", stay home.
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        // below lists the folder names between the dropped folder and the file. A file under any
        // hidden one is skipped.
        const QStringList below = file.path().mid(folder.size()).split(u'/', Qt::SkipEmptyParts);
        if (std::any_of(below.cbegin(), below.cend(), [](const QString &name) { return isHiddenFolderName(name); }))
            continue;
        // The hook runs at most once per ftp::kWaitSliceMs, not for every file, and only when the
        // workspace has one.
        if (sinceHook.elapsed() >= ftp::kWaitSliceMs && m_workspace.waitHook()) {
            m_workspace.waitHook()();
            sinceHook.restart();
        }
        // Tested after the hook, so a Stop clicked during the hook breaks the collection.
        if (m_workspace.abortFlag().isSet())
            break;
        TransferJob job;
        job.localPath = file.filePath();
        job.size = file.size();
        // Paths are kept relative to the folder's parent, so the folder's own name goes along.
        // Example: parent "C:/site" and file "C:/site/img/a/b.png" with base "/www/" give
        // "/www/img/a/b.png".
        job.remotePath = base + job.localPath.mid(parent == QLatin1String("/") ? 1 : parent.size() + 1);
        // For the example above remoteFolder is "/www/img/a/", kept with its slash.
        job.remoteFolder = job.remotePath.left(job.remotePath.lastIndexOf(u'/') + 1);
        jobs.push_back(job);
        total += job.size;
    }
    m_collectingFolder = false;
    const QString question = textforms::sizeText(quint64(jobs.size())) + QStringLiteral(" Dateien mit ")
                             + textforms::sizeWithUnit(total) + QStringLiteral(" werden gesendet");
    // A stop, an empty tree or any answer but Yes clears the flag and sends nothing.
    if (m_workspace.abortFlag().isSet() || jobs.empty()
        || m_messages.showBox(question, MessageKind::Confirmation, MessageButton::Yes | MessageButton::Cancel)
               != MessageResult::Yes) {
        m_workspace.abortFlag().clear();
        return;
    }
    // The server folder shown before sending is set again afterwards, before the panes are
    // refilled.
    const QString shown = session.serverFolder();
    if (!runoutcome::failed(m_session.runner().sendFiles(request)))
        m_workspace.sounds().playSuccessSound();
    m_workspace.abortFlag().clear();
    session.changeServerFolder(shown);
    reloadServer();
}

// Also true while a folder is being collected, since the wait hook can deliver another drop that
// would start a second transfer.
bool ClientController::isTransferring() const
{
    return m_collectingFolder || m_session.runner().isRunning();
}

bool ClientController::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    // watched is a viewport, so its parent is the pane. A drag source that is not a tree view is
    // lifted to its parent the same way.
    auto *target = qobject_cast<QWidget *>(watched->parent());
    auto *drop = static_cast<QDropEvent *>(event);
    auto *source = qobject_cast<QWidget *>(drop->source());
    if (source && !qobject_cast<QTreeView *>(source))
        source = qobject_cast<QWidget *>(source->parent());
    // Only a Drop performs. DragEnter and DragMove just ask whether the drop would be accepted.
    const bool accepted = dropOn(target, source, drop->position().toPoint(), type == QEvent::Drop);
    if (accepted) {
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
    } else {
        drop->ignore();
    }
    // The views never handle drops themselves: the folder tree's model would move files.
    return true;
}

// Only four source and target pairs are accepted. Anything else, including a pane dropped on
// itself, is refused.
bool ClientController::dropOn(QWidget *target, QWidget *source, const QPoint &position, bool perform)
{
    if (!target || !source || target == source)
        return false;
    // Runs the download action, which downloads the server selection into the current local
    // folder.
    if (target == m_panel.localFiles() && source == m_panel.serverFiles()) {
        if (perform)
            m_actions.execute(QStringLiteral("clientDownload"));
        return true;
    }
    if (target == m_panel.serverFiles() && source == m_panel.localFiles()) {
        if (perform) {
            // The focus lets uploadSelected pass its focus check.
            m_panel.localFiles()->setFocus();
            m_actions.execute(QStringLiteral("clientUpload"));
        }
        return true;
    }
    if (target == m_panel.localTree() && (source == m_panel.serverFiles() || source == m_panel.serverFolders())) {
        const QModelIndex under = m_panel.localTree()->indexAt(position);
        if (!under.isValid())
            return false;
        // Only a selection of ".." alone is refused. A selection mixing ".." with other folders
        // drops, and downloadRows passes over the "..".
        if (source == m_panel.serverFolders() && selectedFolderNames() == QStringList{QStringLiteral("..")})
            return false;
        if (perform) {
            const QString folder = m_panel.localFolderModel().filePath(under);
            if (source == m_panel.serverFolders())
                downloadFoldersInto(folder);
            else
                downloadFilesInto(folder);
            // Folder downloads already refill the pane. This covers files dropped on the folder
            // that is shown.
            if (folder == m_panel.localFolder())
                m_panel.fillLocalFiles();
        }
        return true;
    }
    if (target == m_panel.serverFolders() && (source == m_panel.localTree() || source == m_panel.localFiles())) {
        // The folder under the drop point, or the current folder on "." or off the rows; ".."
        // takes nothing.
        QString base = m_session.session().serverFolder();
        const QModelIndex under = m_panel.serverFolders()->indexAt(position);
        if (under.isValid()) {
            const QString name = m_panel.serverFolderModel().row(under.row()).name;
            if (name == QLatin1String(".."))
                return false;
            if (name != QLatin1String("."))
                base = pathtext::folderWithSlash(base) + name;
        }
        if (perform) {
            if (source == m_panel.localTree()) {
                // The tree's source is the folder currently picked in it, not a path taken from
                // the drag data.
                uploadLocalFolder(m_panel.localFolder(), base);
            } else {
                QStringList paths;
                for (const QModelIndex &index : m_panel.localFiles()->selectionModel()->selectedRows())
                    paths.append(pathtext::folderWithSlash(m_panel.localFolder()) + m_panel.localFileModel().row(index.row()).name);
                uploadFiles(paths, base, false);
            }
        }
        return true;
    }
    return false;
}

void ClientController::sortFileList(bool server, int column, bool withOther)
{
    FilePaneModel &model = server ? m_panel.serverFileModel() : m_panel.localFileModel();
    QTreeView *view = server ? m_panel.serverFiles() : m_panel.localFiles();
    Qt::SortOrder order = model.sortOrder();
    // A server list with fewer than two rows is not re-sorted. The header indicator is put back to
    // the model's state, which the click may have moved.
    if (server && model.rowCount() < 2) {
        view->header()->setSortIndicator(model.sortColumn(), order);
        return;
    }
    // Clicking the same column flips the direction; a new column keeps it. Date descending, then a
    // click on size, gives size descending.
    if (column == model.sortColumn())
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    model.sort(column, order);
    view->header()->setSortIndicator(column, order);
    // The direction is shared: the other list takes it for its next fill, and with Ctrl held it is
    // sorted by the same column at once (the server list has no attribute column on the local side).
    FilePaneModel &other = server ? m_panel.localFileModel() : m_panel.serverFileModel();
    QTreeView *otherView = server ? m_panel.localFiles() : m_panel.serverFiles();
    // The other model may have fewer columns. Then it only keeps the direction for its next fill.
    if (withOther && column < other.columnCount()) {
        other.sort(column, order);
        otherView->header()->setSortIndicator(column, order);
    } else {
        other.setSortOrderForNextFill(order);
    }
}

// Only in client mode: the server side and the cached reader are dropped, and onProjectChanged is
// told to enter again.
void ClientController::onProjectChanging()
{
    if (m_workspace.isFileListMode())
        return;
    clearServerSide();
    m_reader.reset();
    m_restartAfterProjectChange = true;
}

void ClientController::onProjectChanged()
{
    if (!m_restartAfterProjectChange)
        return;
    m_restartAfterProjectChange = false;
    // Re-entering connects with the new project's settings. A failed connection ends in file-list
    // mode, as enter does.
    enter();
}

} // namespace loftwing
