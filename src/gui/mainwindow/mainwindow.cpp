/*
 * Assembles the main window and wires its many controllers together. The constructor chooses the
 * message presenter and builds everything in buildWindow: the file-list and client views in a
 * stacked widget above the log, the menus from MainActions' table, and then each controller, in
 * the order their constructor references require. startUp must be called after construction: it
 * applies the stored settings, shows the window, fills the project list and starts the idle timer.
 * From then on, onIdle brings action states up to date on each timer tick and after each executed
 * action. On close, saveOnClose writes the settings and shuts down the session, dial-up and logs
 * exactly once.
 */
#include "gui/mainwindow/mainwindow.h"

#include "core/backup/earlierdataimport.h"
#include "core/base/fileops.h"
#include "core/base/messages.h"
#include "core/base/privatefiles.h"
#include "core/base/programfolders.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/base/unattendedpresenter.h"
#include "core/base/windowplacement.h"
#include "core/transfer/dialupsession.h"
#include "core/transfer/serversession.h"
#include "core/transfer/sessiondisplay.h"
#include "core/transfer/transferprogress.h"
#include "core/workspace/workspace.h"
#include "gui/backup/backupcontroller.h"
#include "gui/client/clientcontroller.h"
#include "gui/client/clientoperationscontroller.h"
#include "gui/client/clientpanel.h"
#include "gui/client/localfilescontroller.h"
#include "gui/editor/fileviewer.h"
#include "gui/editor/viewercontroller.h"
#include "gui/filelist/exclusioneditorcontroller.h"
#include "gui/filelist/filelistcontroller.h"
#include "gui/filelist/filelistmenus.h"
#include "gui/filelist/filelistview.h"
#include "gui/mainwindow/headerpanel.h"
#include "gui/mainwindow/logpanel.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/mainwindow/mainstatusbar.h"
#include "gui/mainwindow/runmessagebar.h"
#include "gui/projects/projectcontroller.h"
#include "gui/projects/projectmanagercontroller.h"
#include "gui/scheduler/schedulercontroller.h"
#include "gui/tools/extrascontroller.h"
#include "gui/tools/logfilescontroller.h"
#include "gui/tools/sounddialog.h"
#include "gui/tools/soundplayer.h"
#include "gui/transfer/dialupcontroller.h"
#include "gui/transfer/logcontroller.h"
#include "gui/transfer/runoutcomecontroller.h"
#include "gui/transfer/sessioncontroller.h"
#include "gui/transfer/uploadcontroller.h"
#include "gui/widgets/applicationicon.h"
#include "gui/widgets/defaultfiles.h"
#include "gui/widgets/desktopfiles.h"
#include "gui/widgets/dialogmessagepresenter.h"
#include "gui/widgets/dialogtextprompt.h"
#include "gui/widgets/helpfile.h"
#include "gui/widgets/skinengine.h"
#include "loftwing_version.h"
#include "platform/networkmanagerdialup.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusTipEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace loftwing {

namespace {

// How often the menu checks and action states are brought up to date.
constexpr int kIdleIntervalMs = 200;
// How long a desktop notification of a failed scheduled run stays.
constexpr int kNotificationMs = 15000;

// The placeholder stays in the title until startUp replaces it through versionCaption.
const QString kDesignedCaption = QStringLiteral("   Loftwing  [version]");

QString versionCaption()
{
    QString caption = kDesignedCaption;
    // "[version]" is replaced, ignoring case, by the first five characters of kFileVersion.
    return caption.replace(QStringLiteral("[version]"), QString::fromLatin1(kFileVersion).left(5),
                           Qt::CaseInsensitive);
}

} // namespace

MainWindow::MainWindow(Workspace &workspace, MessagePresenter *presenter, QWidget *parent)
    : QMainWindow(parent), m_workspace(workspace), m_skin(std::make_unique<SkinEngine>())
{
    // The dialog presenter is always created, even when a presenter is passed in, because the
    // sound player is later handed to it.
    m_presenter = std::make_unique<DialogMessagePresenter>(this);
    m_activePresenter = presenter ? presenter : m_presenter.get();
    // Messages and prompts go through the unattended presenter, which wraps whichever presenter is
    // active.
    m_unattendedPresenter = std::make_unique<UnattendedPresenter>(*m_activePresenter, m_workspace);
    m_messages = std::make_unique<Messages>(*m_unattendedPresenter);
    buildWindow();
}

MainWindow::~MainWindow()
{
    // The workspace outlives the window: it must not call the window's player any more.
    m_workspace.sounds().setPlayer(nullptr);
    m_workspace.sounds().setTerminatingCheck({});
}

