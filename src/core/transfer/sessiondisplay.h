#pragma once

#include "core/transfer/transfercontext.h"

#include <QDateTime>
#include <QObject>
#include <QString>

class QTimer;

namespace loftwing {

class ServerSession;
struct ConnectionPlan;

namespace ftp {
class FtpClient;
enum class FtpRequest;
enum class FtpState;
} // namespace ftp

// What a session shows besides the lines of its requests: the connection report before each
// connection, the steps of connecting, a failed request's line with its tip and the error
// sound, the status bar's SSL, throughput and connected-time panels with the one-second traffic
// timer that feeds them (and counts the idle seconds of the client mode's keep-alive), and the
// closing line of a session. It only watches the session and its engine; it changes no
// connection state.
class SessionDisplay : public QObject
{
    Q_OBJECT

public:
    SessionDisplay(const TransferContext &context, ServerSession &session, ftp::FtpClient &client,
                   QObject *parent = nullptr);

    // Values of the connection report that the front end knows: its caption and the skin in use
    // (empty when none).
    void setWindowCaption(const QString &caption) { m_windowCaption = caption; }
    void setSkinFile(const QString &file) { m_skinFile = file; }

    // One second of the traffic timer: moved tells whether any byte moved in it. Keeps the
    // session's last-active time and, while the session wants keep-alive, asks it for one after
    // 60 idle seconds.
    void trafficTick(bool moved);
    // The traffic timer's second: the throughput of that second, the tick, the connected time.
    void onTrafficTimer();
    QTimer *trafficTimer() const { return m_trafficTimer; }

    // "+ Verbunden mit Server : ..." size format: "512  bytes", "1,50 kb", "2,00 mb", "1,00 gb".
    static QString sessionSizeText(qint64 size);

signals:
    void sslActive();      // the SSL panel shows its icon ("SSL AKTIV")
    void sessionStarted(); // connected-time panel "00:00:00", traffic timer started
    void sessionEnded();   // traffic timer stopped, connected-time and throughput panels emptied
    void errorSound();
    // The throughput panel: bytes moved in the last second in the rate format.
    void throughputShown(const QString &text);
    // The connected-time panel: "hh:mm:ss" since the session started.
    void connectedTimeShown(const QString &text);

private:
    void writeConnectionReport(const ConnectionPlan &plan);
    // The way to the server: "|Verbindungs Typ : ...", the port range or the proxy.
    void writeRouteReport(const ConnectionPlan &plan);
    void onRequestFailed(int error);
    void onStateChanged(ftp::FtpState state);
    void onSessionOpened();
    void onSessionClosing(int error);
    qint64 trafficSoFar() const;
    // The name the control connection goes to: the FTP proxy's, else the server's.
    QString connectHostName() const;

    TransferContext m_context;
    ServerSession &m_session;
    ftp::FtpClient &m_client;
    QTimer *m_trafficTimer = nullptr;
    QDateTime m_sessionStart;
    QDateTime m_sessionLast;
    qint64 m_trafficTotal = 0;
    int m_idleSeconds = 0;
    QString m_windowCaption = QStringLiteral("Loftwing");
    QString m_skinFile;
};

} // namespace loftwing
