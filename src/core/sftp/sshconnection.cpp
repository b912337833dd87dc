#include "core/sftp/sshconnection.h"

#include "core/ftp/ftpaddressparsers.h"
#include "core/ftp/ftpconnector.h"
#include "core/ftp/ftpwait.h"
#include "core/ftp/socksconnector.h"
#include "core/sftp/knownhosts.h"

#include <QFileInfo>
#include <QTcpSocket>

#include <libssh/libssh.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace loftwing::sftp {

namespace {

// The channel's receive window. libssh widens it only inside a read, and only to what that read
// asks for beyond the bytes it holds already; left to itself it keeps about 1.2 MB open, which
// holds a download from a server 20 ms away to some 40 MB/s. A read of this size opens the window
// to it again.
constexpr qint64 kReceiveWindow = 4 * 1024 * 1024;
// How much of the window may be used up before the next read opens it again. Each opening is an
// SSH_MSG_CHANNEL_WINDOW_ADJUST of its own, so one per read would double the packets a download
// sends; the window stays between three quarters and all of kReceiveWindow, above the 2 MiB that
// the READ requests of the SFTP channel keep in flight.
constexpr qint64 kWindowRefill = kReceiveWindow / 4;
// What a read takes at most while the window is open wide enough: less than the window's lower
// bound, so that libssh sees no reason to widen it.
constexpr qint64 kPlainReadSize = 1024 * 1024;

void initializeLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { ssh_init(); });
}

bool throughSocks(ftp::ConnectionType type)
{
    return type != ftp::ConnectionType::Direct && type != ftp::ConnectionType::FtpProxy;
}

ftp::SocksVersion socksVersion(ftp::ConnectionType type)
{
    switch (type) {
    case ftp::ConnectionType::Socks4:
        return ftp::SocksVersion::Socks4;
    case ftp::ConnectionType::Socks4A:
        return ftp::SocksVersion::Socks4A;
    case ftp::ConnectionType::Socks5NoAuth:
        return ftp::SocksVersion::Socks5NoAuth;
    default:
        return ftp::SocksVersion::Socks5;
    }
}

// "SHA256:..." of a key, as OpenSSH prints it; empty when libssh cannot hash it.
QString fingerprintOf(ssh_key key)
{
    unsigned char *hash = nullptr;
    size_t length = 0;
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) != SSH_OK)
        return {};
    char *text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
    ssh_clean_pubkey_hash(&hash);
    if (!text)
        return {};
    const QString fingerprint = QString::fromLatin1(text);
    ssh_string_free_char(text);
    return fingerprint;
}

QString fingerprintOf(const knownhosts::Entry &entry)
{
    ssh_key key = nullptr;
    const QByteArray type = entry.keyType.toLatin1();
    if (ssh_pki_import_pubkey_base64(entry.keyBase64.constData(), ssh_key_type_from_name(type.constData()),
                                     &key) != SSH_OK)
        return {};
    const QString fingerprint = fingerprintOf(key);
    ssh_key_free(key);
    return fingerprint;
}

// What the passphrase callback of a key import saw.
struct PassphraseRequest
{
    const PassphraseSource *source = nullptr;
    QString keyFile;
    bool asked = false;    // the key is encrypted
    bool answered = false; // a passphrase was handed over
};

int passphraseCallback(const char *, char *buffer, size_t length, int, int, void *userdata)
{
    auto *request = static_cast<PassphraseRequest *>(userdata);
    request->asked = true;
    if (!request->source || !*request->source)
        return -1;
    const std::optional<QString> answer = (*request->source)(request->keyFile);
    if (!answer)
        return -1;
    QByteArray bytes = answer->toUtf8();
    if (size_t(bytes.size()) >= length) {
        bytes.fill('\0');
        return -1;
    }
    memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    buffer[bytes.size()] = '\0';
    bytes.fill('\0');
    request->answered = true;
    return 0;
}

// Marks a wait of the connection as running, so that disconnect() from the wait hook only marks
// the drop; when the last wait ends, done frees what was dropped.
class BusyScope
{
public:
    BusyScope(int &busy, std::function<void()> done)
        : m_busy(busy)
        , m_done(std::move(done))
    {
        ++m_busy;
    }
    ~BusyScope()
    {
        if (--m_busy == 0)
            m_done();
    }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    int &m_busy;
    std::function<void()> m_done;
};

} // namespace

