#include "core/ftp/socksconnector.h"

#include "core/ftp/errortexts.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>
#include <QUrl>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace loftwing::ftp {

namespace {

// The codes of the SOCKS failures: the abort code and Winsock numbers, each with a row in the
// error text table.
constexpr int kUserAbort = 427;
constexpr int kTimedOut = 10060;
constexpr int kRefused = 10061;
constexpr int kReset = 10054;
constexpr int kProtocolError = 10053; // "ended by another error": the server does not speak SOCKS
constexpr int kNotConnected = 10057;
constexpr int kInvalidArgument = 10014; // a name, user or password the protocol cannot carry
constexpr int kNetworkUnreachable = 10051;
constexpr int kHostUnreachable = 10065;
constexpr int kCommandNotSupported = 10042;
constexpr int kAddressFamily = 10047;
constexpr int kHostNotFound = 11001;
constexpr int kLookupTryAgain = 11002;
constexpr int kNoAddressRecord = 11004;
constexpr int kUserRefused = 20015;

constexpr int kDefaultTimeoutMs = 30000;

constexpr char kSocks4Version = 4;
constexpr char kSocks5Version = 5;
constexpr char kConnectCommand = 1;
constexpr quint8 kSocks4Granted = 90;

constexpr quint8 kMethodNone = 0x00;
constexpr quint8 kMethodUserPassword = 0x02;
constexpr quint8 kMethodNoneAcceptable = 0xFF;
constexpr char kUserPasswordVersion = 1;

constexpr quint8 kAddressIpv4 = 0x01;
constexpr quint8 kAddressDomain = 0x03;
constexpr quint8 kAddressIpv6 = 0x04;

QString endpointText(const QString &host, quint16 port)
{
    return (host.contains(u':') ? u'[' + host + u']' : host) + u':' + QString::number(port);
}

void appendPort(QByteArray &bytes, quint16 port)
{
    bytes.append(char(port >> 8));
    bytes.append(char(port & 0xFF));
}

void appendIpv4(QByteArray &bytes, const QHostAddress &address)
{
    const quint32 ip = address.toIPv4Address();
    bytes.append(char(ip >> 24));
    bytes.append(char((ip >> 16) & 0xFF));
    bytes.append(char((ip >> 8) & 0xFF));
    bytes.append(char(ip & 0xFF));
}

// A target written as an address ("192.0.2.7", "::1", "[::1]"), or null for a name.
QHostAddress literalAddress(const QString &host)
{
    QString text = host;
    if (text.startsWith(u'[') && text.endsWith(u']'))
        text = text.mid(1, text.size() - 2);
    QHostAddress address;
    if (!address.setAddress(text))
        return {};
    return address;
}

// One SOCKS handshake on a connected socket. Every wait runs in short slices with the wait hook
// between them, honours the abort flag and gives up after the timeout without progress.
class SocksHandshake
{
public:
    SocksHandshake(QTcpSocket &socket, const SocksSettings &settings, const QString &host, quint16 port,
                   const WaitContext &wait)
        : m_socket(socket)
        , m_settings(settings)
        , m_host(host)
        , m_port(port)
        , m_wait(wait)
        , m_timeoutMs(wait.timeoutMs > 0 ? wait.timeoutMs : kDefaultTimeoutMs)
    {
        m_idle.start();
    }

