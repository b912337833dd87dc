#include "core/ftp/socksconnector.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <vector>

using namespace loftwing;
using namespace loftwing::ftp;

namespace {

QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "loftwing_unit_tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *instance =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv); // lives to the end
    return instance ? *instance : *QCoreApplication::instance();
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int value : values)
        result.append(char(value));
    return result;
}

// One step of a scripted SOCKS server: once it has received `expect` more bytes it sends
// `reply`, then closes the connection when `close` is set. A step with expect 0 happens at once.
// With trickleMs the reply goes out one byte at a time, trickleMs apart.
struct Step
{
    int expect = 0;
    QByteArray reply;
    bool close = false;
    int trickleMs = 0;
};

// A SOCKS server on 127.0.0.1 that plays a script and keeps every byte the client sent. It runs
// in this thread, driven by the wait hook of the code under test.
class ScriptedSocksServer
{
public:
    explicit ScriptedSocksServer(std::vector<Step> steps)
        : m_steps(std::move(steps))
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            m_client = m_server.nextPendingConnection();
            QObject::connect(m_client, &QTcpSocket::readyRead, [this] {
                m_received += m_client->readAll();
                play();
            });
            play();
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    QByteArray received() const { return m_received; }

private:
    void play()
    {
        while (m_next < m_steps.size()) {
            const Step &step = m_steps[m_next];
            if (m_received.size() - m_consumed < step.expect)
                return;
            m_consumed += step.expect;
            ++m_next;
            if (step.trickleMs > 0) {
                QTcpSocket *client = m_client;
                for (qsizetype i = 0; i < step.reply.size(); ++i) {
                    QTimer::singleShot(step.trickleMs * int(i + 1), client, [client, byte = step.reply.mid(i, 1)] {
                        client->write(byte);
                        client->flush();
                    });
                }
            } else if (!step.reply.isEmpty()) {
                m_client->write(step.reply);
                m_client->flush();
            }
            if (step.close) {
                m_client->disconnectFromHost();
                return;
            }
        }
    }

    QTcpServer m_server;
    QTcpSocket *m_client = nullptr;
    std::vector<Step> m_steps;
    size_t m_next = 0;
    qsizetype m_consumed = 0;
    QByteArray m_received;
};

class SocksConnectorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        application();
        m_wait.abortFlag = &m_abort;
        m_wait.timeoutMs = 2000;
        m_wait.waitHook = [this] {
            ++m_hookCalls;
            QCoreApplication::processEvents();
            if (m_onHook)
                m_onHook();
        };
    }

    SocksResult connectThrough(ScriptedSocksServer &server, const SocksSettings &settings, const QString &host,
                               quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, server.port());
        EXPECT_TRUE(m_socket.waitForConnected(2000));
        return socksConnect(m_socket, settings, host, port, m_wait);
    }

    static SocksSettings settings(SocksVersion version, const QString &user = {}, const QString &password = {})
    {
        SocksSettings s;
        s.version = version;
        s.server = QStringLiteral("127.0.0.1");
        s.user = user;
        s.password = password;
        return s;
    }

    QTcpSocket m_socket;
    AbortFlag m_abort;
    WaitContext m_wait;
    int m_hookCalls = 0;
    std::function<void()> m_onHook;
};

// Success replies: SOCKS 4 granted, SOCKS 5 succeeded with an IPv4 bound address.
const QByteArray kSocks4Granted = bytes({0, 90, 0, 0, 0, 0, 0, 0});
const QByteArray kSocks5Bound = bytes({5, 0, 0, 1, 127, 0, 0, 1, 0x1F, 0x90});

TEST_F(SocksConnectorTest, Socks4SendsTheAddressAndUser)
{
    ScriptedSocksServer server({{8 + 4 + 1, kSocks4Granted}});
    const SocksResult result =
        connectThrough(server, settings(SocksVersion::Socks4, "anna"), QStringLiteral("192.0.2.7"), 21);
    EXPECT_TRUE(result.ok) << qPrintable(result.errorText);
    EXPECT_EQ(result.errorCode, 0);
    EXPECT_EQ(server.received(), bytes({4, 1, 0, 21, 192, 0, 2, 7}) + "anna" + bytes({0}));
    EXPECT_EQ(m_socket.state(), QAbstractSocket::ConnectedState);
}

