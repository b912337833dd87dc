#include "platform/systemproxy.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace loftwing::systemproxy {

namespace {

int defaultPortOfScheme(const QString &scheme)
{
    if (scheme == u"ftp")
        return 21;
    if (scheme == u"http")
        return 80;
    if (scheme == u"https")
        return 443;
    if (scheme.startsWith(u"socks"))
        return 1080;
    return -1;
}

// gsettings prints strings in single quotes.
QString unquoted(const QString &value)
{
    const QString text = value.trimmed();
    if (text.size() >= 2 && text.startsWith(u'\'') && text.endsWith(u'\''))
        return text.mid(1, text.size() - 2);
    return text;
}

} // namespace

ProxyEndpoint fromNamedProxyText(const QString &text)
{
    ProxyEndpoint endpoint;
    QString proxy = text;
    const qsizetype ftpEntry = proxy.indexOf(QStringLiteral("ftp="));
    if (ftpEntry >= 0) {
        proxy = proxy.mid(ftpEntry + 4);
        const qsizetype end = proxy.indexOf(u';');
        if (end >= 0)
            proxy.truncate(end);
    }
    const qsizetype colon = proxy.indexOf(u':');
    if (colon >= 0) {
        endpoint.host = proxy.left(colon);
        bool isNumber = false;
        const int port = proxy.mid(colon + 1).toInt(&isNumber);
        endpoint.port = isNumber ? port : 0;
    }
    return endpoint;
}

QString namedProxyTextOfUrl(const QString &url)
{
    const QString text = url.trimmed();
    if (text.isEmpty())
        return {};
    // "proxy:8080" has no scheme; QUrl would take "proxy" for one.
    const QUrl parsed = QUrl(text.contains(QStringLiteral("://")) ? text : QStringLiteral("http://") + text);
    const QString host = parsed.host();
    if (!parsed.isValid() || host.isEmpty())
        return {};
    const int port = parsed.port(defaultPortOfScheme(parsed.scheme().toLower()));
    return port > 0 ? host + u':' + QString::number(port) : host;
}

QString namedProxyText(const QProcessEnvironment &environment, const DesktopSettingReader &desktopSetting)
{
    for (const char *name : {"ftp_proxy", "FTP_PROXY", "all_proxy", "ALL_PROXY"}) {
        const QString value = environment.value(QString::fromLatin1(name)).trimmed();
        if (!value.isEmpty())
            return namedProxyTextOfUrl(value);
    }
    if (!desktopSetting)
        return {};
    if (unquoted(desktopSetting(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode"))) != u"manual")
        return {};
    const QString host = unquoted(desktopSetting(QStringLiteral("org.gnome.system.proxy.ftp"), QStringLiteral("host")));
    if (host.isEmpty())
        return {};
    const QString port = desktopSetting(QStringLiteral("org.gnome.system.proxy.ftp"), QStringLiteral("port")).trimmed();
    return QStringLiteral("ftp=") + host + u':' + port;
}

QString readGnomeSetting(const QString &schema, const QString &key)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (program.isEmpty())
        return {};
    QProcess process;
    process.start(program, {QStringLiteral("get"), schema, key});
    // gsettings answers at once; a desktop that hangs must not hold the dialog for long.
    if (!process.waitForFinished(2000)) {
        process.kill();
        process.waitForFinished(500);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

ProxyEndpoint systemProxy()
{
    return fromNamedProxyText(namedProxyText(QProcessEnvironment::systemEnvironment(), readGnomeSetting));
}

} // namespace loftwing::systemproxy
