// SOCKS 4, 4A and 5 against real servers (microsocks, Dante, and for 4A a server built on Perl's
// IO::Socket::Socks), and the FTP proxy (ftp-proxy) in front of a real FTP server. Each suite
// skips only when its server cannot start here.

#include "core/ftp/socksconnector.h"
#include "support/ftpproxyserver.h"
#include "support/socksservers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

using namespace loftwing;
using namespace loftwing::ftp;
using namespace loftwing::test;

namespace {

// Upper bound in milliseconds for the polling loops in readBytes and readReply; once it passes
// they return whatever has arrived, so a silent server shows up as a short or empty result rather
// than a hang.
constexpr int kReplyWaitMs = 3000;

// Serves as the SOCKS wait hook and runs inside the read loops, so the in-process EchoServer,
// which lives on this thread, can accept and answer while this thread waits on a socket.
void pumpEvents()
{
    QCoreApplication::processEvents();
}

// The target behind the proxy: greets every client with "hello\r\n" and then echoes what it
// gets. It listens on 127.0.0.1 and, where the machine has IPv6, on ::1 with the same port.
class EchoServer
{
public:
    EchoServer()
    {
        // Comes before any listener is set up, so the servers' signals have an application whose
        // events pumpEvents can process.
        ensureCoreApplication();
        m_ipv4.listen(QHostAddress::LocalHost);
        m_hasIpv6 = m_ipv6.listen(QHostAddress::LocalHostIPv6, m_ipv4.serverPort());
        for (QTcpServer *server : {&m_ipv4, &m_ipv6}) {
            // The inner loop drains every pending connection, because one newConnection signal can
            // stand for several queued clients.
            QObject::connect(server, &QTcpServer::newConnection, [server] {
                while (QTcpSocket *client = server->nextPendingConnection()) {
                    // The greeting is 7 bytes, which is exactly what expectDataBothWays reads
                    // first.
                    client->write("hello\r\n");
                    // With the socket as context object, the connection ends with the socket;
                    // whatever arrives goes straight back, so the echo can come in pieces.
                    QObject::connect(client, &QTcpSocket::readyRead, client,
                                     [client] { client->write(client->readAll()); });
                    // Sockets from nextPendingConnection are children of the server, so without
                    // this they would live until the listener goes away.
                    QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
                }
            });
        }
    }

    // Both listeners share this port, and tests pass it as the target port.
    quint16 port() const { return m_ipv4.serverPort(); }
    bool hasIpv6() const { return m_hasIpv6; }

private:
    QTcpServer m_ipv4;
    QTcpServer m_ipv6;
    bool m_hasIpv6 = false;
};

// Reads until the socket holds `expected` bytes or the wait runs out, letting the in-process
// servers work meanwhile.
QByteArray readBytes(QTcpSocket &socket, qsizetype expected)
{
    QElapsedTimer clock;
    clock.start();
    // Waits in 10 ms steps and processes events between them, because a plain blocking wait would
    // keep the echo server on this thread from ever writing.
    while (socket.bytesAvailable() < expected && clock.elapsed() < kReplyWaitMs) {
        pumpEvents();
        socket.waitForReadyRead(10);
    }
    // Returns at most expected bytes; after a timeout it returns fewer, so the caller's comparison
    // fails instead of blocking.
    return socket.read(expected);
}

SocksSettings socksSettings(SocksVersion version, const LaunchedServer &server, const QString &user = {},
                            const QString &password = {})
{
    SocksSettings settings;
    settings.version = version;
    settings.server = server.host();
    settings.port = server.port();
    settings.user = user;
    settings.password = password;
    return settings;
}

class SocksThroughRealServer : public testing::Test
{
protected:
    // A new echo server for each test, made here rather than as a plain member so that
    // ensureCoreApplication has run before any QTcpServer exists.
    void SetUp() override
    {
        ensureCoreApplication();
        m_echo = std::make_unique<EchoServer>();
        m_wait.abortFlag = &m_abort;
        m_wait.timeoutMs = 5000;
        // socksConnect waits on the socket during the handshake; this hook lets the echo server
        // accept the connection the SOCKS server opens to it.
        m_wait.waitHook = pumpEvents;
    }

