#include "support/socksservers.h"

#include <QFile>

#include <unistd.h>

namespace loftwing::test {

QString MicrosocksServer::start(const QString &user, const QString &password)
{
    QStringList arguments{QStringLiteral("-i"), host(), QStringLiteral("-p"), QStringLiteral("{port}")};
    if (!user.isEmpty())
        arguments << QStringLiteral("-u") << user << QStringLiteral("-P") << password;
    return launch(QStringLiteral("microsocks"), arguments);
}

QString DanteServer::start(Authentication authentication)
{
    const QString configPath = workFolder() + QStringLiteral("/danted.conf");
    const auto configure = [&](quint16 port) -> QString {
        QByteArray config;
        config += "logoutput: stderr\n";
        config += "internal: 127.0.0.1 port = " + QByteArray::number(port) + "\n";
        config += "external: 127.0.0.1\n";
        config += "clientmethod: none\n";
        config += authentication == Authentication::Username ? "socksmethod: username\n" : "socksmethod: none\n";
        // Run as root, danted insists on knowing which users to switch to.
        if (::geteuid() == 0)
            config += "user.privileged: root\nuser.unprivileged: nobody\n";
        config += "client pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n";
        config += "socks pass {\n  from: 127.0.0.0/8 to: 127.0.0.0/8\n  protocol: tcp\n  command: connect\n}\n";
        QFile file(configPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
            return QStringLiteral("cannot write %1").arg(configPath);
        return {};
    };
    return launch(QStringLiteral("danted"),
                  {QStringLiteral("-f"), configPath, QStringLiteral("-N"), QStringLiteral("1"), QStringLiteral("-p"),
                   workFolder() + QStringLiteral("/danted.pid")},
                  configure);
}

namespace {

// The relay: SOCKS 4 and 4A requests (the module does the protocol), CONNECT only, then bytes
// both ways until one side closes, each client in a child process of its own.
const char kPerlSocks4Script[] = R"(use strict;
use warnings;
use IO::Select;
use IO::Socket::INET;
use IO::Socket::Socks qw(:constants $SOCKS_ERROR);

$IO::Socket::Socks::SOCKS4_RESOLVE = 1;
$| = 1;
my $port = shift @ARGV;
my $listener = IO::Socket::Socks->new(SocksVersion => 4, ProxyAddr => '127.0.0.1', ProxyPort => $port,
                                      Listen => 16, ReuseAddr => 1)
    or die "cannot listen: $SOCKS_ERROR\n";
print "listening on 127.0.0.1:$port\n";

# One child process per client: an FTP session needs its control and data connections at once.
$SIG{CHLD} = 'IGNORE';
while (1) {
    my $client = $listener->accept() or next;
    my $child = fork();
    if (!defined $child || $child) {
        $client->close();
        next;
    }
    $listener->close();
    my $request = $client->command();
    my ($command, $host, $target) = $request ? @$request : (0, '', 0);
    print "request $command $host:$target\n";
    my $server = $command == CMD_CONNECT
        ? IO::Socket::INET->new(PeerHost => $host, PeerPort => $target, Timeout => 5) : undef;
    unless ($server) {
        $client->command_reply(REQUEST_FAILED, '0.0.0.0', 0);
        $client->close();
        exit 0;
    }
    $client->command_reply(REQUEST_GRANTED, $server->sockhost, $server->sockport);
    my $select = IO::Select->new($client, $server);
    RELAY: while (my @ready = $select->can_read()) {
        for my $from (@ready) {
            my $to = $from == $client ? $server : $client;
            my $count = sysread($from, my $data, 65536);
            last RELAY unless $count;
            my $offset = 0;
            while ($offset < $count) {
                my $written = syswrite($to, $data, $count - $offset, $offset);
                last RELAY unless defined $written;
                $offset += $written;
            }
        }
    }
    $server->close();
    $client->close();
    exit 0;
}
)";

} // namespace

QString PerlSocks4Server::start()
{
    const QString scriptPath = workFolder() + QStringLiteral("/socks4server.pl");
    const auto configure = [&](quint16) -> QString {
        QFile file(scriptPath);
        const QByteArray script(kPerlSocks4Script);
        if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size())
            return QStringLiteral("cannot write %1").arg(scriptPath);
        return {};
    };
    const QString failure = launch(QStringLiteral("perl"), {scriptPath, QStringLiteral("{port}")}, configure);
    if (failure.contains(QLatin1String("Can't locate IO/Socket/Socks.pm"))) {
        return QStringLiteral("cannot start: the Perl module IO::Socket::Socks is missing "
                              "(Debian package libio-socket-socks-perl)");
    }
    return failure;
}

} // namespace loftwing::test
