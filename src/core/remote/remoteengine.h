#pragma once

#include "core/remote/requestresult.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

namespace loftwing {

// The connection under a RemoteServer, as the session, its display and the extra connections of
// an upload watch and steer it, whatever the protocol: FTP's client or SFTP's. Every request
// blocks, waiting in short slices and calling the wait hook between them.
class RemoteEngine : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~RemoteEngine() override = default;

    virtual bool connected() const = 0;
    // Drops the connection at once, without a goodbye. May be called from the wait hook.
    virtual void abort() = 0;
    // Ends the session in order (FTP: QUIT).
    virtual RequestResult quit() = 0;
    // Data bytes of the session: files and listings.
    virtual qint64 totalSent() const = 0;
    virtual qint64 totalReceived() const = 0;
    // The address the connection reached (the proxy or SOCKS server when one is used).
    virtual QHostAddress peerAddress() const = 0;

signals:
    // A line for the session log: "> " command, "< " reply, "! " error, "+ " status.
    void display(const QString &line);
    // Debug mode only: "* " lines about states and connections, never a secret.
    void debugLine(const QString &line);
    // The connection is up (error 0) or could not be made; it went down (error 0: in order).
    void sessionConnected(int error);
    void sessionClosed(int error);
    // While data moves: the bytes of this transfer so far and those since the last signal. A
    // handler stops the transfer by setting the abort flag.
    void progress(qint64 count, qint64 currentCount);
    // A request other than connecting and logging in failed with this code (the session log
    // shows its line with the tip).
    void requestFailed(int error);
};

} // namespace loftwing