    SocksResult tunnel(const SocksSettings &settings, const QString &targetHost, quint16 targetPort)
    {
        // The TCP connection goes to the SOCKS server, not to the target; socksConnect then runs
        // the handshake on this connected socket.
        m_socket.connectToHost(settings.server, settings.port);
        if (!m_socket.waitForConnected(2000)) {
            ADD_FAILURE() << "no connection to the SOCKS server: " << m_socket.errorString().toStdString();
            // ADD_FAILURE records the failure without ending the test, and the caller gets a
            // default-constructed result.
            return {};
        }
        return socksConnect(m_socket, settings, targetHost, targetPort, m_wait);
    }

    // Through the tunnel: the target's greeting arrives, and what we send comes back.
    void expectDataBothWays()
    {
        // An ASSERT in a helper returns only from the helper, so the test body continues after a
        // failed check.
        ASSERT_EQ(m_socket.state(), QAbstractSocket::ConnectedState);
        EXPECT_EQ(readBytes(m_socket, 7), QByteArray("hello\r\n"));
        // Non-ASCII text plus 20000 filler bytes, enough that the echo may come back in several
        // reads; readBytes waits for the full length.
        const QByteArray payload = QByteArray("Loftwing über SOCKS\r\n") + QByteArray(20000, 'x');
        m_socket.write(payload);
        EXPECT_EQ(readBytes(m_socket, payload.size()), payload);
    }

    void expectTunnel(const LaunchedServer &server, const SocksSettings &settings, const QString &targetHost)
    {
        // The target port is always the echo server's; targetHost alone decides how the
        // destination is named to the proxy.
        const SocksResult result = tunnel(settings, targetHost, m_echo->port());
        // The SOCKS server's own output is added to the message, since the cause of a failed
        // handshake often shows only there.
        ASSERT_TRUE(result.ok) << result.errorCode << " " << result.errorText.toStdString() << "\n"
                               << server.output().toStdString();
        expectDataBothWays();
    }

    std::unique_ptr<EchoServer> m_echo;
    QTcpSocket m_socket;
    AbortFlag m_abort;
    WaitContext m_wait;
};

// --- microsocks: SOCKS 5 ---

class MicrosocksTest : public SocksThroughRealServer
{
protected:
    // Both servers start once for the whole suite and are shared by its tests; the failure strings
    // are kept so each test can skip on its own instead of the suite failing; the second server
    // starts with the user and password that the credential tests send.
    static void SetUpTestSuite()
    {
        s_open = std::make_unique<MicrosocksServer>();
        s_openFailure = s_open->start();
        s_withUser = std::make_unique<MicrosocksServer>();
        s_withUserFailure = s_withUser->start(QStringLiteral("anna"), QStringLiteral("geheim"));
    }
    // Resetting the pointers stops the servers after the suite's last test.
    static void TearDownTestSuite()
    {
        s_open.reset();
        s_withUser.reset();
    }

    static std::unique_ptr<MicrosocksServer> s_open;
    static std::unique_ptr<MicrosocksServer> s_withUser;
    static QString s_openFailure;
    static QString s_withUserFailure;
};

// Out-of-class definitions of the static members declared in the fixture.
std::unique_ptr<MicrosocksServer> MicrosocksTest::s_open;
std::unique_ptr<MicrosocksServer> MicrosocksTest::s_withUser;
QString MicrosocksTest::s_openFailure;
QString MicrosocksTest::s_withUserFailure;

// The do/while(false) makes the macro one statement; GTEST_SKIP returns from the enclosing
// function, so the macro belongs directly in a test body.
#define SKIP_UNLESS_STARTED(failure)                                                                                   \
    do {                                                                                                               \
        if (!(failure).isEmpty())                                                                                      \
            GTEST_SKIP() << (failure).toStdString();                                                                   \
    } while (false)

TEST_F(MicrosocksTest, Socks5WithoutUser)
{
    SKIP_UNLESS_STARTED(s_openFailure);
    expectTunnel(*s_open, socksSettings(SocksVersion::Socks5, *s_open), QStringLiteral("127.0.0.1"));
}

// Credentials are set but the no-authentication version is chosen, and the open server must still
// let the tunnel through.
TEST_F(MicrosocksTest, Socks5NoAuthWithAUserSet)
{
    SKIP_UNLESS_STARTED(s_openFailure);
    expectTunnel(*s_open, socksSettings(SocksVersion::Socks5NoAuth, *s_open, "anna", "geheim"),
                 QStringLiteral("127.0.0.1"));
}

// The name is handed to the SOCKS server, which resolves it to a loopback listener.
TEST_F(MicrosocksTest, Socks5WithDomainName)
{
    SKIP_UNLESS_STARTED(s_openFailure);
    expectTunnel(*s_open, socksSettings(SocksVersion::Socks5, *s_open), QStringLiteral("localhost"));
}

// The IPv6 literal can only reach the target when the echo server managed to listen on ::1.
TEST_F(MicrosocksTest, Socks5ToIpv6Literal)
{
    SKIP_UNLESS_STARTED(s_openFailure);
    if (!m_echo->hasIpv6())
        GTEST_SKIP() << "this machine has no IPv6 loopback";
    expectTunnel(*s_open, socksSettings(SocksVersion::Socks5, *s_open), QStringLiteral("::1"));
}

// The user and password here must match the ones the second server was started with.
TEST_F(MicrosocksTest, Socks5WithUserAndPassword)
{
    SKIP_UNLESS_STARTED(s_withUserFailure);
    expectTunnel(*s_withUser, socksSettings(SocksVersion::Socks5, *s_withUser, "anna", "geheim"),
                 QStringLiteral("127.0.0.1"));
}

// Beyond the error code, the error text must not repeat the wrong password.
TEST_F(MicrosocksTest, WrongPasswordGives20015)
{
    SKIP_UNLESS_STARTED(s_withUserFailure);
    const SocksResult result =
        tunnel(socksSettings(SocksVersion::Socks5, *s_withUser, "anna", "falsch"), "127.0.0.1", m_echo->port());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorCode, 20015);
    EXPECT_FALSE(result.errorText.contains("falsch"));
}

