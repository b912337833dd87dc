#include "platform/systemproxy.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace loftwing::systemproxy;

namespace {

TEST(SystemProxy, NamedProxyTextGivesHostAndPort)
{
    struct Case
    {
        const char *text;
        const char *host;
        int port;
    };
    const Case cases[] = {
        {"http=web.proxy:80;ftp=ftp.proxy:2121;https=web.proxy:443", "ftp.proxy", 2121},
        {"ftp=ftp.proxy:2121", "ftp.proxy", 2121},
        {"proxy.example.org:8080", "proxy.example.org", 8080},
        {"proxy.example.org", "127.0.0.1", 21},
        {"", "127.0.0.1", 21},
        {"proxy:keinport", "proxy", 0},
        // Without an FTP entry the first colon splits, whatever stands before it.
        {"http=web.proxy:80;https=web.proxy:443", "http=web.proxy", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const ProxyEndpoint endpoint = fromNamedProxyText(QString::fromUtf8(c.text));
        EXPECT_EQ(endpoint.host, QString::fromUtf8(c.host));
        EXPECT_EQ(endpoint.port, c.port);
    }
}

TEST(SystemProxy, ProxyUrlsBecomeHostAndPortWithoutCredentials)
{
    const std::pair<const char *, const char *> cases[] = {
        {"http://user:secret@proxy.example.org:3128/", "proxy.example.org:3128"},
        {"socks5h://socks.example.org", "socks.example.org:1080"},
        {"ftp://ftp.proxy", "ftp.proxy:21"},
        {"proxy.example.org:8080", "proxy.example.org:8080"},
        {"  ", ""},
    };
    for (const auto &[url, text] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(namedProxyTextOfUrl(QString::fromUtf8(url)), QString::fromUtf8(text));
    }
}

TEST(SystemProxy, EnvironmentComesBeforeTheDesktopAndFtpProxyBeforeAllProxy)
{
    QMap<QString, QString> desktop = {
        {"org.gnome.system.proxy/mode", "'manual'"},
        {"org.gnome.system.proxy.ftp/host", "'gnome.proxy'"},
        {"org.gnome.system.proxy.ftp/port", "2121"},
    };
    const DesktopSettingReader reader = [&desktop](const QString &schema, const QString &key) {
        return desktop.value(schema + u'/' + key);
    };

    QProcessEnvironment environment;
    EXPECT_EQ(namedProxyText(environment, reader), QStringLiteral("ftp=gnome.proxy:2121"));
    EXPECT_EQ(fromNamedProxyText(namedProxyText(environment, reader)).host, QStringLiteral("gnome.proxy"));

    environment.insert(QStringLiteral("all_proxy"), QStringLiteral("socks5://all.proxy:1080"));
    EXPECT_EQ(namedProxyText(environment, reader), QStringLiteral("all.proxy:1080"));
    environment.insert(QStringLiteral("ftp_proxy"), QStringLiteral("http://ftp.proxy:3128"));
    EXPECT_EQ(namedProxyText(environment, reader), QStringLiteral("ftp.proxy:3128"));

    desktop[QStringLiteral("org.gnome.system.proxy/mode")] = QStringLiteral("'auto'");
    EXPECT_EQ(namedProxyText(QProcessEnvironment(), reader), QString());
    EXPECT_EQ(namedProxyText(QProcessEnvironment(), {}), QString());
}

} // namespace