void MainWindow::buildWindow()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kDesignedCaption);
    setWindowIcon(applicationIcon());
    setMinimumSize(600, 400);
    resize(kDesignedSize);

    // MainActions must exist before buildFileListPanel and buildMenus, which fetch its actions by
    // name.
    m_actions = new MainActions(m_workspace, this);
    m_statusBar = new MainStatusBar(this);
    setStatusBar(m_statusBar);

    // buildFileListPanel creates m_projectList, m_fileListHeader and m_fileListView, which several
    // controllers below take by reference.
    buildFileListPanel();
    m_clientPanel = new ClientPanel(this);
    m_modes = new QStackedWidget(this);
    m_modes->addWidget(m_fileListPanel);
    m_modes->addWidget(m_clientPanel);
    m_logPanel = new LogPanel(m_workspace.logBuffer(), this);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->addWidget(m_modes);
    m_splitter->addWidget(m_logPanel);
    // The modes get four parts of the spare height and the log one; placeLogPanel sets these again
    // after it moves the log.
    m_splitter->setStretchFactor(0, 4);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setChildrenCollapsible(false);
    m_runMessageBar = new RunMessageBar(this);
    auto *central = new QWidget(this);
    auto *centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    centralLayout->addWidget(m_runMessageBar);
    centralLayout->addWidget(m_splitter, 1);
    setCentralWidget(central);

    buildMenus();
    connectHandlers();
    m_dialUpBackend = new NetworkManagerDialUp(this);
    // The dial-up session comes before the dial-up and session controllers, which take it by
    // reference.
    m_dialUpSession = new DialUpSession(m_workspace.project(), m_workspace.runControl(), m_workspace, *m_messages,
                                        m_dialUpBackend, this);
    connect(&m_workspace, &Workspace::projectLoaded, m_dialUpSession,
            [this] { m_dialUpSession->applyProject(m_workspace.project().config); });
    m_dialUpSession->setErrorSound([this] { m_workspace.sounds().playErrorSound(); });
    m_dialUp = new DialUpController(*m_dialUpSession, *m_actions, *this, this);
    connect(m_dialUpSession, &DialUpSession::fileListModeRequested, this, &MainWindow::showFileListMode);
    m_dialogPrompt = std::make_unique<DialogTextPrompt>(this);
    m_prompt = std::make_unique<UnattendedTextPrompt>(*m_dialogPrompt, *m_unattendedPresenter, m_workspace);
    // SessionController must exist before the client, upload, viewer and project-manager
    // controllers, which use it.
    m_session = new SessionController(m_workspace, *m_messages, *m_prompt, *m_actions, *m_statusBar, *m_dialUpSession,
                                      *this, this);
    connect(m_session, &SessionController::fileListModeRequested, this, &MainWindow::showFileListMode);
    m_projects = new ProjectController(m_workspace, *m_messages, *m_actions, *m_projectList, *m_fileListHeader, *m_fileListView,
                                       this);
    m_client = new ClientController(m_workspace, *m_messages, *m_prompt, *m_actions, *m_session, *m_clientPanel, this);
    m_clientOperations = new ClientOperationsController(m_workspace, *m_messages, *m_prompt, *m_actions, *m_session,
                                                        *m_clientPanel, *m_client, this);
    m_desktopFiles = std::make_unique<DesktopFiles>();
    m_localFiles = new LocalFilesController(m_workspace, *m_messages, *m_prompt, *m_actions, *m_clientPanel,
                                            *m_desktopFiles, this);
    connect(m_client, &ClientController::paneMenuShowing, m_localFiles, &LocalFilesController::addMenuEntries);
    connect(m_client, &ClientController::clientModeRequested, this, &MainWindow::showClientMode);
    connect(m_client, &ClientController::fileListModeRequested, this, &MainWindow::showFileListMode);
    // When the project changes, the client is told first and then the server connection is ended.
    connect(m_projects, &ProjectController::projectChanging, this, [this] {
        m_client->onProjectChanging();
        m_session->session().endConnection();
    });
    connect(m_projects, &ProjectController::projectChanged, m_client, &ClientController::onProjectChanged);
    m_fileLists = new FileListController(m_workspace, *m_messages, *m_actions, *m_fileListView, *m_statusBar, this);
    m_fileListMenus = new FileListMenus(m_workspace, *m_messages, m_fileLists->check(), *m_actions, *m_fileListView, *this);
    // UploadController comes before RunOutcomeController and the scheduler, which both use its
    // runner.
    m_uploads = new UploadController(m_workspace, *m_messages, *m_actions, *m_session, *m_dialUpSession, *m_fileListView,
                                     *m_fileListMenus, *m_projectList, *this, this);
    m_runOutcomes = new RunOutcomeController(m_workspace, m_uploads->runner(), *m_runMessageBar,
                                             [this] { return m_unattendedPresenter->isUnattended(); }, this);
    m_runOutcomes->setDesktopNotifier(
        [this](const QString &title, const QString &text) { notifyOnDesktop(title, text); });
    m_extras = new ExtrasController(m_workspace, *m_messages, *m_actions, *this);
    m_logFiles = new LogFilesController(m_workspace, *m_messages, *m_actions, *this);
    m_backups = new BackupController(m_workspace, *m_messages, *m_actions, *this);
    connect(m_backups, &BackupController::restartRequested, this, &MainWindow::restartRequested);
    // The exclusion editor and, below, the project manager use parts of the file-list controller,
    // so it has to be built first.
    m_exclusionEditor = new ExclusionEditorController(m_workspace, *m_messages, *m_actions, *m_fileLists, this);
    m_scheduler = new SchedulerController(m_workspace, *m_messages, *m_unattendedPresenter, *m_actions, *m_projectList,
                                          *m_projects, *this, this);
    m_scheduler->useUploadRunner(m_uploads->runner());
    m_projectManager = new ProjectManagerController(m_workspace, *m_messages, *m_activePresenter, *m_actions, *m_projects,
                                                    *m_projectList, m_fileLists->search(), m_dialUpSession, this, this);
    connect(m_projectManager, &ProjectManagerController::fileListModeRequested, this, &MainWindow::showFileListMode);
    connect(m_projectManager, &ProjectManagerController::connectionStopRequested, this,
            [this] { m_session->session().disconnectClient(); });
    m_log = new LogController(m_workspace, *m_messages, *m_actions, *m_logPanel, *m_splitter, this);
    m_viewers = new ViewerController(m_workspace, *m_messages, *m_actions, *m_session,
                                     {*m_logPanel, *m_fileListView, *m_fileListMenus, *m_clientPanel, *m_client}, *this);
    connect(m_clientOperations, &ClientOperationsController::rawListingReady, this,
            [this](const QString &title, const QString &text) {
                m_viewers->viewer().showText(title, text, QStringLiteral(".FTPLOG"), true);
            });
    // The window opens on the file list with the status bar as designed.
    m_modes->setCurrentWidget(m_fileListPanel);
    m_workspace.setMode(WindowMode::FileList);
    // setEnabledWhen enables an action only if it has a handler, so these two turn on only if a
    // controller set one above.
    m_actions->setEnabledWhen(QStringLiteral("updateList"), true);
    m_actions->setEnabledWhen(QStringLiteral("upload"), true);

    // Temporary downloads of the last session are not kept.
    privatefiles::ensureFolder(ProgramFolders::programFolder(QStringLiteral("temp")));
    privatefiles::ensureFolder(ProgramFolders::configFolder());
    // The folders are ensured first, so deleting the temp files finds its folder.
    fileops::deleteFilesIn(ProgramFolders::programFolder(QStringLiteral("temp")));
    installDefaultFiles(ProgramFolders::programFolder());
    m_soundPlayer = new SoundEffectPlayer(this);
    // The workspace gets the player only after its folders and default files exist; the destructor
    // takes it back.
    m_workspace.sounds().setPlayer(m_soundPlayer);
    m_presenter->setSoundPlayer(m_soundPlayer);
    // While the window is closed, the terminating check reports true, which tells the sound side
    // that the program is ending.
    m_workspace.sounds().setTerminatingCheck([this] { return m_closed; });

    m_trayIcon = new QSystemTrayIcon(windowIcon(), this);
    m_trayIcon->setToolTip(QStringLiteral("Loftwing"));
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a click or a double-click restores the window; other activations, such as the
        // context menu, do nothing.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            restoreFromBackground();
    });

    connect(&m_workspace, &Workspace::statusShown, this,
            [this](const QString &text) { m_statusBar->setPanelText(MainStatusBar::Status, text); });
    connect(&m_workspace, &Workspace::busyChanged, this, [this](bool busy) {
        // While busy, the project list cannot be changed. Override cursors form a stack, so each
        // busy=true is paired with the restore at busy=false.
        m_projectList->setEnabled(!busy);
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });

    // The filter is installed on the application so it sees tooltip events of every widget;
    // eventFilter then limits itself to this window.
    qApp->installEventFilter(this);
    m_idleTimer = new QTimer(this);
    m_idleTimer->setInterval(kIdleIntervalMs);
    connect(m_idleTimer, &QTimer::timeout, this, &MainWindow::onIdle);
    connect(m_actions, &MainActions::executed, this, [this] {
        // onIdle is only called after startUp, because before that the scheduler and settings are
        // not yet in place.
        if (m_started)
            onIdle();
    });
}