TEST_F(SocksConnectorTest, Socks4LooksUpTheNameItself)
{
    ScriptedSocksServer server({{9, kSocks4Granted}});
    const SocksResult result =
        connectThrough(server, settings(SocksVersion::Socks4), QStringLiteral("localhost"), 0x1234);
    EXPECT_TRUE(result.ok) << qPrintable(result.errorText);
    EXPECT_EQ(server.received(), bytes({4, 1, 0x12, 0x34, 127, 0, 0, 1, 0}));
}

TEST_F(SocksConnectorTest, Socks4ARefusedByTheServer)
{
    ScriptedSocksServer server({{9 + 16, bytes({0, 91, 0, 0, 0, 0, 0, 0}), true}});
    const SocksResult result =
        connectThrough(server, settings(SocksVersion::Socks4A), QStringLiteral("ftp.example.org"), 21);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorCode, 10061);
    EXPECT_TRUE(result.errorText.contains("ftp.example.org:21")) << qPrintable(result.errorText);
    EXPECT_EQ(server.received(), bytes({4, 1, 0, 21, 0, 0, 0, 1, 0}) + "ftp.example.org" + bytes({0}));
    EXPECT_EQ(m_socket.state(), QAbstractSocket::UnconnectedState);
}

TEST_F(SocksConnectorTest, Socks4ASendsAnAddressAsAddress)
{
    ScriptedSocksServer server({{9, kSocks4Granted}});
    const SocksResult result = connectThrough(server, settings(SocksVersion::Socks4A), QStringLiteral("10.1.2.3"), 21);
    EXPECT_TRUE(result.ok) << qPrintable(result.errorText);
    EXPECT_EQ(server.received(), bytes({4, 1, 0, 21, 10, 1, 2, 3, 0}));
}

TEST_F(SocksConnectorTest, Socks4CannotReachIpv6)
{
    ScriptedSocksServer server({});
    const SocksResult result = connectThrough(server, settings(SocksVersion::Socks4), QStringLiteral("::1"), 21);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorCode, 10047);
    EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(SocksConnectorTest, Socks5WithoutUserOffersNoAuthenticationAndSendsTheName)
{
    ScriptedSocksServer server({{3, bytes({5, 0})}, {7 + 11, kSocks5Bound}});
    const SocksResult result =
        connectThrough(server, settings(SocksVersion::Socks5), QStringLiteral("example.org"), 21);
    EXPECT_TRUE(result.ok) << qPrintable(result.errorText);
    EXPECT_EQ(server.received(), bytes({5, 1, 0}) + bytes({5, 1, 0, 3, 11}) + "example.org" + bytes({0, 21}));
}

TEST_F(SocksConnectorTest, Socks5WithUserAuthenticates)
{
    ScriptedSocksServer server({{4, bytes({5, 2})}, {1 + 1 + 4 + 1 + 6, bytes({1, 0})}, {10, kSocks5Bound}});
    const SocksResult result =
        connectThrough(server, settings(SocksVersion::Socks5, "anna", "geheim"), QStringLiteral("127.0.0.1"), 2121);
    EXPECT_TRUE(result.ok) << qPrintable(result.errorText);
    EXPECT_EQ(server.received(),
              bytes({5, 2, 0, 2}) + bytes({1, 4}) + "anna" + bytes({6}) + "geheim" +
                  bytes({5, 1, 0, 1, 127, 0, 0, 1, 0x08, 0x49}));
}

TEST_F(SocksConnectorTest, Socks5WithUserAcceptsServerWithoutAuthentication)
{
    ScriptedSocksServer server({{4, bytes({5, 0})}, {10, kSocks5Bound}});
    const SocksResult result =
        connectThrough(server, settings(SocksVersion::Socks5, "anna", "geheim"), QStringLiteral("127.0.0.1"), 21);
    EXPECT_TRUE(result.ok) << qPrintable(result.errorText);
    EXPECT_EQ(server.received(), bytes({5, 2, 0, 2}) + bytes({5, 1, 0, 1, 127, 0, 0, 1, 0, 21}));
}