// Asking for no authentication from a server that needs a user ends with the same error code as a
// wrong password.
TEST_F(MicrosocksTest, MissingUserGives20015)
{
    SKIP_UNLESS_STARTED(s_withUserFailure);
    const SocksResult result =
        tunnel(socksSettings(SocksVersion::Socks5NoAuth, *s_withUser, "anna", "geheim"), "127.0.0.1", m_echo->port());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorCode, 20015);
}

// freeTcpPort supplies a port that nothing listens on, so the SOCKS server's onward connection
// fails and the client must report refusal.
TEST_F(MicrosocksTest, ClosedTargetPortIsRefused)
{
    SKIP_UNLESS_STARTED(s_openFailure);
    const SocksResult result = tunnel(socksSettings(SocksVersion::Socks5, *s_open), "127.0.0.1", freeTcpPort());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorCode, 10061) << result.errorText.toStdString();
}

// --- Dante: SOCKS 4, 4A and 5 ---

class DanteTest : public SocksThroughRealServer
{
protected:
    // A second Dante instance demands username authentication; the first accepts anyone.
    static void SetUpTestSuite()
    {
        s_open = std::make_unique<DanteServer>();
        s_openFailure = s_open->start();
        s_withUser = std::make_unique<DanteServer>();
        s_withUserFailure = s_withUser->start(DanteServer::Authentication::Username);
    }
    static void TearDownTestSuite()
    {
        s_open.reset();
        s_withUser.reset();
    }

    static std::unique_ptr<DanteServer> s_open;
    static std::unique_ptr<DanteServer> s_withUser;
    static QString s_openFailure;
    static QString s_withUserFailure;
};

std::unique_ptr<DanteServer> DanteTest::s_open;
std::unique_ptr<DanteServer> DanteTest::s_withUser;
QString DanteTest::s_openFailure;
QString DanteTest::s_withUserFailure;

TEST_F(DanteTest, Socks4)
{
    SKIP_UNLESS_STARTED(s_openFailure);
    expectTunnel(*s_open, socksSettings(SocksVersion::Socks4, *s_open, "anna"), QStringLiteral("127.0.0.1"));
}

// SOCKS 4 carries only an IPv4 address, so the name has to be resolved before the request goes
// out.
TEST_F(DanteTest, Socks4LooksUpTheName)
{
    SKIP_UNLESS_STARTED(s_openFailure);
    expectTunnel(*s_open, socksSettings(SocksVersion::Socks4, *s_open), QStringLiteral("localhost"));
}

TEST_F(DanteTest, Socks5WithoutUser)
{
    SKIP_UNLESS_STARTED(s_openFailure);
    expectTunnel(*s_open, socksSettings(SocksVersion::Socks5, *s_open), QStringLiteral("127.0.0.1"));
}

