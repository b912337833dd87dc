#include "core/ftp/ftpdatachannel.h"

#include "core/ftp/ftpconnector.h"
#include "core/ftp/ftpcontrolchannel.h"
#include "core/ftp/ftptls.h"

#include <QIODevice>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>

#include <algorithm>

#include <cerrno>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace loftwing::ftp {

// A listening socket that hands over the descriptors of accepted connections, so that they can
// become TLS sockets.
class DataListener : public QTcpServer
{
public:
    bool takePending(qintptr &descriptor)
    {
        if (m_pending.isEmpty())
            return false;
        descriptor = m_pending.takeFirst();
        return true;
    }
    ~DataListener() override
    {
        for (const qintptr descriptor : std::as_const(m_pending))
            ::close(static_cast<int>(descriptor));
    }

protected:
    void incomingConnection(qintptr descriptor) override { m_pending.append(descriptor); }

private:
    QList<qintptr> m_pending;
};

namespace {

// How often, during a transfer, the control connection is looked at.
constexpr qint64 kControlCheckMs = 10;
// The most a download holds in memory beyond the chunk being written.
constexpr qint64 kReadBufferSize = 1024 * 1024;

FtpResult negativeReply(const FtpReply &reply)
{
    return {reply.code, reply.text()};
}

// What the socket still has to send: for TLS also the encrypted bytes not yet on the wire.
qint64 unsentBytes(const QTcpSocket &socket)
{
    const auto *tls = qobject_cast<const QSslSocket *>(&socket);
    return socket.bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
}

FtpResult controlClosed()
{
    return {421, QStringLiteral("421 Verbindung vom Server beendet")};
}

FtpResult dataClosedEarly()
{
    return {kCodeFailure, QStringLiteral("426 Datenverbindung vorzeitig geschlossen")};
}

FtpResult sourceUnreadable(const QIODevice &source)
{
    return FtpResult::permanentFailure(kCodeFailure,
                                       QStringLiteral("426 Lokale Datei nicht lesbar: %1").arg(source.errorString()));
}

} // namespace

FtpDataChannel::FtpDataChannel(FtpControlChannel &control, FtpWait &wait, bool useTls)
    : m_control(control)
    , m_wait(wait)
    , m_useTls(useTls)
{
}

FtpDataChannel::~FtpDataChannel()
{
    abort();
}

void FtpDataChannel::abort()
{
    if (m_socket)
        m_socket->abort();
    if (m_listener)
        m_listener->close();
}

bool FtpDataChannel::createSocket(qintptr descriptor)
{
    m_peerClosed = false;
    m_closeNotifyReceived = false;
    if (m_useTls) {
        auto socket = std::make_unique<QSslSocket>();
        // Only the peer's close_notify alert tells the end of a TLS stream from a cut: a bare TCP
        // close shows the same RemoteHostClosedError as the alert does.
        QObject::connect(socket.get(), &QSslSocket::alertReceived,
                         [this](QSsl::AlertLevel, QSsl::AlertType type, const QString &) {
                             if (type == QSsl::AlertType::CloseNotify)
                                 m_closeNotifyReceived = true;
                         });
        m_socket = std::move(socket);
    } else {
        m_socket = std::make_unique<QTcpSocket>();
    }
    // The peer's close (for TLS also its close_notify) shows as this error while the connection
    // is still up; later errors (the timeouts of the wait slices) would hide it.
    QObject::connect(m_socket.get(), &QAbstractSocket::errorOccurred, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            m_peerClosed = true;
    });
    return descriptor < 0 || m_socket->setSocketDescriptor(descriptor);
}

FtpResult FtpDataChannel::connectPassive(const DataRoute &route, quint16 port)
{
    createSocket(-1);
    if (!route.throughSocks)
        return connectTcp(*m_socket, route.addresses, port, m_wait);
    const FtpResult connected = connectTcp(*m_socket, route.addresses, route.socksPort, m_wait);
    if (!connected.ok())
        return connected;
    const SocksResult socks = socksConnect(*m_socket, route.socks, route.targetHost, port, m_wait.context());
    if (!socks.ok)
        return {socks.errorCode, socks.errorText};
    return FtpResult::success();
}

FtpResult FtpDataChannel::listen(const QHostAddress &localAddress, quint16 firstPort, quint16 lastPort)
{
    m_listener = std::make_unique<DataListener>();
    if (firstPort == 0 || lastPort < firstPort) {
        if (m_listener->listen(localAddress, 0))
            return FtpResult::success();
    } else {
        for (quint32 port = firstPort; port <= lastPort; ++port) {
            if (m_listener->listen(localAddress, static_cast<quint16>(port)))
                return FtpResult::success();
        }
    }
    return {10048, QStringLiteral("Kein freier Port für die Datenverbindung: %1").arg(m_listener->errorString())};
}

