/*
 * Carries one FTP control connection. send writes a single CRLF-terminated UTF-8 command line and
 * waits in slices until the socket has written it. readReply and pollReply feed received bytes
 * into the FtpReplyParser and take whole replies from it. Every line sent or received is echoed
 * through the display function with control characters escaped. FtpWait supplies abort, timeout
 * and the hook run between slices. discardUnread, abort and close each clear the parser so no
 * partial reply survives.
 */
#include "core/ftp/ftpcontrolchannel.h"

#include "core/ftp/ftpconnector.h"

namespace loftwing::ftp {

bool holdsLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))
           || text.contains(QChar(u'\0'));
}

FtpControlChannel::FtpControlChannel(Display display, bool mayUseTls)
    : m_socket(mayUseTls ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>())
    , m_display(std::move(display))
{
    // m_tls points at the same object as m_socket when it is a QSslSocket and is null otherwise;
    // m_socket alone owns it.
    m_tls = qobject_cast<QSslSocket *>(m_socket.get());
}

FtpControlChannel::~FtpControlChannel() = default;

FtpResult FtpControlChannel::send(const QString &command, FtpWait &wait, const QString &shownAs)
{
    // Checked before the open state, so such a command gives 501 even on a closed connection and
    // is never shown with "> ".
    if (holdsLineBreak(command)) {
        const FtpResult refused{kCodeBadArgument,
                                QStringLiteral("501 Zeilenumbruch oder Nullzeichen im Befehl abgelehnt")};
        m_display(QStringLiteral("! ") + refused.text);
        return refused;
    }
    if (!isOpen())
        return closedResult();
    m_display(QStringLiteral("> ") + (shownAs.isEmpty() ? escapeControlCharacters(command) : shownAs));
    const QByteArray line = command.toUtf8() + "\r\n";
    // A short write counts as a socket failure.
    if (m_socket->write(line) != line.size())
        return socketFailure(*m_socket);
    m_socket->flush();
    while (m_socket->bytesToWrite() > 0) {
        // The open state is checked first, so a connection dropped mid-write reports through
        // closedResult rather than as a stop result.
        if (!isOpen())
            return closedResult();
        if (wait.aborted() || wait.timedOut())
            return wait.stopResult();
        m_socket->waitForBytesWritten(FtpWait::sliceMs());
        wait.runHook();
    }
    return FtpResult::success();
}

bool FtpControlChannel::readAvailable()
{
    const qint64 available = m_socket->bytesAvailable();
    if (available <= 0)
        return false;
    m_parser.feed(m_socket->read(available));
    return true;
}

void FtpControlChannel::showReply(const FtpReply &reply)
{
    for (const QString &line : reply.lines)
        m_display(QStringLiteral("< ") + escapeControlCharacters(line));
}

FtpResult FtpControlChannel::closedResult() const
{
    // These three errors count as the server ending the connection and give 421; any other error
    // keeps its own number through socketFailure.
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError
        || m_socket->error() == QAbstractSocket::UnknownSocketError
        || m_socket->error() == QAbstractSocket::SocketTimeoutError)
        return {421, QStringLiteral("421 Verbindung vom Server beendet")};
    return socketFailure(*m_socket);
}

FtpResult FtpControlChannel::readReply(FtpReply &reply, FtpWait &wait, int limitMs)
{
    // started is fixed on entry, so the hard cap counts from the call even while activity keeps
    // restarting the idle timeout; with a 30000 ms timeout a trickling reply is cut off after
    // 60000 ms.
    const qint64 started = wait.elapsedMs();
    wait.noteActivity();
    while (true) {
        readAvailable();
        if (m_parser.failed()) {
            const FtpResult broken{kCodeFailure, QStringLiteral("426 Ungültige Antwort des Servers: ")
                                                     + m_parser.failure()};
            m_display(QStringLiteral("! ") + broken.text);
            return broken;
        }
        if (m_parser.takeReply(reply)) {
            showReply(reply);
            return FtpResult::success();
        }
        // Bytes still buffered after a close are parsed first, so a final reply sent just before
        // the server closed is still taken.
        if (m_socket->state() != QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0)
            return closedResult();
        if (wait.aborted() || wait.timedOut() || wait.elapsedMs() - started >= 2LL * wait.timeoutMs())
            return wait.stopResult();
        // With limitMs 500, the call returns timedOutResult after 500 ms even when the general
        // timeout is far away.
        if (limitMs > 0 && wait.elapsedMs() - started >= limitMs)
            return FtpWait::timedOutResult();
        if (m_socket->waitForReadyRead(FtpWait::sliceMs()))
            wait.noteActivity();
        wait.runHook();
    }
}

bool FtpControlChannel::pollReply(FtpReply &reply)
{
    // A zero wait lets Qt pull bytes already waiting at the OS socket without blocking.
    if (m_socket->bytesAvailable() == 0 && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->waitForReadyRead(0);
    readAvailable();
    if (!m_parser.takeReply(reply))
        return false;
    showReply(reply);
    return true;
}

void FtpControlChannel::discardUnread()
{
    if (m_socket->bytesAvailable() > 0)
        m_socket->skip(m_socket->bytesAvailable());
    m_parser.clear();
}

void FtpControlChannel::abort()
{
    m_socket->abort();
    m_parser.clear();
}

void FtpControlChannel::close(FtpWait &wait)
{
    if (m_socket->state() == QAbstractSocket::UnconnectedState) {
        m_parser.clear();
        return;
    }
    m_socket->disconnectFromHost();
    while (m_socket->state() != QAbstractSocket::UnconnectedState) {
        if (wait.aborted() || wait.timedOut())
            break;
        m_socket->waitForDisconnected(FtpWait::sliceMs());
        wait.runHook();
    }
    // The loop may end on abort or timeout with the socket still connected, so abort guarantees it
    // is unconnected either way.
    m_socket->abort();
    m_parser.clear();
}

} // namespace loftwing::ftp