    SocksResult run()
    {
        bool ok = false;
        if (m_wait.aborted())
            ok = fail(kUserAbort, QStringLiteral("Abbruch durch Anwender"));
        else if (m_socket.state() != QAbstractSocket::ConnectedState)
            ok = fail(kNotConnected, QStringLiteral("Keine Verbindung zum SOCKS-Server"));
        else if (m_host.isEmpty())
            ok = fail(kInvalidArgument, QStringLiteral("Kein Ziel für den SOCKS-Server angegeben"));
        else if (m_settings.version == SocksVersion::Socks4 || m_settings.version == SocksVersion::Socks4A)
            ok = runSocks4();
        else
            ok = runSocks5();

        if (ok)
            m_result = SocksResult{true, 0, QString()};
        else
            m_socket.abort();
        return m_result;
    }

private:
    bool runSocks4()
    {
        const bool serverResolves = m_settings.version == SocksVersion::Socks4A;
        QHostAddress address = literalAddress(m_host);
        if (!address.isNull() && address.protocol() != QAbstractSocket::IPv4Protocol) {
            return fail(kAddressFamily, QStringLiteral("SOCKS 4 kann keine IPv6-Adresse erreichen: %1").arg(m_host));
        }
        if (address.isNull() && !serverResolves && !lookupIpv4(address))
            return false;

        const QByteArray user = m_settings.user.toUtf8();
        if (user.contains('\0'))
            return fail(kInvalidArgument, QStringLiteral("Ungültiger SOCKS-Benutzername"));

        QByteArray request;
        request.append(kSocks4Version);
        request.append(kConnectCommand);
        appendPort(request, m_port);
        if (address.isNull()) {
            // SOCKS 4A: the invalid address 0.0.0.1 tells the server that the name follows.
            const QByteArray name = QUrl::toAce(m_host);
            if (name.isEmpty() || name.contains('\0'))
                return fail(kInvalidArgument, QStringLiteral("Ungültiger Servername: %1").arg(m_host));
            request.append("\0\0\0\1", 4);
            request.append(user);
            request.append('\0');
            request.append(name);
            request.append('\0');
        } else {
            appendIpv4(request, address);
            request.append(user);
            request.append('\0');
        }
        if (!send(request))
            return false;

        QByteArray reply;
        if (!receive(8, reply))
            return false;
        const quint8 version = quint8(reply.at(0));
        const quint8 status = quint8(reply.at(1));
        if (version != 0 && version != 4)
            return fail(kProtocolError, QStringLiteral("Ungültige Antwort des SOCKS-Servers"));
        if (status != kSocks4Granted) {
            return fail(kRefused,
                        QStringLiteral("SOCKS-Server verweigert die Verbindung zu %1 (Code %2)")
                            .arg(endpointText(m_host, m_port))
                            .arg(status));
        }
        return true;
    }

    bool runSocks5()
    {
        const bool offerUser = m_settings.version == SocksVersion::Socks5 && !m_settings.user.isEmpty();
        QByteArray greeting;
        greeting.append(kSocks5Version);
        if (offerUser) {
            greeting.append(char(2));
            greeting.append(char(kMethodNone));
            greeting.append(char(kMethodUserPassword));
        } else {
            greeting.append(char(1));
            greeting.append(char(kMethodNone));
        }
        if (!send(greeting))
            return false;

        QByteArray choice;
        if (!receive(2, choice))
            return false;
        if (choice.at(0) != kSocks5Version)
            return fail(kProtocolError, QStringLiteral("Der Proxy ist kein SOCKS-5-Server"));
        const quint8 method = quint8(choice.at(1));
        if (method == kMethodUserPassword && offerUser) {
            if (!authenticate())
                return false;
        } else if (method == kMethodNoneAcceptable) {
            return fail(kUserRefused,
                        offerUser ? QStringLiteral("SOCKS-5-Server nimmt keine Anmeldung an")
                                  : QStringLiteral("SOCKS-5-Server verlangt Benutzername und Passwort"));
        } else if (method != kMethodNone) {
            return fail(kProtocolError, QStringLiteral("SOCKS-5-Server wählt ein nicht angebotenes Verfahren"));
        }
        return connectRequest();
    }

    // User name and password after RFC 1929. The password goes nowhere but to the socket.
    bool authenticate()
    {
        const QByteArray user = m_settings.user.toUtf8();
        QByteArray password = m_settings.password.toUtf8();
        if (user.size() > 255 || password.size() > 255)
            return fail(kInvalidArgument, QStringLiteral("SOCKS-Benutzername oder Passwort ist zu lang"));

        QByteArray request;
        request.append(kUserPasswordVersion);
        request.append(char(user.size()));
        request.append(user);
        request.append(char(password.size()));
        request.append(password);
        const bool sent = send(request);
        request.fill('\0');
        password.fill('\0');
        if (!sent)
            return false;

        QByteArray reply;
        if (!receive(2, reply, kUserRefused))
            return false;
        if (reply.at(1) != 0)
            return fail(kUserRefused, QStringLiteral("SOCKS-5-Server weist Benutzername oder Passwort ab"));
        return true;
    }

