#pragma once

#include "core/projects/attributerules.h"
#include "core/projects/projectconfig.h"

#include <QList>
#include <QString>

namespace loftwing {

class PasswordProtection;
class ProjectSettings;

// The fields of the project manager, as it shows them. Reading fills them from a project's
// settings with the defaults the dialog uses for missing keys; writing puts every field back
// under its key. Keys the dialog does not know stay untouched in the settings.
struct ProjectForm
{
    // " Loftwing "
    QString root;                  // "root": with a trailing "/" when the folder exists
    bool checkAfterLoading = true; // "cbPruefen"
    bool autoDeleteLost = true;    // "AutodelLost"
    bool hostFileSize = false;     // "HostFileSize"
    bool noTempFiles = false;      // "cbNoTemp"
    bool deleteBefore = false;     // "DeleteBefore"
    QString asciiExtensions = QStringLiteral("pl;cgi;pm;dat"); // "transAscii"

    // "Server und ftp"
    ServerProtocol protocol = ServerProtocol::Ftp; // "Protocol"
    QString keyFile;      // "SshKeyFile": private key for SFTP; empty: password and agent only
    QString host;         // "url"
    QString user;         // "user"
    QString password;     // "pw", revealed
    QString serverFolder; // "dir"
    int connectionIndex = 1; // "usever" as the position in the list of connection types
    int sslType = 0;         // "SSLType"
    int port = 21;           // "port"
    int timeout = 60;        // "timeout"
    bool listAll = false;    // "lista"
    bool keepAlive = true;   // "noop"
    QString proxy;           // "proxy"
    QString proxyPort = QStringLiteral("21"); // "proxyPO"
    QString proxyUser;       // "proxyUN"
    QString proxyPassword;   // "proxyPw", revealed

    // "LAN und Modem"
    bool noModem = false;    // the box "Kein Modem ...": "usedun" inverted
    QString dialUpEntry = QStringLiteral("asfasf"); // "dun"
    QString dialUpUser;      // "connUser"
    QString dialUpPassword;  // "connPW", revealed
    int dialPause = 3;       // "dpause", 0 to 30
    bool hangUpAtEnd = false; // "adis"

    // "Experten Einstellungen"
    bool changeFolderAttribute = false;            // "cbFattr"
    QString folderAttribute = QStringLiteral("705"); // "FAttr"
    QList<AttributeRow> attributeRows = attributerules::defaultRows(); // "lvattr", checked rows in "EAttr"
    int portStart = 0; // "PortStart"
    int portEnd = 0;   // "PortEnd"
    int bandLimit = 0; // "BandLimit"
    int parallelTransfers = 1; // "parallel", 1 to 8; a project without the key keeps 1

    static ProjectForm read(const ProjectSettings &settings, const PasswordProtection &protection);
    // Writes every field; "passiv" is always false, a band limit of 1 or 2 is written as 3.
    // "Protocol" and "SshKeyFile" are written once they differ from FTP and no key file, or
    // when the settings hold them already, so that saving an FTP project changes no byte of it.
    void write(ProjectSettings &settings, const PasswordProtection &protection) const;
};

// The connection types in the order of the dialog's list: "Direkt", "Direkt passiv", "Proxy",
// "Socks 4", "Socks 4a", "Socks 5", "Socks 5 ohne Useranmeldung".
namespace connectiontypes {

QStringList captions();
// The list position of a stored "usever": values above 2 move down one, so the retired 3 shows
// as "Proxy". A value outside the list gives "Direkt passiv".
int indexOf(int storedType);
// The "usever" of a list position: positions above 2 move up one, so 3 is never written.
int storedType(int index);

} // namespace connectiontypes

} // namespace loftwing
