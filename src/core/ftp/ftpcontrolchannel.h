#pragma once

#include "core/ftp/ftpreplyparser.h"
#include "core/ftp/ftptypes.h"
#include "core/ftp/ftpwait.h"

#include <QSslSocket>

#include <functional>
#include <memory>

namespace loftwing::ftp {

// The control connection: sends commands and reads replies on one socket (plain, or TLS after
// AUTH or from the start). Shows what it sends with "> " and every reply line with "< " through
// the display function.
//
// A connection that may use TLS gets a QSslSocket; a plain one a QTcpSocket, which spares the
// loading of the TLS library (some milliseconds on every start of loftwing-cli).
class FtpControlChannel
{
public:
    using Display = std::function<void(const QString &line)>;

    FtpControlChannel(Display display, bool mayUseTls);
    ~FtpControlChannel();
    FtpControlChannel(const FtpControlChannel &) = delete;
    FtpControlChannel &operator=(const FtpControlChannel &) = delete;

    QTcpSocket &socket() { return *m_socket; }
    const QTcpSocket &socket() const { return *m_socket; }
    // The socket as a TLS socket; null on a connection made without TLS in mind.
    QSslSocket *tlsSocket() { return m_tls; }
    bool isEncrypted() const { return m_tls && m_tls->isEncrypted(); }
    bool isOpen() const { return m_socket->state() == QAbstractSocket::ConnectedState; }
    // True after a reply broke the rules: the connection cannot be used any more.
    bool replyBroken() const { return m_parser.failed(); }

    // Sends one command line. `shownAs` replaces the command on the display (the password).
    // A command holding CR, LF or NUL is refused with 501 before anything is sent.
    FtpResult send(const QString &command, FtpWait &wait, const QString &shownAs = QString());
    // Waits for the next complete reply: it must begin within the timeout (restarted by every
    // byte) and be complete within twice the timeout, and with limitMs > 0 within that many
    // milliseconds. A server that closes the connection gives 421, a broken reply 426.
    FtpResult readReply(FtpReply &reply, FtpWait &wait, int limitMs = 0);
    // Takes a reply that has already arrived, without waiting for one.
    bool pollReply(FtpReply &reply);
    // Drops every byte received but not yet taken as a reply (before a TLS handshake, so that
    // nothing sent in clear is mistaken for a reply sent under TLS).
    void discardUnread();
    // Drops the connection at once.
    void abort();
    // Closes the connection after what was written has gone out (after QUIT).
    void close(FtpWait &wait);

private:
    bool readAvailable();
    FtpResult closedResult() const;
    void showReply(const FtpReply &reply);

    std::unique_ptr<QTcpSocket> m_socket;
    QSslSocket *m_tls = nullptr;
    FtpReplyParser m_parser;
    Display m_display;
};

// True when the text holds CR, LF or NUL: such a text must never reach a command line.
bool holdsLineBreak(const QString &text);

} // namespace loftwing::ftp
