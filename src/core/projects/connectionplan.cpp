#include "core/projects/connectionplan.h"

#include "core/base/programfolders.h"
#include "core/projects/projectcheck.h"

namespace loftwing {

using ftp::ConnectionType;
using ftp::SslType;

namespace {

SslType sslTypeOf(int stored)
{
    switch (stored) {
    case 1: return SslType::AuthTls;
    case 2: return SslType::AuthSsl;
    case 3: return SslType::Implicit;
    default: return SslType::None;
    }
}

// An empty port field means the usual port of the proxy kind.
QString portOrDefault(const QString &field, const char *fallback)
{
    const QString port = field.trimmed();
    return port.isEmpty() ? QString::fromLatin1(fallback) : port;
}

// What the stored proxy fields give, for either source.
struct ProxyFields
{
    QString server;
    QString port;
    QString user;
    QString password;
};

// The kind's way to the server: connection type, passive flag, proxy or SOCKS server.
void applyRoute(ConnectionPlan &plan, const ProxyFields &proxy)
{
    ftp::FtpSettings &settings = plan.settings;
    auto socks = [&](ConnectionType type, const char *name, bool withLogin) {
        plan.routeName = QString::fromLatin1(name);
        settings.connectionType = type;
        settings.socksServer = proxy.server;
        settings.socksPort = portOrDefault(proxy.port, "1080");
        settings.socksUser = withLogin ? proxy.user : QString();
        settings.socksPassword = withLogin ? proxy.password : QString();
    };
    switch (plan.kind) {
    case ConnectionKind::Direct:
        plan.routeName = QStringLiteral("Direkt");
        settings.connectionType = ConnectionType::Direct;
        settings.passive = false;
        break;
    case ConnectionKind::DirectPassive:
        plan.routeName = QStringLiteral("Direkt Passiv");
        settings.connectionType = ConnectionType::Direct;
        settings.passive = true;
        break;
    case ConnectionKind::Proxy:
    case ConnectionKind::ProxyOld:
        plan.routeName = QStringLiteral("Proxy");
        settings.connectionType = ConnectionType::FtpProxy;
        settings.passive = true;
        settings.proxyServer = proxy.server;
        settings.proxyPort = portOrDefault(proxy.port, "21");
        break;
    case ConnectionKind::Socks4: socks(ConnectionType::Socks4, "SOCKS4", true); break;
    case ConnectionKind::Socks4A: socks(ConnectionType::Socks4A, "SOCKS4A", true); break;
    case ConnectionKind::Socks5: socks(ConnectionType::Socks5, "SOCKS5", true); break;
    case ConnectionKind::Socks5NoAuth: socks(ConnectionType::Socks5NoAuth, "SOCKS5 Ohne Anmeldung", false); break;
    }
}

bool isSocks(ConnectionType type)
{
    return type == ConnectionType::Socks4 || type == ConnectionType::Socks4A || type == ConnectionType::Socks5
           || type == ConnectionType::Socks5NoAuth;
}

// Turns a plan worked out for FTP into the SFTP plan: the SSH settings from the FTP settings'
// host, account, port, time limit and SOCKS server; the FTP-only settings dropped.
void useSsh(ConnectionPlan &plan, const QString &keyFile)
{
    ftp::FtpSettings &settings = plan.settings;
    plan.protocol = ServerProtocol::Sftp;
    const bool socks = isSocks(settings.connectionType);
    if (!socks) {
        plan.kind = ConnectionKind::Direct;
        plan.routeName = QStringLiteral("Direkt");
        settings.connectionType = ConnectionType::Direct;
        settings.proxyServer.clear();
        settings.proxyPort.clear();
    }
    settings.passive = false;
    settings.sslType = SslType::None;
    settings.dataPortRangeStart = 0;
    settings.dataPortRangeEnd = 0;

    sftp::SshSettings &ssh = plan.ssh;
    ssh.hostName = settings.hostName;
    bool portOk = false;
    const uint port = settings.port.trimmed().toUInt(&portOk);
    ssh.port = portOk && port > 0 && port <= 65535 ? static_cast<quint16>(port) : quint16(22);
    ssh.userName = settings.userName;
    ssh.password = settings.password;
    ssh.keyFile = keyFile.trimmed();
    ssh.useAgent = true;
    ssh.knownHostsFile = ProgramFolders::configFolder() + QStringLiteral("known_hosts");
    ssh.bandwidthLimit = settings.bandwidthControl ? settings.bandwidthLimit : 0;
    ssh.bandwidthSampling = settings.bandwidthSampling;
    if (settings.timeout > 0)
        ssh.timeoutMs = settings.timeout * 1000;
    ssh.connectionType = settings.connectionType;
    if (socks) {
        ssh.socksServer = settings.socksServer;
        ssh.socksPort = settings.socksPort;
        ssh.socksUser = settings.socksUser;
        ssh.socksPassword = settings.socksPassword;
    }
}

} // namespace

ConnectionPlan connectionPlanFor(const ProjectConfig &config)
{
    ConnectionPlan plan;
    plan.kind = connectionKindOf(config.connectionType);
    if (config.passive && plan.kind == ConnectionKind::Direct)
        plan.kind = ConnectionKind::DirectPassive;
    ftp::FtpSettings &settings = plan.settings;
    settings.hostName = config.host;
    settings.userName = config.user;
    settings.password = config.password;
    settings.port = QString::number(config.port);
    settings.timeout = config.timeout;
    settings.trustedFingerprints = config.trustedFingerprints;
    settings.sslType = sslTypeOf(config.sslType);
    applyRoute(plan, {config.proxy, config.proxyPort, config.proxyUser, config.proxyPassword});
    if (plan.kind == ConnectionKind::Direct) {
        settings.dataPortRangeStart = static_cast<quint16>(qBound(0, config.portStart, 65535));
        settings.dataPortRangeEnd = static_cast<quint16>(qBound(0, config.portEnd, 65535));
    }
    if (config.hasBandLimit()) {
        settings.bandwidthControl = true;
        settings.bandwidthLimit = static_cast<qint64>(config.bandLimit) * 1024;
    }
    if (config.protocol == ServerProtocol::Sftp)
        useSsh(plan, config.keyFile);
    return plan;
}

ConnectionPlan connectionPlanFor(const ProjectCheckFields &fields)
{
    ConnectionPlan plan;
    plan.kind = fields.connectionType;
    ftp::FtpSettings &settings = plan.settings;
    settings.hostName = fields.host.trimmed();
    settings.userName = fields.user.trimmed();
    settings.password = fields.password.trimmed();
    settings.port = fields.port.trimmed();
    settings.timeout = fields.timeout.trimmed().toInt();
    settings.trustedFingerprints = fields.trustedFingerprints;
    settings.sslType = sslTypeOf(fields.sslType);
    applyRoute(plan, {fields.proxy, fields.proxyPort, fields.proxyUser, fields.proxyPassword});
    if (fields.protocol == ServerProtocol::Sftp)
        useSsh(plan, fields.keyFile);
    return plan;
}

QStringList ignoredSftpSettings(const ProjectConfig &config)
{
    if (config.protocol != ServerProtocol::Sftp)
        return {};
    const ConnectionKind kind = connectionKindOf(config.connectionType);
    QStringList ignored;
    if (config.sslType != 0)
        ignored << QStringLiteral("SSL/TLS");
    if (kind == ConnectionKind::Proxy || kind == ConnectionKind::ProxyOld)
        ignored << QStringLiteral("FTP-Proxy");
    if (kind == ConnectionKind::Direct && !config.passive)
        ignored << QStringLiteral("Aktiver Modus");
    if (config.portStart != 0 || config.portEnd != 0)
        ignored << QStringLiteral("Datenport-Bereich");
    if (config.listAll)
        ignored << QStringLiteral("LIST -a");
    // The list a new project gets, and an empty one, are the defaults; anything else was chosen.
    const QString ascii = config.asciiExtensions;
    if (ascii != QLatin1String(",") && ascii != normalisedAsciiExtensions(QStringLiteral("pl;cgi;pm;dat")))
        ignored << QStringLiteral("ASCII-Liste");
    return ignored;
}

} // namespace loftwing
