/*
 * Builds and runs the program's main window: it creates the file-list panel, the log panel and a
 * second page for client mode, fills the menus and toolbar from named actions in MainActions, and
 * wires the controllers that own sessions, projects, uploads, the scheduler and the log.
 * Construction only builds; InitIdle must run afterwards to load settings, show the window and
 * start the 200 ms idle timer that keeps action states current. Closing runs FormClose once, which
 * saves placement and settings and stops the sessions. The window and the controllers share state
 * through the Workspace, which also outlives the window.
 */
#include "gui/shell/tform1.h"

#include "core/shell/fileops.h"
#include "core/shell/messages.h"
#include "core/shell/programfolders.h"
#include "core/shell/settingskeys.h"
#include "core/shell/settingsstore.h"
#include "core/shell/windowplacement.h"
#include "core/shell/workspace.h"
#include "core/transfer/dialupsession.h"
#include "core/transfer/ftpsession.h"
#include "core/transfer/transferprogress.h"
#include "gui/filelist/exclusioneditorcontroller.h"
#include "gui/filelist/filelistcontroller.h"
#include "gui/filelist/filelistmenus.h"
#include "gui/filelist/filelistview.h"
#include "gui/projects/projectcontroller.h"
#include "gui/projects/projectmanagercontroller.h"
#include "gui/scheduler/schedulercontroller.h"
#include "gui/shell/applicationicon.h"
#include "gui/shell/defaultfiles.h"
#include "gui/shell/dialogmessagepresenter.h"
#include "gui/shell/headerpanel.h"
#include "gui/shell/helpfile.h"
#include "gui/shell/logpanel.h"
#include "gui/shell/mainactions.h"
#include "gui/shell/mainstatusbar.h"
#include "gui/shell/skinengine.h"
#include "gui/tools/soundplayer.h"
#include "gui/tools/tfrmsound.h"
#include "gui/transfer/dialupcontroller.h"
#include "gui/transfer/logcontroller.h"
#include "gui/transfer/sessioncontroller.h"
#include "gui/transfer/uploadcontroller.h"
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

// Window title used until InitIdle sets the versioned caption; its placeholder is replaced by
// versionCaption.
const QString kDesignedCaption = QStringLiteral("   Loftwing  [version]");

QString versionCaption()
{
    QString caption = kDesignedCaption;
    return caption.replace(QStringLiteral("[version]"), QString::fromLatin1(kFileVersion).left(5),
                           Qt::CaseInsensitive);
}

} // namespace

TForm1::TForm1(Workspace &workspace, MessagePresenter *presenter, QWidget *parent)
    : QMainWindow(parent), m_workspace(workspace), m_skin(std::make_unique<SkinEngine>())
{
    // The dialog presenter is always created, so there is a fallback when the caller passes null.
    m_presenter = std::make_unique<DialogMessagePresenter>(this);
    // A caller-supplied presenter takes precedence; every message path below goes through this
    // one.
    m_activePresenter = presenter ? presenter : m_presenter.get();
    // Messages holds a reference to the active presenter, so that presenter must outlive this
    // window.
    m_messages = std::make_unique<Messages>(*m_activePresenter);
    FormCreate();
}

// The sound service lives in the Workspace; its player and terminating check both point into this
// window and must be detached before the window's members are destroyed.
TForm1::~TForm1()
{
    // The workspace outlives the window: it must not call the window's player any more.
    m_workspace.sounds().setPlayer(nullptr);
    m_workspace.sounds().setTerminatingCheck({});
}