// Carries the bytes between the TCP connection and one end of a socket pair, whose other end
// libssh uses, starting with bytes already read from the TCP connection: libssh cannot be handed
// bytes that someone else read first. Needed only when a SOCKS handshake read into what the
// server sent right after it; the thread ends when either side closes or the relay goes.
class SshConnection::SocketRelay
{
public:
    SocketRelay(int network, int relayEnd, const QByteArray &early)
        : m_network(network)
        , m_relayEnd(relayEnd)
        , m_toSession(early)
    {
        m_thread = std::thread([this] { run(); });
    }

    ~SocketRelay()
    {
        m_stop.store(true);
        m_thread.join();
        ::close(m_network);
        ::close(m_relayEnd);
    }

private:
    // One direction: a buffer filled from one descriptor and drained into the other.
    struct Direction
    {
        int from;
        int to;
        QByteArray pending;
        qsizetype offset = 0;
        bool ended = false; // the source closed and everything was passed on
        bool sourceClosed = false;
    };

    void run()
    {
        constexpr qsizetype kChunk = 64 * 1024;
        constexpr int kPollMs = 50;
        Direction down{m_network, m_relayEnd, m_toSession};
        Direction up{m_relayEnd, m_network, {}};
        down.pending.reserve(kChunk);
        up.pending.reserve(kChunk);
        char chunk[kChunk];
        while (!m_stop.load() && !(down.ended && up.ended)) {
            pollfd entries[2] = {{m_network, 0, 0}, {m_relayEnd, 0, 0}};
            for (Direction *d : {&down, &up}) {
                pollfd &source = entries[d->from == m_network ? 0 : 1];
                pollfd &target = entries[d->to == m_network ? 0 : 1];
                if (d->pending.size() > d->offset)
                    target.events |= POLLOUT;
                else if (!d->sourceClosed)
                    source.events |= POLLIN;
            }
            if (::poll(entries, 2, kPollMs) < 0 && errno != EINTR)
                return;
            for (Direction *d : {&down, &up}) {
                if (d->pending.size() > d->offset) {
                    const ssize_t written = ::send(d->to, d->pending.constData() + d->offset,
                                                   size_t(d->pending.size() - d->offset), MSG_NOSIGNAL | MSG_DONTWAIT);
                    if (written < 0 && errno != EAGAIN && errno != EINTR)
                        return shutDown();
                    if (written > 0)
                        d->offset += written;
                    if (d->offset == d->pending.size()) {
                        d->pending.clear();
                        d->offset = 0;
                    }
                } else if (!d->sourceClosed) {
                    const ssize_t read = ::recv(d->from, chunk, sizeof chunk, MSG_DONTWAIT);
                    if (read > 0)
                        d->pending.append(chunk, read);
                    else if (read == 0 || (errno != EAGAIN && errno != EINTR))
                        d->sourceClosed = true;
                }
                if (d->sourceClosed && d->pending.isEmpty() && !d->ended) {
                    ::shutdown(d->to, SHUT_WR);
                    d->ended = true;
                }
            }
        }
        shutDown();
    }

    void shutDown()
    {
        ::shutdown(m_network, SHUT_RDWR);
        ::shutdown(m_relayEnd, SHUT_RDWR);
    }

    const int m_network;
    const int m_relayEnd;
    const QByteArray m_toSession;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

// The "sftp" subsystem channel as a byte stream. It holds the channel until it is destroyed or
// the connection drops, which frees the channel with the session.
class SshConnection::ChannelTransport : public SftpTransport
{
public:
    ChannelTransport(SshConnection &connection, ssh_channel channel)
        : m_connection(&connection)
        , m_channel(channel)
    {
        m_connection->m_transport = this;
    }

    ~ChannelTransport() override
    {
        if (m_channel) {
            ssh_channel_close(m_channel);
            ssh_channel_free(m_channel);
        }
        if (m_connection)
            m_connection->m_transport = nullptr;
    }

    // The connection dropped: the channel went with the session.
    void detach()
    {
        m_channel = nullptr;
        m_connection = nullptr;
        m_error = QStringLiteral("Die SSH-Verbindung wurde getrennt");
    }

    qint64 writeSome(const char *data, qint64 size) override
    {
        if (!usable())
            return -1;
        if (size <= 0)
            return 0;
        // libssh takes what fits into the server's window into its own output buffer; more
        // than that would only pile up in memory.
        const qint64 window = ssh_channel_window_size(m_channel);
        const qint64 count = std::min(size, std::max<qint64>(window, 1));
        const int written = ssh_channel_write(m_channel, data, uint32_t(std::min<qint64>(count, INT32_MAX)));
        if (written < 0) {
            noteSessionError();
            return -1;
        }
        return written;
    }

