#pragma once

#include "core/ftp/ftptypes.h"
#include "core/ftp/ftpwait.h"

#include <QHostAddress>
#include <QList>

class QAbstractSocket;

namespace loftwing::ftp {

// Resolves a name to its addresses without blocking the wait hook: the lookup runs in a thread
// of its own while the request waits in slices. A literal address needs no lookup. On failure the
// result holds 11001 (host not found), 427 or 428.
FtpResult resolveHost(const QString &name, FtpWait &wait, QList<QHostAddress> &addresses);

// Connects the socket to the first of the addresses that accepts on port, trying them in order.
// On failure: the socket's Winsock number, 427 or 428.
FtpResult connectTcp(QAbstractSocket &socket, const QList<QHostAddress> &addresses, quint16 port,
                     FtpWait &wait);

// The failure of a socket as a result: its Winsock number and its text.
FtpResult socketFailure(const QAbstractSocket &socket);

} // namespace loftwing::ftp
