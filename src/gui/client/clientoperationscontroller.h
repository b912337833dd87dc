#pragma once

#include <QObject>
#include <QString>

class QMenu;
class QTimer;
class QWidget;

namespace loftwing {

class ClientController;
class ClientPanel;
class MainActions;
class Messages;
class MessagePresenter;
class SessionController;
class TextPrompt;
class Workspace;

// The commands of the client mode that change things rather than copy them: deleting server
// files and folders, making server folders, renaming in place (server folders, server files,
// local files), the letter case of server file names, permissions through the permissions dialog,
// typed FTP commands, the raw listing of the server folder, local deletions into the trash, and
// the comparison of the current local and server folders by name.
//
// Every server request goes through the session's request gate (busy state, "Stop", log). Names
// the user types are checked before anything is sent.
class ClientOperationsController : public QObject
{
    Q_OBJECT
public:
    ClientOperationsController(Workspace &workspace, Messages &messages, TextPrompt &prompt, MainActions &actions,
                               SessionController &session, ClientPanel &panel, ClientController &client,
                               QObject *parent = nullptr);

    // The question of the permissions dialog in folder mode goes to presenter (tests answer it).
    void setDialogPresenter(MessagePresenter *presenter) { m_dialogPresenter = presenter; }

    // "Markierte Dateien löschen" of the server files.
    void deleteServerFiles();
    // "Markierte Ordner löschen": each selected folder with everything below it.
    void deleteServerFolders();
    // "Neuen Ordner erstellen" on the server.
    void makeServerFolder();
    // Starts editing the name of the one selected row.
    void startRenamingServerFolder();
    void startRenamingServerFile();
    // The end of editing a name in one of the three lists.
    void renameServerFolder(int row, const QString &oldName, const QString &newName);
    void renameServerFile(int row, const QString &oldName, const QString &newName);
    void renameLocalFile(int row, const QString &oldName, const QString &newName);
    // "Dateinamen in Kleinbuchstaben" / "... Grossbuchstaben" of the selected server files.
    void changeLetterCase(bool upper);
    // "Markierte Dateien Attribute ändern" / "Markierten Ordner Attribute ändern".
    void changeFilePermissions();
    void changeFolderPermissions();
    // "FTP-Befehle": SYST, HELP, or a command the user types.
    void askSystem();
    void askHelp();
    void sendTypedCommand();
    // "Ascii Directory": the listing of the server folder as the server sent it.
    void showServerListing();
    // "Markierte Dateien löschen" of the local files and "Ordner löschen" of the local tree: into
    // the trash.
    void deleteLocalFiles();
    void deleteLocalFolder();
    // "Ordner abgleichen".
    void synchronizeFolders();

signals:
    // A server listing as the server sent it, for a read-only text window (the editor with the
    // log's highlighting); title names the server folder.
    void rawListingReady(const QString &title, const QString &text);

protected:
    // Drops on the trash button of the tool bar.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectActions();
    // What a drop from source on the trash button deletes; false when it is not taken.
    bool dropOnTrash(QWidget *source, bool perform);
    void addMenuEntries(QWidget *pane, QMenu *menu);
    bool checkTypedName(const QString &name);
    // Renames a row of the current server folder; on success a reload follows at the next idle
    // moment, on failure the user is told and a pending reload is cancelled.
    bool renameOnServer(const QString &oldName, const QString &newName);
    void showFolderSelectionHint();
    // Sends one command line; true on success.
    bool sendCommand(const QString &command);
    bool sendPermissions(const QString &octal, const QString &name);
    // Leaves the walk that reads and deletes server folders, then shows the folder the server is
    // in (its parent when the folder itself was deleted).
    void showServerAfterDeletion(const QString &shownBefore);

    Workspace &m_workspace;
    Messages &m_messages;
    TextPrompt &m_prompt;
    MainActions &m_actions;
    SessionController &m_session;
    ClientPanel &m_panel;
    ClientController &m_client;
    MessagePresenter *m_dialogPresenter = nullptr;
    // The reload after a rename, at the next idle moment; a failed rename cancels it.
    QTimer *m_reloadLater = nullptr;
};

} // namespace loftwing