quint16 FtpDataChannel::listeningPort() const
{
    return m_listener ? m_listener->serverPort() : 0;
}

FtpResult FtpDataChannel::awaitStart(FtpReply &reply, const QHostAddress &serverAddress, bool replyFirst)
{
    bool replied = false;
    m_wait.noteActivity();
    while (true) {
        if (!replied && m_control.pollReply(reply)) {
            replied = true;
            m_commandTaken = true;
            m_wait.noteActivity();
            if (reply.isPositive())
                m_earlyReply = reply; // done without a preliminary reply: the data may follow
            else if (!reply.isPreliminary())
                return negativeReply(reply);
        }
        if (!m_socket && m_listener) {
            qintptr descriptor = -1;
            while (m_listener->takePending(descriptor)) {
                if (!createSocket(descriptor)) {
                    ::close(static_cast<int>(descriptor));
                    continue;
                }
                if (m_socket->peerAddress().isEqual(serverAddress, QHostAddress::TolerantConversion))
                    break;
                m_socket.reset(); // a connection from anyone but the server is refused
            }
        }
        if ((replied || !replyFirst) && m_socket)
            return FtpResult::success();
        if (!m_control.isOpen() && !replied)
            return controlClosed();
        if (m_wait.aborted() || m_wait.timedOut())
            return m_wait.stopResult();
        if (!m_socket && m_listener) {
            bool timedOut = false;
            if (m_listener->waitForNewConnection(replied ? FtpWait::sliceMs() : 2, &timedOut))
                m_wait.noteActivity();
        }
        if (!replied)
            m_control.socket().waitForReadyRead(m_socket ? FtpWait::sliceMs() : 3);
        m_wait.runHook();
    }
}

FtpResult FtpDataChannel::startTls(const QSslConfiguration &configuration, const QString &peerName,
                                   const QString &expectedFingerprint)
{
    auto *socket = qobject_cast<QSslSocket *>(m_socket.get());
    if (!socket)
        return {kCodeFailure, QStringLiteral("426 Datenverbindung ohne TLS")};
    socket->setSslConfiguration(configuration);
    const FtpResult shaken = tlsHandshake(*socket, peerName, m_wait);
    if (!shaken.ok())
        return shaken;
    if (certificateFingerprint(socket->peerCertificate()) != expectedFingerprint) {
        socket->abort();
        return {kCodeFailure, QStringLiteral("426 Die Datenverbindung zeigt ein anderes Zertifikat als die Steuerverbindung")};
    }
    return FtpResult::success();
}

FtpResult FtpDataChannel::watchControl(bool now)
{
    const qint64 elapsed = m_wait.elapsedMs();
    if (m_earlyReply || (!now && elapsed - m_lastControlCheck < kControlCheckMs))
        return FtpResult::success();
    m_lastControlCheck = elapsed;
    FtpReply reply;
    if (!m_control.pollReply(reply))
        return FtpResult::success();
    m_commandTaken = true;
    if (reply.isPreliminary())
        return FtpResult::success(); // a late or second 1xx carries nothing new
    m_earlyReply = reply;
    if (!reply.isPositive())
        return negativeReply(reply);
    return FtpResult::success();
}

FtpResult FtpDataChannel::pauseForBandwidth(qint64 pauseMs)
{
    // A pause is not inactivity: the timeout keeps running from here.
    m_wait.noteActivity();
    if (m_wait.aborted())
        return m_wait.stopResult();
    QThread::msleep(static_cast<unsigned long>(std::clamp<qint64>(pauseMs, 1, FtpWait::sliceMs())));
    m_wait.runHook();
    m_wait.noteActivity();
    return FtpResult::success();
}

FtpResult FtpDataChannel::awaitCommandTaken()
{
    while (true) {
        const FtpResult control = watchControl(true);
        if (!control.ok() || m_commandTaken)
            return control;
        if (!m_control.isOpen())
            return controlClosed();
        if (m_wait.aborted() || m_wait.timedOut())
            return m_wait.stopResult();
        pollfd entry = {static_cast<int>(m_control.socket().socketDescriptor()), POLLIN, 0};
        ::poll(&entry, 1, FtpWait::sliceMs());
        m_wait.runHookIfDue();
    }
}

std::optional<FtpReply> FtpDataChannel::takeEarlyReply()
{
    std::optional<FtpReply> reply;
    reply.swap(m_earlyReply);
    return reply;
}

