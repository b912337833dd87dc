#pragma once

#include "core/ftp/ftpremoteserver.h"
#include "core/ftp/ftptypes.h"
#include "core/remote/remoteengine.h"
#include "core/sftp/sftpremoteserver.h"
#include "core/projects/connectionplan.h"
#include "core/remote/requestresult.h"
#include "core/transfer/transfercontext.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace loftwing {

class Messages;
class TextPrompt;

namespace ftp {
class FtpClient;
}
namespace sftp {
class SftpClient;
}

// How files travel, from the transfer mode menu.
enum class TransferMode { Auto, Ascii, Binary };

// The server session of the main window: takes the current project's connection settings to a
// logged-in session, over the window's FTP client or, for an SFTP project, its SFTP client; keeps
// the connection state, writes every step to the session log, and offers the single requests the
// upload run, the client mode and the editor issue. Everything runs on the user-interface
// thread; requests block and call the wait hook.
class ServerSession : public QObject
{
    Q_OBJECT

public:
    ServerSession(const TransferContext &context, Messages &messages, ftp::FtpClient &client,
               sftp::SftpClient &sftpClient, TextPrompt &prompt, QObject *parent = nullptr);

    // The FTP client; only for what FTP alone offers (typed commands, SYST, certificates).
    ftp::FtpClient &client() { return m_client; }
    // The protocol of the last connection (the loaded project's, once connected).
    ServerProtocol protocol() const { return m_protocol; }
    bool speaksFtp() const { return m_protocol == ServerProtocol::Ftp; }
    // The connection of the project's protocol and the server over it, for the requests every
    // protocol offers.
    RemoteEngine &engine() { return *m_engine; }
    const RemoteEngine &engine() const { return *m_engine; }
    RemoteServer &server() { return *m_server; }
    sftp::SftpClient &sftpClient() { return m_sftpClient; }

    // The connection state; the session alone changes it.
    bool isConnecting() const { return m_connecting; }     // from open until the login completed or failed
    bool isSessionOpen() const { return m_sessionOpen; }   // the control connection is up
    bool isLoggedIn() const { return m_loggedIn; }         // the login completed; only then are requests issued
    bool isCommandBusy() const { return m_commandBusy; }   // a request of runRequest runs
    bool isLineReady() const { return m_lineReady; }       // the result of the last dial-up step
    QString serverFolder() const { return m_serverFolder; } // the folder of the last PWD
    QString loginFolder() const { return m_loginFolder; }  // the folder after login, ending in "/"; empty when unknown
    bool isClosing() const { return m_closing; }

    // The program is closing: nothing may continue.
    void setClosing() { m_closing = true; }
    // "Verbindung im FTP-Client halten" is ticked.
    void setKeepAlive(bool on) { m_keepAlive = on; }
    // The transfer mode menu.
    TransferMode transferMode() const { return m_transferMode; }
    void setTransferMode(TransferMode mode) { m_transferMode = mode; }
    // The dial-up step before a connection; true when the way to the network is usable. Without
    // one the line counts as ready.
    void setDialUpStep(std::function<bool()> step) { m_dialUpStep = std::move(step); }

    // True when the loaded project's settings allow a connection; shows every failed check in one
    // box, asks for a missing password (which the loaded project then keeps in memory).
    bool checkConnectionSettings();
    // Connects and logs in with the loaded project's connection plan unless already logged in;
    // true when logged in. A failed connection or login leaves its lines in the log and sets the
    // abort flag, so that loops waiting on canContinue() end.
    bool connectToServer();
    // True when the abort flag is clear, the session is logged in and connected and the program is
    // not closing.
    bool canContinue() const;
    // Runs one request of the server (a call returning a RequestResult or a result derived from
    // it) unless another request runs or the session is not usable; then a result that says why:
    // 427 after "Stop", 600 without a logged-in connection, 426 while another request runs.
    template <typename Call>
    auto request(Call &&call) -> decltype(call())
    {
        using Result = decltype(call());
        Result refused;
        if (!beginRequest(refused))
            return refused;
        Result result = call();
        endRequest();
        return result;
    }
    // The same for a piece of work made of several requests (a walk, a download of a tree):
    // false when it was refused, else what the work returns.
    bool runRequest(const std::function<bool()> &work);

    // While set, every line of the engine passes through the filter on its way to the log: it
    // returns the line as the log shows it, or a null string for a line only the debug lines
    // show (with debug lines wanted it is written as it came, also into a muted log).
    void setLineFilter(std::function<QString(const QString &)> filter) { m_lineFilter = std::move(filter); }

