#pragma once

#include "support/launchedserver.h"

namespace loftwing::test {

// A self-signed certificate for 127.0.0.1, ::1 and localhost, made with openssl in folder:
// folder/cert.pem and folder/key.pem. Empty on success, else the reason.
QString makeTestCertificate(const QString &folder, bool rsa = false);

// The SHA-256 fingerprint of a PEM certificate file, as the FTP client shows it.
QString certificateFingerprintOf(const QString &certificatePath);

// pyftpdlib (tests/support/pyftpdlib_server.py) with one user, "anna" / "geheim", whose root is
// a fresh temporary folder.
class PyftpdlibServer : public LaunchedServer
{
public:
    enum class Tls { None, Explicit, Implicit };
    struct Options
    {
        Tls tls = Tls::None;
        // "refuse-stor" (STOR answered 552), "drop-on-retr" (both connections closed without a
        // reply), "slow" (each reply delayed by delayMs)
        QString fault;
        int delayMs = 300;
        bool ipv6 = false; // listen on ::1 instead of 127.0.0.1
        // Above 0: a login beyond this many sessions of the user is refused with 530.
        int maxSessionsPerUser = 0;
    };

    // Empty on success, else "cannot start: <reason>".
    QString start(const Options &options);
    QString start() { return start(Options{}); }

    QString address() const { return m_ipv6 ? QStringLiteral("::1") : QStringLiteral("127.0.0.1"); }
    QString rootFolder() const { return workFolder() + QStringLiteral("/root"); }
    QString certificatePath() const { return workFolder() + QStringLiteral("/cert.pem"); }
    static QString user() { return QStringLiteral("anna"); }
    static QString password() { return QStringLiteral("geheim"); }

private:
    bool m_ipv6 = false;
};

// vsftpd with TLS required for the login and the data, require_ssl_reuse=YES (its default: data
// connections must resume the control connection's TLS session) and anonymous logins, whose
// writable folder is "upload". It runs as root, which the tests are.
class VsftpdServer : public LaunchedServer
{
public:
    QString start();

    QString rootFolder() const { return workFolder() + QStringLiteral("/root"); }
    QString uploadFolder() const { return rootFolder() + QStringLiteral("/upload"); }
    QString certificatePath() const { return workFolder() + QStringLiteral("/cert.pem"); }
    QString log() const;

protected:
    QString failureDetails() const override { return log(); }
};

// A file of the source tree, by its path below the tree's root.
QString sourceTreeFile(const QString &relative);
// The path of a file in tests/support.
QString supportFile(const QString &name);

} // namespace loftwing::test