void MainWindow::buildFileListPanel()
{
    m_fileListPanel = new QWidget(this);
    m_fileListPanel->setObjectName(QStringLiteral("FileListPanel"));
    m_fileListHeader = new HeaderPanel(QStringLiteral("fileListHeader"), QStringLiteral("Loftwing "), m_fileListPanel);

    m_toolBar = new QToolBar(m_fileListPanel);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_projectList = new QComboBox(m_toolBar);
    m_projectList->setObjectName(QStringLiteral("projectList"));
    // Up to 30 projects are shown in the drop-down before it scrolls; room for 24 characters keeps
    // the box from collapsing.
    m_projectList->setMaxVisibleItems(30);
    m_projectList->setMinimumContentsLength(24);
    m_projectList->setToolTip(QStringLiteral("Bitte wählen Sie ein Projekt"));
    m_projectList->setStatusTip(QStringLiteral("Bitte wählen Sie ein Projekt"));
    // The project list's own events also pass through eventFilter, which blocks some wheel and
    // Ctrl key input.
    m_projectList->installEventFilter(this);
    m_toolBar->addWidget(m_projectList);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_actions->action(QStringLiteral("updateList")));
    m_toolBar->addAction(m_actions->action(QStringLiteral("upload")));

    auto *exclusionMenu = new QMenu(QStringLiteral("Ausschluss"), this);
    exclusionMenu->addAction(m_actions->action(QStringLiteral("editExclusions")));
    exclusionMenu->addAction(m_actions->action(QStringLiteral("checkExclusions")));
    auto *exclusionButton = new QToolButton(m_toolBar);
    exclusionButton->setObjectName(QStringLiteral("tbAusschluss"));
    exclusionButton->setText(QStringLiteral("Ausschluss"));
    exclusionButton->setMenu(exclusionMenu);
    // InstantPopup opens the menu on any click, because the button has no action of its own.
    exclusionButton->setPopupMode(QToolButton::InstantPopup);
    m_toolBar->addWidget(exclusionButton);

    auto *jobsMenu = new QMenu(QStringLiteral("Aktionen"), this);
    jobsMenu->setObjectName(QStringLiteral("popupJobs"));
    auto *jobsButton = new QToolButton(m_toolBar);
    jobsButton->setObjectName(QStringLiteral("tbAktionen"));
    jobsButton->setText(QStringLiteral("Aktionen"));
    jobsButton->setMenu(jobsMenu);
    jobsButton->setPopupMode(QToolButton::InstantPopup);
    // The list actions fill this menu; until then there is nothing to choose.
    jobsButton->setEnabled(!jobsMenu->isEmpty());
    m_toolBar->addWidget(jobsButton);

    m_toolBar->addAction(m_actions->action(QStringLiteral("stop")));
    QAction *help = m_toolBar->addAction(QStringLiteral("Hilfe"));
    help->setObjectName(QStringLiteral("tbHilfe"));
    connect(help, &QAction::triggered, this, &MainWindow::openHelp);
    QAction *modemOff = m_actions->action(QStringLiteral("hangUpButton"));
    m_toolBar->addAction(modemOff);
    // Shown only when dial-up connections are available.
    modemOff->setVisible(false);

    // The view shows the workspace's file list directly.
    m_fileListView = new FileListView(m_workspace.fileList(), m_fileListPanel);

    auto *layout = new QVBoxLayout(m_fileListPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_fileListHeader);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_fileListView, 1);
}

