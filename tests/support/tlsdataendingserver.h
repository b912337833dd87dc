#pragma once

#include "support/launchedserver.h"

namespace loftwing::test {

// tests/support/tls_data_ending_server.py: a minimal FTP server with explicit TLS whose data
// connections end in a chosen way, for the client's judgement of a TLS data stream's end. One
// user, "anna" / "geheim" (any user name is taken), whose root is a fresh temporary folder.
class TlsDataEndingServer : public LaunchedServer
{
public:
    enum class Ending {
        CloseNotify, // all bytes, close_notify, TCP close
        NoCloseNotify, // all bytes, TCP close without close_notify
        Truncated, // half of the bytes, TCP close without close_notify
    };

    // Empty on success, else "cannot start: <reason>". With announceSize, the 150 reply of RETR
    // names the file's size. Every data connection is followed by a 226 reply.
    QString start(Ending ending, bool announceSize);

    QString rootFolder() const { return workFolder() + QStringLiteral("/root"); }
    QString certificatePath() const { return workFolder() + QStringLiteral("/cert.pem"); }
    static QString user() { return QStringLiteral("anna"); }
    static QString password() { return QStringLiteral("geheim"); }
};

} // namespace loftwing::test