TEST_F(SocksConnectorTest, Socks5NoAuthNeverOffersTheUser)
{
    ScriptedSocksServer server({{3, bytes({5, 0})}, {10, kSocks5Bound}});
    const SocksResult result =
        connectThrough(server, settings(SocksVersion::Socks5NoAuth, "anna", "geheim"), QStringLiteral("127.0.0.1"), 21);
    EXPECT_TRUE(result.ok) << qPrintable(result.errorText);
    EXPECT_EQ(server.received(), bytes({5, 1, 0}) + bytes({5, 1, 0, 1, 127, 0, 0, 1, 0, 21}));
    EXPECT_FALSE(server.received().contains("geheim"));
}

TEST_F(SocksConnectorTest, Socks5SendsIpv6Literals)
{
    const QByteArray boundIpv6 = bytes({5, 0, 0, 4}) + QByteArray(15, '\0') + bytes({1, 0, 21});
    ScriptedSocksServer server({{3, bytes({5, 0})}, {22, boundIpv6}});
    const SocksResult result =
        connectThrough(server, settings(SocksVersion::Socks5), QStringLiteral("[2001:db8::7]"), 21);
    EXPECT_TRUE(result.ok) << qPrintable(result.errorText);
    EXPECT_EQ(server.received(),
              bytes({5, 1, 0}) + bytes({5, 1, 0, 4, 0x20, 0x01, 0x0d, 0xb8}) + QByteArray(11, '\0') +
                  bytes({7, 0, 21}));
}

TEST_F(SocksConnectorTest, Socks5LeavesTheTargetsFirstBytesInTheSocket)
{
    // A bound address given as a name, and the FTP greeting in the same packet as the reply.
    const QByteArray reply = bytes({5, 0, 0, 3, 4}) + "host" + bytes({0, 21}) + "220 Hallo\r\n";
    ScriptedSocksServer server({{3, bytes({5, 0})}, {10, reply}});
    const SocksResult result = connectThrough(server, settings(SocksVersion::Socks5), QStringLiteral("127.0.0.1"), 21);
    ASSERT_TRUE(result.ok) << qPrintable(result.errorText);
    EXPECT_EQ(m_socket.readAll(), QByteArray("220 Hallo\r\n"));
}

TEST_F(SocksConnectorTest, Socks5WrongPasswordGives20015WithoutThePassword)
{
    ScriptedSocksServer server({{4, bytes({5, 2})}, {13, bytes({1, 1}), true}});
    const SocksResult result =
        connectThrough(server, settings(SocksVersion::Socks5, "anna", "geheim"), QStringLiteral("127.0.0.1"), 21);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorCode, 20015);
    EXPECT_FALSE(result.errorText.contains("geheim"));
}

TEST_F(SocksConnectorTest, Socks5ServerClosingAfterTheCredentialsGives20015)
{
    ScriptedSocksServer server({{4, bytes({5, 2})}, {13, {}, true}});
    const SocksResult result =
        connectThrough(server, settings(SocksVersion::Socks5, "anna", "geheim"), QStringLiteral("127.0.0.1"), 21);
    EXPECT_EQ(result.errorCode, 20015);
}

TEST_F(SocksConnectorTest, Socks5ServerWantingAUserWeDoNotHaveGives20015)
{
    ScriptedSocksServer server({{3, bytes({5, 0xFF}), true}});
    const SocksResult result = connectThrough(server, settings(SocksVersion::Socks5), QStringLiteral("127.0.0.1"), 21);
    EXPECT_EQ(result.errorCode, 20015);
}

struct ReplyCodeCase
{
    int reply;
    int expected;
};

class Socks5ReplyCodeTest : public SocksConnectorTest, public testing::WithParamInterface<ReplyCodeCase>
{ };

TEST_P(Socks5ReplyCodeTest, MapsToWinsockNumbers)
{
    const QByteArray failure = bytes({5, GetParam().reply, 0, 1, 0, 0, 0, 0, 0, 0});
    ScriptedSocksServer server({{3, bytes({5, 0})}, {10, failure, true}});
    const SocksResult result = connectThrough(server, settings(SocksVersion::Socks5), QStringLiteral("127.0.0.1"), 21);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorCode, GetParam().expected);
    EXPECT_TRUE(result.errorText.contains("127.0.0.1:21")) << qPrintable(result.errorText);
}