void MainWindow::buildMenus()
{
    QMenuBar *bar = menuBar();
    // In a name list, nullptr stands for a separator; any other entry names a MainActions action,
    // which action() asserts exists.
    const auto add = [this](QMenu *menu, std::initializer_list<const char *> names) {
        for (const char *name : names) {
            if (name == nullptr)
                menu->addSeparator();
            else
                menu->addAction(m_actions->action(QLatin1String(name)));
        }
    };
    add(bar->addMenu(QStringLiteral("Programm")),
        {"startMinimized", "minimizeToTray", nullptr, "sounds", nullptr, "desktopLink", "startMenuLink",
         "quickLaunchLink", nullptr, "quit"});
    add(bar->addMenu(QStringLiteral("Ansicht")),
        {"showLog", nullptr, "hintsAtPointer", "fileNamesAtPointer", "hintsInStatusBar", nullptr, "useSkin", "chooseSkin"});
    add(bar->addMenu(QStringLiteral("Projekte")), {"manageProjects", "loadNoProjectAtStart", nullptr, "rebuildList"});
    add(bar->addMenu(QStringLiteral("Zeitplaner")), {"scheduler", "pauseScheduler"});
    add(bar->addMenu(QStringLiteral("Protokolle")), {"manageLogFiles", nullptr, "viewLog", "clearLog", "copyLog"});
    add(bar->addMenu(QStringLiteral("Datensicherung")), {"backupConfiguration", "restoreConfiguration", nullptr, "zipSiteFiles"});
    add(bar->addMenu(QStringLiteral("ftp - client")),
        {"startClient", "stopClient", nullptr, "localFollowsServer", "keepClientConnection", nullptr, "transferModeAuto", "transferModeBinary", "transferModeAscii"});
    add(bar->addMenu(QStringLiteral("Problemlösung")), {"reachabilityTest", "debugLog", nullptr, "firewallSettings"});
    add(bar->addMenu(QStringLiteral("Info")), {"about", "help", nullptr, "showHotKeys", "screenshot"});

    // A QActionGroup is exclusive by default, so exactly one transfer mode stays checked.
    auto *transferModes = new QActionGroup(this);
    for (const char *name : {"transferModeAuto", "transferModeBinary", "transferModeAscii"})
        transferModes->addAction(m_actions->action(QLatin1String(name)));

    // Linux has no quick launch bar, and no firewall settings window every desktop shares.
    m_actions->action(QStringLiteral("quickLaunchLink"))->setVisible(false);
    m_actions->action(QStringLiteral("firewallSettings"))->setVisible(false);
}

