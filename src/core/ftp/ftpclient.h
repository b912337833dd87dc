#pragma once

#include "core/ftp/ftpreplyparser.h"
#include "core/ftp/ftptypes.h"
#include "core/ftp/waitcontext.h"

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

// The FTP client: one control connection and, per transfer, one data connection. Every request
// blocks until it is done, waiting on its sockets in slices of at most kWaitSliceMs and calling
// the wait hook between them; it ends early with 427 when the abort flag is set and with 428 when
// nothing arrives within the timeout (which restarts whenever data moves). A request returns true
// when it succeeded; requestDone() reports it, after the client is ready for the next one.
//
// The requests take their names from the settings: HostDirName for CWD, HostFileName for the
// file requests, LocalFileName for the local side of a transfer, the new name of a rename and the
// command of quote.
class FtpClient : public QObject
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

    // The requests.
    bool open();
    bool user();
    bool pass();
    bool acct();
    bool auth();
    bool type();
    bool cwd();
    bool pwd();
    bool size();
    bool mkd();
    bool rmd();
    bool dele();
    bool rename();
    bool put();
    bool restPut();
    bool append();
    bool get();
    bool restGet();
    bool dir();
    bool dirAll();
    bool feat();
    bool syst();
    bool quote();
    // open, AUTH when TLS is chosen, USER, PASS, ACCT when asked for, SYST, QUIT.
    bool connectionTest();
    // Drops both connections at once, without QUIT. May be called from the wait hook.
    bool abort();
    bool quit();

    // What the requests left.
    int statusCode() const { return m_statusCode; }         // code of the last reply
    QString lastResponse() const { return m_lastResponse; } // its lines joined by CR LF
    int errorCode() const { return m_errorCode; }           // 0, or why the last request failed
    QString errorText() const { return m_errorText; }
    QString dirResult() const { return m_dirResult; }       // folder of the last PWD
    qint64 sizeResult() const { return m_sizeResult; }      // result of the last SIZE
    qint64 transferBytes() const { return m_transferBytes; } // bytes of the last transfer
    qint64 totalSent() const { return m_totalSent; }        // data bytes of the session
    qint64 totalReceived() const { return m_totalReceived; }
    const QByteArray &listing() const { return m_listing; } // the last LIST
    QStringList features() const { return m_features; }     // the last FEAT
    bool connected() const;
    bool encrypted() const;
    FtpState state() const { return m_state; }
    // The address the control connection reached (the proxy or SOCKS server when one is used).
    QHostAddress peerAddress() const { return m_peerAddress; }
    // The server's certificate on a TLS connection (also after it was refused).
    CertificateInfo peerCertificate() const { return m_peerCertificate; }

signals:
    // A line for the session log: "> " command, "< " reply, "! " error, "+ " status.
    void display(const QString &line);
    void requestDone(loftwing::ftp::FtpRequest request, int error);
    void sessionConnected(int error);
    void sessionClosed(int error);
    void stateChanged(loftwing::ftp::FtpState state);
    // While data moves: the bytes of this transfer so far and those since the last signal. A
    // handler stops the transfer by setting the abort flag.
    void progress(qint64 count, qint64 currentCount);
    void sslHandshakeDone();
    // The user trusted a certificate that failed verification: store the fingerprint.
    void certificateTrusted(const QString &fingerprint);
    // Debug mode only: "* " lines about states and connections, never a password.
    void debugLine(const QString &line);

private:
    enum class TransferKind { Store, StoreResumed, Append, Retrieve, RetrieveResumed, List, ListAll };

    bool runRequest(FtpRequest request, const std::function<FtpResult()> &body);
    FtpResult commandStep(const QString &command, const std::function<bool(int code)> &accepted,
                          const QString &shownAs = QString());
    FtpResult exchange(const QString &command, FtpReply &reply, const QString &shownAs = QString());
    FtpResult requireConnection() const;
    FtpResult checkArgument(const QString &argument) const;

    FtpResult doOpen();
    FtpResult doUser();
    FtpResult doPass();
    FtpResult doAcct();
    FtpResult doAuth();
    FtpResult doProtection();
    FtpResult doSyst();
    FtpResult doQuit();
    FtpResult doFeat();
    FtpResult doPwd();
    FtpResult doSize();
    FtpResult doTransfer(TransferKind kind);
    FtpResult openDataChannel(FtpDataChannel &channel, bool &passive);
    // Asks the server the size of the file just downloaded (SIZE) and compares it with the bytes
    // that arrived: the proof of completeness for a TLS stream that ended without close_notify.
    FtpResult confirmDownloadedSize(qint64 bytesOnDisk);
    FtpResult verifyServerCertificate();
    FtpResult connectControl(const QString &host, quint16 port);

    void setState(FtpState state);
    void debug(const QString &text);
    void showStatus(const QString &text) { emit display(QStringLiteral("+ ") + text); }
    void noteReply(const FtpReply &reply);
    void dropSession(int error);
    void onControlDisconnected();
    bool viaSocks() const;
    DataRoute dataRoute() const;
    QString verifyName() const;
    void reportTransfer(TransferKind kind, qint64 bytes, qint64 elapsedMs);

    FtpSettings m_settings;
    WaitContext m_waitContext;
    CertificateTrust *m_certificateTrust = nullptr;
    bool m_debugEnabled = false;

    std::unique_ptr<FtpControlChannel> m_control;
    std::unique_ptr<FtpWait> m_wait;
    FtpState m_state = FtpState::Closed;
    bool m_busy = false;
    bool m_dropped = false;     // connections dropped by abort() while a request waited
    bool m_sessionOpen = false; // sessionConnected sent, sessionClosed not yet
    QHostAddress m_peerAddress;
    QList<QHostAddress> m_socksAddresses;
    QString m_certificateFingerprint;
    CertificateInfo m_peerCertificate;
    bool m_protectionPending = false; // PBSZ/PROT still to be sent
    bool m_dataProtected = false;     // PROT P in force
    QChar m_currentType;              // 'A' or 'I' once a TYPE succeeded
    bool m_utf8Enabled = false;

    int m_statusCode = 0;
    QString m_lastResponse;
    int m_errorCode = 0;
    QString m_errorText;
    QString m_dirResult;
    qint64 m_sizeResult = -1;
    qint64 m_transferBytes = 0;
    qint64 m_totalSent = 0;
    qint64 m_totalReceived = 0;
    QByteArray m_listing;
    QStringList m_features;
};

} // namespace loftwing::ftp
