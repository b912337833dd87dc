// The FTP client through SOCKS servers and an FTP proxy to pyftpdlib: control and data
// connections both go through them, and passive mode is forced. Each case skips only when one of
// its servers cannot start here. SOCKS 4A goes through the Perl relay (Dante lacks 4A)
// with the server named "localhost", so that the relay looks the name up for both connections.
#include "core/ftp/ftpclient.h"
#include "support/ftpproxyserver.h"
#include "support/ftptestservers.h"
#include "support/requestassertions.h"
#include "support/socksservers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace loftwing;
using namespace loftwing::ftp;
using namespace loftwing::test;

namespace {

// One row of the parameter table: the test's name suffix, the proxy or SOCKS kind, and the host
// name handed to the client.
struct ProxyCase
{
    const char *name;
    ConnectionType type;
    const char *hostName; // how the client names the FTP server
};

class ThroughProxies : public testing::TestWithParam<ProxyCase>
{
};

// Starts pyftpdlib and then the proxy that fits the case, then uploads and downloads one file
// through it with passive mode switched off in the settings.
TEST_P(ThroughProxies, UploadAndDownloadPassively)
{
    const ProxyCase &c = GetParam();
    PyftpdlibServer ftp;
    QString failure = ftp.start();
    if (!failure.isEmpty())
        GTEST_SKIP() << failure.toStdString();

    // Whatever proxy the case needs is owned through the LaunchedServer base, so host(), port()
    // and output() can be read below whatever its kind.
    std::unique_ptr<LaunchedServer> proxy;
    switch (c.type) {
    // These credentials must match the socksUser and socksPassword set on the client further down,
    // or the SOCKS 5 login fails.
    case ConnectionType::Socks5: {
        auto server = std::make_unique<MicrosocksServer>();
        failure = server->start(QStringLiteral("socksnutzer"), QStringLiteral("sockspass"));
        proxy = std::move(server);
        break;
    }
    case ConnectionType::Socks5NoAuth: {
        auto server = std::make_unique<MicrosocksServer>();
        failure = server->start();
        proxy = std::move(server);
        break;
    }
    // SOCKS 4 goes through Dante, while SOCKS 4A uses the Perl relay below.
    case ConnectionType::Socks4: {
        auto server = std::make_unique<DanteServer>();
        failure = server->start();
        proxy = std::move(server);
        break;
    }
    case ConnectionType::Socks4A: {
        auto server = std::make_unique<PerlSocks4Server>();
        failure = server->start();
        proxy = std::move(server);
        break;
    }
    // FtpProxy is the one table entry that lands here, so it starts the FTP proxy.
    default: {
        auto server = std::make_unique<FtpProxyServer>();
        failure = server->start();
        proxy = std::move(server);
        break;
    }
    }
    // A failure to start the proxy skips the case, just as a failure to start pyftpdlib does.
    if (!failure.isEmpty())
        GTEST_SKIP() << failure.toStdString();

    AbortFlag abortFlag;
    FtpClient client;
    QStringList lines;
    QObject::connect(&client, &FtpClient::display, [&](const QString &line) { lines.append(line); });
    // The abort flag is never set in this test, so no wait is cut short.
    client.setWaitContext(&abortFlag, {});
    FtpSettings &settings = client.settings();
    settings.hostName = QString::fromLatin1(c.hostName);
    settings.port = QString::number(ftp.port());
    settings.userName = ftp.user();
    settings.password = ftp.password();
    settings.timeoutMilliseconds = 5000;
    settings.connectionType = c.type;
    settings.passive = false; // proxies and SOCKS force passive mode
    // An FTP proxy takes proxyServer and proxyPort, and every SOCKS kind takes socksServer and
    // socksPort instead.
    if (c.type == ConnectionType::FtpProxy) {
        settings.proxyServer = proxy->host();
        settings.proxyPort = QString::number(proxy->port());
    } else {
        settings.socksServer = proxy->host();
        settings.socksPort = QString::number(proxy->port());
        // Only the authenticated SOCKS 5 case sets credentials, and Socks5NoAuth leaves them
        // unset.
        if (c.type == ConnectionType::Socks5) {
            settings.socksUser = QStringLiteral("socksnutzer");
            settings.socksPassword = QStringLiteral("sockspass");
        }
    }
    // Joins all displayed lines for the failure messages, so a failed step shows the whole
    // dialogue so far.
    const auto log = [&] { return lines.join(QLatin1Char('\n')).toStdString(); };
    ASSERT_TRUE(succeeded(client.open())) << log();
    ASSERT_TRUE(succeeded(client.logIn())) << log();
    ASSERT_TRUE(succeeded(client.setType(TransferType::Binary))) << log();

    QTemporaryDir local;
    // 300000 bytes that repeat every 256 bytes; for example byte 20 is (20 × 13) & 0xFF = 260 &
    // 255 = 4.
    QByteArray content(300000, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>((i * 13) & 0xFF);
    {
        QFile file(local.filePath(QStringLiteral("p.bin")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    ASSERT_TRUE(succeeded(client.store(QStringLiteral("p.bin"), local.filePath(QStringLiteral("p.bin"))))) << log();
    ASSERT_TRUE(succeeded(client.retrieve(QStringLiteral("p.bin"), local.filePath(QStringLiteral("q.bin"))))) << log();
    QFile back(local.filePath(QStringLiteral("q.bin")));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), content);
    // Even though settings.passive is false, the client must send PASV and never PORT through a
    // proxy.
    EXPECT_TRUE(lines.contains(QStringLiteral("> PASV"))) << log();
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QLatin1String("> PORT"))) << log();
    EXPECT_TRUE(succeeded(client.quit())) << log();
    if (c.type == ConnectionType::Socks4A) {
        // Control and data connection: both requests carried the name, not an address.
        EXPECT_GE(proxy->output().count(QStringLiteral("request 1 localhost:")), 3) << proxy->output().toStdString();
    }
}

// The names become the test names through the lambda at INSTANTIATE_TEST_SUITE_P, and only Socks4A
// names the server "localhost", so the relay gets a name to look up.
const ProxyCase kProxies[] = {
    {"Socks5WithUser", ConnectionType::Socks5, "127.0.0.1"},
    {"Socks5WithoutAuthentication", ConnectionType::Socks5NoAuth, "127.0.0.1"},
    {"Socks4", ConnectionType::Socks4, "127.0.0.1"},
    {"Socks4A", ConnectionType::Socks4A, "localhost"},
    {"FtpProxy", ConnectionType::FtpProxy, "127.0.0.1"},
};

INSTANTIATE_TEST_SUITE_P(Proxies, ThroughProxies, testing::ValuesIn(kProxies),
                         [](const testing::TestParamInfo<ProxyCase> &info) { return std::string(info.param.name); });

} // namespace