FtpResult FtpDataChannel::upload(QIODevice &source, BandwidthLimiter &limiter, const Progress &progress)
{
    if (m_buffer.size() != kUploadChunkSize)
        m_buffer.resize(kUploadChunkSize);
    if (!m_useTls)
        return uploadPlain(source, limiter, progress);
    bool endOfFile = false;
    m_wait.noteActivity();
    while (true) {
        const FtpResult control = watchControl();
        if (!control.ok())
            return control;
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return dataClosedEarly();
        if (!endOfFile && unsentBytes(*m_socket) < kUploadChunkSize) {
            const qint64 allowed = limiter.reserve(limiter.nowMs(), kUploadChunkSize);
            if (allowed == 0) {
                const FtpResult paused = pauseForBandwidth(limiter.pauseMs(limiter.nowMs()));
                if (!paused.ok())
                    return paused;
                continue;
            }
            const qint64 read = source.read(m_buffer.data(), allowed);
            limiter.giveBack(allowed - std::max<qint64>(read, 0));
            if (read < 0)
                return sourceUnreadable(source);
            if (read == 0) {
                endOfFile = true;
            } else {
                if (m_socket->write(m_buffer.constData(), read) != read)
                    return socketFailure(*m_socket);
                m_socket->flush();
                progress(read);
            }
            if (m_wait.aborted())
                return m_wait.stopResult();
            m_wait.runHookIfDue();
            continue;
        }
        if (endOfFile && unsentBytes(*m_socket) == 0)
            break;
        if (m_wait.aborted() || m_wait.timedOut())
            return m_wait.stopResult();
        if (m_socket->waitForBytesWritten(FtpWait::sliceMs()))
            m_wait.noteActivity();
        m_wait.runHookIfDue();
    }
    return finishUpload();
}

FtpResult FtpDataChannel::uploadPlain(QIODevice &source, BandwidthLimiter &limiter, const Progress &progress)
{
    // A plain connection is written directly from the chunk buffer, not through the socket's own
    // buffer: one copy fewer, and the socket is kept full. (sendfile was tried and dropped: on
    // loopback it made the receiving server slower than the copy it saves here.) The duplicate
    // descriptor stays valid even if the socket is closed while the wait hook runs.
    const int descriptor = static_cast<int>(::dup(static_cast<int>(m_socket->socketDescriptor())));
    if (descriptor < 0)
        return dataClosedEarly();
    // The end of each chunk goes out at once rather than after the server's acknowledgement.
    const int on = 1;
    ::setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    FtpResult result = FtpResult::success();
    qint64 pending = 0; // bytes of the buffer not yet sent
    qint64 sentOfBuffer = 0;
    qint64 sentTotal = 0;
    bool endOfFile = false;
    m_wait.noteActivity();
    while (true) {
        result = watchControl();
        if (!result.ok())
            break;
        if (pending == 0) {
            if (endOfFile)
                break;
            const qint64 allowed = limiter.reserve(limiter.nowMs(), kUploadChunkSize);
            if (allowed == 0) {
                result = pauseForBandwidth(limiter.pauseMs(limiter.nowMs()));
                if (!result.ok())
                    break;
                continue;
            }
            const qint64 read = source.read(m_buffer.data(), allowed);
            limiter.giveBack(allowed - std::max<qint64>(read, 0));
            if (read < 0) {
                result = sourceUnreadable(source);
                break;
            }
            endOfFile = read == 0;
            pending = read;
            sentOfBuffer = 0;
            if (pending > 0 && !m_commandTaken && sentTotal >= kEarlyUploadBytes) {
                result = awaitCommandTaken();
                if (!result.ok())
                    break;
            }
            continue;
        }
        const ssize_t sent = ::send(descriptor, m_buffer.constData() + sentOfBuffer, static_cast<size_t>(pending),
                                    MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            pending -= sent;
            sentOfBuffer += sent;
            sentTotal += sent;
            progress(sent);
            m_wait.noteActivity();
            if (m_wait.aborted()) {
                result = m_wait.stopResult();
                break;
            }
            m_wait.runHookIfDue();
            continue;
        }
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            m_resetByPeer = errno == ECONNRESET || errno == EPIPE;
            result = dataClosedEarly();
            break;
        }
        if (m_wait.aborted() || m_wait.timedOut()) {
            result = m_wait.stopResult();
            break;
        }
        pollfd entry = {descriptor, POLLOUT, 0};
        ::poll(&entry, 1, FtpWait::sliceMs());
        m_wait.runHookIfDue();
    }
    ::close(descriptor);
    return result.ok() ? finishUpload() : result;
}

