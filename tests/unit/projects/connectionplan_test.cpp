#include "core/projects/connectionplan.h"
#include "core/projects/projectcheck.h"

#include <gtest/gtest.h>

#include <functional>

using namespace loftwing;
using ftp::ConnectionType;

namespace {

// A project with a proxy server and its login filled in, so that each case shows which of them
// reach the plan.
ProjectConfig projectWith(ServerProtocol protocol, int connectionType)
{
    ProjectConfig config;
    config.protocol = protocol;
    config.host = QStringLiteral("sftp.example.org");
    config.user = QStringLiteral("web");
    config.password = QStringLiteral("geheim");
    config.port = 2222;
    config.timeout = 45;
    config.connectionType = connectionType;
    config.sslType = 1;
    config.proxy = QStringLiteral("gate.example.org");
    config.proxyUser = QStringLiteral("pu");
    config.proxyPassword = QStringLiteral("pp");
    config.portStart = 5000;
    config.portEnd = 5100;
    config.keyFile = QStringLiteral("/home/web/.ssh/id_ed25519");
    return config;
}

TEST(ConnectionPlanTest, SftpTakesHostAccountKeyAndSocksButNoFtpOnlySetting)
{
    struct Case
    {
        const char *name;
        ServerProtocol protocol;
        int connectionType;
        QString routeName;
        ConnectionType sshRoute;
        QString socksServer; // of plan.ssh
        QString socksUser;
        ConnectionType ftpRoute;
        ftp::SslType ftpSsl;
        quint16 ftpPortRangeStart;
    };
    const QString gate = QStringLiteral("gate.example.org");
    const Case cases[] = {
        {"ftp keeps the proxy and tls", ServerProtocol::Ftp, 2, QStringLiteral("Proxy"), ConnectionType::Direct, {}, {},
         ConnectionType::FtpProxy, ftp::SslType::AuthTls, 0},
        {"ftp active keeps the port range", ServerProtocol::Ftp, 0, QStringLiteral("Direkt"), ConnectionType::Direct, {},
         {}, ConnectionType::Direct, ftp::SslType::AuthTls, 5000},
        {"sftp passive is direct", ServerProtocol::Sftp, 1, QStringLiteral("Direkt"), ConnectionType::Direct, {}, {},
         ConnectionType::Direct, ftp::SslType::None, 0},
        {"sftp active drops the port range", ServerProtocol::Sftp, 0, QStringLiteral("Direkt"), ConnectionType::Direct, {},
         {}, ConnectionType::Direct, ftp::SslType::None, 0},
        {"sftp over an ftp proxy goes direct", ServerProtocol::Sftp, 2, QStringLiteral("Direkt"), ConnectionType::Direct,
         {}, {}, ConnectionType::Direct, ftp::SslType::None, 0},
        {"sftp keeps socks 5", ServerProtocol::Sftp, 6, QStringLiteral("SOCKS5"), ConnectionType::Socks5, gate,
         QStringLiteral("pu"), ConnectionType::Socks5, ftp::SslType::None, 0},
        {"sftp keeps socks 5 without login", ServerProtocol::Sftp, 7, QStringLiteral("SOCKS5 Ohne Anmeldung"),
         ConnectionType::Socks5NoAuth, gate, {}, ConnectionType::Socks5NoAuth, ftp::SslType::None, 0},
    };
    for (const Case &c : cases) {
        const ConnectionPlan plan = connectionPlanFor(projectWith(c.protocol, c.connectionType));
        EXPECT_EQ(plan.protocol, c.protocol) << c.name;
        EXPECT_EQ(plan.routeName, c.routeName) << c.name;
        EXPECT_EQ(plan.settings.connectionType, c.ftpRoute) << c.name;
        EXPECT_EQ(plan.settings.sslType, c.ftpSsl) << c.name;
        EXPECT_EQ(plan.settings.dataPortRangeStart, c.ftpPortRangeStart) << c.name;
        // What the connection report shows stays the project's for both protocols.
        EXPECT_EQ(plan.settings.hostName, QStringLiteral("sftp.example.org")) << c.name;
        EXPECT_EQ(plan.settings.port, QStringLiteral("2222")) << c.name;
        if (c.protocol == ServerProtocol::Ftp) {
            EXPECT_TRUE(plan.ssh.hostName.isEmpty()) << c.name;
            continue;
        }
        EXPECT_EQ(plan.ssh.hostName, QStringLiteral("sftp.example.org")) << c.name;
        EXPECT_EQ(plan.ssh.port, 2222) << c.name;
        EXPECT_EQ(plan.ssh.userName, QStringLiteral("web")) << c.name;
        EXPECT_EQ(plan.ssh.password, QStringLiteral("geheim")) << c.name;
        EXPECT_EQ(plan.ssh.keyFile, QStringLiteral("/home/web/.ssh/id_ed25519")) << c.name;
        EXPECT_TRUE(plan.ssh.useAgent) << c.name;
        EXPECT_EQ(plan.ssh.timeoutMs, 45000) << c.name;
        EXPECT_TRUE(plan.ssh.knownHostsFile.endsWith(QLatin1String("/Config/known_hosts"))) << c.name;
        EXPECT_EQ(plan.ssh.connectionType, c.sshRoute) << c.name;
        EXPECT_EQ(plan.ssh.socksServer, c.socksServer) << c.name;
        EXPECT_EQ(plan.ssh.socksPort, QStringLiteral("1080")) << c.name;
        EXPECT_EQ(plan.ssh.socksUser, c.socksUser) << c.name;
        EXPECT_EQ(plan.ssh.socksPassword, c.socksUser.isEmpty() ? QString() : QStringLiteral("pp")) << c.name;
    }
}

TEST(ConnectionPlanTest, TheTestFieldsGiveTheSamePlanTrimmed)
{
    ProjectCheckFields fields;
    fields.protocol = ServerProtocol::Sftp;
    fields.host = QStringLiteral(" sftp.example.org ");
    fields.user = QStringLiteral("web ");
    fields.password = QStringLiteral(" geheim");
    fields.keyFile = QStringLiteral(" /keys/id_rsa ");
    fields.timeout = QStringLiteral("20");
    fields.connectionType = ConnectionKind::Socks4;
    fields.proxy = QStringLiteral("socks.example.org");
    fields.proxyPort = QStringLiteral("1081");
    fields.proxyUser = QStringLiteral("su");

    struct Case
    {
        QString port;
        quint16 sshPort;
    };
    for (const Case &c : {Case{QStringLiteral("22"), 22}, Case{QStringLiteral(" 2022 "), 2022},
                          Case{QString(), 22}, Case{QStringLiteral("70000"), 22}}) {
        fields.port = c.port;
        const ConnectionPlan plan = connectionPlanFor(fields);
        EXPECT_EQ(plan.protocol, ServerProtocol::Sftp);
        EXPECT_EQ(plan.ssh.port, c.sshPort) << c.port.toStdString();
        EXPECT_EQ(plan.ssh.hostName, QStringLiteral("sftp.example.org"));
        EXPECT_EQ(plan.ssh.userName, QStringLiteral("web"));
        EXPECT_EQ(plan.ssh.password, QStringLiteral("geheim"));
        EXPECT_EQ(plan.ssh.keyFile, QStringLiteral("/keys/id_rsa"));
        EXPECT_EQ(plan.ssh.timeoutMs, 20000);
        EXPECT_EQ(plan.ssh.connectionType, ConnectionType::Socks4);
        EXPECT_EQ(plan.ssh.socksServer, QStringLiteral("socks.example.org"));
        EXPECT_EQ(plan.ssh.socksPort, QStringLiteral("1081"));
        EXPECT_EQ(plan.ssh.socksUser, QStringLiteral("su"));
    }
    fields.protocol = ServerProtocol::Ftp;
    EXPECT_EQ(connectionPlanFor(fields).protocol, ServerProtocol::Ftp);
    EXPECT_TRUE(connectionPlanFor(fields).ssh.hostName.isEmpty());
}

TEST(ConnectionPlanTest, IgnoredSftpSettingsNameWhatWasChangedFromItsDefault)
{
    struct Case
    {
        const char *name;
        std::function<void(ProjectConfig &)> change;
        QStringList ignored;
    };
    const auto sftpDefaults = [](ProjectConfig &c) {
        c.protocol = ServerProtocol::Sftp;
        c.asciiExtensions = normalisedAsciiExtensions(QStringLiteral("pl;cgi;pm;dat"));
    };
    const std::vector<Case> cases = {
        {"defaults", [](ProjectConfig &) {}, {}},
        {"empty ascii list", [](ProjectConfig &c) { c.asciiExtensions = QStringLiteral(","); }, {}},
        {"passive flag on the active type", [](ProjectConfig &c) { c.connectionType = 0; c.passive = true; }, {}},
        {"socks", [](ProjectConfig &c) { c.connectionType = 6; }, {}},
        {"everything",
         [](ProjectConfig &c) {
             c.sslType = 3;
             c.connectionType = 0;
             c.portEnd = 6000;
             c.listAll = true;
             c.asciiExtensions = normalisedAsciiExtensions(QStringLiteral("txt"));
         },
         {"SSL/TLS", "Aktiver Modus", "Datenport-Bereich", "LIST -a", "ASCII-Liste"}},
        {"ftp proxy, also the retired type", [](ProjectConfig &c) { c.connectionType = 3; }, {"FTP-Proxy"}},
    };
    for (const Case &c : cases) {
        ProjectConfig config;
        sftpDefaults(config);
        c.change(config);
        EXPECT_EQ(ignoredSftpSettings(config), c.ignored) << c.name;
        config.protocol = ServerProtocol::Ftp;
        EXPECT_TRUE(ignoredSftpSettings(config).isEmpty()) << c.name;
    }
}

} // namespace
