#pragma once

#include "core/ftp/ftptypes.h"
#include "core/projects/projectconfig.h"
#include "core/sftp/sshsettings.h"

#include <QString>
#include <QStringList>

namespace loftwing {

struct ProjectCheckFields;

// How a connection reaches the server and logs in, worked out from a project's settings alone:
// everything the FTP engine needs (host, port, time-out, proxy or SOCKS, TLS type, band limit,
// credentials, trusted certificates) and the name of the way for the connection report. Every
// connection of the program (the main session, the extra connections of an upload, the client
// mode, the project manager's test) takes its engine settings from one of these.
struct ConnectionPlan
{
    ServerProtocol protocol = ServerProtocol::Ftp;
    // FTP and FTPS: the FTP engine's settings.
    ftp::FtpSettings settings;
    // SFTP: the SSH connection's settings; host keys are checked against "known_hosts" in the
    // configuration folder.
    sftp::SshSettings ssh;
    ConnectionKind kind = ConnectionKind::DirectPassive;
    // "Direkt", "Direkt Passiv", "SOCKS4", "SOCKS4A", "SOCKS5", "SOCKS5 Ohne Anmeldung", "Proxy".
    QString routeName;
};

// The loaded project's connection. "passiv" turns the direct type passive; only the active
// direct type uses the data port range; a band limit applies from 3 KB/s on; an unknown TLS
// type is none. The password is the project's own: the FTP proxy gets it unchanged.
// For SFTP the plan also holds the SSH settings: the project's host, port, account, key file
// and time limit, the band limit, the agent, the known-hosts file, and the SOCKS server when a SOCKS type is chosen. The FTP-only
// settings (TLS type, FTP proxy, active mode, data port range) are left out: the FTP proxy and
// both direct types become "Direkt", and the FTP settings carry only host, port, account and
// time limit (and the SOCKS server), which the connection report shows.
ConnectionPlan connectionPlanFor(const ProjectConfig &config);

// The project manager's connection test with the entered fields, trimmed: no data port range
// and no band limit.
ConnectionPlan connectionPlanFor(const ProjectCheckFields &fields);

// The German names of the FTP-only settings of an SFTP project that are set to something other
// than their default, and so have no effect over SFTP: "SSL/TLS", "FTP-Proxy", "Aktiver Modus",
// "Datenport-Bereich", "LIST -a", "ASCII-Liste". Empty for an FTP project.
QStringList ignoredSftpSettings(const ProjectConfig &config);

} // namespace loftwing
