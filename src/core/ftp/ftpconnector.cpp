/*
 * Turns a host name into addresses and opens a TCP connection to one of them, keeping the caller's
 * FtpWait serviced throughout. resolveHost answers a literal address at once; otherwise it starts
 * a detached getaddrinfo thread and checks the shared LookupState every 2 ms until the lookup is
 * done, aborted or timed out. connectTcp tries each address in order through connectNative, which
 * connects a non-blocking descriptor in poll slices and maps errno to Winsock numbers. The
 * connected descriptor is then handed to the Qt socket. Abort and timeout end the whole attempt,
 * while other failures move on to the next address.
 */
#include "core/ftp/ftpconnector.h"

#include "core/ftp/errortexts.h"

#include <QAbstractSocket>
#include <QThread>

#include <mutex>
#include <thread>

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace loftwing::ftp {

namespace {

// Shared between a lookup thread and the request that waits for it; the thread may outlive an
// aborted request, so it holds its own reference.
struct LookupState
{
    std::mutex mutex;
    bool done = false;
    bool found = false;
    QList<QHostAddress> addresses;
};

void lookUp(const QByteArray &name, const std::shared_ptr<LookupState> &state)
{
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo *list = nullptr;
    QList<QHostAddress> addresses;
    // Each address is kept once, in getaddrinfo's order, so connectTcp never tries the same
    // address twice; a failed lookup leaves the list empty.
    if (getaddrinfo(name.constData(), nullptr, &hints, &list) == 0) {
        for (const addrinfo *entry = list; entry; entry = entry->ai_next) {
            const QHostAddress address(entry->ai_addr);
            if (!address.isNull() && !addresses.contains(address))
                addresses.append(address);
        }
        freeaddrinfo(list);
    }
    // All three fields are published together under the lock that resolveHost reads with, so the
    // waiter never sees done before the list is complete.
    const std::lock_guard<std::mutex> lock(state->mutex);
    state->addresses = addresses;
    state->found = !addresses.isEmpty();
    state->done = true;
}


// The Winsock number of a connect() failure.
int winsockFromErrno(int error)
{
    switch (error) {
    case ECONNREFUSED:
        return 10061;
    case ETIMEDOUT:
        return 10060;
    case ENETUNREACH:
        return 10051;
    case EHOSTUNREACH:
        return 10065;
    case ECONNRESET:
        return 10054;
    case EADDRINUSE:
        return 10048;
    case EADDRNOTAVAIL:
        return 10049;
    case EACCES:
    case EPERM:
        return 10013;
    case EAFNOSUPPORT:
        return 10047;
    case EMFILE:
    case ENFILE:
        return 10024;
    default:
        // Any errno not listed above maps to 10050.
        return 10050;
    }
}

// Connects a non-blocking socket of our own, polling in slices so that the wait hook runs and
// the abort flag is seen; Qt's waitForConnected gives up the attempt when a slice ends.
FtpResult connectNative(const QHostAddress &address, quint16 port, FtpWait &wait, int &descriptor)
{
    sockaddr_storage storage = {};
    socklen_t length = 0;
    bool isIpv4 = false;
    // The address family decides the sockaddr: an IPv4 address gets a sockaddr_in, and anything
    // else a sockaddr_in6 that carries the scope id.
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    if (isIpv4) {
        auto *in = reinterpret_cast<sockaddr_in *>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        in->sin_addr.s_addr = htonl(ipv4);
        length = sizeof(sockaddr_in);
    } else {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        memcpy(in6->sin6_addr.s6_addr, bytes.c, 16);
        in6->sin6_scope_id = address.scopeId().toUInt();
        length = sizeof(sockaddr_in6);
    }
    // Being non-blocking, connect returns EINPROGRESS at once instead of stalling the wait hook,
    // and CLOEXEC keeps the descriptor out of child processes.
    descriptor = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return {winsockFromErrno(errno), QString::fromLocal8Bit(strerror(errno))};
    int result = ::connect(descriptor, reinterpret_cast<const sockaddr *>(&storage), length);
    int error = result == 0 ? 0 : errno;
    // A poll that times out or is interrupted leaves error unchanged, so the loop goes on. A
    // writable descriptor replaces error with its SO_ERROR: 0 ends the loop as success, and any
    // other value ends it as failure.
    while (error == EINPROGRESS || error == EINTR) {
        if (wait.aborted() || wait.timedOut()) {
            ::close(descriptor);
            // The descriptor is reset to -1 whenever it is closed, so the caller only ever
            // receives an open descriptor or -1.
            descriptor = -1;
            return wait.stopResult();
        }
        pollfd entry = {descriptor, POLLOUT, 0};
        result = ::poll(&entry, 1, FtpWait::sliceMs());
        if (result > 0) {
            socklen_t size = sizeof(error);
            if (::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                error = errno;
        }
        wait.runHook();
    }
    if (error != 0) {
        ::close(descriptor);
        descriptor = -1;
        return {winsockFromErrno(error), QString::fromLocal8Bit(strerror(error))};
    }
    // The open descriptor is returned through the out parameter, and the caller must hand it on or
    // close it.
    return FtpResult::success();
}

} // namespace

FtpResult resolveHost(const QString &name, FtpWait &wait, QList<QHostAddress> &addresses)
{
    addresses.clear();
    QHostAddress literal;
    // A literal address skips the lookup thread entirely.
    if (literal.setAddress(name)) {
        addresses.append(literal);
        return FtpResult::success();
    }
    auto state = std::make_shared<LookupState>();
    std::thread(lookUp, name.toUtf8(), state).detach();
    while (true) {
        {
            const std::lock_guard<std::mutex> lock(state->mutex);
            if (state->done) {
                addresses = state->addresses;
                break;
            }
        }
        if (wait.aborted() || wait.timedOut())
            return wait.stopResult();
        // The short sleep keeps the lookup's latency low, while runHookIfDue keeps the hook from
        // running on every 2 ms turn.
        QThread::msleep(2);
        wait.runHookIfDue();
    }
    if (addresses.isEmpty()) {
        const int code = winsockError(QAbstractSocket::HostNotFoundError);
        return {code, QStringLiteral("Server %1 nicht gefunden").arg(name)};
    }
    return FtpResult::success();
}

FtpResult socketFailure(const QAbstractSocket &socket)
{
    const int code = winsockError(socket.error());
    // A zero code is replaced with kCodeFailure so that a failure is never reported with code 0.
    return {code != 0 ? code : kCodeFailure, socket.errorString()};
}

FtpResult connectTcp(QAbstractSocket &socket, const QList<QHostAddress> &addresses, quint16 port,
                     FtpWait &wait)
{
    // With an empty list the loop never runs, and this host-not-found result is returned.
    FtpResult last{winsockError(QAbstractSocket::HostNotFoundError), QStringLiteral("Keine Adresse")};
    for (const QHostAddress &address : addresses) {
        // Resets the Qt socket before each attempt, so nothing from an earlier address carries
        // over.
        socket.abort();
        int descriptor = -1;
        last = connectNative(address, port, wait, descriptor);
        // Abort and timeout end the whole attempt. Other failures try the next address, with last
        // holding the most recent failure.
        if (last.code == kCodeAborted || last.code == kCodeTimedOut)
            return last;
        if (!last.ok())
            continue;
        // On success the Qt socket owns the descriptor; if it refuses it, the descriptor is closed
        // here and the socket's error is recorded.
        if (socket.setSocketDescriptor(descriptor))
            return FtpResult::success();
        ::close(descriptor);
        last = socketFailure(socket);
    }
    return last;
}

} // namespace loftwing::ftp