void MainWindow::connectHandlers()
{
    MainActions &a = *m_actions;
    // Each handler also enables its action, because MainActions keeps actions without a handler
    // disabled.
    a.setHandler(QStringLiteral("startClient"), [this] { startClient(); });
    a.setHandler(QStringLiteral("quit"), [this] { close(); });
    a.setHandler(QStringLiteral("help"), [this] { openHelp(); });
    a.setHandler(QStringLiteral("chooseSkin"), [this] { chooseSkin(); });
    a.setHandler(QStringLiteral("sounds"), [this] {
        SoundDialog dialog(m_workspace.settings(), m_workspace.sounds(), this);
        dialog.exec();
        // Sound files are read again after the dialog, so changes made there take effect at once.
        m_workspace.sounds().loadSoundFiles(m_workspace.settings());
    });
    a.setHandler(QStringLiteral("useSkin"), [this] { toggleSkin(); });
    // Plain toggles: their state is read where it matters and saved at close.
    for (const char *name : {"startMinimized", "minimizeToTray", "hintsAtPointer", "fileNamesAtPointer", "hintsInStatusBar", "loadNoProjectAtStart",
                             "localFollowsServer", "keepClientConnection", "transferModeAscii", "transferModeBinary", "transferModeAuto"})
        a.setHandler(QLatin1String(name), [] {});
    connect(a.action(QStringLiteral("localFollowsServer")), &QAction::toggled, this,
            [this](bool on) { m_actions->setEnabledWhen(QStringLiteral("localFollowsRemote"), on); });

    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &MainWindow::openHelp);
    auto *reload = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 reloads whichever client pane has the focus; see onF5.
    connect(reload, &QShortcut::activated, this, &MainWindow::onF5);
}

void MainWindow::startUp()
{
    // The abort flag is cleared so that nothing started later sees an abort left from before.
    m_workspace.abortFlag().clear();

    // A folder "Skin" of older versions is not used any more.
    QDir oldSkins(ProgramFolders::programFolder(QStringLiteral("Skin")));
    if (oldSkins.exists()) {
        fileops::deleteFilesIn(oldSkins.path());
        QDir().rmdir(oldSkins.path());
    }

    SettingsStore &store = m_workspace.settings();
    const MainWindowSettings settings = MainWindowSettings::read(store);
    // Settings are applied before the window is shown, so checks and the log layout are in place
    // on first display.
    applySettings(settings);
    m_workspace.sounds().loadSoundFiles(store);
    const QString skinFile =
        SkinEngine::startSkinFile(settings.skinFile, ProgramFolders::programFolder(QStringLiteral("Skins")));
    // A skin is loaded only when one is found and the stored settings mark it active; a failed
    // load leaves the skin off.
    if (!skinFile.isEmpty() && settings.skinActive && m_skin->load(skinFile))
        m_skin->setActive(true);
    // The check follows the engine's actual state, not the stored wish.
    m_actions->action(QStringLiteral("useSkin"))->setChecked(m_skin->isActive());

    // The placement is restored before show(), so the window appears at its stored place and
    // state.
    restorePlacement();
    // Dial-up is watched before a project is loaded, so that the project loaded at start
    // finds its dial-up entry.
    m_dialUp->start();

    const QString caption = versionCaption();
    setWindowTitle(caption);
    m_session->display().setWindowCaption(caption);
    m_statusBar->clearProgress();
    // The caption with the version is also written to the settings store.
    store.writeString(settingskeys::Base, QStringLiteral("caption"), caption);

    if (settings.startMinimized) {
        showMinimized();
    } else if (!isVisible()) {
        show();
    }

    BusyGuard busy(m_workspace);
    // When the settings choose neither ASCII nor binary, "auto" is checked, so the exclusive group
    // always has a selection.
    if (!settings.transferModeAscii && !settings.transferModeBinary)
        m_actions->action(QStringLiteral("transferModeAuto"))->setChecked(true);
    if (settings.transferModeAscii)
        m_workspace.writeToLog(QStringLiteral("_! ACHTUNG ! Sie haben den Transfermodus ASCII gewählt"));
    m_actions->setEnabledWhen(QStringLiteral("localFollowsRemote"), settings.localFollowsServer);

    m_extras->showLauncherTicks();

    // Earlier data is taken over before the project list is filled, so projects taken over appear
    // in it.
    takeOverEarlierData();
    m_projects->fillProjectList();
    // The scheduler's startup step runs after the project list is filled and gets the "no project
    // at start" option.
    m_scheduler->startUp(settings.loadNoProjectAtStart);

    // m_started turns on the refresh after each action; the first onIdle here sets the action
    // states at once instead of after the first tick.
    m_started = true;
    m_idleTimer->start();
    onIdle();
}

