#pragma once

#include "core/ftp/ftptypes.h"

#include <QString>

#include <functional>
#include <optional>

namespace loftwing::sftp {

// How to reach an SSH server and log in to it, worked out from a project's settings by the
// connection plan. The server's host key is checked against knownHostsFile (OpenSSH's format).
struct SshSettings
{
    QString hostName;
    quint16 port = 22;
    QString userName;
    QString password;       // for "password" and keyboard-interactive; empty: not tried
    QString keyFile;        // a private key file in OpenSSH's format; empty: none
    bool useAgent = true;   // the user's agent, when SSH_AUTH_SOCK is set
    QString knownHostsFile; // where trusted host keys are kept; empty: every key is unknown
    int timeoutMs = 30000;  // no reply within this time ends a request with 428
    // Direct, or one of the SOCKS types; the FTP proxy has no meaning here.
    ftp::ConnectionType connectionType = ftp::ConnectionType::Direct;
    QString socksServer;
    QString socksPort = QStringLiteral("1080");
    QString socksUser;
    QString socksPassword;
    qint64 bandwidthLimit = 0;    // bytes per second of file data; 0: no limit
    int bandwidthSampling = 1000; // milliseconds
};

// The server's host key as shown to the user.
struct HostKeyInfo
{
    QString host;           // as the known-hosts file names it: "host", or "[host]:port" off port 22
    QString keyType;        // "ssh-ed25519", "ecdsa-sha2-nistp256", "rsa-sha2-512", ...
    QString fingerprint;    // "SHA256:..." as OpenSSH prints it
    // Only for a key that changed: the fingerprint of the key the file holds for this host.
    QString knownFingerprint;
};

// How a server's host key compares with the known-hosts file.
enum class HostKeyStatus {
    Known,   // the file holds this key for the host
    Unknown, // the file holds no key of this type for the host
    Changed, // the file holds another key for the host: refused, nothing is sent
    Revoked, // the file marks this key "@revoked": refused
};

// Asked when the server's host key is unknown. The window asks the user; loftwing-cli answers
// yes only in "trust --yes" or after the user said yes on the terminal.
class HostKeyTrust
{
public:
    virtual ~HostKeyTrust() = default;
    virtual bool trustHostKey(const HostKeyInfo &key) = 0;
};

// Asked for the passphrase of an encrypted key file: nothing when the user declined.
using PassphraseSource = std::function<std::optional<QString>(const QString &keyFile)>;

} // namespace loftwing::sftp