void TForm1::FormCreate()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kDesignedCaption);
    setWindowIcon(applicationIcon());
    setMinimumSize(600, 400);
    resize(kDesignedSize);

    // Created first: buildFileListPanel and buildMenus look up actions by name from it.
    m_actions = new MainActions(m_workspace, this);
    m_statusBar = new MainStatusBar(this);
    setStatusBar(m_statusBar);

    // Must run before the controllers are built, because it creates the account combo, header and
    // file view they take by reference.
    buildFileListPanel();
    m_hdClient = new QWidget(this);
    m_hdClient->setObjectName(QStringLiteral("hdClient"));
    m_modes = new QStackedWidget(this);
    // The stack holds the file list at index 0 and the client page at index 1; DateiModus and
    // ClientModus switch between them.
    m_modes->addWidget(m_fileListPanel);
    m_modes->addWidget(m_hdClient);
    m_logPanel = new LogPanel(m_workspace.logBuffer(), this);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->addWidget(m_modes);
    m_splitter->addWidget(m_logPanel);
    // With stretch 4 to 1, the mode pages get four fifths of any extra height and the log panel
    // one fifth; neither pane can be collapsed to zero.
    m_splitter->setStretchFactor(0, 4);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setChildrenCollapsible(false);
    setCentralWidget(m_splitter);

    buildMenus();
    connectHandlers();
    m_dialUpBackend = new NetworkManagerDialUp(this);
    // The dial-up session is built before the session controller, which takes it by reference.
    m_dialUpSession = new DialUpSession(m_workspace, *m_messages, m_dialUpBackend, this);
    m_dialUpSession->setErrorSound([this] { m_workspace.sounds().ErrorSound(); });
    m_dialUp = new DialUpController(*m_dialUpSession, *m_actions, *this, this);
    connect(m_dialUpSession, &DialUpSession::fileListModeRequested, this, &TForm1::DateiModus);
    m_session = new SessionController(m_workspace, *m_messages, *m_actions, *m_statusBar, *m_dialUpSession, *this,
                                      this);
    connect(m_session, &SessionController::fileListModeRequested, this, &TForm1::DateiModus);
    // Controllers are constructed in dependency order: uploads need the session, dial-up session
    // and file-list menus; the scheduler needs the projects controller and the upload runner.
    m_projects = new ProjectController(m_workspace, *m_messages, *m_actions, *m_CBaccount, *m_hdDateien, *m_dateien,
                                       this);
    m_fileLists = new FileListController(m_workspace, *m_messages, *m_actions, *m_dateien, *m_statusBar, this);
    m_fileListMenus = new FileListMenus(m_workspace, *m_messages, m_fileLists->check(), *m_actions, *m_dateien, *this);
    m_uploads = new UploadController(m_workspace, *m_messages, *m_actions, *m_session, *m_dialUpSession, *m_dateien,
                                     *m_fileListMenus, *m_CBaccount, *this, this);
    m_exclusionEditor = new ExclusionEditorController(m_workspace, *m_messages, *m_actions, *m_fileLists, this);
    m_scheduler = new SchedulerController(m_workspace, *m_messages, *m_actions, *m_CBaccount, *m_projects, *this, this);
    m_scheduler->useUploadRunner(m_uploads->runner());
    m_projectManager = new ProjectManagerController(m_workspace, *m_messages, *m_activePresenter, *m_actions, *m_projects,
                                                    *m_CBaccount, m_fileLists->search(), m_dialUpSession, this, this);
    connect(m_projectManager, &ProjectManagerController::fileListModeRequested, this, &TForm1::DateiModus);
    // A stop request from the project manager disconnects the current server session.
    connect(m_projectManager, &ProjectManagerController::connectionStopRequested, this,
            [this] { m_session->session().ADisConnectExecute(); });
    m_log = new LogController(m_workspace, *m_messages, *m_actions, *m_logPanel, *m_splitter, this);
    // The window opens on the file list with the status bar as designed.
    m_modes->setCurrentWidget(m_fileListPanel);
    // Mode is kept in the Workspace as well as on the stack, so non-GUI code can read it.
    m_workspace.setMode(WindowMode::FileList);
    m_actions->setEnabledWhen(QStringLiteral("AAktualisieren"), true);
    m_actions->setEnabledWhen(QStringLiteral("ADateiListeSenden"), true);

    // Temporary downloads of the last session are not kept.
    fileops::ensureFolder(ProgramFolders::ProgramFolder(QStringLiteral("temp")));
    fileops::ensureFolder(ProgramFolders::ConfigFolder());
    fileops::deleteFilesIn(ProgramFolders::ProgramFolder(QStringLiteral("temp")));
    installDefaultFiles(ProgramFolders::ProgramFolder());
    m_soundPlayer = new SoundEffectPlayer(this);
    m_workspace.sounds().setPlayer(m_soundPlayer);
    // Lets the sound service see that the window is closing, through the same flag FormClose sets.
    m_workspace.sounds().setTerminatingCheck([this] { return m_closed; });

    m_trayIcon = new QSystemTrayIcon(windowIcon(), this);
    m_trayIcon->setToolTip(QStringLiteral("Loftwing"));
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a click or double click restores the window; other activations such as the context
        // menu are ignored.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            restoreFromBackground();
    });

    connect(&m_workspace, &Workspace::statusShown, this,
            [this](const QString &text) { m_statusBar->setPanelText(MainStatusBar::Status, text); });
    // Busy state disables project switching and sets a wait cursor; the override cursor stacks, so
    // each busy=true must be followed by busy=false to restore it.
    connect(&m_workspace, &Workspace::busyChanged, this, [this](bool busy) {
        m_CBaccount->setEnabled(!busy);
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });

    // Application-wide filter, so eventFilter sees tooltip events of every widget, not only of
    // this window.
    qApp->installEventFilter(this);
    // The timer is only created here; InitIdle starts it.
    m_idleTimer = new QTimer(this);
    m_idleTimer->setInterval(kIdleIntervalMs);
    connect(m_idleTimer, &QTimer::timeout, this, &TForm1::ApplicationEvents1Idle);
    // Runs the idle refresh right after an action so menu states do not lag by up to one timer
    // interval; skipped before InitIdle because the controllers are not started yet.
    connect(m_actions, &MainActions::executed, this, [this] {
        if (m_started)
            ApplicationEvents1Idle();
    });
}

