#include "gui/transfer/sessioncontroller.h"

#include "core/ftp/ftpclient.h"
#include "core/sftp/sftpclient.h"
#include "core/transfer/certificatequestion.h"
#include "core/transfer/dialupsession.h"
#include "core/transfer/serversession.h"
#include "core/transfer/sessiondisplay.h"
#include "core/transfer/transferprogress.h"
#include "core/workspace/sessionassembly.h"
#include "core/workspace/workspace.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/mainwindow/mainstatusbar.h"

#include <QAction>
#include <QWidget>

namespace loftwing {

SessionController::SessionController(Workspace &workspace, Messages &messages, TextPrompt &prompt,
                                     MainActions &actions, MainStatusBar &statusBar, DialUpSession &dialUp,
                                     QWidget &window, QObject *parent)
    : QObject(parent), m_workspace(workspace), m_messages(messages), m_actions(actions), m_statusBar(statusBar),
      m_dialUp(dialUp),
      m_certificateQuestion(std::make_unique<CertificateQuestion>(messages))
{
    m_assembly = std::make_unique<SessionAssembly>(m_workspace, m_messages, prompt);
    m_client = &m_assembly->client();
    m_session = &m_assembly->session();
    m_display = &m_assembly->display();
    m_progress = &m_assembly->progress();
    m_assembly->setCertificateTrust(m_certificateQuestion.get());
    m_assembly->setHostKeyTrust(m_certificateQuestion.get());
    m_display->setWindowCaption(window.windowTitle());
    m_session->setDialUpStep([this] { return m_dialUp.dialUpIfNeeded(); });

    // Hanging up the line takes the FTP session down with it.
    connect(&m_dialUp, &DialUpSession::sessionAbortRequested, this, [this] {
        m_workspace.abortFlag().set();
        m_assembly->dropConnection();
    });
    connect(m_session, &ServerSession::fileListModeRequested, this, &SessionController::fileListModeRequested);
    connect(m_display, &SessionDisplay::errorSound, this, [this] { m_workspace.sounds().playErrorSound(); });
    connect(&m_workspace, &Workspace::projectLoaded, this, &SessionController::onProjectLoaded);

    connectActions();
    connectStatusBar();
}

SessionController::~SessionController() = default;

ftp::FtpClient &SessionController::client()
{
    return m_assembly->client();
}

ServerSession &SessionController::session()
{
    return m_assembly->session();
}

SessionDisplay &SessionController::display()
{
    return m_assembly->display();
}

TransferProgress &SessionController::progress()
{
    return m_assembly->progress();
}

UploadRunner &SessionController::runner()
{
    return m_assembly->runner();
}

void SessionController::connectActions()
{
    m_actions.setHandler(QStringLiteral("connectToServer"), [this] { m_session->connectToServer(); });
    m_actions.setHandler(QStringLiteral("stopClient"), [this] { m_session->disconnectClient(); });
    m_actions.setHandler(QStringLiteral("stop"), [this] { m_session->stop(); });
    // Enabled by the login, not by the idle update.
    m_actions.action(QStringLiteral("stopClient"))->setEnabled(false);
    connect(m_session, &ServerSession::connectEnabledChanged, this,
            [this](bool enabled) { m_actions.action(QStringLiteral("connectToServer"))->setEnabled(enabled); });
    connect(m_session, &ServerSession::disconnectEnabledChanged, this,
            [this](bool enabled) { m_actions.action(QStringLiteral("stopClient"))->setEnabled(enabled); });

    for (const char *name : {"transferModeAscii", "transferModeBinary", "transferModeAuto"})
        connect(m_actions.action(QLatin1String(name)), &QAction::toggled, this, [this] { takeTransferMode(); });
    QAction *keepAlive = m_actions.action(QStringLiteral("keepClientConnection"));
    connect(keepAlive, &QAction::toggled, this, [this](bool on) { m_session->setKeepAlive(on); });
    m_session->setKeepAlive(keepAlive->isChecked());
    QAction *debugger = m_actions.action(QStringLiteral("debugLog"));
    connect(debugger, &QAction::toggled, this, [this](bool on) {
        m_client->setDebugEnabled(on);
        m_assembly->sftpClient().setDebugEnabled(on);
    });
    takeTransferMode();
}

void SessionController::connectStatusBar()
{
    connect(m_session, &ServerSession::statusHintCleared, this,
            [this] { m_statusBar.setPanelText(MainStatusBar::Status, QString()); });
    connect(m_display, &SessionDisplay::sslActive, this,
            [this] { m_statusBar.showSsl(true, QStringLiteral("SSL AKTIV")); });
    connect(m_display, &SessionDisplay::sessionStarted, this,
            [this] { m_statusBar.setPanelText(MainStatusBar::ConnectedTime, QStringLiteral("00:00:00")); });
    connect(m_display, &SessionDisplay::sessionEnded, this, [this] {
        m_statusBar.setPanelText(MainStatusBar::ConnectedTime, QString());
        m_statusBar.setPanelText(MainStatusBar::Throughput, QString());
    });
    connect(m_display, &SessionDisplay::throughputShown, this,
            [this](const QString &text) { m_statusBar.setPanelText(MainStatusBar::Throughput, text); });
    connect(m_display, &SessionDisplay::connectedTimeShown, this,
            [this](const QString &text) { m_statusBar.setPanelText(MainStatusBar::ConnectedTime, text); });
    connect(m_progress, &TransferProgress::remainingTimeShown, this,
            [this](const QString &text) { m_statusBar.setPanelText(MainStatusBar::RemainingTime, text); });
    connect(m_progress, &TransferProgress::indicatorsReset, this, [this](int bandLimitKb) {
        m_statusBar.showBandLimit(bandLimitKb);
        m_statusBar.showSsl(false);
        m_statusBar.setPanelText(MainStatusBar::Throughput, QString());
        m_statusBar.setPanelText(MainStatusBar::RemainingTime, QString());
    });
}

void SessionController::takeTransferMode()
{
    if (m_actions.action(QStringLiteral("transferModeAscii"))->isChecked())
        m_session->setTransferMode(TransferMode::Ascii);
    else if (m_actions.action(QStringLiteral("transferModeBinary"))->isChecked())
        m_session->setTransferMode(TransferMode::Binary);
    else
        m_session->setTransferMode(TransferMode::Auto);
}

void SessionController::onProjectLoaded()
{
    const auto &config = m_workspace.project().config;
    m_statusBar.showBandLimit(config.hasBandLimit() ? config.bandLimit : 0);
    // Each project says whether the client keeps its connection alive; a click changes it until
    // the next load.
    m_actions.action(QStringLiteral("keepClientConnection"))->setChecked(config.keepAlive);
}

void SessionController::close()
{
    m_assembly->close();
}

} // namespace loftwing
