#pragma once

#include "core/base/mainwindowsettings.h"

#include <QMainWindow>

#include <memory>

class QComboBox;
class QSplitter;
class QStackedWidget;
class QSystemTrayIcon;
class QTimer;
class QToolBar;

namespace loftwing {

class BackupController;
class LogFilesController;
class ClientController;
class ClientOperationsController;
class ClientPanel;
class DesktopFiles;
class DialogMessagePresenter;
class DialogTextPrompt;
class ExtrasController;
class DialUpBackend;
class DialUpController;
class DialUpSession;
class ExclusionEditorController;
class FileListController;
class FileListMenus;
class FileListView;
class ProjectController;
class ProjectManagerController;
class HeaderPanel;
class LocalFilesController;
class LogController;
class LogPanel;
class MainActions;
class MainStatusBar;
class MessagePresenter;
class UnattendedPresenter;
class UnattendedTextPrompt;
class Messages;
class RunMessageBar;
class RunOutcomeController;
class SchedulerController;
class SessionController;
class UploadController;
class ViewerController;
class SkinEngine;
class SoundEffectPlayer;
class Workspace;

// The main window: the file-list panel with its header, tool bar and list, the client panel,
// the log panel and the status bar; the menus; start-up, idle updates and shutdown. The program
// state it shows lives in the Workspace.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Message boxes are shown as dialogs, unless another presenter is given (tests answer them).
    explicit MainWindow(Workspace &workspace, MessagePresenter *presenter = nullptr, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The designed size of the window when no placement is stored.
    static constexpr QSize kDesignedSize{960, 680};

    Workspace &workspace() { return m_workspace; }
    MainActions &actions() { return *m_actions; }
    Messages &messages() { return *m_messages; }
    MainStatusBar *statusPanels() const { return m_statusBar; }
    HeaderPanel *fileListHeader() const { return m_fileListHeader; }
    QComboBox *projectList() const { return m_projectList; }
    LogPanel *logPanel() const { return m_logPanel; }
    FileListView *fileListView() const { return m_fileListView; }
    ProjectController &projects() { return *m_projects; }
    FileListController &fileLists() { return *m_fileLists; }
    FileListMenus &fileListMenus() { return *m_fileListMenus; }
    DialUpSession &dialUp() { return *m_dialUpSession; }
    SessionController &session() { return *m_session; }
    ProjectManagerController &projectManager() { return *m_projectManager; }
    SchedulerController &scheduler() { return *m_scheduler; }
    UploadController &uploads() { return *m_uploads; }
    ClientController &client() { return *m_client; }
    ViewerController &viewers() { return *m_viewers; }
    ClientOperationsController &clientOperations() { return *m_clientOperations; }
    ClientPanel *clientPanel() const { return m_clientPanel; }
    BackupController &backups() { return *m_backups; }
    RunMessageBar *runMessageBar() const { return m_runMessageBar; }

    // Runs once when the event loop first becomes idle: restores the window settings, shows the
    // window and fills the project list.
    void startUp();
    // The updates of menu checks and action states, run at every idle moment after start-up.
    void onIdle();

    void showFileListMode();
    void showClientMode();
    bool isFileListMode() const;

    // Shows the window again after it was minimised or hidden in the notification area, and
    // brings it to the front; a second start of the program asks for this.
    void restoreFromBackground();
    // The system is about to suspend: the current operation is stopped and the window closes.
    void onSuspendRequested();

signals:
    // A restore replaced the program's data: the program must start again at once.
    void restartRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void buildFileListPanel();
    void buildMenus();
    void connectHandlers();
    void applySettings(const MainWindowSettings &settings);
    MainWindowSettings collectSettings() const;
    void restorePlacement();
    // The one-time import of an earlier version's data, followed by a silent backup.
    void takeOverEarlierData();
    // Puts the log panel where "alTop", "alBottom", "alLeft" or "alRight" says; anything else
    // is the designed place at the bottom.
    void placeLogPanel(const QString &align);
    void saveOnClose();
    void chooseSkin();
    void toggleSkin();
    void openHelp();
    void onF5();
    // "ftp-client starten": shows the client mode and connects; back to the file list on failure.
    void startClient();
    bool minimizeToTrayWanted() const;
    // A desktop notification through the notification-area icon.
    void notifyOnDesktop(const QString &title, const QString &text);

    Workspace &m_workspace;
    std::unique_ptr<DialogMessagePresenter> m_presenter;
    MessagePresenter *m_activePresenter = nullptr;
    std::unique_ptr<UnattendedPresenter> m_unattendedPresenter;
    std::unique_ptr<DialogTextPrompt> m_dialogPrompt;
    std::unique_ptr<UnattendedTextPrompt> m_prompt;
    std::unique_ptr<Messages> m_messages;
    std::unique_ptr<SkinEngine> m_skin;
    BackupController *m_backups = nullptr;
    LogFilesController *m_logFiles = nullptr;
    ExtrasController *m_extras = nullptr;
    MainActions *m_actions = nullptr;
    MainStatusBar *m_statusBar = nullptr;
    QSplitter *m_splitter = nullptr;
    QStackedWidget *m_modes = nullptr;
    QWidget *m_fileListPanel = nullptr;
    HeaderPanel *m_fileListHeader = nullptr;
    QToolBar *m_toolBar = nullptr;
    QComboBox *m_projectList = nullptr;
    FileListView *m_fileListView = nullptr;
    ProjectController *m_projects = nullptr;
    FileListController *m_fileLists = nullptr;
    LogController *m_log = nullptr;
    FileListMenus *m_fileListMenus = nullptr;
    SoundEffectPlayer *m_soundPlayer = nullptr;
    DialUpBackend *m_dialUpBackend = nullptr;
    DialUpSession *m_dialUpSession = nullptr;
    DialUpController *m_dialUp = nullptr;
    SessionController *m_session = nullptr;
    ExclusionEditorController *m_exclusionEditor = nullptr;
    ProjectManagerController *m_projectManager = nullptr;
    SchedulerController *m_scheduler = nullptr;
    UploadController *m_uploads = nullptr;
    ClientPanel *m_clientPanel = nullptr;
    ClientController *m_client = nullptr;
    ViewerController *m_viewers = nullptr;
    ClientOperationsController *m_clientOperations = nullptr;
    std::unique_ptr<DesktopFiles> m_desktopFiles;
    LocalFilesController *m_localFiles = nullptr;
    LogPanel *m_logPanel = nullptr;
    QSystemTrayIcon *m_trayIcon = nullptr;
    RunMessageBar *m_runMessageBar = nullptr;
    RunOutcomeController *m_runOutcomes = nullptr;
    QTimer *m_idleTimer = nullptr;
    QString m_logPanelAlign = QStringLiteral("alBottom");
    bool m_started = false;
    bool m_closed = false;
};

} // namespace loftwing