void TForm1::buildFileListPanel()
{
    // Page 0 of the mode stack: header, toolbar with project combo and actions, then the file
    // list.
    m_fileListPanel = new QWidget(this);
    m_fileListPanel->setObjectName(QStringLiteral("FileListPanel"));
    m_hdDateien = new HeaderPanel(QStringLiteral("hdDateien"), QStringLiteral("Loftwing "), m_fileListPanel);

    m_toolBar = new QToolBar(m_fileListPanel);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_CBaccount = new QComboBox(m_toolBar);
    m_CBaccount->setObjectName(QStringLiteral("CBaccount"));
    // Shows up to 30 projects before scrolling and keeps room for at least 24 characters.
    m_CBaccount->setMaxVisibleItems(30);
    m_CBaccount->setMinimumContentsLength(24);
    m_CBaccount->setToolTip(QStringLiteral("Bitte wählen Sie ein Projekt"));
    m_CBaccount->setStatusTip(QStringLiteral("Bitte wählen Sie ein Projekt"));
    // eventFilter uses this to block wheel scrolling while focused and Ctrl key presses on the
    // combo.
    m_CBaccount->installEventFilter(this);
    m_toolBar->addWidget(m_CBaccount);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_actions->action(QStringLiteral("AAktualisieren")));
    m_toolBar->addAction(m_actions->action(QStringLiteral("ADateiListeSenden")));

    auto *exclusionMenu = new QMenu(QStringLiteral("Ausschluss"), this);
    exclusionMenu->addAction(m_actions->action(QStringLiteral("AAusschlussVerwalten")));
    exclusionMenu->addAction(m_actions->action(QStringLiteral("AAusschlPruefen")));
    auto *exclusionButton = new QToolButton(m_toolBar);
    exclusionButton->setObjectName(QStringLiteral("tbAusschluss"));
    exclusionButton->setText(QStringLiteral("Ausschluss"));
    exclusionButton->setMenu(exclusionMenu);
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

    m_toolBar->addAction(m_actions->action(QStringLiteral("AAbbruch")));
    QAction *help = m_toolBar->addAction(QStringLiteral("Hilfe"));
    help->setObjectName(QStringLiteral("tbHilfe"));
    connect(help, &QAction::triggered, this, &TForm1::openHelp);
    QAction *modemOff = m_actions->action(QStringLiteral("AModemOffButton"));
    m_toolBar->addAction(modemOff);
    // Shown only when dial-up connections are available.
    modemOff->setVisible(false);

    // The view shows the Workspace's file list directly; the Workspace owns the data.
    m_dateien = new FileListView(m_workspace.fileList(), m_fileListPanel);

    auto *layout = new QVBoxLayout(m_fileListPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_hdDateien);
    layout->addWidget(m_toolBar);
    // Only the file view stretches, so header and toolbar keep their natural height.
    layout->addWidget(m_dateien, 1);
}