    Status readSome(QByteArray &buffer, qint64 maxBytes) override
    {
        if (!m_channel)
            return Status::Failed;
        const bool widen = m_readSinceWidened >= kWindowRefill;
        const qint64 count = std::min(maxBytes, widen ? kReceiveWindow : kPlainReadSize);
        if (count <= 0)
            return Status::Ok;
        if (!m_scratch)
            m_scratch = std::make_unique<char[]>(size_t(kReceiveWindow));
        const int read = ssh_channel_read_timeout(m_channel, m_scratch.get(), uint32_t(count), 0, 0);
        if (read < 0) {
            noteSessionError();
            return Status::Failed;
        }
        if (widen && count == kReceiveWindow)
            m_readSinceWidened = 0;
        m_readSinceWidened += read;
        if (read > 0) {
            buffer.append(m_scratch.get(), read);
            return Status::Ok;
        }
        if (ssh_channel_is_eof(m_channel) || ssh_channel_is_closed(m_channel))
            return Status::Closed;
        return Status::Ok;
    }

    void waitForActivity(int timeoutMs, bool wantWrite) override
    {
        if (!usable())
            return;
        // Data libssh has already taken in, or room in the window, needs no wait.
        if (ssh_channel_poll(m_channel, 0) != 0)
            return;
        if (wantWrite && ssh_channel_window_size(m_channel) > 0
            && !(ssh_get_poll_flags(m_connection->m_session) & SSH_WRITE_PENDING))
            return;
        pollfd entry{ssh_get_fd(m_connection->m_session), POLLIN, 0};
        if (ssh_get_poll_flags(m_connection->m_session) & SSH_WRITE_PENDING)
            entry.events |= POLLOUT;
        ::poll(&entry, 1, std::max(timeoutMs, 0));
    }

    QString errorText() const override { return m_error; }

private:
    bool usable()
    {
        if (!m_channel)
            return false;
        if (ssh_channel_is_closed(m_channel)) {
            if (m_error.isEmpty())
                m_error = QStringLiteral("Der Server hat den SFTP-Kanal geschlossen");
            return false;
        }
        return true;
    }

    void noteSessionError()
    {
        m_error = QString::fromUtf8(ssh_get_error(m_connection->m_session));
        if (m_error.isEmpty())
            m_error = QStringLiteral("Die SSH-Verbindung ist unterbrochen");
    }

