#pragma once

#include "core/ftp/ftptypes.h"
#include "core/ftp/waitcontext.h"
#include "core/sftp/sftptransport.h"
#include "core/sftp/sshsettings.h"

#include <QHostAddress>
#include <QString>

#include <functional>
#include <memory>

struct ssh_session_struct;

namespace loftwing::ftp {
class FtpWait;
}

namespace loftwing::sftp {

// One SSH connection made with libssh in non-blocking mode: the TCP connection (directly or
// through a SOCKS server), the handshake, the host key check against the known-hosts file, the
// login and the "sftp" subsystem channel. Every wait on the socket runs in slices of at most
// ftp::kWaitSliceMs with the wait hook between them; the abort flag ends it with 427, no
// progress within the timeout with 428. Each connection may live on a thread of its own.
class SshConnection
{
public:
    SshConnection();
    ~SshConnection();
    SshConnection(const SshConnection &) = delete;
    SshConnection &operator=(const SshConnection &) = delete;

    // The abort flag and the wait hook; the time without progress comes from the settings.
    void setWaitContext(const ftp::WaitContext &context);
    // Lines for the session log ("> ", "< ", "! ", "+ ") and debug lines ("* "). No line ever
    // holds a password or passphrase.
    void setLineSinks(std::function<void(const QString &)> display, std::function<void(const QString &)> debug);
    // Asked when the server's key is unknown; nullptr: unknown keys are refused.
    void setHostKeyTrust(HostKeyTrust *trust);
    // Asked for the passphrase of an encrypted key file; nullptr: such files are skipped.
    void setPassphraseSource(PassphraseSource source);

    // Connects, runs the handshake and checks the server's key against settings.knownHostsFile.
    // A known key goes on; an unknown one goes on when the trust says yes (its line is then
    // added to the file). A changed or revoked key, or an unknown one not trusted, ends the
    // connection before anything of the login is sent: code 426, permanent.
    ftp::FtpResult connect(const SshSettings &settings);
    // The server's key: valid after the handshake, also when it was refused.
    HostKeyInfo hostKey() const;
    HostKeyStatus hostKeyStatus() const;

    // Logs in with the methods the server offers, in this order: the SSH agent, the key file,
    // the password, keyboard-interactive answered with the password. All refused: 530, permanent.
    ftp::FtpResult authenticate();

    // Opens a session channel running the "sftp" subsystem. The transport belongs to this
    // connection and must be destroyed before it; after disconnect() it reports Failed.
    std::unique_ptr<SftpTransport> openSftpChannel(ftp::FtpResult &result);

    // Drops the connection at once. Safe to call repeatedly and from the wait hook, where the
    // running wait ends with 427 and the connection is freed when it returns.
    void disconnect();
    bool isConnected() const;
    // The address the TCP connection went to (the SOCKS server's when one is used).
    QHostAddress peerAddress() const;
    // The server's identification line, "SSH-2.0-...".
    QString serverBanner() const;

private:
    class ChannelTransport;
    friend class ChannelTransport;
    class SocketRelay;

    ftp::FtpResult connectSocket(ftp::FtpWait &wait, int &descriptor);
    ftp::FtpResult runHandshake(ftp::FtpWait &wait);
    ftp::FtpResult checkHostKey();
    ftp::FtpResult refuseHostKey(const QString &message);
    // Calls step until it no longer answers "again" (SSH_AGAIN, SSH_AUTH_AGAIN), waiting on the
    // socket in slices between the calls. Returns the step's last answer, or sets stop to 427
    // or 428 and returns againCode.
    int repeatWhileAgain(ftp::FtpWait &wait, int againCode, const std::function<int()> &step,
                         ftp::FtpResult &stop);
    bool waitSlice(ftp::FtpWait &wait, ftp::FtpResult &stop);
    // How one login method ended; Failed leaves the reason in result.
    enum class Login { Refused, Accepted, Partial, Failed };
    Login finishLogin(int answer, const ftp::FtpResult &stop, ftp::FtpResult &result);
    Login loginWithAgent(ftp::FtpWait &wait, ftp::FtpResult &result);
    Login loginWithKeyFile(ftp::FtpWait &wait, ftp::FtpResult &result);
    Login loginKeyboardInteractive(ftp::FtpWait &wait, ftp::FtpResult &result);
    Login loginWithPassword(ftp::FtpWait &wait, ftp::FtpResult &result);
    ftp::FtpResult sessionFailure(const QString &what) const;
    ftp::WaitContext waitContext() const;
    void freeSession();
    void display(const QString &line) const;
    void debug(const QString &line) const;

    ftp::WaitContext m_waitContext;
    std::function<void(const QString &)> m_display;
    std::function<void(const QString &)> m_debug;
    HostKeyTrust *m_trust = nullptr;
    PassphraseSource m_passphraseSource;
    SshSettings m_settings;

    ssh_session_struct *m_session = nullptr;
    int m_socket = -1;               // the connected socket libssh runs on; ours to close
    bool m_connected = false;
    bool m_authenticated = false;
    int m_busy = 0;                  // waits running; disconnect() then only marks the drop
    bool m_dropped = false;
    ChannelTransport *m_transport = nullptr;
    std::unique_ptr<SocketRelay> m_relay; // only when a SOCKS server passed on bytes too early

    HostKeyInfo m_hostKey;
    HostKeyStatus m_hostKeyStatus = HostKeyStatus::Unknown;
    QHostAddress m_peerAddress;
    QString m_banner;
};

} // namespace loftwing::sftp