void TForm1::buildMenus()
{
    QMenuBar *bar = menuBar();
    // A null entry in a list becomes a separator; every other entry must name an existing action.
    const auto add = [this](QMenu *menu, std::initializer_list<const char *> names) {
        for (const char *name : names) {
            if (name == nullptr)
                menu->addSeparator();
            else
                menu->addAction(m_actions->action(QLatin1String(name)));
        }
    };
    add(bar->addMenu(QStringLiteral("Programm")),
        {"iMinimize", "iMinToTray", nullptr, "iSound", nullptr, "iDesktopLink", "iStartmenuLink",
         "iSchnellstartLink", nullptr, "ABeenden"});
    add(bar->addMenu(QStringLiteral("Ansicht")),
        {"ALogBuffer", nullptr, "iHint", "iTooltip", "isbHint", nullptr, "ShowSkin1", "iSkinSelect"});
    add(bar->addMenu(QStringLiteral("Projekte")), {"AAccountManager", "iDontReadProjekt", nullptr, "NeueListeErstellen"});
    add(bar->addMenu(QStringLiteral("Zeitplaner")), {"APlaner", "iNoTimePlaner"});
    add(bar->addMenu(QStringLiteral("Protokolle")), {"ALogDateien", nullptr, "AViewLog", "AClearLog", "ACopyLog"});
    add(bar->addMenu(QStringLiteral("Datensicherung")), {"ABackupAcc", "ARestore", nullptr, "Backup1"});
    add(bar->addMenu(QStringLiteral("ftp - client")),
        {"AClient", "ADisConnect", nullptr, "Folgen1", "Verbindunghalten1", nullptr, "itb13", "itb12", "itb11"});
    add(bar->addMenu(QStringLiteral("Problemlösung")), {"DNS1", "iLogDebugger", nullptr, "iCPL"});
    add(bar->addMenu(QStringLiteral("Info")), {"iInfo", "AHilfe", nullptr, "iHotKeys", "iScreenshot"});

    // A QActionGroup is exclusive by default, so at most one of the three transfer-mode actions
    // stays checked.
    auto *transferModes = new QActionGroup(this);
    for (const char *name : {"itb13", "itb12", "itb11"})
        transferModes->addAction(m_actions->action(QLatin1String(name)));

    // Linux has no quick launch bar.
    m_actions->action(QStringLiteral("iSchnellstartLink"))->setVisible(false);
}

void TForm1::connectHandlers()
{
    MainActions &a = *m_actions;
    // Each action name maps to one handler; other controllers register handlers for the remaining
    // names.
    a.setHandler(QStringLiteral("AClient"), [this] { startClient(); });
    a.setHandler(QStringLiteral("ABeenden"), [this] { close(); });
    a.setHandler(QStringLiteral("AHilfe"), [this] { openHelp(); });
    a.setHandler(QStringLiteral("iSkinSelect"), [this] { chooseSkin(); });
    a.setHandler(QStringLiteral("iSound"), [this] {
        TfrmSound dialog(m_workspace.settings(), m_workspace.sounds(), this);
        dialog.exec();
        m_workspace.sounds().GetSoundFiles(m_workspace.settings());
    });
    a.setHandler(QStringLiteral("ShowSkin1"), [this] { toggleSkin(); });
    // Plain toggles: their state is read where it matters and saved at close.
    for (const char *name : {"iMinimize", "iMinToTray", "iHint", "iTooltip", "isbHint", "iDontReadProjekt",
                             "Folgen1", "Verbindunghalten1", "itb11", "itb12", "itb13"})
        a.setHandler(QLatin1String(name), [] {});
    // ALokalRemote is usable only while Folgen1 is on; InitIdle sets the same rule from saved
    // settings at start.
    connect(a.action(QStringLiteral("Folgen1")), &QAction::toggled, this,
            [this](bool on) { m_actions->setEnabledWhen(QStringLiteral("ALokalRemote"), on); });

    // F1 and F5 are window shortcuts; F5 is routed by onF5 to whichever file pane has focus.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &TForm1::openHelp);
    auto *reload = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(reload, &QShortcut::activated, this, &TForm1::onF5);
}

