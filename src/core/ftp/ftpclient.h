#pragma once

#include "core/ftp/bandwidthlimiter.h"
#include "core/ftp/ftpreplyparser.h"
#include "core/ftp/ftptypes.h"
#include "core/ftp/requestresult.h"
#include "core/ftp/waitcontext.h"
#include "core/remote/remoteengine.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace loftwing::ftp {

class FtpControlChannel;
class FtpDataChannel;
class FtpWait;
struct DataRoute;
struct FtpTransfer;

// The FTP client: one control connection and, per transfer, one data connection. Every request
// blocks until it is done, waiting on its sockets in slices of at most kWaitSliceMs and calling
// the wait hook between them; it ends early with 427 when the abort flag is set and with 428 when
// nothing arrives within the timeout (which restarts whenever data moves). A request names what
// it works on and returns its result (requestresult.h: codes, texts, bytes and whether another
// attempt may help); requestDone() reports it too, after the client is ready for the next one.
//
// The settings say only how to connect and log in. The class is spread over several files:
// ftpclient.cpp (running requests, state), ftpclientlogin.cpp (connection, TLS, login, quit),
// ftpclientcommands.cpp (single commands), ftpclienttransfers.cpp (store, retrieve and the steps
// of a data transfer that list shares), ftpclientlistings.cpp (list, machineList).
class FtpClient : public RemoteEngine
{
    Q_OBJECT

public:
    explicit FtpClient(QObject *parent = nullptr);
    ~FtpClient() override;

    FtpSettings &settings() { return m_settings; }
    const FtpSettings &settings() const { return m_settings; }
    // The abort flag the requests watch and the hook they call while waiting.
    void setWaitContext(const AbortFlag *abortFlag, WaitHook waitHook);
    // Asked about certificates that fail verification; without one they are refused.
    void setCertificateTrust(CertificateTrust *trust) { m_certificateTrust = trust; }
    // In debug mode state changes and connection details come as debugLine().
    void setDebugEnabled(bool enabled) { m_debugEnabled = enabled; }
    // The band limit this client's transfers count against. Clients that share one (the
    // connections of a parallel upload, each on its own thread) are held to the limit together.
    std::shared_ptr<BandwidthLimiter> bandwidthLimiter() const { return m_bandwidth; }
    void setBandwidthLimiter(std::shared_ptr<BandwidthLimiter> limiter) { m_bandwidth = std::move(limiter); }

    // Connects (through proxy or SOCKS), with TLS from the first byte when implicit, and reads
    // the greeting.
    RequestResult open();
    // The login on an open connection, the one every connection of the program uses. With TLS
    // chosen, first AUTH TLS or AUTH SSL, the handshake, PBSZ 0 and PROT P (a request of its own,
    // Auth); explicit TLS that fails ends the login before the user name goes out. Then USER
    // (through the FTP proxy "USER user@host[:port]"), PASS (shown as "> Sende Passwort") and
    // ACCT as the server's replies ask, one request (Login), read by RFC 959's table: 230 after
    // any of them, or 202 after PASS or ACCT, is logged in; 331 asks for PASS, 332 for ACCT;
    // every other reply ends the login with that reply.
    LoginResult logIn();
    // open, the login, SYST, QUIT: one request.
    RequestResult testConnection();
    RequestResult quit() override;
    // Drops both connections at once, without QUIT. May be called from the wait hook.
    void abort() override;

    // Single commands. A path or command holding CR, LF or NUL is refused with 501 unsent.
    RequestResult setType(TransferType type); // not sent when that type is already in force
    RequestResult changeDirectory(const QString &path);
    FolderResult printDirectory();
    SizeResult size(const QString &path);
    RequestResult makeDirectory(const QString &path);
    RequestResult removeDirectory(const QString &path);
    RequestResult deleteFile(const QString &path);
    RequestResult rename(const QString &from, const QString &to); // RNFR, RNTO
    FeaturesResult features(); // FEAT, then "OPTS UTF8 ON" once when the server offers UTF8
    RequestResult system();    // SYST
    // Any command line (SITE CHMOD, NOOP, ...); a 1xx, 2xx or 3xx reply counts as success.
    RequestResult raw(const QString &command);

    // Transfers over a data connection. A transfer is complete only with its final 2xx reply and,
    // where the size is known, every byte.
    TransferResult store(const QString &remotePath, const QString &localPath, const StoreOptions &options = {});
    TransferResult retrieve(const QString &remotePath, const QString &localPath,
                            const RetrieveOptions &options = {});
    // LIST (or "LIST -a") of the path; an empty path lists the current folder.
    ListingResult list(const QString &path = QString(), const ListOptions &options = {});
    // MLSD of the path (RFC 3659: one line of facts per entry); only for servers whose FEAT names
    // MLST. options.all has no meaning here.
    ListingResult machineList(const QString &path = QString(), const ListOptions &options = {});