TEST_F(DanteTest, Socks5WithDomainName)
{
    SKIP_UNLESS_STARTED(s_openFailure);
    expectTunnel(*s_open, socksSettings(SocksVersion::Socks5, *s_open), QStringLiteral("localhost"));
}

// As with microsocks, credentials are set, yet the no-authentication version must pass the open
// server.
TEST_F(DanteTest, Socks5NoAuth)
{
    SKIP_UNLESS_STARTED(s_openFailure);
    expectTunnel(*s_open, socksSettings(SocksVersion::Socks5NoAuth, *s_open, "anna", "geheim"),
                 QStringLiteral("127.0.0.1"));
}

// Refusal of the onward connection must give the same error code under SOCKS 4 as under SOCKS 5.
TEST_F(DanteTest, Socks4ClosedTargetPortIsRefused)
{
    SKIP_UNLESS_STARTED(s_openFailure);
    const SocksResult result = tunnel(socksSettings(SocksVersion::Socks4, *s_open), "127.0.0.1", freeTcpPort());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorCode, 10061) << result.errorText.toStdString();
}

TEST_F(DanteTest, Socks5ClosedTargetPortIsRefused)
{
    SKIP_UNLESS_STARTED(s_openFailure);
    const SocksResult result = tunnel(socksSettings(SocksVersion::Socks5, *s_open), "127.0.0.1", freeTcpPort());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorCode, 10061) << result.errorText.toStdString();
}

TEST_F(DanteTest, Socks5WrongPasswordGives20015)
{
    // Dante checks users against the system's accounts; no test account has this password.
    SKIP_UNLESS_STARTED(s_withUserFailure);
    const SocksResult result = tunnel(socksSettings(SocksVersion::Socks5, *s_withUser, "nobody", "kein-passwort"),
                                      "127.0.0.1", m_echo->port());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorCode, 20015) << result.errorText.toStdString();
    EXPECT_FALSE(result.errorText.contains("kein-passwort"));
}

// --- SOCKS 4A, which Dante does not speak: the IO::Socket::Socks server ---

class Socks4ATest : public SocksThroughRealServer
{
protected:
    // This single server covers SOCKS 4A and also answers plain SOCKS 4 requests.
    static void SetUpTestSuite()
    {
        s_server = std::make_unique<PerlSocks4Server>();
        s_failure = s_server->start();
    }
    static void TearDownTestSuite() { s_server.reset(); }

    static std::unique_ptr<PerlSocks4Server> s_server;
    static QString s_failure;
};

std::unique_ptr<PerlSocks4Server> Socks4ATest::s_server;
QString Socks4ATest::s_failure;

// Under SOCKS 4A the name itself is sent and the server does the lookup.
TEST_F(Socks4ATest, ServerLooksUpTheName)
{
    SKIP_UNLESS_STARTED(s_failure);
    expectTunnel(*s_server, socksSettings(SocksVersion::Socks4A, *s_server), QStringLiteral("localhost"));
}

TEST_F(Socks4ATest, Socks4WithAddress)
{
    SKIP_UNLESS_STARTED(s_failure);
    expectTunnel(*s_server, socksSettings(SocksVersion::Socks4, *s_server, "anna"), QStringLiteral("127.0.0.1"));
}

// Names under .invalid are reserved and never resolve, so the server's lookup fails and the client
// must report refusal.
TEST_F(Socks4ATest, UnknownNameIsRefused)
{
    SKIP_UNLESS_STARTED(s_failure);
    const SocksResult result = tunnel(socksSettings(SocksVersion::Socks4A, *s_server), "name.invalid", m_echo->port());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorCode, 10061) << result.errorText.toStdString();
}

// --- ftp-proxy in front of pyftpdlib ---

// pyftpdlib with its default anonymous, read-only login, serving an empty temporary folder.
class PlainFtpServer : public LaunchedServer
{
public:
    // The launcher fills in "{port}" with the port it chose, as the exit-code test below confirms;
    // "-d" serves the launcher's work folder.
    QString start()
    {
        return launch(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"), host(),
                       QStringLiteral("-p"), QStringLiteral("{port}"), QStringLiteral("-d"), workFolder()});
    }
};