// Second stage of start-up, to be called once after construction; it reads settings, shows the
// window and starts the controllers and the idle timer.
void TForm1::InitIdle()
{
    // Cleared here because FormClose and onSuspendRequested set it; a stale set flag would abort
    // work at once.
    m_workspace.abortFlag().clear();

    // A folder "Skin" of older versions is not used any more.
    QDir oldSkins(ProgramFolders::ProgramFolder(QStringLiteral("Skin")));
    if (oldSkins.exists()) {
        fileops::deleteFilesIn(oldSkins.path());
        // rmdir only removes an empty folder, so a leftover subfolder keeps it in place.
        QDir().rmdir(oldSkins.path());
    }

    SettingsStore &store = m_workspace.settings();
    const MainWindowSettings settings = MainWindowSettings::read(store);
    // Applied before the skin and placement so that action checks match the saved state from the
    // first paint.
    applySettings(settings);
    m_workspace.sounds().GetSoundFiles(store);
    const QString skinFile =
        SkinEngine::startSkinFile(settings.skinFile, ProgramFolders::ProgramFolder(QStringLiteral("Skins")));
    // A skin is loaded only when one was stored and it was active; ShowSkin1 then mirrors the real
    // state, so a failed load shows it unchecked.
    if (!skinFile.isEmpty() && settings.skinActive && m_skin->load(skinFile))
        m_skin->setActive(true);
    m_actions->action(QStringLiteral("ShowSkin1"))->setChecked(m_skin->isActive());

    // Placement is restored before the window is shown so it appears at its saved place.
    restorePlacement();

    const QString caption = versionCaption();
    setWindowTitle(caption);
    m_session->session().windowCaption = caption;
    m_statusBar->clearProgress();
    // The caption is stored so other code can find the running window's title.
    store.writeString(settingskeys::Base, QStringLiteral("caption"), caption);

    if (settings.startMinimized) {
        showMinimized();
    } else if (!isVisible()) {
        show();
    }

    // Held until InitIdle returns, so the project combo stays disabled and the wait cursor shows
    // during the rest of start-up.
    BusyGuard busy(m_workspace);
    // With neither ASCII nor binary stored, itb13 is chosen; with both stored, applySettings has
    // already preferred ASCII.
    if (!settings.transferModeAscii && !settings.transferModeBinary)
        m_actions->action(QStringLiteral("itb13"))->setChecked(true);
    if (settings.transferModeAscii)
        m_workspace.ToLog(QStringLiteral("_! ACHTUNG ! Sie haben den Transfermodus ASCII gewählt"));
    m_actions->setEnabledWhen(QStringLiteral("ALokalRemote"), settings.localFollowsServer);

    const QString linkName = QStringLiteral("Loftwing.desktop");
    // Each launcher action is ticked when its special folder is known and already holds the link
    // file.
    for (const auto &[actionName, folderName] : {std::pair{"iDesktopLink", "DESKTOP"}, {"iStartmenuLink", "START MENU"}}) {
        const QString folder = fileops::specialFolder(QLatin1String(folderName));
        m_actions->action(QLatin1String(actionName))
            ->setChecked(!folder.isEmpty() && QFileInfo::exists(QDir(folder).filePath(linkName)));
    }

    // The project list is filled before the scheduler starts, which may pick a project unless
    // loading at start is turned off.
    m_projects->fillProjectList();
    m_scheduler->startUp(settings.loadNoProjectAtStart);

    m_dialUp->start();
    // Set before the first refresh so that action-triggered refreshes from now on also run.
    m_started = true;
    m_idleTimer->start();
    ApplicationEvents1Idle();
}

