#pragma once

#include "core/client/remotetreewalk.h"

#include <QObject>
#include <QString>

#include <memory>

class QMenu;
class QPoint;
class QWidget;

namespace loftwing {

class ClientPanel;
class MainActions;
class Messages;
class RemoteFolderSource;
class SessionController;
class TextPrompt;
class Workspace;

// The FTP client mode: entering it (connect, then both sides show their folders) and leaving it,
// reading the server folder into the two server panes, moving between server folders, the local
// side following the server folder, sorting, the server search and folder size, and fetching
// selected server files and folders into the local folder shown.
//
// Every request to the server goes through the session's request gate, so the busy state, "Stop"
// and the session log apply; a walk over a folder tree shows each folder in the status line and
// ends at "Stop".
class ClientController : public QObject
{
    Q_OBJECT
public:
    ClientController(Workspace &workspace, Messages &messages, TextPrompt &prompt, MainActions &actions,
                     SessionController &session, ClientPanel &panel, QObject *parent = nullptr);
    ~ClientController() override;

    // "ftp-client starten": true when the client mode is shown and logged in afterwards.
    bool enter();
    // Back to the file list: stops a running client operation.
    void leave();

    // "Aktualisieren" of the server side: reads the current server folder again.
    void reloadServer();
    // "Aktualisieren" of the local side.
    void reloadLocal();
    // Opens the folder of the row (relative to the current one; ".." goes up), then reloads.
    void openServerFolder(int row);
    // "Zum Login Ordner".
    void goToLoginFolder();
    // The local tree shows the counterpart of the server folder below the root folder, if there is one.
    void followServer();

    // The server search below the selected folder row (or the login folder) for files whose names
    // hold what is left of answer after its wildcards are removed.
    RemoteTree searchServer(const QString &answer);
    // The size of the selected folder row; nothing unless exactly one row is selected.
    std::optional<RemoteTree> measureSelectedFolder();
    // "Markierte Dateien empfangen": the selected server files and folders into the local folder.
    // resume: "Rest einer Datei empfangen", where a shorter local copy of a file is continued.
    void downloadSelected(bool resume = false);
    // "Markierte Dateien senden": the selected local files into the current server folder;
    // only while the local file list has the focus.
    // append: "Rest einer Datei senden", where a shorter server copy is continued.
    void uploadSelected(bool append = false);

    // A local folder with everything below it into serverBase/<its name>, after the question
    // how many files go; the server folders are made first.
    void uploadLocalFolder(const QString &localFolder, const QString &serverBase);
    // A transfer is under way (or a folder is being walked for one): no other may start.
    bool isTransferring() const;
    // The selected server folder rows (".." passed over, "." for the current folder's contents)
    // or the selected server files into targetFolder.
    void downloadFoldersInto(const QString &targetFolder);
    void downloadFilesInto(const QString &targetFolder);

    // A server file by its full path, its size from the listing (-1 when unknown) and the
    // listing's time ("dd.mm.yyyy-hh:nn", empty when unknown).
    struct ServerFile
    {
        QString path;
        qint64 size = -1;
        QString dateText;
    };
    // Fetches files into targetFolder (through partial files unless the project says otherwise),
    // asking before a different local file is replaced; true when all arrived.
    bool downloadServerFiles(const QList<ServerFile> &files, const QString &targetFolder);
    // Sends local files into a server folder (append: continue shorter server copies), then
    // reloads the server side.
    void uploadFiles(const QStringList &localPaths, const QString &serverFolder, bool append);

    // A server path of a row of the current folder: current + "/" + name; "." is the current
    // folder itself and ".." the one above it.
    QString serverPathOf(const QString &name) const;
    // The names of the selected server folder rows, in list order.
    QStringList selectedFolderNames() const;

    // A drag from one pane (source, its view) dropped on another (target) at position in target's
    // viewport: false when target refuses it; with perform the transfer runs. Local files on the
    // server files upload, server files on the local files download, server files or folders on
    // a local tree folder download into it, a local folder or local files on a server folder row
    // upload into it. The views' drag and drop events all come here.
    bool dropOn(QWidget *target, QWidget *source, const QPoint &position, bool perform);

    // The search answer's filter: "*.", ".*" and "*" removed ("*.htm" gives "htm").
    static QString searchFilterOf(const QString &answer);

    // The window changes project: the server side is emptied; after the load the client starts
    // again for the new project.
    void onProjectChanging();
    void onProjectChanged();

signals:
    // The client mode cannot go on (no login): the window shows the file list.
    void fileListModeRequested();
    // The client mode is shown (its panel in front).
    void clientModeRequested();
    // The context menu of pane is about to open: further entries may be added to it.
    void paneMenuShowing(QWidget *pane, QMenu *menu);

private:
    void connectActions();
    void connectPanes();
    void clearServerSide();
    void readServerFolder();
    RemoteTree walk(const QString &start, const QString &filter, WalkMode mode);
    void sortFileList(bool server, int column, bool withOther);
    void showPaneMenu(QWidget *pane, const QStringList &names, const QPoint &at);
    // Shows folder in the local tree (the root folder, else the temporary folder, when it is
    // gone) and fills the local file list.
    void resetLocalTree(const QString &folder);
    // "Neuen Ordner erstellen": "Neuer Ordner" in the selected local folder, its name in editing.
    void makeLocalFolder();
    void showSearchResults(const RemoteTree &tree);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void downloadRows(const QString &target, bool folderRows, bool fileRows, bool resume);
    bool fetch(const QString &target, const QStringList &folders, const QList<ServerFile> &files, bool currentFolder,
               bool resume);

    Workspace &m_workspace;
    Messages &m_messages;
    TextPrompt &m_prompt;
    MainActions &m_actions;
    SessionController &m_session;
    ClientPanel &m_panel;
    std::unique_ptr<RemoteFolderSource> m_reader; // for the panes, one per connection
    bool m_restartAfterProjectChange = false;
    bool m_collectingFolder = false; // uploadLocalFolder walks its folder
};

} // namespace loftwing