INSTANTIATE_TEST_SUITE_P(Replies, Socks5ReplyCodeTest,
                         testing::Values(ReplyCodeCase{1, 10061}, ReplyCodeCase{2, 10061}, ReplyCodeCase{3, 10051},
                                         ReplyCodeCase{4, 10065}, ReplyCodeCase{5, 10061}, ReplyCodeCase{6, 10060},
                                         ReplyCodeCase{7, 10042}, ReplyCodeCase{8, 10047}, ReplyCodeCase{9, 10061}));

TEST_F(SocksConnectorTest, NotASocksServer)
{
    ScriptedSocksServer server({{0, "220 FTP\r\n"}});
    const SocksResult result = connectThrough(server, settings(SocksVersion::Socks5), QStringLiteral("127.0.0.1"), 21);
    EXPECT_EQ(result.errorCode, 10053);
}

TEST_F(SocksConnectorTest, ServerClosingWithoutReplyGivesReset)
{
    ScriptedSocksServer server({{9, {}, true}});
    const SocksResult result = connectThrough(server, settings(SocksVersion::Socks4), QStringLiteral("127.0.0.1"), 21);
    EXPECT_EQ(result.errorCode, 10054);
}

TEST_F(SocksConnectorTest, SilentServerTimesOutWhileTheHookRuns)
{
    ScriptedSocksServer server({});
    m_wait.timeoutMs = 300;
    QElapsedTimer clock;
    clock.start();
    const SocksResult result = connectThrough(server, settings(SocksVersion::Socks5), QStringLiteral("127.0.0.1"), 21);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorCode, 10060);
    EXPECT_GE(clock.elapsed(), 280);
    EXPECT_LT(clock.elapsed(), 1500);
    // Slices of at most 10 ms: about 30 hook calls in 300 ms, allowing for a slow machine.
    EXPECT_GE(m_hookCalls, 10);
    EXPECT_EQ(m_socket.state(), QAbstractSocket::UnconnectedState);
}

TEST_F(SocksConnectorTest, TrickledReplyRestartsTheTimeout)
{
    // Each byte of the method choice comes within the timeout, both together take longer.
    ScriptedSocksServer server({{3, bytes({5, 0}), false, 250}, {10, kSocks5Bound}});
    m_wait.timeoutMs = 400;
    QElapsedTimer clock;
    clock.start();
    const SocksResult result = connectThrough(server, settings(SocksVersion::Socks5), QStringLiteral("127.0.0.1"), 21);
    EXPECT_TRUE(result.ok) << qPrintable(result.errorText);
    EXPECT_GE(clock.elapsed(), 480);
}

TEST_F(SocksConnectorTest, AbortEndsTheWaitWith427)
{
    ScriptedSocksServer server({});
    m_onHook = [this] {
        if (m_hookCalls == 5)
            m_abort.set();
    };
    const SocksResult result = connectThrough(server, settings(SocksVersion::Socks5), QStringLiteral("127.0.0.1"), 21);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorCode, 427);
    EXPECT_LT(m_hookCalls, 10);
}

TEST_F(SocksConnectorTest, AbortSetBeforehandSendsNothing)
{
    ScriptedSocksServer server({});
    m_abort.set();
    const SocksResult result = connectThrough(server, settings(SocksVersion::Socks5), QStringLiteral("127.0.0.1"), 21);
    EXPECT_EQ(result.errorCode, 427);
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(SocksConnectorTest, UnconnectedSocketFails)
{
    const SocksResult result =
        socksConnect(m_socket, settings(SocksVersion::Socks5), QStringLiteral("127.0.0.1"), 21, m_wait);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorCode, 10057);
}

TEST_F(SocksConnectorTest, OverlongPasswordIsRefusedBeforeSending)
{
    ScriptedSocksServer server({{4, bytes({5, 2})}});
    const SocksResult result = connectThrough(server, settings(SocksVersion::Socks5, "anna", QString(256, 'x')),
                                              QStringLiteral("127.0.0.1"), 21);
    EXPECT_EQ(result.errorCode, 10014);
    QCoreApplication::processEvents();
    EXPECT_EQ(server.received(), bytes({5, 2, 0, 2}));
}

} // namespace