// Inverse of collectSettings; the two must cover the same fields so a value round-trips through
// the store.
void TForm1::applySettings(const MainWindowSettings &settings)
{
    MainActions &a = *m_actions;
    a.action(QStringLiteral("iHint"))->setChecked(settings.tooltips);
    a.action(QStringLiteral("isbHint"))->setChecked(settings.statusBarHints);
    a.action(QStringLiteral("Folgen1"))->setChecked(settings.localFollowsServer);
    a.action(QStringLiteral("iTooltip"))->setChecked(settings.fileNameTooltips);
    a.action(QStringLiteral("itb11"))->setChecked(settings.transferModeAscii);
    // Binary is ticked only without ASCII, so a stored pair of true values ends up as ASCII.
    a.action(QStringLiteral("itb12"))->setChecked(settings.transferModeBinary && !settings.transferModeAscii);
    a.action(QStringLiteral("iMinimize"))->setChecked(settings.startMinimized);
    a.action(QStringLiteral("iMinToTray"))->setChecked(settings.minimizeToTray);
    a.action(QStringLiteral("Verbindunghalten1"))->setChecked(settings.keepClientConnection);
    a.action(QStringLiteral("iNoTimePlaner"))->setChecked(settings.schedulerPaused);
    a.action(QStringLiteral("iDontReadProjekt"))->setChecked(settings.loadNoProjectAtStart);
    m_logPanel->setVisible(settings.logPanelVisible);
    // Ratio and alignment are only carried here from read to write; this file does not apply them
    // to the layout.
    m_clientWindowRatio = settings.clientWindowRatio;
    m_logPanelAlign = settings.logPanelAlign;
}

MainWindowSettings TForm1::collectSettings() const
{
    const MainActions &a = *m_actions;
    const auto checked = [&a](const char *name) { return a.action(QLatin1String(name))->isChecked(); };
    MainWindowSettings settings;
    settings.tooltips = checked("iHint");
    settings.statusBarHints = checked("isbHint");
    settings.localFollowsServer = checked("Folgen1");
    settings.fileNameTooltips = checked("iTooltip");
    settings.transferModeAscii = checked("itb11");
    settings.transferModeBinary = checked("itb12");
    // isVisibleTo tests the panel's own visibility relative to the window, so the result does not
    // depend on the window being minimised or hidden to the tray.
    settings.logPanelVisible = m_logPanel->isVisibleTo(const_cast<TForm1 *>(this));
    settings.startMinimized = checked("iMinimize");
    settings.minimizeToTray = checked("iMinToTray");
    settings.keepClientConnection = checked("Verbindunghalten1");
    settings.schedulerPaused = checked("iNoTimePlaner");
    settings.loadNoProjectAtStart = checked("iDontReadProjekt");
    settings.clientWindowRatio = m_clientWindowRatio;
    settings.logPanelAlign = m_logPanelAlign;
    settings.skinFile = m_skin->skinFile();
    settings.skinActive = m_skin->isActive();
    return settings;
}