    SshConnection *m_connection;
    ssh_channel m_channel;
    std::unique_ptr<char[]> m_scratch;
    // Bytes read since a read last opened the receive window to kReceiveWindow; the first read
    // opens it.
    qint64 m_readSinceWidened = kWindowRefill;
    QString m_error;
};

SshConnection::SshConnection()
{
    initializeLibrary();
}

SshConnection::~SshConnection()
{
    m_busy = 0;
    freeSession();
}

void SshConnection::setWaitContext(const ftp::WaitContext &context)
{
    m_waitContext = context;
}

void SshConnection::setLineSinks(std::function<void(const QString &)> display,
                                 std::function<void(const QString &)> debug)
{
    m_display = std::move(display);
    m_debug = std::move(debug);
}

void SshConnection::setHostKeyTrust(HostKeyTrust *trust)
{
    m_trust = trust;
}

void SshConnection::setPassphraseSource(PassphraseSource source)
{
    m_passphraseSource = std::move(source);
}

HostKeyInfo SshConnection::hostKey() const
{
    return m_hostKey;
}

HostKeyStatus SshConnection::hostKeyStatus() const
{
    return m_hostKeyStatus;
}

bool SshConnection::isConnected() const
{
    return m_session && m_connected && !m_dropped;
}

QHostAddress SshConnection::peerAddress() const
{
    return m_peerAddress;
}

QString SshConnection::serverBanner() const
{
    return m_banner;
}

void SshConnection::display(const QString &line) const
{
    if (m_display)
        m_display(line);
}

void SshConnection::debug(const QString &line) const
{
    if (m_debug)
        m_debug(line);
}

ftp::WaitContext SshConnection::waitContext() const
{
    ftp::WaitContext context = m_waitContext;
    if (m_settings.timeoutMs > 0)
        context.timeoutMs = m_settings.timeoutMs;
    return context;
}

void SshConnection::disconnect()
{
    if (m_busy > 0) {
        // A wait of ours runs below the hook that called us: it sees the drop and returns,
        // and the session is freed then.
        m_dropped = true;
        if (m_socket >= 0)
            ::shutdown(m_socket, SHUT_RDWR);
        return;
    }
    freeSession();
}

void SshConnection::freeSession()
{
    if (m_transport)
        m_transport->detach();
    m_transport = nullptr;
    if (m_session) {
        if (ssh_is_connected(m_session))
            ssh_disconnect(m_session);
        ssh_free(m_session);
        m_session = nullptr;
    }
    // A socket handed to libssh with SSH_OPTIONS_FD stays ours to close.
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    m_relay.reset();
    m_connected = false;
    m_authenticated = false;
}

ftp::FtpResult SshConnection::sessionFailure(const QString &what) const
{
    const QString reason = m_session ? QString::fromUtf8(ssh_get_error(m_session)) : QString();
    if (reason.isEmpty())
        return {ftp::kCodeFailure, QStringLiteral("426 %1").arg(what)};
    return {ftp::kCodeFailure, QStringLiteral("426 %1: %2").arg(what, reason)};
}

bool SshConnection::waitSlice(ftp::FtpWait &wait, ftp::FtpResult &stop)
{
    if (wait.aborted() || wait.timedOut()) {
        stop = wait.stopResult();
        return false;
    }
    pollfd entry{ssh_get_fd(m_session), POLLIN, 0};
    if (ssh_get_poll_flags(m_session) & SSH_WRITE_PENDING)
        entry.events |= POLLOUT;
    if (::poll(&entry, 1, ftp::kWaitSliceMs) > 0 && (entry.revents & (POLLIN | POLLHUP | POLLERR)))
        wait.noteActivity();
    wait.runHook();
    if (wait.aborted()) {
        stop = wait.stopResult();
        return false;
    }
    return true;
}

int SshConnection::repeatWhileAgain(ftp::FtpWait &wait, int againCode, const std::function<int()> &step,
                                    ftp::FtpResult &stop)
{
    stop = ftp::FtpResult::success();
    while (true) {
        const int answer = step();
        if (m_dropped) {
            stop = ftp::FtpWait::abortedResult();
            return againCode;
        }
        if (answer != againCode)
            return answer;
        if (!waitSlice(wait, stop))
            return againCode;
    }
}

ftp::FtpResult SshConnection::connect(const SshSettings &settings)
{
    if (m_busy > 0)
        return {ftp::kCodeFailure, QStringLiteral("426 Die Verbindung ist beschäftigt")};
    freeSession();
    m_settings = settings;
    m_dropped = false;
    m_hostKey = HostKeyInfo();
    m_hostKeyStatus = HostKeyStatus::Unknown;
    m_peerAddress = QHostAddress();
    m_banner.clear();

    BusyScope busy(m_busy, [this] {
        if (m_dropped)
            freeSession();
    });
    ftp::FtpWait wait(waitContext(), m_dropped);
    display(QStringLiteral("+ Verbinde mit %1, Port %2").arg(settings.hostName).arg(settings.port));

    int descriptor = -1;
    ftp::FtpResult result = connectSocket(wait, descriptor);
    if (!result.ok())
        return result;
    m_socket = descriptor;

    result = runHandshake(wait);
    if (!result.ok()) {
        freeSession();
        return result;
    }
    result = checkHostKey();
    if (!result.ok())
        return result;
    m_connected = true;
    return result;
}

ftp::FtpResult SshConnection::connectSocket(ftp::FtpWait &wait, int &descriptor)
{
    const bool socks = throughSocks(m_settings.connectionType);
    const QString host = socks ? m_settings.socksServer : m_settings.hostName;
    const quint16 port = socks ? ftp::parsePortSetting(m_settings.socksPort) : m_settings.port;
    if (port == 0 || m_settings.port == 0)
        return {10043, QStringLiteral("Ungültiger Port")};

    QList<QHostAddress> addresses;
    ftp::FtpResult result = ftp::resolveHost(host, wait, addresses);
    if (!result.ok())
        return result;
    debug(QStringLiteral("* %1 ist %2").arg(host, addresses.first().toString()));
    QTcpSocket socket;
    result = ftp::connectTcp(socket, addresses, port, wait);
    if (!result.ok())
        return result;
    if (socks) {
        ftp::SocksSettings proxy;
        proxy.version = socksVersion(m_settings.connectionType);
        proxy.server = m_settings.socksServer;
        proxy.port = port;
        proxy.user = m_settings.socksUser;
        proxy.password = m_settings.socksPassword;
        const ftp::SocksResult tunnel =
            ftp::socksConnect(socket, proxy, m_settings.hostName, m_settings.port, wait.context());
        if (!tunnel.ok)
            return {tunnel.errorCode, tunnel.errorText};
    }
    m_peerAddress = socket.peerAddress();
    // The server speaks first: what of it the SOCKS handshake read ahead is in Qt's buffer.
    const QByteArray early = socket.readAll();
    // libssh reads and writes the socket itself: it gets a descriptor of its own, and Qt's
    // socket, which might otherwise read from it in the wait hook, lets go of the original.
    const int network = ::fcntl(int(socket.socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    socket.abort();
    if (network < 0)
        return {10024, QStringLiteral("Kein Socket frei")};
    if (early.isEmpty()) {
        descriptor = network;
        return ftp::FtpResult::success();
    }
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        ::close(network);
        return {10024, QStringLiteral("Kein Socket frei")};
    }
    debug(QStringLiteral("* Der SOCKS-Server hat %1 Bytes des Servers mitgeschickt").arg(early.size()));
    m_relay = std::make_unique<SocketRelay>(network, pair[1], early);
    descriptor = pair[0];
    return ftp::FtpResult::success();
}

ftp::FtpResult SshConnection::runHandshake(ftp::FtpWait &wait)
{
    m_session = ssh_new();
    if (!m_session)
        return {ftp::kCodeFailure, QStringLiteral("426 SSH kann nicht gestartet werden")};
    const bool processConfig = false;
    const QByteArray host = m_settings.hostName.toUtf8();
    const unsigned int port = m_settings.port;
    const QByteArray user = m_settings.userName.toUtf8();
    // An empty file name would let libssh fall back to ~/.ssh/known_hosts.
    const QByteArray knownHosts =
        m_settings.knownHostsFile.isEmpty() ? QByteArray("/dev/null") : QFile::encodeName(m_settings.knownHostsFile);
    const socket_t socket = m_socket;
    ssh_options_set(m_session, SSH_OPTIONS_PROCESS_CONFIG, &processConfig);
    ssh_options_set(m_session, SSH_OPTIONS_HOST, host.constData());
    ssh_options_set(m_session, SSH_OPTIONS_PORT, &port);
    if (!user.isEmpty())
        ssh_options_set(m_session, SSH_OPTIONS_USER, user.constData());
    ssh_options_set(m_session, SSH_OPTIONS_KNOWNHOSTS, knownHosts.constData());
    ssh_options_set(m_session, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null");
    ssh_options_set(m_session, SSH_OPTIONS_FD, &socket);
    ssh_set_blocking(m_session, 0);

    ftp::FtpResult stop;
    const int answer = repeatWhileAgain(wait, SSH_AGAIN, [this] { return ssh_connect(m_session); }, stop);
    if (!stop.ok())
        return stop;
    if (const char *banner = ssh_get_serverbanner(m_session))
        m_banner = QString::fromUtf8(banner);
    if (answer != SSH_OK)
        return sessionFailure(QStringLiteral("SSH-Verbindung fehlgeschlagen"));
    debug(QStringLiteral("* Server: %1").arg(m_banner));
    return ftp::FtpResult::success();
}

ftp::FtpResult SshConnection::checkHostKey()
{
    ssh_key key = nullptr;
    if (ssh_get_server_publickey(m_session, &key) != SSH_OK) {
        const ftp::FtpResult failure = sessionFailure(QStringLiteral("Der Server zeigt keinen Schlüssel"));
        freeSession();
        return failure;
    }
    m_hostKey.host = knownhosts::hostPattern(m_settings.hostName, m_settings.port);
    m_hostKey.keyType = QString::fromLatin1(ssh_key_type_to_char(ssh_key_type(key)));
    m_hostKey.fingerprint = fingerprintOf(key);
    char *base64 = nullptr;
    QByteArray blob;
    if (ssh_pki_export_pubkey_base64(key, &base64) == SSH_OK) {
        blob = base64;
        ssh_string_free_char(base64);
    }
    ssh_key_free(key);
    debug(QStringLiteral("* Schlüssel des Servers: %1 %2").arg(m_hostKey.keyType, m_hostKey.fingerprint));

    const QList<knownhosts::Entry> entries =
        knownhosts::entriesFor(m_settings.knownHostsFile, m_settings.hostName, m_settings.port);
    const bool revoked = std::any_of(entries.cbegin(), entries.cend(), [&](const knownhosts::Entry &entry) {
        return entry.revoked && entry.keyBase64 == blob;
    });
    if (revoked) {
        m_hostKeyStatus = HostKeyStatus::Revoked;
        return refuseHostKey(QStringLiteral("Der Schlüssel des Servers %1 (%2) ist als widerrufen markiert. "
                                            "Die Verbindung wird abgebrochen, nichts wurde gesendet.")
                                 .arg(m_hostKey.host, m_hostKey.fingerprint));
    }

    switch (ssh_session_is_known_server(m_session)) {
    case SSH_KNOWN_HOSTS_OK:
        m_hostKeyStatus = HostKeyStatus::Known;
        return ftp::FtpResult::success();
    case SSH_KNOWN_HOSTS_CHANGED:
    case SSH_KNOWN_HOSTS_OTHER: {
        m_hostKeyStatus = HostKeyStatus::Changed;
        // The key the file holds: one of the same type first, as that is what changed.
        const knownhosts::Entry *known = nullptr;
        for (const knownhosts::Entry &entry : entries) {
            if (entry.revoked)
                continue;
            if (!known || (entry.keyType == m_hostKey.keyType && known->keyType != m_hostKey.keyType))
                known = &entry;
        }
        m_hostKey.knownFingerprint = known ? fingerprintOf(*known) : QString();
        if (m_hostKey.knownFingerprint.isEmpty())
            m_hostKey.knownFingerprint = QStringLiteral("(unlesbar)");
        return refuseHostKey(QStringLiteral("Der Schlüssel des Servers %1 hat sich geändert: bekannt ist %2, "
                                            "der Server zeigt %3 . Die Verbindung wird abgebrochen, nichts wurde gesendet.")
                                 .arg(m_hostKey.host, m_hostKey.knownFingerprint, m_hostKey.fingerprint));
    }
    default:
        break;
    }

    m_hostKeyStatus = HostKeyStatus::Unknown;
    if (!m_trust || !m_trust->trustHostKey(m_hostKey)) {
        return refuseHostKey(QStringLiteral("Der Schlüssel des Servers %1 (%2 %3) ist unbekannt und wurde nicht "
                                            "bestätigt. Die Verbindung wird abgebrochen, nichts wurde gesendet.")
                                 .arg(m_hostKey.host, m_hostKey.keyType, m_hostKey.fingerprint));
    }
    if (m_settings.knownHostsFile.isEmpty()) {
        display(QStringLiteral("+ Der Schlüssel des Servers %1 gilt für diese Verbindung").arg(m_hostKey.host));
        return ftp::FtpResult::success();
    }
    char *entry = nullptr;
    QString error;
    bool saved = false;
    if (ssh_session_export_known_hosts_entry(m_session, &entry) == SSH_OK) {
        saved = knownhosts::appendLine(m_settings.knownHostsFile, QByteArray(entry).trimmed(), &error);
        ssh_string_free_char(entry);
    } else {
        error = QString::fromUtf8(ssh_get_error(m_session));
    }
    if (saved)
        display(QStringLiteral("+ Der Schlüssel des Servers %1 wurde in %2 gespeichert")
                    .arg(m_hostKey.host, m_settings.knownHostsFile));
    else
        display(QStringLiteral("! Der Schlüssel des Servers %1 konnte nicht gespeichert werden: %2")
                    .arg(m_hostKey.host, error));
    return ftp::FtpResult::success();
}

ftp::FtpResult SshConnection::refuseHostKey(const QString &message)
{
    display(QStringLiteral("! ") + message);
    freeSession();
    return ftp::FtpResult::permanentFailure(ftp::kCodeFailure, QStringLiteral("426 ") + message);
}

SshConnection::Login SshConnection::finishLogin(int answer, const ftp::FtpResult &stop, ftp::FtpResult &result)
{
    if (!stop.ok()) {
        result = stop;
        return Login::Failed;
    }
    switch (answer) {
    case SSH_AUTH_SUCCESS:
        display(QStringLiteral("< angemeldet"));
        return Login::Accepted;
    case SSH_AUTH_PARTIAL:
        display(QStringLiteral("< angenommen, der Server verlangt eine weitere Anmeldung"));
        return Login::Partial;
    case SSH_AUTH_DENIED:
        display(QStringLiteral("< abgelehnt"));
        return Login::Refused;
    default:
        result = sessionFailure(QStringLiteral("Verbindung bei der Anmeldung unterbrochen"));
        return Login::Failed;
    }
}

SshConnection::Login SshConnection::loginWithAgent(ftp::FtpWait &wait, ftp::FtpResult &result)
{
    display(QStringLiteral("> Anmeldung mit dem SSH-Agenten"));
    ftp::FtpResult stop;
    const int answer = repeatWhileAgain(
        wait, SSH_AUTH_AGAIN, [this] { return ssh_userauth_agent(m_session, nullptr); }, stop);
    return finishLogin(answer, stop, result);
}

SshConnection::Login SshConnection::loginWithKeyFile(ftp::FtpWait &wait, ftp::FtpResult &result)
{
    const QString &file = m_settings.keyFile;
    const QFileInfo info(file);
    if (!info.exists()) {
        display(QStringLiteral("! Die Schlüsseldatei %1 gibt es nicht").arg(file));
        return Login::Refused;
    }
    if (!info.isFile() || !info.isReadable()) {
        display(QStringLiteral("! Die Schlüsseldatei %1 kann nicht gelesen werden").arg(file));
        return Login::Refused;
    }
    PassphraseRequest request{&m_passphraseSource, file};
    ssh_key key = nullptr;
    const QByteArray path = QFile::encodeName(file);
    if (ssh_pki_import_privkey_file(path.constData(), nullptr, passphraseCallback, &request, &key) != SSH_OK) {
        if (request.answered)
            display(QStringLiteral("! Die Passphrase der Schlüsseldatei %1 ist falsch").arg(file));
        else if (request.asked)
            display(QStringLiteral("! Die Schlüsseldatei %1 ist verschlüsselt und wird ohne Passphrase übergangen")
                        .arg(file));
        else
            display(QStringLiteral("! Die Datei %1 ist kein privater Schlüssel im OpenSSH-Format").arg(file));
        return Login::Refused;
    }
    display(QStringLiteral("> Anmeldung mit Schlüssel %1 (%2)")
                .arg(file, QString::fromLatin1(ssh_key_type_to_char(ssh_key_type(key)))));
    ftp::FtpResult stop;
    const int answer = repeatWhileAgain(
        wait, SSH_AUTH_AGAIN, [this, key] { return ssh_userauth_publickey(m_session, nullptr, key); }, stop);
    ssh_key_free(key);
    return finishLogin(answer, stop, result);
}

SshConnection::Login SshConnection::loginKeyboardInteractive(ftp::FtpWait &wait, ftp::FtpResult &result)
{
    display(QStringLiteral("> Anmeldung mit Tastatureingabe"));
    QByteArray password = m_settings.password.toUtf8();
    // Every question is answered with the password; a server that keeps asking after that
    // wants something else (a second factor) that we do not have.
    constexpr int kMaxRoundsWithQuestions = 2;
    int roundsWithQuestions = 0;
    ftp::FtpResult stop;
    int answer = SSH_AUTH_ERROR;
    while (true) {
        answer = repeatWhileAgain(
            wait, SSH_AUTH_AGAIN, [this] { return ssh_userauth_kbdint(m_session, nullptr, nullptr); }, stop);
        if (!stop.ok() || answer != SSH_AUTH_INFO)
            break;
        const int questions = ssh_userauth_kbdint_getnprompts(m_session);
        if (questions > 0 && ++roundsWithQuestions > kMaxRoundsWithQuestions) {
            answer = SSH_AUTH_DENIED;
            break;
        }
        for (int i = 0; i < questions; ++i)
            ssh_userauth_kbdint_setanswer(m_session, unsigned(i), password.constData());
    }
    password.fill('\0');
    return finishLogin(answer, stop, result);
}

SshConnection::Login SshConnection::loginWithPassword(ftp::FtpWait &wait, ftp::FtpResult &result)
{
    display(QStringLiteral("> Anmeldung mit Passwort"));
    QByteArray password = m_settings.password.toUtf8();
    ftp::FtpResult stop;
    const int answer = repeatWhileAgain(
        wait, SSH_AUTH_AGAIN,
        [this, &password] { return ssh_userauth_password(m_session, nullptr, password.constData()); }, stop);
    password.fill('\0');
    return finishLogin(answer, stop, result);
}

ftp::FtpResult SshConnection::authenticate()
{
    if (!isConnected())
        return {ftp::kCodeFailure, QStringLiteral("426 Keine Verbindung")};
    if (m_busy > 0)
        return {ftp::kCodeFailure, QStringLiteral("426 Die Verbindung ist beschäftigt")};
    BusyScope busy(m_busy, [this] {
        if (m_dropped)
            freeSession();
    });
    ftp::FtpWait wait(waitContext(), m_dropped);

    ftp::FtpResult stop;
    int answer = repeatWhileAgain(
        wait, SSH_AUTH_AGAIN, [this] { return ssh_userauth_none(m_session, nullptr); }, stop);
    if (!stop.ok())
        return stop;
    if (answer == SSH_AUTH_SUCCESS) {
        display(QStringLiteral("< angemeldet"));
        m_authenticated = true;
        return ftp::FtpResult::success();
    }
    if (answer == SSH_AUTH_ERROR)
        return sessionFailure(QStringLiteral("Verbindung bei der Anmeldung unterbrochen"));

    using Method = Login (SshConnection::*)(ftp::FtpWait &, ftp::FtpResult &);
    struct Step
    {
        int method;
        bool wanted;
        Method run;
    };
    const QByteArray agentSocket = qgetenv("SSH_AUTH_SOCK");
    const bool havePassword = !m_settings.password.isEmpty();
    const Step steps[] = {
        {SSH_AUTH_METHOD_PUBLICKEY, m_settings.useAgent && !agentSocket.isEmpty(), &SshConnection::loginWithAgent},
        {SSH_AUTH_METHOD_PUBLICKEY, !m_settings.keyFile.isEmpty(), &SshConnection::loginWithKeyFile},
        // The password before keyboard-interactive: where a server offers both, that saves the
        // round trip of a refused attempt (PAM servers often refuse the interactive one).
        {SSH_AUTH_METHOD_PASSWORD, havePassword, &SshConnection::loginWithPassword},
        {SSH_AUTH_METHOD_INTERACTIVE, havePassword, &SshConnection::loginKeyboardInteractive},
    };
    int offered = ssh_userauth_list(m_session, nullptr);
    for (const Step &step : steps) {
        if (!step.wanted || !(offered & step.method))
            continue;
        ftp::FtpResult result;
        switch ((this->*step.run)(wait, result)) {
        case Login::Accepted:
            m_authenticated = true;
            return ftp::FtpResult::success();
        case Login::Failed:
            return result;
        case Login::Partial:
            offered = ssh_userauth_list(m_session, nullptr);
            break;
        case Login::Refused:
            break;
        }
    }
    return ftp::FtpResult::permanentFailure(530, QStringLiteral("530 Anmeldung fehlgeschlagen"));
}

std::unique_ptr<SftpTransport> SshConnection::openSftpChannel(ftp::FtpResult &result)
{
    if (!isConnected() || !m_authenticated) {
        result = {ftp::kCodeFailure, QStringLiteral("426 Nicht angemeldet")};
        return nullptr;
    }
    if (m_busy > 0 || m_transport) {
        result = {ftp::kCodeFailure, QStringLiteral("426 Die Verbindung ist beschäftigt")};
        return nullptr;
    }
    BusyScope busy(m_busy, [this] {
        if (m_dropped)
            freeSession();
    });
    ftp::FtpWait wait(waitContext(), m_dropped);
    ssh_channel channel = ssh_channel_new(m_session);
    if (!channel) {
        result = sessionFailure(QStringLiteral("Kein SSH-Kanal"));
        return nullptr;
    }
    ftp::FtpResult stop;
    int answer = repeatWhileAgain(wait, SSH_AGAIN, [channel] { return ssh_channel_open_session(channel); }, stop);
    if (stop.ok() && answer == SSH_OK)
        answer = repeatWhileAgain(
            wait, SSH_AGAIN, [channel] { return ssh_channel_request_subsystem(channel, "sftp"); }, stop);
    if (!stop.ok() || answer != SSH_OK) {
        result = stop.ok() ? sessionFailure(QStringLiteral("Der Server bietet kein SFTP an")) : stop;
        if (!m_dropped)
            ssh_channel_free(channel);
        return nullptr;
    }
    debug(QStringLiteral("* SFTP-Kanal geöffnet"));
    result = ftp::FtpResult::success();
    return std::make_unique<ChannelTransport>(*this, channel);
}

} // namespace loftwing::sftp