    bool connectRequest()
    {
        QByteArray request;
        request.append(kSocks5Version);
        request.append(kConnectCommand);
        request.append('\0');
        const QHostAddress address = literalAddress(m_host);
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            request.append(char(kAddressIpv4));
            appendIpv4(request, address);
        } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
            request.append(char(kAddressIpv6));
            const Q_IPV6ADDR ip = address.toIPv6Address();
            request.append(reinterpret_cast<const char *>(ip.c), 16);
        } else {
            const QByteArray name = QUrl::toAce(m_host);
            if (name.isEmpty() || name.size() > 255)
                return fail(kInvalidArgument, QStringLiteral("Ungültiger Servername: %1").arg(m_host));
            request.append(char(kAddressDomain));
            request.append(char(name.size()));
            request.append(name);
        }
        appendPort(request, m_port);
        if (!send(request))
            return false;

        // VER REP RSV ATYP, then the bound address and port, which nobody needs but must be read.
        QByteArray reply;
        if (!receive(4, reply))
            return false;
        if (reply.at(0) != kSocks5Version)
            return fail(kProtocolError, QStringLiteral("Ungültige Antwort des SOCKS-Servers"));
        const quint8 status = quint8(reply.at(1));
        if (status != 0) {
            return fail(socks5ReplyError(status),
                        QStringLiteral("SOCKS-Server erreicht %1 nicht (Code %2)")
                            .arg(endpointText(m_host, m_port))
                            .arg(status));
        }
        qsizetype rest = 0;
        switch (quint8(reply.at(3))) {
        case kAddressIpv4:
            rest = 4 + 2;
            break;
        case kAddressIpv6:
            rest = 16 + 2;
            break;
        case kAddressDomain: {
            QByteArray length;
            if (!receive(1, length))
                return false;
            rest = quint8(length.at(0)) + 2;
            break;
        }
        default:
            return fail(kProtocolError, QStringLiteral("Ungültige Antwort des SOCKS-Servers"));
        }
        QByteArray bound;
        return receive(rest, bound);
    }

    // SOCKS 5 reply codes (RFC 1928) as Winsock numbers.
    static int socks5ReplyError(quint8 status)
    {
        switch (status) {
        case 3:
            return kNetworkUnreachable;
        case 4:
            return kHostUnreachable;
        case 6:
            return kTimedOut; // TTL expired
        case 7:
            return kCommandNotSupported;
        case 8:
            return kAddressFamily;
        default:
            // 1 general failure, 2 not allowed by the rule set, 5 refused, and anything unknown.
            return kRefused;
        }
    }

    // SOCKS 4 needs the target's IPv4 address. The lookup runs on a helper thread so that this
    // wait, like every other, keeps calling the wait hook and ends on abort or timeout.
    bool lookupIpv4(QHostAddress &address)
    {
        struct Lookup
        {
            std::mutex mutex;
            std::condition_variable done;
            bool finished = false;
            QHostInfo info;
        };
        auto lookup = std::make_shared<Lookup>();
        std::thread([lookup, name = m_host]() {
            QHostInfo info = QHostInfo::fromName(name);
            const std::lock_guard<std::mutex> lock(lookup->mutex);
            lookup->info = std::move(info);
            lookup->finished = true;
            lookup->done.notify_all();
        }).detach();

        for (;;) {
            {
                std::unique_lock<std::mutex> lock(lookup->mutex);
                lookup->done.wait_for(lock, std::chrono::milliseconds(sliceMs()),
                                      [&lookup] { return lookup->finished; });
                if (lookup->finished)
                    break;
            }
            if (!mayGoOn())
                return false;
            callHook();
        }

        const QHostInfo &info = lookup->info;
        if (info.error() == QHostInfo::HostNotFound)
            return fail(kHostNotFound, QStringLiteral("Servername nicht gefunden: %1").arg(m_host));
        if (info.error() != QHostInfo::NoError)
            return fail(kLookupTryAgain, QStringLiteral("Servername nicht auflösbar: %1").arg(m_host));
        const auto addresses = info.addresses();
        const auto ipv4 = std::find_if(addresses.cbegin(), addresses.cend(), [](const QHostAddress &a) {
            return a.protocol() == QAbstractSocket::IPv4Protocol;
        });
        if (ipv4 == addresses.cend())
            return fail(kNoAddressRecord, QStringLiteral("Keine IPv4-Adresse für %1").arg(m_host));
        address = *ipv4;
        m_idle.restart();
        return true;
    }

    bool send(const QByteArray &bytes)
    {
        if (m_socket.write(bytes) != bytes.size())
            return fail(socketError(), QStringLiteral("Senden an den SOCKS-Server fehlgeschlagen"));
        while (m_socket.bytesToWrite() > 0) {
            if (m_socket.flush()) {
                m_idle.restart();
                continue;
            }
            if (m_socket.state() != QAbstractSocket::ConnectedState)
                return fail(socketError(), QStringLiteral("Der SOCKS-Server hat die Verbindung beendet"));
            if (!mayGoOn())
                return false;
            pollSocket(POLLOUT);
            callHook();
        }
        return true;
    }

    // Reads exactly count bytes, so that anything the target sends after the handshake stays in
    // the socket for the caller. closedCode is the error when the server closes the connection.
    bool receive(qsizetype count, QByteArray &out, int closedCode = kReset)
    {
        qint64 seen = m_socket.bytesAvailable();
        while (m_socket.bytesAvailable() < count) {
            if (m_socket.state() != QAbstractSocket::ConnectedState)
                return fail(closedCode, QStringLiteral("Der SOCKS-Server hat die Verbindung beendet"));
            if (!mayGoOn())
                return false;
            // Bytes may also arrive through the socket's own notifier while the hook runs.
            if (pollSocket(POLLIN))
                m_socket.waitForReadyRead(0);
            if (m_socket.bytesAvailable() < count)
                callHook();
            if (m_socket.bytesAvailable() > seen) {
                seen = m_socket.bytesAvailable();
                m_idle.restart();
            }
        }
        out = m_socket.read(count);
        m_idle.restart();
        return true;
    }

    // Waits at most one slice for the socket; true when it has something for us.
    bool pollSocket(short events)
    {
        const qintptr descriptor = m_socket.socketDescriptor();
        if (descriptor < 0)
            return false;
        pollfd entry{int(descriptor), events, 0};
        return ::poll(&entry, 1, sliceMs()) > 0;
    }

    int sliceMs() const
    {
        const qint64 left = m_timeoutMs - m_idle.elapsed();
        return int(std::clamp<qint64>(left, 0, kWaitSliceMs));
    }

    // False, with the result set, once the user aborted or the time without progress ran out.
    bool mayGoOn()
    {
        if (m_wait.aborted())
            return fail(kUserAbort, QStringLiteral("Abbruch durch Anwender"));
        if (m_idle.elapsed() >= m_timeoutMs)
            return fail(kTimedOut, QStringLiteral("Zeitüberschreitung beim SOCKS-Server"));
        return true;
    }

    void callHook() const
    {
        if (m_wait.waitHook)
            m_wait.waitHook();
    }

    int socketError() const
    {
        const QAbstractSocket::SocketError error = m_socket.error();
        return error == QAbstractSocket::UnknownSocketError ? kReset : winsockError(error);
    }

    bool fail(int code, const QString &text)
    {
        m_result = SocksResult{false, code, text};
        return false;
    }

    QTcpSocket &m_socket;
    const SocksSettings &m_settings;
    const QString m_host;
    const quint16 m_port;
    const WaitContext &m_wait;
    const qint64 m_timeoutMs;
    QElapsedTimer m_idle;
    SocksResult m_result;
};

} // namespace

SocksResult socksConnect(QTcpSocket &socket, const SocksSettings &settings, const QString &targetHost,
                         quint16 targetPort, const WaitContext &wait)
{
    SocksHandshake handshake(socket, settings, targetHost, targetPort, wait);
    return handshake.run();
}

} // namespace loftwing::ftp