// Reads one complete FTP reply (the last line of a multi-line reply starts with "NNN ").
QByteArray readReply(QTcpSocket &socket)
{
    QByteArray reply;
    QElapsedTimer clock;
    clock.start();
    // A reply ends at the first line whose fourth character is a space; lines of the form "NNN-"
    // keep a multi-line reply going, and a timeout returns the lines gathered so far.
    while (clock.elapsed() < kReplyWaitMs) {
        while (socket.canReadLine()) {
            const QByteArray line = socket.readLine();
            reply += line;
            if (line.size() >= 4 && line.at(3) == ' ')
                return reply;
        }
        socket.waitForReadyRead(10);
    }
    return reply;
}

// The proxy is told its destination through the user name; both servers skip the test on their own
// if they cannot start.
TEST(FtpProxyTest, MagicUserReachesTheNamedServer)
{
    ensureCoreApplication();
    PlainFtpServer ftp;
    const QString ftpFailure = ftp.start();
    SKIP_UNLESS_STARTED(ftpFailure);
    FtpProxyServer proxy;
    const QString proxyFailure = proxy.start();
    SKIP_UNLESS_STARTED(proxyFailure);

    QTcpSocket control;
    control.connectToHost(proxy.host(), proxy.port());
    ASSERT_TRUE(control.waitForConnected(2000)) << control.errorString().toStdString();
    EXPECT_TRUE(readReply(control).startsWith("220 ")) << proxy.log().toStdString();

    // The part after "@" names the real FTP server and port that the proxy should connect to.
    control.write("USER anonymous@127.0.0.1:" + QByteArray::number(ftp.port()) + "\r\n");
    const QByteArray userReply = readReply(control);
    // Either code counts, since the server may ask for a password or may log the anonymous user in
    // at once.
    EXPECT_TRUE(userReply.startsWith("331 ") || userReply.startsWith("230 "))
        << userReply.toStdString() << proxy.log().toStdString();

    control.write("PASS loftwing@example.org\r\n");
    const QByteArray passReply = readReply(control);
    EXPECT_TRUE(passReply.startsWith("230 ")) << passReply.toStdString();

    // Passive mode through the proxy: the proxy names itself as the data address.
    control.write("PASV\r\n");
    const QByteArray pasvReply = readReply(control);
    EXPECT_TRUE(pasvReply.startsWith("227 ")) << pasvReply.toStdString();
    // The address in the reply must be the proxy's own, so data connections also go through it.
    EXPECT_TRUE(pasvReply.contains("(127,0,0,1,")) << pasvReply.toStdString();

    control.write("QUIT\r\n");
    EXPECT_TRUE(readReply(control).startsWith("221"));
    // The proxy's log must show that it really connected to the pyftpdlib port named in USER.
    EXPECT_TRUE(proxy.log().contains("dest 127.0.0.1:" + QString::number(ftp.port()))) << proxy.log().toStdString();
}

// --- the launchers' own failure messages ---

class ProgramLauncher : public LaunchedServer
{
public:
    // Makes the protected launch callable, so the launcher's failure messages can be tested
    // without a real server.
    QString start(const QString &program, const QStringList &arguments) { return launch(program, arguments); }
};

TEST(LaunchedServerTest, MissingProgramCannotStart)
{
    ProgramLauncher launcher;
    EXPECT_EQ(launcher.start(QStringLiteral("loftwing-no-such-server"), {}),
              QStringLiteral("cannot start: loftwing-no-such-server is not installed"));
    EXPECT_FALSE(launcher.isRunning());
}

// sh prints a line containing the port and exits with code 3 at once; the message must report both
// the exit code and that output with "{port}" filled in.
TEST(LaunchedServerTest, ProgramEndingAtOnceCannotStartAndSaysWhy)
{
    ProgramLauncher launcher;
    const QString failure = launcher.start(
        QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo bad config on port {port}; exit 3")});
    EXPECT_TRUE(failure.startsWith(QStringLiteral("cannot start: "))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("exit code 3"))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("bad config on port ") + QString::number(launcher.port())))
        << failure.toStdString();
}

// After stop, a connection attempt within 500 ms must fail, which shows that the port is no longer
// served.
TEST(LaunchedServerTest, StopEndsTheServer)
{
    MicrosocksServer server;
    const QString failure = server.start();
    SKIP_UNLESS_STARTED(failure);
    EXPECT_TRUE(server.isRunning());
    server.stop();
    EXPECT_FALSE(server.isRunning());
    QTcpSocket socket;
    socket.connectToHost(server.host(), server.port());
    EXPECT_FALSE(socket.waitForConnected(500));
}

} // namespace
