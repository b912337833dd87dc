#include "support/ftpproxyserver.h"

#include <QFile>

namespace loftwing::test {

QString FtpProxyServer::start()
{
    const QString configPath = workFolder() + QStringLiteral("/ftp-proxy.conf");
    const auto configure = [&](quint16 port) -> QString {
        QByteArray config;
        config += "[-Global-]\n";
        config += "ServerType standalone\n";
        config += "Listen 127.0.0.1\n";
        config += "Port " + QByteArray::number(port) + "\n";
        config += "DestinationAddress 127.0.0.1\n";
        config += "DestinationPort 21\n";
        config += "AllowMagicUser yes\n";
        config += "ForkLimit 1000\n";
        config += "TimeOut 60\n";
        config += "LogDestination " + QFile::encodeName(workFolder()) + "/ftp-proxy.log\n";
        config += "LogLevel INF\n";
        config += "PidFile " + QFile::encodeName(workFolder()) + "/ftp-proxy.pid\n";
        QFile file(configPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
            return QStringLiteral("cannot write %1").arg(configPath);
        return {};
    };
    // -d: standalone daemon whatever the file says; -n: stay in the foreground, so we can stop it.
    return launch(QStringLiteral("ftp-proxy"),
                  {QStringLiteral("-d"), QStringLiteral("-n"), QStringLiteral("-f"), configPath}, configure);
}

QString FtpProxyServer::log() const
{
    QFile file(workFolder() + QStringLiteral("/ftp-proxy.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll());
}

} // namespace loftwing::test
