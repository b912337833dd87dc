#pragma once

#include "support/launchedserver.h"

namespace loftwing::test {

// ftp-proxy (SuSE proxy suite) as an FTP proxy on 127.0.0.1: the client logs in with
// "USER user@host:port" (or "USER user@host" for port 21) and the proxy connects it on to that
// server. Without a host in the USER command it goes to 127.0.0.1:21.
class FtpProxyServer : public LaunchedServer
{
public:
    // Empty on success, else "cannot start: <reason>".
    QString start();
    // The proxy's own log: connections, the targets it chose, the commands it passed on.
    QString log() const;

protected:
    QString failureDetails() const override { return log(); }
};

} // namespace loftwing::test
