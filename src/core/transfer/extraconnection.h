#pragma once

#include "core/ftp/ftptypes.h"
#include "core/projects/projectconfig.h"
#include "core/remote/remotelisting.h"
#include "core/sftp/sshsettings.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace loftwing {

namespace ftp {
class BandwidthLimiter;
class FtpClient;
} // namespace ftp

class AbortFlag;
class RemoteEngine;
class RemoteServer;
class ServerSession;

// How an extra connection reaches the server: the main connection's settings as it logged in
// with them (connection type, TLS, proxy, SOCKS, passive mode, band limit), its login folder,
// the band limit it shares and whether engine debug lines are wanted.
struct ExtraConnectionSetup
{
    ServerProtocol protocol = ServerProtocol::Ftp;
    ftp::FtpSettings settings; // FTP
    sftp::SshSettings ssh;     // SFTP
    // SFTP: the passphrase of an encrypted key file, as the main connection got it. Called on the
    // connection's own thread: it must not ask the user.
    sftp::PassphraseSource passphrases;
    QString loginFolder;
    std::shared_ptr<ftp::BandwidthLimiter> bandwidth;
    bool debugLines = false;

    // The setup of the session's logged-in connection: nothing is asked again, a certificate
    // the main login accepted is trusted, the host key is in the known-hosts file by then and
    // an encrypted key's passphrase is handed on.
    static ExtraConnectionSetup of(ServerSession &session, bool debugLines);
};

// One connection beside the session's, on the thread that makes it: the engine of the setup's
// protocol (FTP or SFTP, as the main connection), the server over it and its login. Its log
// lines and moved bytes come out as signals; a failed request gets its line with the tip, as on
// the main connection, unless the connection is quiet, logging in or stopped.
class ExtraConnection : public QObject
{
    Q_OBJECT
public:
    // stop ends every request at once.
    ExtraConnection(ExtraConnectionSetup setup, const AbortFlag &stop);
    ~ExtraConnection() override;

    // Makes the engine the first time, drops a broken connection, then opens, logs in and goes
    // to the login folder. False when that did not work or the connection was stopped.
    bool logIn();
    bool connected() const;
    RemoteServer &server() { return *m_server; }
    // A reader of server folders over the logged-in connection. Over FTP it goes by the features
    // the login asked for, so FEAT is sent once per connection.
    std::unique_ptr<RemoteFolderSource> folderReader(const FolderReadOptions &options);
    // While quiet, the lines of requests nobody needs (FEAT, MKD of a folder that exists) stay
    // out of the log.
    void setQuiet(bool quiet) { m_quiet = quiet; }
    // Where some requests are the caller's own business (the rename of a file sent under a
    // temporary name), it shapes the lines: shown gives a line as the log shows it, hidden tells
    // that the requests under way make no line (they go among the debug lines) and no failure line.
    struct LineShaping
    {
        std::function<QString(const QString &line)> shown;
        std::function<bool()> hidden;
    };
    void setLineShaping(LineShaping shaping) { m_shaping = std::move(shaping); }
    // QUIT after a normal end, a dropped connection after a stop; the engine goes away here, on
    // the thread that made it.
    void close();

signals:
    // A log line of this connection, untagged.
    void lineWritten(const QString &line);
    void bytesMoved(qint64 bytes);

private:
    void makeEngine();
    bool logInSteps();

    ExtraConnectionSetup m_setup;
    const AbortFlag &m_stop;
    std::unique_ptr<RemoteEngine> m_engine;
    std::unique_ptr<RemoteServer> m_server; // the requests, over m_engine
    ftp::FtpClient *m_ftpClient = nullptr;   // m_engine when it speaks FTP
    QStringList m_serverFeatures;            // FTP: what FEAT named at the last login
    bool isHidden() const { return m_shaping.hidden && m_shaping.hidden(); }

    LineShaping m_shaping;
    bool m_quiet = false;
    bool m_loggingIn = false;
};

} // namespace loftwing
