#pragma once

#include "support/launchedserver.h"

namespace loftwing::test {

// Runs a program to its end (at most 20 s); empty on exit code 0, else the reason with its output.
QString runTool(const QString &program, const QStringList &arguments, QString *output = nullptr);

// A key pair made with ssh-keygen in OpenSSH's format: path and path + ".pub". type is
// "ed25519", "ecdsa" or "rsa"; an empty passphrase leaves the key unencrypted. Empty on success.
QString generateSshKey(const QString &path, const QString &type, const QString &passphrase = {});

// OpenSSH's sshd on 127.0.0.1 and a free port, with host keys of its own (ed25519 and rsa,
// made once per test program and copied), "internal-sftp" forced for every login and a site
// folder as the session's start folder.
//
// Run as root (as the tests are), logins go to the system account "loftwing-sftp", created
// once with a known password: password, public key and keyboard-interactive all work. Run as
// another user, sshd can only let that same user in, and only with a key: passwordLogins() is
// false then and the password tests skip.
class SshdServer : public LaunchedServer
{
public:
    struct Options
    {
        bool usePam = false;               // keyboard-interactive through PAM needs it
        bool passwordAuthentication = true;
    };

    // Empty on success, else "cannot start: <reason>".
    QString start(const Options &options);
    QString start() { return start(Options{}); }

    QString userName() const { return m_userName; }
    QString password() const { return m_password; }
    bool passwordLogins() const { return !m_password.isEmpty(); }
    QString siteFolder() const { return workFolder() + QStringLiteral("/site"); }

    // Lets the public key file (".pub") log in.
    QString authorizeKey(const QString &publicKeyFile);
    // The public key file of the host key of this type ("ed25519", "rsa").
    QString hostPublicKey(const QString &type) const;
    // Gives the server a new ed25519 host key and has it read it (SIGHUP: sshd starts itself
    // again on the same port). Empty once it listens again, else the reason.
    QString replaceHostKey();
    // Kills the server's processes of the open sessions at once (the listener stays): every
    // connection breaks as when a link goes down.
    void dropSessions();

private:
    QString writeConfiguration(quint16 port, const Options &options);
    QString hostKeyPath(const QString &type) const;

    QString m_userName;
    QString m_password;
};

} // namespace loftwing::test
