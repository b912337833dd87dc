#pragma once

#include "core/base/abortflag.h"
#include "core/base/waithook.h"
#include "core/ftp/bandwidthlimiter.h"
#include "core/ftp/ftptypes.h"
#include "core/remote/remoteengine.h"
#include "core/sftp/sftpchannel.h"
#include "core/sftp/sshsettings.h"

#include <QList>

#include <memory>

namespace loftwing::sftp {

class SshConnection;
class SftpTransport;

// The entries of one server folder as SFTP names them.
struct FolderEntriesResult : RequestResult
{
    QList<SftpNameEntry> entries;
};

// A file's or folder's attributes.
struct AttributesResult : RequestResult
{
    SftpAttributes attributes;
};

// The SFTP client: one SSH connection (host key checked against the known-hosts file, then the
// login) with one SFTP channel on it. Every request blocks until it is done, waiting in slices
// of at most ftp::kWaitSliceMs and calling the wait hook between them; it ends early with 427
// when the abort flag is set and with 428 when nothing moves within the time-out. Each request
// writes its line to the session log ("> mkdir /site/neu") and, when it fails, the reason
// ("! 550 Zugriff verweigert"); secrets never appear there. Paths are absolute.
class SftpClient : public RemoteEngine
{
    Q_OBJECT

public:
    explicit SftpClient(QObject *parent = nullptr);
    ~SftpClient() override;

    SshSettings &settings() { return m_settings; }
    const SshSettings &settings() const { return m_settings; }
    void setWaitContext(const AbortFlag *abortFlag, WaitHook waitHook);
    // Asked about unknown host keys; without one they are refused.
    void setHostKeyTrust(HostKeyTrust *trust) { m_hostKeyTrust = trust; }
    // Asked for the passphrase of an encrypted key file.
    void setPassphraseSource(PassphraseSource source) { m_passphrases = std::move(source); }
    // The passphrases this client used: the extra connections of an upload log in with the
    // same key without asking again.
    PassphraseSource passphraseSource() const;
    void setDebugEnabled(bool enabled) { m_debugEnabled = enabled; }
    std::shared_ptr<ftp::BandwidthLimiter> bandwidthLimiter() const { return m_bandwidth; }
    void setBandwidthLimiter(std::shared_ptr<ftp::BandwidthLimiter> limiter) { m_bandwidth = std::move(limiter); }

    // The TCP connection (direct or through SOCKS), the SSH handshake and the host key check.
    RequestResult open();
    // The login, then the SFTP channel; afterwards the login folder is known.
    RequestResult logIn();
    // open, the login, the goodbye: one request.
    RequestResult testConnection();
    RequestResult quit() override;
    void abort() override;
    bool connected() const override;
    qint64 totalSent() const override;
    qint64 totalReceived() const override;
    QHostAddress peerAddress() const override;
    // The server's host key of the last connection (also when it was refused).
    HostKeyInfo hostKey() const;
    HostKeyStatus hostKeyStatus() const;
    // The server's identification line ("SSH-2.0-OpenSSH_9.2p1 ...") of the last connection.
    QString serverBanner() const;
    // The folder the server puts the user in ("." resolved), known after the login.
    QString loginFolder() const { return m_loginFolder; }

    FolderResult realPath(const QString &path);
    AttributesResult stat(const QString &path);
    FolderEntriesResult readFolder(const QString &path);
    RequestResult makeFolder(const QString &path);
    RequestResult removeFolder(const QString &path);
    RequestResult removeFile(const QString &path);
    // An existing target is replaced, as FTP servers do on RNTO.
    RequestResult rename(const QString &from, const QString &to);
    RequestResult setPermissions(const QString &path, quint32 mode);
    RequestResult setModificationTime(const QString &path, qint64 seconds);
    TransferResult upload(const QString &remotePath, const QString &localPath, SftpChannel::UploadMode mode,
                          qint64 resumeAt);
    TransferResult download(const QString &remotePath, const QString &localPath, bool resume, qint64 resumeAt);

private:
    // Runs one request on the channel: its log line, the wait context, the result with its
    // category; a broken channel ends the session.
    RequestResult runRequest(const QString &shown, const std::function<ftp::FtpResult()> &body, bool reportFailure = true);
    ftp::FtpResult requireChannel() const;
    ftp::WaitContext waitContext() const;
    void dropSession(int error);
    void debug(const QString &text);

    SshSettings m_settings;
    const AbortFlag *m_abortFlag = nullptr;
    WaitHook m_waitHook;
    HostKeyTrust *m_hostKeyTrust = nullptr;
    PassphraseSource m_passphrases;
    // The passphrase the last login used, by key file, so that passphraseSource() can hand it on.
    QString m_usedPassphraseKeyFile;
    QString m_usedPassphrase;
    bool m_debugEnabled = false;
    std::shared_ptr<ftp::BandwidthLimiter> m_bandwidth = std::make_shared<ftp::BandwidthLimiter>(0, 1000);

    std::unique_ptr<SshConnection> m_connection;
    std::unique_ptr<SftpTransport> m_transport;
    std::unique_ptr<SftpChannel> m_channel;
    bool m_sessionOpen = false;
    bool m_busy = false;
    QString m_loginFolder;
    qint64 m_sentBefore = 0;     // bytes of channels of earlier connections of this client
    qint64 m_receivedBefore = 0;
};

} // namespace loftwing::sftp
