/*
 * Sends one ICMP echo request to an IPv4 address and waits, in short poll slices, for the matching
 * echo reply or for an ICMP error from a router on the way, which traces use as hops. pingHost
 * resolves the host, opens a Socket, builds the request, then reads either raw packets with IP
 * headers or datagram replies plus the error queue. PingRunner runs pingHost on detached threads
 * and posts each reply back through the application object; a Shared stop flag, replaced by
 * stopAll(), ends stopped pings and drops their replies.
 */
#include "core/tools/icmpping.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QMetaObject>
#include <QPointer>

#include <cerrno>
#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace loftwing {

namespace {

constexpr int kPayloadSize = 32;
constexpr int kSliceMs = 100;

// Internet checksum: big-endian 16-bit words are added, an odd last byte counts as a word's high
// byte, carries are folded back in (0x12345 becomes 0x2346) and the result is inverted.
quint16 checksum(const unsigned char *data, size_t length)
{
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
        sum += quint32(data[i] << 8 | data[i + 1]);
    if (length % 2)
        sum += quint32(data[length - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

QHostAddress resolve(const QString &host)
{
    // A literal address is used only when it is IPv4; an IPv6 literal gives a null address and so
    // a resolve error. For a name the first IPv4 address found wins.
    QHostAddress address(host);
    if (!address.isNull())
        return address.protocol() == QAbstractSocket::IPv4Protocol ? address : QHostAddress();
    for (const QHostAddress &found : QHostInfo::fromName(host).addresses()) {
        if (found.protocol() == QAbstractSocket::IPv4Protocol)
            return found;
    }
    return {};
}

class Socket
{
public:
    Socket()
    {
        // The unprivileged ICMP datagram socket is tried first; only when it is refused is a raw
        // socket opened, and m_raw records which one, since raw reads include the IP header.
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (m_fd < 0) {
            m_fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
            m_raw = m_fd >= 0;
        }
    }
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }
    bool raw() const { return m_raw; }

private:
    int m_fd = -1;
    bool m_raw = false;
};

QString addressText(in_addr_t address)
{
    return QHostAddress(quint32(ntohl(address))).toString();
}

// What came back for our request, read from a raw socket's packet (IP header included): an echo
// reply with our id and sequence, or a time-exceeded message quoting our request.
bool readRawPacket(const unsigned char *packet, ssize_t size, quint16 id, quint16 sequence, PingReply &reply,
                   const sockaddr_in &from)
{
    if (size < ssize_t(sizeof(iphdr)))
        return false;
    const auto *ip = reinterpret_cast<const iphdr *>(packet);
    // ihl counts 32-bit words: ihl 5 means a 20-byte IP header, and 8 more bytes are needed for
    // the ICMP header.
    const ssize_t ipLength = ip->ihl * 4;
    if (size < ipLength + 8)
        return false;
    const auto *icmp = reinterpret_cast<const icmphdr *>(packet + ipLength);
    if (icmp->type == ICMP_ECHOREPLY) {
        // A raw socket sees every ICMP packet reaching the host, so id and sequence pick out this
        // request.
        if (ntohs(icmp->un.echo.id) != id || ntohs(icmp->un.echo.sequence) != sequence)
            return false;
        reply.dataSize = int(size - ipLength - 8);
    } else if (icmp->type == ICMP_TIME_EXCEEDED || icmp->type == ICMP_DEST_UNREACH) {
        // An ICMP error quotes the original IP header and the first 8 bytes of our request after
        // its own 8-byte header; with 20-byte headers at least 56 bytes are needed.
        const ssize_t quoted = ipLength + 8;
        if (size < quoted + ssize_t(sizeof(iphdr)))
            return false;
        const auto *innerIp = reinterpret_cast<const iphdr *>(packet + quoted);
        const ssize_t innerLength = innerIp->ihl * 4;
        if (size < quoted + innerLength + 8)
            return false;
        const auto *inner = reinterpret_cast<const icmphdr *>(packet + quoted + innerLength);
        if (ntohs(inner->un.echo.id) != id || ntohs(inner->un.echo.sequence) != sequence)
            return false;
        // Unreachable ends the wait as a failure with the sender's address; time exceeded falls
        // through and counts as a reply from that router, without a data size.
        if (icmp->type == ICMP_DEST_UNREACH) {
            reply.error = QStringLiteral("Ziel nicht erreichbar");
            reply.replyAddress = addressText(from.sin_addr.s_addr);
            return true;
        }
    } else {
        return false;
    }
    reply.success = true;
    reply.replyAddress = addressText(from.sin_addr.s_addr);
    return true;
}

// A time-exceeded or unreachable message for a datagram socket's request, from the error queue.
bool readErrorQueue(int fd, PingReply &reply)
{
    unsigned char data[512];
    char control[512];
    sockaddr_in from{};
    iovec part{data, sizeof(data)};
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof(from);
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    if (::recvmsg(fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
        return false;
    for (cmsghdr *header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != IPPROTO_IP || header->cmsg_type != IP_RECVERR)
            continue;
        const auto *error = reinterpret_cast<const sock_extended_err *>(CMSG_DATA(header));
        if (error->ee_origin != SO_EE_ORIGIN_ICMP)
            continue;
        const auto *offender = reinterpret_cast<const sockaddr_in *>(SO_EE_OFFENDER(error));
        reply.replyAddress = addressText(offender->sin_addr.s_addr);
        // Time exceeded counts as a hop's answer; any other ICMP error is reported as unreachable.
        if (error->ee_type == ICMP_TIME_EXCEEDED) {
            reply.success = true;
        } else {
            reply.error = QStringLiteral("Ziel nicht erreichbar");
        }
        return true;
    }
    return false;
}

} // namespace

PingReply pingHost(const QString &host, int timeoutMs, int timeToLive, bool lookUpName, const std::atomic_bool *stop)
{
    PingReply reply;
    const QHostAddress target = resolve(host.trimmed());
    if (target.isNull()) {
        reply.error = QStringLiteral("Der Name ") + host + QStringLiteral(" lässt sich nicht auflösen");
        return reply;
    }
    reply.resolvedAddress = target.toString();
    Socket socket;
    if (socket.fd() < 0) {
        reply.error = QStringLiteral("Ping ist für dieses Programm nicht erlaubt: ICMP-Datagramme sind gesperrt "
                                     "(net.ipv4.ping_group_range schließt die Gruppe aus) und Raw-Sockets nur root "
                                     "erlaubt");
        return reply;
    }
    const int on = 1;
    ::setsockopt(socket.fd(), IPPROTO_IP, IP_TTL, &timeToLive, sizeof(timeToLive));
    if (!socket.raw())
        ::setsockopt(socket.fd(), IPPROTO_IP, IP_RECVERR, &on, sizeof(on));

    // Shared by all threads, so concurrent pings get distinct sequence numbers; the counter wraps
    // after 65535.
    static std::atomic<quint16> nextSequence{1};
    const quint16 sequence = nextSequence++;
    const quint16 id = quint16(::getpid() & 0xFFFF);
    // Layout: type, code 0, checksum in bytes 2 and 3 (computed while still zero), id and sequence
    // big-endian, then 32 payload bytes cycling 'a' to 'w'.
    unsigned char request[8 + kPayloadSize] = {};
    request[0] = ICMP_ECHO;
    request[4] = id >> 8;
    request[5] = id & 0xFF;
    request[6] = sequence >> 8;
    request[7] = sequence & 0xFF;
    for (int i = 0; i < kPayloadSize; ++i)
        request[8 + i] = static_cast<unsigned char>('a' + i % 23);
    const quint16 sum = checksum(request, sizeof(request));
    request[2] = sum >> 8;
    request[3] = sum & 0xFF;

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(target.toIPv4Address());
    QElapsedTimer clock;
    clock.start();
    if (::sendto(socket.fd(), request, sizeof(request), 0, reinterpret_cast<sockaddr *>(&address), sizeof(address))
        < 0) {
        reply.error = QString::fromLocal8Bit(std::strerror(errno));
        return reply;
    }
    bool answered = false;
    while (!answered && clock.elapsed() < timeoutMs) {
        if (stop && stop->load()) {
            reply.error = QStringLiteral("abgebrochen");
            return reply;
        }
        pollfd waiting{socket.fd(), POLLIN, 0};
        // At most 100 ms per slice so a stop request is seen soon: with timeoutMs 1000 and 950 ms
        // gone it waits 50 ms; the minimum of 1 keeps a late negative value from making poll wait
        // forever.
        const int wait = int(std::min<qint64>(kSliceMs, timeoutMs - clock.elapsed()));
        // A timeout or interrupted poll just goes round again, rechecking the stop flag and the
        // clock.
        if (::poll(&waiting, 1, std::max(wait, 1)) <= 0)
            continue;
        if (waiting.revents & POLLERR) {
            answered = readErrorQueue(socket.fd(), reply);
            continue;
        }
        unsigned char packet[1500];
        sockaddr_in from{};
        socklen_t fromLength = sizeof(from);
        const ssize_t size =
            ::recvfrom(socket.fd(), packet, sizeof(packet), 0, reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (size <= 0)
            continue;
        if (socket.raw()) {
            answered = readRawPacket(packet, size, id, sequence, reply, from);
        } else if (size >= 8 && packet[0] == ICMP_ECHOREPLY && (packet[6] << 8 | packet[7]) == sequence) {
            reply.success = true;
            reply.replyAddress = addressText(from.sin_addr.s_addr);
            reply.dataSize = int(size - 8);
            answered = true;
        }
    }
    if (!answered) {
        reply.error = QStringLiteral("Request Zeitüberschreitung");
        return reply;
    }
    reply.roundTripMs = int(clock.elapsed());
    if (lookUpName && reply.success) {
        // A reverse lookup of the answering address; when none is found the host name equals the
        // address text and replyName stays empty.
        const QString name = QHostInfo::fromName(reply.replyAddress).hostName();
        if (name != reply.replyAddress)
            reply.replyName = name;
    }
    return reply;
}

struct PingRunner::Shared
{
    // Set once by stopAll(); each thread holds the object through its own shared pointer, so it
    // lives until the last of them ends.
    std::atomic_bool stop{false};
};

PingRunner::PingRunner(QObject *parent) : QObject(parent), m_shared(std::make_shared<Shared>()) {}

PingRunner::~PingRunner()
{
    stopAll();
}

void PingRunner::start(int id, const QString &host, int timeoutMs, int timeToLive, bool lookUpName)
{
    // Counted here and decremented only when a reply is delivered; stopAll() resets it to zero.
    ++m_running;
    std::thread([shared = m_shared, receiver = QPointer<PingRunner>(this), id, host, timeoutMs, timeToLive,
                 lookUpName] {
        const PingReply reply = pingHost(host, timeoutMs, timeToLive, lookUpName, &shared->stop);
        // A stopped ping posts nothing; the queued call checks the flag again, since stopAll() may
        // come between posting and delivery.
        if (shared->stop)
            return;
        // Delivered through the application object, which outlives every window: the runner
        // may be gone by then, and only the main thread may look at the pointer.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [receiver, shared, id, reply] {
                if (!receiver || shared->stop)
                    return;
                --receiver->m_running;
                emit receiver->finished(id, reply);
            },
            Qt::QueuedConnection);
    }).detach();
}

void PingRunner::stopAll()
{
    m_shared->stop = true;
    // Later pings start with a fresh flag; the stopped ones keep theirs.
    m_shared = std::make_shared<Shared>();
    m_running = 0;
}

} // namespace loftwing