void MainWindow::takeOverEarlierData()
{
    const earlierdataimport::Outcome imported = earlierdataimport::importIfPresent(m_workspace.settings());
    // If no import was attempted, nothing is logged and no backup is made.
    if (!imported.attempted)
        return;
    for (const QString &entry : imported.failed)
        m_workspace.writeToLog(QStringLiteral("! Übernahme der früheren Daten fehlgeschlagen: ") + entry);
    // The configuration is backed up after an import, even if some entries failed.
    m_backups->backUpConfiguration(false);
}

void MainWindow::applySettings(const MainWindowSettings &settings)
{
    MainActions &a = *m_actions;
    a.action(QStringLiteral("hintsAtPointer"))->setChecked(settings.tooltips);
    a.action(QStringLiteral("hintsInStatusBar"))->setChecked(settings.statusBarHints);
    a.action(QStringLiteral("localFollowsServer"))->setChecked(settings.localFollowsServer);
    a.action(QStringLiteral("fileNamesAtPointer"))->setChecked(settings.fileNameTooltips);
    a.action(QStringLiteral("transferModeAscii"))->setChecked(settings.transferModeAscii);
    // Binary is checked only when ASCII is not, so ASCII wins if both were stored and the
    // exclusive group never receives two checks.
    a.action(QStringLiteral("transferModeBinary"))->setChecked(settings.transferModeBinary && !settings.transferModeAscii);
    a.action(QStringLiteral("startMinimized"))->setChecked(settings.startMinimized);
    a.action(QStringLiteral("minimizeToTray"))->setChecked(settings.minimizeToTray);
    a.action(QStringLiteral("keepClientConnection"))->setChecked(settings.keepClientConnection);
    a.action(QStringLiteral("pauseScheduler"))->setChecked(settings.schedulerPaused);
    a.action(QStringLiteral("loadNoProjectAtStart"))->setChecked(settings.loadNoProjectAtStart);
    m_logPanel->setVisible(settings.logPanelVisible);
    m_clientPanel->setRatio(settings.clientWindowRatio);
    m_logPanelAlign = settings.logPanelAlign;
    // The alignment is kept in m_logPanelAlign, so collectSettings writes back exactly what was
    // read.
    placeLogPanel(m_logPanelAlign);
}

MainWindowSettings MainWindow::collectSettings() const
{
    const MainActions &a = *m_actions;
    const auto checked = [&a](const char *name) { return a.action(QLatin1String(name))->isChecked(); };
    MainWindowSettings settings;
    settings.tooltips = checked("hintsAtPointer");
    settings.statusBarHints = checked("hintsInStatusBar");
    settings.localFollowsServer = checked("localFollowsServer");
    settings.fileNameTooltips = checked("fileNamesAtPointer");
    settings.transferModeAscii = checked("transferModeAscii");
    settings.transferModeBinary = checked("transferModeBinary");
    // isVisibleTo(this) is used instead of isVisible, so the answer is the same while the window
    // itself is hidden or in the tray.
    settings.logPanelVisible = m_logPanel->isVisibleTo(const_cast<MainWindow *>(this));
    settings.startMinimized = checked("startMinimized");
    settings.minimizeToTray = checked("minimizeToTray");
    settings.keepClientConnection = checked("keepClientConnection");
    settings.schedulerPaused = checked("pauseScheduler");
    settings.loadNoProjectAtStart = checked("loadNoProjectAtStart");
    settings.clientWindowRatio = m_clientPanel->ratio();
    settings.logPanelAlign = m_logPanelAlign;
    settings.skinFile = m_skin->skinFile();
    settings.skinActive = m_skin->isActive();
    return settings;
}

