#pragma once

#include "core/ftp/waitcontext.h"

#include <QString>

class QTcpSocket;

namespace loftwing::ftp {

enum class SocksVersion {
    Socks4,          // the SOCKS server needs the target's IPv4 address: the name is looked up here
    Socks4A,         // the SOCKS server looks up the target's name
    Socks5,          // with user name and password when a user is given
    Socks5NoAuth,    // never offers user name and password
};

struct SocksSettings
{
    SocksVersion version = SocksVersion::Socks5;
    QString server;
    quint16 port = 1080;
    QString user;
    QString password;
};

struct SocksResult
{
    bool ok = false;
    // On failure: a Winsock number of the error text table (10060 timed out, 10061 refused,
    // 20015 user or password refused by the SOCKS 5 server, ...), or 427 for a user abort.
    int errorCode = 0;
    QString errorText; // a short German description for the log
};

// Asks the SOCKS server, to which the socket is already connected, to connect it on to
// targetHost:targetPort. Blocks: waits on the socket in slices of at most kWaitSliceMs, calling
// the wait hook between slices, and ends early on the abort flag or after the timeout. On
// success the socket carries the tunnelled connection and holds no handshake bytes; on failure
// it is closed. Nobody else may read from the socket meanwhile.
//
// targetHost is a name or an address; IPv6 addresses may stand in brackets. SOCKS 4 looks the
// name up here (11001 not found, 11004 no IPv4 address) and cannot reach IPv6 (10047); SOCKS 4A
// and 5 send the name, SOCKS 5 sends addresses as IPv4 or IPv6. Refusals: SOCKS 4 codes 91 to 93
// give 10061; SOCKS 5 reply 3 gives 10051, 4 10065, 6 10060, 7 10042, 8 10047, every other
// 10061; a SOCKS 5 server refusing user and password, or wanting them when none are offered,
// gives 20015. A server that closes early gives 10054, one that does not speak SOCKS 10053.
// The password never appears in errorText.
SocksResult socksConnect(QTcpSocket &socket, const SocksSettings &settings, const QString &targetHost,
                         quint16 targetPort, const WaitContext &wait);

} // namespace loftwing::ftp