void TForm1::restorePlacement()
{
    // Falls back to kDesignedSize when nothing was stored.
    const WindowPlacement placement =
        WindowPlacement::read(m_workspace.settings(), settingskeys::Default, kDesignedSize);
    if (placement.state == WindowPlacement::Maximized) {
        // A maximised window keeps its current normal geometry; the stored bounds are only applied
        // for other states.
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    setGeometry(placement.bounds);
}

// Runs every 200 ms and after each action; each action state is recomputed from the current
// workspace and panel state rather than tracked incrementally.
void TForm1::ApplicationEvents1Idle()
{
    MainActions &a = *m_actions;
    a.action(QStringLiteral("ALogBuffer"))->setChecked(m_logPanel->isVisibleTo(this));
    // The file-name tooltip option only makes sense while tooltips themselves are on.
    a.setEnabledWhen(QStringLiteral("iTooltip"), a.action(QStringLiteral("iHint"))->isChecked());

    // Remote and local file operations need client mode.
    const bool client = !isFileListMode();
    for (const char *name : {"AClientDownload", "ADeleteRemote", "AClientUpload", "ADeleteLokal", "ASyncLokal"})
        a.setEnabledWhen(QLatin1String(name), client);

    const bool hasLog = !m_workspace.logBuffer().isEmpty();
    for (const char *name : {"AClearLog", "AViewLog", "ACopyLog"})
        a.setEnabledWhen(QLatin1String(name), hasLog);

    const bool hasEntries = !m_workspace.fileList().isEmpty();
    for (const char *name : {"Backup1", "DateiListeTesten", "ADateinamePruefen", "AAusschlPruefen"})
        a.setEnabledWhen(QLatin1String(name), hasEntries);

    const bool hasProject = !m_workspace.currentProject().isEmpty();
    for (const char *name : {"NeueListeErstellen", "AAusschlussVerwalten"})
        a.setEnabledWhen(QLatin1String(name), hasProject);

    a.setEnabledWhen(QStringLiteral("ABackupAcc"), m_CBaccount->count() > 0);
    a.setEnabledWhen(QStringLiteral("ARestore"), true);
    // AClient and ADisConnect are opposites: connect is offered only while disconnect is not
    // available.
    a.setEnabledWhen(QStringLiteral("AClient"), !a.action(QStringLiteral("ADisConnect"))->isEnabled());
    // The scheduler's periodic checks ride on the same tick.
    m_scheduler->onIdle();
}

// Return path from client mode; sessions and the project manager call it through signals.
void TForm1::DateiModus()
{
    m_modes->setCurrentWidget(m_fileListPanel);
    m_workspace.setMode(WindowMode::FileList);
    // Clears the transfer progress so the file-list page does not show stale numbers.
    m_session->progress().ClearProgress();
    m_actions->setEnabledWhen(QStringLiteral("AAktualisieren"), true);
    m_actions->setEnabledWhen(QStringLiteral("ADateiListeSenden"), true);
}

void TForm1::ClientModus()
{
    m_modes->setCurrentWidget(m_hdClient);
    m_workspace.setMode(WindowMode::Client);
}

// Switches to client mode before connecting so the attempt is visible; if the session cannot
// continue afterwards, the window falls back to the file list.
void TForm1::startClient()
{
    // The server panes come with the client mode; until then the client mode shows the session
    // in the log and the status bar.
    ClientModus();
    m_session->session().AConnectToServerExecute();
    if (!m_session->session().CanContinue())
        DateiModus();
}

bool TForm1::isFileListMode() const
{
    return m_workspace.isFileListMode();
}

// Called from the tray icon; the tray icon is hidden so only one way back stays on screen.
void TForm1::restoreFromBackground()
{
    m_trayIcon->hide();
    // A minimised window must be restored to normal, or show() would leave it minimised.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

// Sets the abort flag before closing so running transfers stop; close() then reaches FormClose
// through closeEvent.
void TForm1::onSuspendRequested()
{
    m_workspace.ToLog(QStringLiteral("! Powerdown Nachricht von Windows, Programm wird abgebrochen."));
    m_workspace.abortFlag().set();
    close();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // The close is always accepted; nothing here can veto it.
    FormClose();
    event->accept();
}

void TForm1::FormClose()
{
    // Guard against a second run, since close may be requested more than once, for example by a
    // suspend during shutdown.
    if (m_closed)
        return;
    m_closed = true;
    SettingsStore &store = m_workspace.settings();
    {
        // The batch is scoped so all settings writes are grouped and finished before the sessions
        // are torn down.
        SettingsStore::Batch batch(store);
        const WindowPlacement::State state = isMaximized()   ? WindowPlacement::Maximized
                                             : isMinimized() ? WindowPlacement::Minimized
                                                             : WindowPlacement::Normal;
        // normalGeometry keeps the unmaximised bounds, so a window closed maximised still restores
        // its earlier size later.
        WindowPlacement::write(store, settingskeys::Default, state, normalGeometry());
        collectSettings().write(store);
        store.writeString(settingskeys::Install, QStringLiteral("InstPath"),
                          ProgramFolders::ProgramFolder().chopped(1));
        store.writeString(settingskeys::Base, QStringLiteral("Version"),
                          QStringLiteral("%1   [%2]").arg(QLatin1String(kProductVersion), QLatin1String(kFileVersion)));
    }
    // Abort is raised first so running work sees it, then the idle timer is stopped so no refresh
    // touches controllers that are shutting down.
    m_workspace.abortFlag().set();
    m_idleTimer->stop();
    m_session->close();
    m_dialUp->stop();
    m_dialUpSession->AModemOffExecute();
    m_projects->saveIfChanged();
    m_workspace.SaveProtokolls();
    m_trayIcon->hide();
}

void TForm1::changeEvent(QEvent *event)
{
    // The base class handles the change first; only window-state changes matter below.
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (isMinimized() && minimizeToTrayWanted()) {
        // Hidden after the state change has been handled, so that the window system keeps the
        // minimised state for the later restore.
        QTimer::singleShot(0, this, [this] {
            hide();
            m_trayIcon->show();
        });
    }
}

bool TForm1::minimizeToTrayWanted() const
{
    // Both the option and an available system tray are needed; without a tray, hiding would leave
    // no way back to the window.
    return m_actions->action(QStringLiteral("iMinToTray"))->isChecked() && QSystemTrayIcon::isSystemTrayAvailable();
}

// Status tips are always consumed, so QMainWindow never writes them to the status bar itself.
bool TForm1::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
        // Empty tips, sent when the pointer leaves a widget, do not clear the panel; hints are
        // shown only with isbHint on.
        if (!tip.isEmpty() && m_actions->action(QStringLiteral("isbHint"))->isChecked())
            m_statusBar->setPanelText(MainStatusBar::Status, tip);
        return true;
    }
    return QMainWindow::event(event);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // With tooltips off, tooltip events of widgets in this window are swallowed; other top-level
    // windows keep theirs.
    if (event->type() == QEvent::ToolTip && !m_actions->action(QStringLiteral("iHint"))->isChecked()) {
        const auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == this)
            return true;
    }
    if (watched == m_CBaccount) {
        // Wheel events on the project combo are dropped only while it has focus.
        if (event->type() == QEvent::Wheel && m_CBaccount->hasFocus())
            return true;
        // Key presses with Ctrl held are dropped for the combo.
        if (event->type() == QEvent::KeyPress && (QApplication::keyboardModifiers() & Qt::ControlModifier))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::chooseSkin()
{
    const QString folder = ProgramFolders::ProgramFolder(QStringLiteral("Skins"));
    // An existing but empty skins folder is an error; a missing folder still opens the dialog.
    if (QDir(folder).exists() && fileops::folderIsEmpty(folder)) {
        m_messages->MsgError(QStringLiteral("Keine Design-Dateien gefunden"));
        return;
    }
    QFileDialog dialog(this, QStringLiteral("Bitte wählen Sie ein Design"), folder, QStringLiteral("Skins (*.ssk)"));
    dialog.setDefaultSuffix(QStringLiteral("ssk"));
    // The dialog preselects the current skin's file name.
    if (!m_skin->skinFile().isEmpty())
        dialog.selectFile(QFileInfo(m_skin->skinFile()).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = dialog.selectedFiles().constFirst();
    // A missing or unloadable file turns the skin off rather than keeping the previous one active.
    if (QFileInfo::exists(chosen) && m_skin->load(chosen))
        m_skin->setActive(true);
    else
        m_skin->setActive(false);
    m_actions->action(QStringLiteral("ShowSkin1"))->setChecked(m_skin->isActive());
}

void TForm1::toggleSkin()
{
    // The action's new check state asks for on or off; writing back the real state unchecks it
    // when activation fails.
    m_skin->setActive(m_actions->action(QStringLiteral("ShowSkin1"))->isChecked());
    m_actions->action(QStringLiteral("ShowSkin1"))->setChecked(m_skin->isActive());
}

void TForm1::openHelp()
{
    openHelpTopic(*m_messages);
}

// F5 reloads the local or remote pane depending on which named widget has focus; with any other
// focus it does nothing.
void TForm1::onF5()
{
    const QWidget *focus = QApplication::focusWidget();
    const QString name = focus ? focus->objectName() : QString();
    if (name == QLatin1String("ShellTree2") || name == QLatin1String("lvLokalFiles"))
        m_actions->execute(QStringLiteral("ALokalReload"));
    else if (name == QLatin1String("lbRemoteDir") || name == QLatin1String("lvRemoteFiles"))
        m_actions->execute(QStringLiteral("ARemoteReload"));
}

} // namespace loftwing