void MainWindow::restorePlacement()
{
    const WindowPlacement placement =
        WindowPlacement::read(m_workspace.settings(), settingskeys::Default, kDesignedSize);
    // For a maximised window only the state is set; the stored bounds are not applied.
    if (placement.state == WindowPlacement::Maximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    // For normal and minimised windows, the bounds are set first and the minimised flag added
    // after.
    setGeometry(placement.bounds);
    if (placement.state == WindowPlacement::Minimized)
        setWindowState(windowState() | Qt::WindowMinimized);
}

void MainWindow::placeLogPanel(const QString &align)
{
    // The log panel stands at the side its stored alignment names; the file list and the client
    // take the rest.
    const bool sideBySide = align == QLatin1String("alLeft") || align == QLatin1String("alRight");
    // For example, "alRight" gives a horizontal splitter with the log second (right), and "alTop"
    // a vertical one with the log first (top). Any other value, empty included, gives a vertical
    // splitter with the log below.
    const bool logFirst = align == QLatin1String("alTop") || align == QLatin1String("alLeft");
    m_splitter->setOrientation(sideBySide ? Qt::Horizontal : Qt::Vertical);
    // insertWidget moves the log panel, which is already a child, to the chosen index.
    m_splitter->insertWidget(logFirst ? 0 : 1, m_logPanel);
    // The indices may have changed, so the stretch factors are set again through indexOf.
    m_splitter->setStretchFactor(m_splitter->indexOf(m_modes), 4);
    m_splitter->setStretchFactor(m_splitter->indexOf(m_logPanel), 1);
}

void MainWindow::onIdle()
{
    MainActions &a = *m_actions;
    a.action(QStringLiteral("showLog"))->setChecked(m_logPanel->isVisibleTo(this));
    // File names at the pointer depend on pointer hints being on.
    a.setEnabledWhen(QStringLiteral("fileNamesAtPointer"), a.action(QStringLiteral("hintsAtPointer"))->isChecked());

    const bool client = !isFileListMode();
    // The client transfer commands can be used only outside file-list mode.
    for (const char *name : {"clientDownload", "deleteRemote", "clientUpload", "deleteLocal", "synchronizeFolders"})
        a.setEnabledWhen(QLatin1String(name), client);

    const bool hasLog = !m_workspace.logBuffer().isEmpty();
    for (const char *name : {"clearLog", "viewLog", "copyLog"})
        a.setEnabledWhen(QLatin1String(name), hasLog);

    const bool hasEntries = !m_workspace.fileList().isEmpty();
    for (const char *name : {"zipSiteFiles", "checkForChanges", "checkFileNames", "checkExclusions"})
        a.setEnabledWhen(QLatin1String(name), hasEntries);

    const bool hasProject = !m_workspace.currentProject().isEmpty();
    for (const char *name : {"rebuildList", "editExclusions", "manageLogFiles"})
        a.setEnabledWhen(QLatin1String(name), hasProject);

    a.setEnabledWhen(QStringLiteral("backupConfiguration"), m_projectList->count() > 0);
    a.setEnabledWhen(QStringLiteral("restoreConfiguration"), true);
    // startClient is available only while stopClient is disabled, so the client cannot be started
    // twice.
    a.setEnabledWhen(QStringLiteral("startClient"), !a.action(QStringLiteral("stopClient"))->isEnabled());
    // The scheduler refreshes its own states on the same tick.
    m_scheduler->onIdle();
}

void MainWindow::showFileListMode()
{
    // The client is left only when it was shown, so calling this in file-list mode does not leave
    // it twice.
    if (!isFileListMode())
        m_client->leave();
    m_modes->setCurrentWidget(m_fileListPanel);
    m_workspace.setMode(WindowMode::FileList);
    // Progress left over from the client or a run is cleared when the file list returns.
    m_session->progress().clearProgress();
    m_actions->setEnabledWhen(QStringLiteral("updateList"), true);
    m_actions->setEnabledWhen(QStringLiteral("upload"), true);
}

void MainWindow::showClientMode()
{
    m_modes->setCurrentWidget(m_clientPanel);
    m_workspace.setMode(WindowMode::Client);
}

void MainWindow::startClient()
{
    m_client->enter();
}

bool MainWindow::isFileListMode() const
{
    return m_workspace.isFileListMode();
}

void MainWindow::restoreFromBackground()
{
    // The tray icon is hidden once the window is back, so it appears only while the window sits in
    // the tray.
    m_trayIcon->hide();
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void MainWindow::onSuspendRequested()
{
    m_workspace.writeToLog(QStringLiteral("! Powerdown Nachricht von Windows, Programm wird abgebrochen."));
    // The abort flag is set before close, so running work can stop before the close steps run.
    m_workspace.abortFlag().set();
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The event is always accepted: closing is never refused here.
    saveOnClose();
    event->accept();
}

void MainWindow::saveOnClose()
{
    // Because of m_closed, closing more than once saves and shuts down only once; the flag also
    // answers the sound terminating check.
    if (m_closed)
        return;
    m_closed = true;
    SettingsStore &store = m_workspace.settings();
    {
        // The batch covers only the block's writes and ends at its closing brace, before the
        // shutdown steps.
        SettingsStore::Batch batch(store);
        const WindowPlacement::State state = isMaximized()   ? WindowPlacement::Maximized
                                             : isMinimized() ? WindowPlacement::Minimized
                                                             : WindowPlacement::Normal;
        // normalGeometry is stored, so a maximised or minimised window keeps its last normal
        // bounds for the next start.
        WindowPlacement::write(store, settingskeys::Default, state, normalGeometry());
        collectSettings().write(store);
        store.writeString(settingskeys::Install, QStringLiteral("InstPath"),
                          ProgramFolders::programFolder().chopped(1));
        store.writeString(settingskeys::Base, QStringLiteral("Version"),
                          QStringLiteral("%1   [%2]").arg(QLatin1String(kProductVersion), QLatin1String(kFileVersion)));
    }
    m_extras->writeTickedLaunchers();
    // The abort flag is set before the session and dial-up stop, so work still running sees it and
    // ends.
    m_workspace.abortFlag().set();
    m_idleTimer->stop();
    // The session is closed before the dial-up watch stops and the line is hung up, so the server
    // connection ends while the dial-up line still exists.
    m_session->close();
    m_dialUp->stop();
    m_dialUpSession->hangUpIfWanted();
    m_projects->saveIfChanged();
    m_workspace.saveLogFiles(*m_messages);
    m_trayIcon->hide();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // The window goes to the tray only when the option is checked and the desktop has a tray;
    // otherwise it minimises as usual.
    if (isMinimized() && minimizeToTrayWanted()) {
        // Hidden after the state change has been handled, so that the window system keeps the
        // minimised state for the later restore.
        QTimer::singleShot(0, this, [this] {
            hide();
            m_trayIcon->show();
        });
    }
}

void MainWindow::notifyOnDesktop(const QString &title, const QString &text)
{
    // The notification goes through the notification-area icon (freedesktop notifications where
    // the desktop offers them); an icon shown only for it goes again once the window is used.
    const bool shownForMessage = !m_trayIcon->isVisible();
    m_trayIcon->show();
    m_trayIcon->showMessage(title, text, QSystemTrayIcon::Critical, kNotificationMs);
    if (shownForMessage) {
        // After the notification's time, the icon is hidden only if the window is visible again,
        // so a window that went to the tray meanwhile keeps its icon.
        QTimer::singleShot(kNotificationMs, this, [this] {
            if (isVisible())
                m_trayIcon->hide();
        });
    }
}

bool MainWindow::minimizeToTrayWanted() const
{
    // With no system tray available, minimising never hides the window.
    return m_actions->action(QStringLiteral("minimizeToTray"))->isChecked() && QSystemTrayIcon::isSystemTrayAvailable();
}

bool MainWindow::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        // Every status tip is consumed, so QMainWindow never shows one in its own way.
        const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
        // Empty tips, which are sent when the pointer leaves an item, do not clear the status
        // panel, so the last hint stays shown.
        if (!tip.isEmpty() && m_actions->action(QStringLiteral("hintsInStatusBar"))->isChecked())
            m_statusBar->setPanelText(MainStatusBar::Status, tip);
        return true;
    }
    return QMainWindow::event(event);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip && !m_actions->action(QStringLiteral("hintsAtPointer"))->isChecked()) {
        const auto *widget = qobject_cast<QWidget *>(watched);
        // Tooltips are suppressed only for widgets of this window; dialogs and other windows keep
        // theirs.
        if (widget && widget->window() == this)
            return true;
    }
    if (watched == m_projectList) {
        // A wheel over the focused project list does not switch projects.
        if (event->type() == QEvent::Wheel && m_projectList->hasFocus())
            return true;
        // Key presses with Ctrl held do not reach the project list.
        if (event->type() == QEvent::KeyPress && (QApplication::keyboardModifiers() & Qt::ControlModifier))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::chooseSkin()
{
    const QString folder = ProgramFolders::programFolder(QStringLiteral("Skins"));
    // A missing skins folder does not block the dialog; only an existing, empty one ends here with
    // a warning.
    if (QDir(folder).exists() && fileops::folderIsEmpty(folder)) {
        m_messages->showWarning(QStringLiteral("Keine Design-Dateien gefunden"));
        return;
    }
    QFileDialog dialog(this, QStringLiteral("Bitte wählen Sie ein Design"), folder, QStringLiteral("Skins (*.ssk)"));
    dialog.setDefaultSuffix(QStringLiteral("ssk"));
    // The current skin file is preselected, so the dialog opens on it.
    if (!m_skin->skinFile().isEmpty())
        dialog.selectFile(QFileInfo(m_skin->skinFile()).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = dialog.selectedFiles().constFirst();
    // A chosen file that does not exist or fails to load turns the skin off.
    if (QFileInfo::exists(chosen) && m_skin->load(chosen))
        m_skin->setActive(true);
    else
        m_skin->setActive(false);
    m_actions->action(QStringLiteral("useSkin"))->setChecked(m_skin->isActive());
}

void MainWindow::toggleSkin()
{
    // The engine may not accept the state, for example with no skin loaded, so the check is set
    // again from what the engine reports.
    m_skin->setActive(m_actions->action(QStringLiteral("useSkin"))->isChecked());
    m_actions->action(QStringLiteral("useSkin"))->setChecked(m_skin->isActive());
}

void MainWindow::openHelp()
{
    openHelpTopic(*m_messages);
}

void MainWindow::onF5()
{
    const QWidget *focus = QApplication::focusWidget();
    const QString name = focus ? focus->objectName() : QString();
    // The reload goes by the object name of the focused widget; with any other focus, F5 does
    // nothing. execute may still refuse the action because of its tag.
    if (name == QLatin1String("localFolderTree") || name == QLatin1String("localFileList"))
        m_actions->execute(QStringLiteral("reloadLocal"));
    else if (name == QLatin1String("serverFolderList") || name == QLatin1String("serverFileList"))
        m_actions->execute(QStringLiteral("reloadRemote"));
}

} // namespace loftwing