    // The session.
    qint64 totalSent() const override { return m_totalSent; } // data bytes of the session
    qint64 totalReceived() const override { return m_totalReceived; }
    bool connected() const override;
    bool encrypted() const;
    FtpState state() const { return m_state; }
    // The address the control connection reached (the proxy or SOCKS server when one is used).
    QHostAddress peerAddress() const override { return m_peerAddress; }
    // The server's certificate on a TLS connection (also after it was refused).
    CertificateInfo peerCertificate() const { return m_peerCertificate; }

signals:
    // Besides the engine's signals (display, debugLine, sessionConnected, sessionClosed,
    // progress, requestFailed): every request that ended, by its kind.
    void requestDone(loftwing::ftp::FtpRequest request, int error);
    void stateChanged(loftwing::ftp::FtpState state);
    // Each completed TLS handshake: the control connection's and every data connection's.
    void sslHandshakeDone();
    // The user trusted a certificate that failed verification: store the fingerprint.
    void certificateTrusted(const QString &fingerprint);

private:
    // ftpclient.cpp: running a request and talking on the control connection.
    void runRequest(FtpRequest request, RequestResult &result, const std::function<FtpResult()> &body);
    RequestResult runRequest(FtpRequest request, const std::function<FtpResult()> &body);
    // requestDone, and requestFailed for a failure the session does not report itself.
    void reportDone(FtpRequest request, int error);
    FtpResult commandStep(const QString &command, const std::function<bool(int code)> &accepted,
                          const QString &shownAs = QString());
    FtpResult exchange(const QString &command, FtpReply &reply, const QString &shownAs = QString());
    FtpResult requireConnection() const;
    FtpResult checkArgument(const QString &argument);
    FtpResult pathCommand(const QString &command, const QString &path);

    // ftpclientlogin.cpp.
    FtpResult doOpen();
    FtpResult connectControl(const QString &host, quint16 port);
    FtpResult readGreeting();
    // TLS on the control connection (implicit, or after AUTH): handshake and certificate check.
    FtpResult secureControl();
    FtpResult verifyServerCertificate();
    FtpResult doAuth();
    // AUTH when TLS is chosen, as the login needs it: success also when implicit TLS is in force
    // and only PBSZ/PROT were refused (they follow before the first transfer).
    FtpResult doTlsBeforeLogin();
    FtpResult doProtection();
    FtpResult doUser();
    FtpResult doPass();
    FtpResult doAcct();
    // USER, PASS and ACCT as the replies ask (see logIn).
    FtpResult doCredentials();
    FtpResult doQuit();
    bool viaSocks() const;
    DataRoute dataRoute() const;
    QString verifyName() const;

    // ftpclientcommands.cpp.
    FtpResult doType(TransferType type);
    FtpResult doSyst();
    FtpResult doPwd(QString &folder);
    FtpResult doSize(const QString &path, qint64 &size);
    FtpResult doFeat(QStringList &features);

    // ftpclienttransfers.cpp.
    TransferResult runTransfer(FtpRequest request, FtpTransfer &transfer);
    FtpResult doTransfer(FtpTransfer &transfer);
    FtpResult prepareTransfer(FtpTransfer &transfer);
    FtpResult findResumeOffset(FtpTransfer &transfer);
    bool usesPassiveMode() const;
    // PASV or EPSV: the port the server listens on for the data connection.
    FtpResult requestPassivePort(quint16 &port);
    FtpResult openDataChannel(FtpDataChannel &channel);
    // After a data connection failed behind a command already sent: the server's refusal when
    // it sends one at once, else the failure, with the session marked out of step.
    FtpResult refusalOrOutOfStep(const FtpResult &connectFailure);
    FtpResult sendTransferCommand(FtpTransfer &transfer, FtpDataChannel &channel);
    FtpResult moveData(FtpTransfer &transfer, FtpDataChannel &channel);
    FtpResult streamData(FtpTransfer &transfer, FtpDataChannel &channel, const std::function<void(qint64)> &countBytes);
    FtpResult awaitFinalReply(FtpDataChannel &channel, const FtpResult &moved);
    FtpResult confirmTransfer(FtpTransfer &transfer, const FtpDataChannel &channel);
    // Asks the server the size of the file just downloaded (SIZE) and compares it with the bytes
    // that arrived: the proof of completeness for a TLS stream that ended without close_notify.
    FtpResult confirmDownloadedSize(const QString &remotePath, qint64 bytesOnDisk);
    void reportTransfer(const FtpTransfer &transfer);

    // ftpclientlistings.cpp.
    void showListing(const QByteArray &listing);

    void setState(FtpState state);
    void debug(const QString &text);
    void showStatus(const QString &text) { emit display(QStringLiteral("+ ") + text); }
    void noteReply(const FtpReply &reply);
    void dropSession(int error);
    void onControlDisconnected();

    FtpSettings m_settings;
    WaitContext m_waitContext;
    CertificateTrust *m_certificateTrust = nullptr;
    bool m_debugEnabled = false;

    std::unique_ptr<FtpControlChannel> m_control;
    std::unique_ptr<FtpWait> m_wait;
    FtpState m_state = FtpState::Closed;
    bool m_busy = false;
    bool m_dropped = false;     // connections dropped by abort() while a request waited
    bool m_outOfStep = false;   // a command's replies can no longer be told from the next one's
    bool m_sessionOpen = false; // sessionConnected sent, sessionClosed not yet
    QHostAddress m_peerAddress;
    QList<QHostAddress> m_socksAddresses;
    QString m_certificateFingerprint;
    CertificateInfo m_peerCertificate;
    bool m_protectionPending = false; // PBSZ/PROT still to be sent
    bool m_dataProtected = false;     // PROT P in force
    QChar m_currentType;              // 'A' or 'I' once a TYPE succeeded
    bool m_utf8Enabled = false;

    // The last reply of the running request.
    int m_replyCode = 0;
    QString m_replyText;
    qint64 m_totalSent = 0;
    qint64 m_totalReceived = 0;
    // The band limit holds for the client's transfers together, not for each on its own.
    std::shared_ptr<BandwidthLimiter> m_bandwidth = std::make_shared<BandwidthLimiter>(0, 1000);
};

} // namespace loftwing::ftp