    // The single requests.
    SizeResult serverFileSize(const QString &name);
    RequestResult removeServerFolder(const QString &name);
    // MKD, then "SITE CHMOD" with the project's folder attribute (its result does not count).
    RequestResult makeServerFolder(const QString &name);
    // CWD ("/" for empty), then PWD; the PWD's result when the CWD went through.
    RequestResult changeServerFolder(const QString &folder);
    // CWD alone, to learn whether a folder exists; after it succeeded the current folder counts
    // as unknown (serverFolder() is empty) until the next PWD.
    RequestResult enterServerFolder(const QString &folder);
    // Whether the last PWD named the login folder and no CWD went elsewhere since.
    bool isInLoginFolder() const;
    // The listing of the current folder, read as text (each line also in the log).
    ListingResult readServerFolder();
    TransferResult download(const QString &serverName, const QString &localName);
    TransferResult resumeDownload(const QString &serverName, const QString &localName); // resumed
    // Renames on the server; on failure tells the user. renamed runs with the new name on success
    // (the window puts it into the selected item's caption).
    RequestResult renameServerFile(const QString &oldName, const QString &newName,
                                   const std::function<void(const QString &)> &renamed = {});

    // "ftp-client beenden": drops the connection without QUIT and shows the file list.
    void disconnectClient();
    // "Stop": sets the abort flag; while connecting, drops the connection.
    void stop();
    // Another project was picked: an open connection belongs to the old one and is dropped
    // without QUIT, and the connection flags start afresh.
    void endConnection();

    // In client mode with "Verbindung im FTP-Client halten" ticked, an idle connection is kept
    // up: keepAlive() sends PWD.
    bool wantsKeepAlive() const;
    void keepAlive();
    // Bytes the extra connections of a parallel upload sent in this session: the throughput
    // panel and the session's closing line count them with this session's own.
    void noteOtherConnectionsTraffic(qint64 bytes) { m_otherTraffic += bytes; }
    qint64 otherConnectionsTraffic() const { return m_otherTraffic; }

signals:
    void connectEnabledChanged(bool enabled);    // connectToServer
    void disconnectEnabledChanged(bool enabled); // stopClient
    void statusHintCleared();
    void fileListModeRequested(); // fileListMode
    // For the session's display (SessionDisplay), in this order: a connection attempt begins (not
    // while logged in); the settings passed their checks and the plan is in force, just before
    // the connection is opened; the control connection is up; it went down (error: the socket
    // error, 0 when it ended in order), before the window returns to the file list.
    void connectStarted();
    void connecting(const ConnectionPlan &plan);
    void sessionOpened();
    void sessionClosing(int error);
    // A request of the engine, other than connecting and logging in, failed with this code.
    void requestFailed(int error);

private:
    // The request gate: false, with refused saying why, when no request may run now; else the
    // session counts as busy (and, in client mode, the window too) until endRequest.
    bool beginRequest(RequestResult &refused);
    void endRequest();
    void onSessionConnected(int error);
    void onSessionClosed(int error);
    // The user trusted a certificate: the loaded project keeps it, in memory and stored.
    void keepTrustedCertificate(const QString &fingerprint);
    void connectionFailed();
    void loginCompleted();
    // Takes the engine of the plan's protocol; over SFTP the log says which FTP settings it
    // does not use.
    void takeEngineOf(const ConnectionPlan &plan);
    void watchEngine(RemoteEngine &engine);
    // The passphrase of the project's key file, asked once per loaded project.
    std::optional<QString> keyPassphrase(const QString &keyFile);
    void clearState();

    TransferContext m_context;
    Messages &m_messages;
    ftp::FtpClient &m_client;
    ftp::FtpRemoteServer m_ftpServer{m_client};
    sftp::SftpClient &m_sftpClient;
    sftp::SftpRemoteServer m_sftpServer{m_sftpClient};
    ServerProtocol m_protocol = ServerProtocol::Ftp;
    RemoteEngine *m_engine = nullptr;
    RemoteServer *m_server = &m_ftpServer;
    TextPrompt &m_prompt;
    QString m_passphrase;        // the key file's passphrase as entered, for the loaded project
    QString m_passphraseKeyFile; // the key file it belongs to

    bool m_connecting = false;
    bool m_sessionOpen = false;
    bool m_loggedIn = false;
    bool m_commandBusy = false;
    bool m_requestHoldsBusy = false; // the running request holds the window's busy state
    std::function<QString(const QString &)> m_lineFilter;
    bool m_lineReady = true;
    QString m_serverFolder;
    QString m_loginFolder;
    qint64 m_otherTraffic = 0;
    bool m_closing = false;
    bool m_keepAlive = false;
    TransferMode m_transferMode = TransferMode::Auto;
    std::function<bool()> m_dialUpStep;
};

} // namespace loftwing
