#pragma once

#include <QString>
#include <QStringList>

namespace loftwing {

class PasswordProtection;
class ProjectSettings;

// How the project connects.
enum class ConnectionKind : int {
    Direct = 0,
    DirectPassive = 1,
    Proxy = 2,
    ProxyOld = 3, // not written any more; shown and used as Proxy
    Socks4 = 4,
    Socks4A = 5,
    Socks5 = 6,
    Socks5NoAuth = 7,
};

// The protocol a project speaks ("Protocol": 0 or missing FTP with its TLS types, 1 SFTP).
enum class ServerProtocol : int { Ftp = 0, Sftp = 1 };

// The stored "Protocol" as a protocol: 1 is SFTP, every other value FTP, so that a project stored
// before the setting existed stays an FTP project.
ServerProtocol serverProtocolOf(qint64 storedProtocol);

// How the server takes a file renamed onto the name of an existing one ("RenameMode"), as the
// first upload of the project found out. Uploads go to a temporary name and are renamed into place
// unless the server refuses renames.
enum class RenameMode : int {
    Unknown = 0,          // not found out yet: the next upload finds out
    Replace = 1,          // the rename replaces the existing file
    DeleteThenRename = 2, // the existing file must be deleted before the rename
    Direct = 3,           // no renames: files go straight to their names
};

// The stored "RenameMode" as a mode; any other value is Unknown, so that it is found out again.
RenameMode renameModeOf(qint64 storedMode);

// The stored connection type ("usever") as a kind: the values of ConnectionKind, and any other
// value is the FTP proxy.
ConnectionKind connectionKindOf(int storedType);

// Band limits of 1 and 2 KB/s are neither shown nor applied.
inline bool bandLimitApplies(int kilobytesPerSecond)
{
    return kilobytesPerSecond >= 3;
}

// The settings of the loaded project as the upload, the connection and the file list use them,
// read with the defaults that apply when a key is missing.
struct ProjectConfig
{
    QString host;            // "url"
    QString user;            // "user"
    QString password;        // "pw", revealed
    int port = 21;           // "port"
    int timeout = 60;        // "timeout", seconds
    QString serverFolder;    // "dir"
    QString root;            // "root", as stored
    ServerProtocol protocol = ServerProtocol::Ftp; // "Protocol"
    QString keyFile;         // "SshKeyFile": private key for SFTP; empty: password and agent only
    int connectionType = 1;  // "usever"
    bool passive = false;    // "passiv"
    int sslType = 0;         // "SSLType": 0 none, 1 AUTH TLS, 2 AUTH SSL, 3 implicit
    QString proxy;           // "proxy": proxy or SOCKS server
    QString proxyPort;       // "proxyPO"; empty means the type's default (21 or 1080)
    QString proxyUser;       // "proxyUN"
    QString proxyPassword;   // "proxyPw", revealed
    int portStart = 0;       // "PortStart"
    int portEnd = 0;         // "PortEnd"
    int bandLimit = 0;       // "BandLimit", KB/s
    int parallelTransfers = 1; // "parallel": connections an upload may use at once, 1 to 8
    bool keepAlive = false;  // "noop"
    bool listAll = false;    // "lista": "LIST -a"
    bool hostFileSize = false; // "HostFileSize"
    bool deleteBefore = false; // "DeleteBefore"
    bool noTempFiles = false;  // "cbNoTemp"
    bool checkAfterLoading = true; // "cbPruefen"
    bool autoDeleteLost = false;   // "AutodelLost"
    QString asciiExtensions;  // "transAscii", lower case, ";" as ",", with a trailing ","
    QString folderAttribute;  // "FAttr" when exactly three characters, else empty
    QStringList attributeRules; // "EAttr", checked and cleaned
    bool dialUp = false;      // "usedun"
    QString dialUpEntry = QStringLiteral("asfasf"); // "dun"
    QString dialUpUser;       // "connUser"
    QString dialUpPassword;   // "connPW", revealed
    bool hangUpAtEnd = false; // "adis"
    int dialPause = 3;        // "dpause"
    QStringList excludedFolders;   // "exclude"
    QStringList excludedNames;     // "ExcludeN", else "ExcludeName"
    bool noRootFiles = false;      // "NoRootFile"
    QStringList trustedFingerprints; // "TrustedCerts": certificates trusted though unverified
    RenameMode renameMode = RenameMode::Unknown; // "RenameMode"
    // "PartialUploads": server paths of files whose upload to their temporary name was cut and
    // that no later upload replaced; the next upload removes their temporary files.
    QStringList partialUploads;

    // Reads the settings. "ExcludeN" is taken over into the name patterns and then removed from
    // the settings, so that the next save keeps only "ExcludeName".
    static ProjectConfig read(ProjectSettings &settings, const PasswordProtection &protection);

    // The proxy port to connect to: "proxyPO", or 21 for a proxy and 1080 for SOCKS when empty.
    QString effectiveProxyPort() const;
    bool hasBandLimit() const { return bandLimitApplies(bandLimit); }
};

// The ASCII extension list as the upload compares it: lower case, ";" turned into ",", and a
// "," appended ("pl;CGI" gives "pl,cgi,").
QString normalisedAsciiExtensions(const QString &setting);

} // namespace loftwing
