#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <functional>

namespace loftwing::systemproxy {

// The proxy host and port the project manager's "Explorer " button puts into its fields.
struct ProxyEndpoint
{
    QString host = QStringLiteral("127.0.0.1");
    int port = 21;
};

// Takes host and port from a named proxy text ("host:port", or entries per protocol such as
// "http=a:80;ftp=b:2121;https=c:443", of which the FTP entry counts). A text without ":" gives
// 127.0.0.1 and 21; a port that is no number gives 0.
ProxyEndpoint fromNamedProxyText(const QString &text);

// A proxy URL ("http://user:secret@proxy:3128/", "socks5h://proxy:1080", "proxy:8080") as a named
// proxy text "host:port"; the user name and password are left out. A URL without a port gets
// the usual port of its scheme. Empty when the URL names no host.
QString namedProxyTextOfUrl(const QString &url);

// Reads one desktop setting, as "gsettings get SCHEMA KEY" prints it; empty when unavailable.
using DesktopSettingReader = std::function<QString(const QString &schema, const QString &key)>;

// The system's named proxy text: from ftp_proxy, FTP_PROXY, all_proxy or ALL_PROXY (the first one
// set), else from the desktop's manual proxy setting for FTP. Empty when no proxy is named.
QString namedProxyText(const QProcessEnvironment &environment, const DesktopSettingReader &desktopSetting);

// Reads GNOME's proxy settings through the gsettings program; empty when it is not installed.
QString readGnomeSetting(const QString &schema, const QString &key);

// The endpoint for the "Explorer " button, from this process's environment and the desktop.
ProxyEndpoint systemProxy();

} // namespace loftwing::systemproxy
