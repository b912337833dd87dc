#pragma once

#include <QObject>

#include <memory>

namespace loftwing {

class ServerSession;
class Messages;
class SessionDisplay;
class TextPrompt;
class TransferProgress;
class UploadRunner;
class Workspace;

namespace ftp {
class CertificateTrust;
class FtpClient;
} // namespace ftp
namespace sftp {
class HostKeyTrust;
class SftpClient;
} // namespace sftp

// One connection to the project's server, put together in one place: the FTP and SFTP engines, the
// session that logs in with the loaded project's settings, what it shows (log lines, panels), the progress of a batch and the
// upload runner, wired to the workspace once. The window, loftwing-cli, the automatic run and
// the tests all build their connection through it and only add what is their own (captions,
// the dial-up step, sounds, status bar).
//
// Wiring: the engine watches the workspace's abort flag and calls its wait hook, looked up at
// each wait (the window sets the hook after it exists); bytes the engine moves reach the
// progress. The session takes the loaded project's connection plan each time it connects.
class SessionAssembly : public QObject
{
    Q_OBJECT
public:
    SessionAssembly(Workspace &workspace, Messages &messages, TextPrompt &prompt, QObject *parent = nullptr);
    // A connection still open goes away quietly: no signal reaches receivers that may be gone.
    ~SessionAssembly() override;

    ftp::FtpClient &client() { return *m_client; }
    sftp::SftpClient &sftpClient() { return *m_sftpClient; }
    ServerSession &session() { return *m_session; }
    SessionDisplay &display() { return *m_display; }
    TransferProgress &progress() { return *m_progress; }
    UploadRunner &runner() { return *m_runner; }

    // Asked about server certificates that fail verification; null refuses them.
    void setCertificateTrust(ftp::CertificateTrust *trust);
    // Asked about SFTP host keys the known-hosts file does not hold; null refuses them.
    void setHostKeyTrust(sftp::HostKeyTrust *trust);

    // Drops the connection at once, without QUIT; the session reports that it ended.
    void dropConnection();
    // Ends a logged-in session politely (QUIT) and drops what is left of the connection.
    void quit();
    // The program closes: nothing may continue, a running request ends at once.
    void close();

private:
    Workspace &m_workspace;
    std::unique_ptr<ftp::FtpClient> m_client;
    std::unique_ptr<sftp::SftpClient> m_sftpClient;
    std::unique_ptr<ServerSession> m_session;
    std::unique_ptr<SessionDisplay> m_display;
    std::unique_ptr<TransferProgress> m_progress;
    std::unique_ptr<UploadRunner> m_runner;
};

} // namespace loftwing
