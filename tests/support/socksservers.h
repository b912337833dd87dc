#pragma once

#include "support/launchedserver.h"

namespace loftwing::test {

// microsocks: a SOCKS 5 server, with user name and password when a user is given, otherwise
// without authentication.
class MicrosocksServer : public LaunchedServer
{
public:
    // Empty on success, else "cannot start: <reason>".
    QString start(const QString &user = {}, const QString &password = {});
};

// Dante (danted): SOCKS 4 and 5 on 127.0.0.1, connecting out from 127.0.0.1. Dante does not
// know SOCKS 4A: it takes the 0.0.0.x address of such a request literally and refuses it.
class DanteServer : public LaunchedServer
{
public:
    enum class Authentication {
        None, // SOCKS 4, 4A and SOCKS 5 without authentication
        Username, // SOCKS 5 with user name and password checked against the system's accounts
    };

    // Empty on success, else "cannot start: <reason>".
    QString start(Authentication authentication = Authentication::None);
};

// A SOCKS 4 and 4A server built on the Perl module IO::Socket::Socks (Debian package
// libio-socket-socks-perl), for the one protocol Dante lacks: with 4A it looks up the name the
// client sends. Serves many clients at once (a child process each), as FTP needs for its control
// and data connections. It prints "request <command> <host>:<port>" for every request, with the
// name as the client sent it.
class PerlSocks4Server : public LaunchedServer
{
public:
    // Empty on success, else "cannot start: <reason>".
    QString start();
};

} // namespace loftwing::test