FtpResult FtpDataChannel::finishUpload()
{
    // The end of an upload is a half close: close_notify (TLS) and FIN go out, and the connection
    // is read until the server closes it. Closing at once would reset the connection if anything
    // from the server (a TLS session ticket, sent when it finished its handshake) arrived late,
    // and a reset makes the server drop data it has not read yet: a silently truncated file.
    // Qt closes its descriptor in disconnectFromHost, so a duplicate keeps the connection open.
    const int descriptor = m_socket->socketDescriptor() >= 0 ? ::dup(static_cast<int>(m_socket->socketDescriptor())) : -1;
    if (m_useTls) {
        m_socket->waitForReadyRead(0);
        m_socket->skip(m_socket->bytesAvailable());
    }
    // (A plain socket is not read through Qt here: Qt takes a reset for an orderly close, and
    // the reset is what tells that the server dropped the data unread.)
    m_socket->disconnectFromHost();
    while (m_socket->state() != QAbstractSocket::UnconnectedState) {
        if (m_wait.aborted() || m_wait.timedOut()) {
            if (descriptor >= 0)
                ::close(descriptor);
            return m_wait.stopResult();
        }
        m_socket->waitForDisconnected(FtpWait::sliceMs());
        m_wait.runHookIfDue();
    }
    m_endedCleanly = true;
    if (descriptor < 0)
        return FtpResult::success();
    ::shutdown(descriptor, SHUT_WR);
    FtpResult result = FtpResult::success();
    char discard[4096];
    while (true) {
        const ssize_t received = ::recv(descriptor, discard, sizeof discard, MSG_DONTWAIT);
        if (received < 0 && errno == ECONNRESET)
            m_resetByPeer = true; // the final reply tells whether the data was taken
        if (received == 0 || (received < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            break; // closed by the server
        if (received > 0)
            continue;
        result = watchControl(true);
        if (!result.ok() || m_earlyReply)
            break; // the server has answered: the data connection does not matter any more
        if (m_wait.aborted() || m_wait.timedOut()) {
            result = m_wait.stopResult();
            break;
        }
        // Either may come first, the server's close or its reply: whichever does ends the wait
        // at once, which on a distant server saves up to a slice per file.
        pollfd entries[2] = {{descriptor, POLLIN, 0},
                             {static_cast<int>(m_control.socket().socketDescriptor()), POLLIN, 0}};
        ::poll(entries, entries[1].fd >= 0 ? 2 : 1, FtpWait::sliceMs());
        m_wait.runHookIfDue();
    }
    ::close(descriptor);
    return result;
}

FtpResult FtpDataChannel::download(const Sink &sink, BandwidthLimiter &limiter, const Progress &progress)
{
    if (m_buffer.size() != kDownloadChunkSize)
        m_buffer.resize(kDownloadChunkSize);
    m_socket->setReadBufferSize(limiter.enabled() ? std::min(limiter.budgetPerWindow(), kDownloadChunkSize)
                                                  : kReadBufferSize);
    m_wait.noteActivity();
    while (true) {
        const FtpResult control = watchControl();
        if (!control.ok())
            return control;
        const qint64 available = m_socket->bytesAvailable();
        if (available > 0) {
            const qint64 allowed = limiter.reserve(limiter.nowMs(), std::min(available, kDownloadChunkSize));
            if (allowed == 0) {
                const FtpResult paused = pauseForBandwidth(limiter.pauseMs(limiter.nowMs()));
                if (!paused.ok())
                    return paused;
                continue;
            }
            const qint64 read = m_socket->read(m_buffer.data(), allowed);
            limiter.giveBack(allowed - std::max<qint64>(read, 0));
            if (read < 0)
                return socketFailure(*m_socket);
            if (read > 0) {
                if (!sink(m_buffer.constData(), read))
                    return FtpResult::permanentFailure(kCodeFailure, QStringLiteral("426 Lokale Datei nicht schreibbar"));
                progress(read);
                m_wait.noteActivity();
            }
            if (m_wait.aborted())
                return m_wait.stopResult();
            m_wait.runHookIfDue();
            continue;
        }
        // The end: the connection closed, or a TLS peer said so with close_notify (servers such
        // as vsftpd then wait for us to close).
        if (m_socket->state() != QAbstractSocket::ConnectedState || m_peerClosed)
            break;
        if (m_wait.aborted() || m_wait.timedOut())
            return m_wait.stopResult();
        if (m_socket->waitForReadyRead(FtpWait::sliceMs()))
            m_wait.noteActivity();
        m_wait.runHookIfDue();
    }
    // A plain stream cannot show how it ended; TLS ends properly only with the peer's
    // close_notify.
    m_endedCleanly = !m_useTls || m_closeNotifyReceived;
    m_socket->abort();
    return FtpResult::success();
}

} // namespace loftwing::ftp
