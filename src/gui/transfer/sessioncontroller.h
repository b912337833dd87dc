#pragma once

#include <QObject>

#include <memory>

class QWidget;

namespace loftwing {

class CertificateQuestion;
class DialUpSession;
class ServerSession;
class SessionDisplay;
class MainActions;
class MainStatusBar;
class Messages;
class SessionAssembly;
class TransferProgress;
class TextPrompt;
class UploadRunner;
class Workspace;

namespace ftp {
class FtpClient;
}

// The main window's connection to the server: owns the session assembly (FTP client, session,
// batch progress and upload runner), runs the actions that connect ("CON"), disconnect ("ftp-client beenden") and stop,
// and shows the session on the status bar: throughput and connected time every second, the
// remaining time and progress of a batch, the bandwidth-limit and SSL icons.
class SessionController : public QObject
{
    Q_OBJECT
public:
    // prompt asks for a password that is not stored.
    SessionController(Workspace &workspace, Messages &messages, TextPrompt &prompt, MainActions &actions,
                      MainStatusBar &statusBar, DialUpSession &dialUp, QWidget &window, QObject *parent = nullptr);
    ~SessionController() override;

    ftp::FtpClient &client();
    ServerSession &session();
    SessionDisplay &display();
    TransferProgress &progress();
    UploadRunner &runner();

    // The window closes: nothing may continue, a running request ends.
    void close();

signals:
    // The session wants the file list shown (after it ended or was dropped).
    void fileListModeRequested();

private:
    void connectActions();
    void connectStatusBar();
    void takeTransferMode();
    void onProjectLoaded();

    Workspace &m_workspace;
    Messages &m_messages;
    MainActions &m_actions;
    MainStatusBar &m_statusBar;
    DialUpSession &m_dialUp;
    std::unique_ptr<CertificateQuestion> m_certificateQuestion;
    std::unique_ptr<SessionAssembly> m_assembly;
    ftp::FtpClient *m_client = nullptr;
    ServerSession *m_session = nullptr;
    SessionDisplay *m_display = nullptr;
    TransferProgress *m_progress = nullptr;
};

} // namespace loftwing
