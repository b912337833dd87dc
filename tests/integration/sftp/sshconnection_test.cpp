// SshConnection against a real OpenSSH sshd: the host key check with the known-hosts file, each
// login method, the waits' exits and the "sftp" channel. The tests skip when sshd cannot start.

#include "core/base/abortflag.h"
#include "core/sftp/knownhosts.h"
#include "core/sftp/sshconnection.h"
#include "support/filemodes.h"
#include "support/socksservers.h"
#include "support/sshagent.h"
#include "support/sshdserver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>

#include <optional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace loftwing;
using namespace loftwing::sftp;
using namespace loftwing::test;

namespace {

class ScriptedTrust : public HostKeyTrust
{
public:
    explicit ScriptedTrust(bool answer)
        : m_answer(answer)
    {
    }
    bool trustHostKey(const HostKeyInfo &key) override
    {
        m_asked.append(key);
        return m_answer;
    }
    QList<HostKeyInfo> m_asked;

private:
    bool m_answer;
};

// "SHA256:..." of a public key file, as ssh-keygen prints it.
QString fingerprintOf(const QString &publicKeyFile)
{
    QString output;
    const QString error = runTool(QStringLiteral("ssh-keygen"), {QStringLiteral("-lf"), publicKeyFile}, &output);
    return error.isEmpty() ? output.section(QLatin1Char(' '), 1, 1) : error;
}

// The "type base64" part of a public key file.
QByteArray keyOf(const QString &publicKeyFile)
{
    QFile file(publicKeyFile);
    file.open(QIODevice::ReadOnly);
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    return fields.size() >= 2 ? fields.at(0) + ' ' + fields.at(1) : QByteArray();
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot).size());
}

// A SOCKS 5 server for one client that waits for the target's first line and sends it in the
// same packet as its reply, as a busy proxy may: the client reads the target's bytes together
// with the end of the handshake. Then it relays both ways until one side closes.
class EagerSocksServer
{
public:
    explicit EagerSocksServer(quint16 targetPort)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 1);
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, targetPort] { serve(targetPort); });
    }
    ~EagerSocksServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }

private:
    static bool readExactly(int descriptor, char *buffer, size_t count)
    {
        return ::recv(descriptor, buffer, count, MSG_WAITALL) == ssize_t(count);
    }

    void serve(quint16 targetPort)
    {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        char buffer[65536];
        // Greeting "05 01 00", then "05 01 00 01 <IPv4> <port>".
        if (readExactly(client, buffer, 3) && ::send(client, "\x05\x00", 2, 0) == 2 && readExactly(client, buffer, 10)) {
            const int target = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(targetPort);
            QByteArray reply("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x16", 10);
            if (::connect(target, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
                while (!reply.endsWith('\n')) {
                    const ssize_t read = ::recv(target, buffer, sizeof buffer, 0);
                    if (read <= 0)
                        break;
                    reply.append(buffer, read);
                }
                ::send(client, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
                relay(client, target, buffer, sizeof buffer);
            }
            ::close(target);
        }
        ::close(client);
    }

    static void relay(int client, int target, char *buffer, size_t size)
    {
        pollfd entries[2] = {{client, POLLIN, 0}, {target, POLLIN, 0}};
        while (::poll(entries, 2, 5000) > 0) {
            for (int i = 0; i < 2; ++i) {
                if (!entries[i].revents)
                    continue;
                const ssize_t read = ::recv(entries[i].fd, buffer, size, 0);
                if (read <= 0 || ::send(entries[1 - i].fd, buffer, size_t(read), MSG_NOSIGNAL) != read)
                    return;
            }
        }
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};

class SshConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureCoreApplication();
        ASSERT_TRUE(m_folder.isValid());
        m_connection.setLineSinks([this](const QString &line) { m_lines << line; },
                                  [this](const QString &line) { m_debugLines << line; });
        m_connection.setWaitContext({&m_abort, {}, 10000});
    }

    void TearDown() override
    {
        // No line of the session log may hold a secret.
        for (const QString &secret : m_secrets)
            for (const QString &line : m_lines + m_debugLines)
                EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    }

    // Starts the server; the reason when it cannot run here.
    QString startServer(const SshdServer::Options &options = {})
    {
        const QString error = m_server.start(options);
        if (error.isEmpty() && !m_server.password().isEmpty())
            m_secrets << m_server.password();
        return error;
    }

    SshSettings settings() const
    {
        SshSettings settings;
        settings.hostName = m_server.host();
        settings.port = m_server.port();
        settings.userName = m_server.userName();
        settings.password = m_server.password();
        settings.useAgent = false;
        settings.knownHostsFile = knownHostsFile();
        settings.timeoutMs = 10000;
        return settings;
    }

    QString knownHostsFile() const { return m_folder.filePath(QStringLiteral("keys/known_hosts")); }
    QString path(const QString &name) const { return m_folder.filePath(name); }

    void writeKnownHosts(const QByteArray &text)
    {
        QDir().mkpath(QFileInfo(knownHostsFile()).path());
        QFile file(knownHostsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QByteArray serverPattern() const
    {
        return knownhosts::hostPattern(m_server.host(), m_server.port()).toUtf8();
    }

    void trustServerKey()
    {
        writeKnownHosts(serverPattern() + ' ' + keyOf(m_server.hostPublicKey(QStringLiteral("ed25519"))) + '\n');
    }

    // Connects with the known key and logs in.
    ftp::FtpResult connectAndLogIn(const SshSettings &settings)
    {
        trustServerKey();
        const ftp::FtpResult connected = m_connection.connect(settings);
        if (!connected.ok())
            return connected;
        return m_connection.authenticate();
    }

    QString log() const { return m_lines.join(u'\n'); }

    QTemporaryDir m_folder;
    SshdServer m_server;
    AbortFlag m_abort;
    SshConnection m_connection;
    QStringList m_lines;
    QStringList m_debugLines;
    QStringList m_secrets;
};

#define START_SERVER(...)                                                                                   \
    if (const QString failure = startServer(__VA_ARGS__); !failure.isEmpty())                               \
        GTEST_SKIP() << failure.toStdString();

TEST_F(SshConnectionTest, UnknownKeyIsSavedOnlyWhenTrusted)
{
    START_SERVER();
    const ScopedUmask openUmask(0); // the saved file is private whatever the umask
    struct Case
    {
        const char *name;
        std::optional<bool> answer; // nullopt: no trust set
    };
    for (const Case &c : {Case{"no trust", std::nullopt}, Case{"declined", false}, Case{"trusted", true}}) {
        SCOPED_TRACE(c.name);
        const int descriptorsBefore = openDescriptors();
        QDir(QFileInfo(knownHostsFile()).path()).removeRecursively();
        ScriptedTrust trust(c.answer.value_or(false));
        m_connection.setHostKeyTrust(c.answer ? &trust : nullptr);
        const ftp::FtpResult result = m_connection.connect(settings());

        EXPECT_EQ(m_connection.hostKeyStatus(), HostKeyStatus::Unknown);
        EXPECT_EQ(m_connection.hostKey().fingerprint, fingerprintOf(m_server.hostPublicKey(QStringLiteral("ed25519"))));
        EXPECT_EQ(m_connection.hostKey().host, QString::fromUtf8(serverPattern()));
        QString found;
        const QString search = runTool(QStringLiteral("ssh-keygen"),
                                       {QStringLiteral("-F"), QString::fromUtf8(serverPattern()),
                                        QStringLiteral("-f"), knownHostsFile()},
                                       &found);
        if (c.answer == true) {
            EXPECT_TRUE(result.ok()) << result.text.toStdString();
            EXPECT_TRUE(m_connection.isConnected());
            ASSERT_EQ(trust.m_asked.size(), 1);
            EXPECT_EQ(trust.m_asked.first().keyType, QStringLiteral("ssh-ed25519"));
            EXPECT_TRUE(search.isEmpty()) << search.toStdString();
            EXPECT_TRUE(found.contains(QString::fromUtf8(keyOf(m_server.hostPublicKey(QStringLiteral("ed25519"))))));
            EXPECT_EQ(modeOf(knownHostsFile()), 0600);
            EXPECT_EQ(modeOf(QFileInfo(knownHostsFile()).path()), 0700);
        } else {
            EXPECT_EQ(result.code, 426);
            EXPECT_TRUE(result.permanent);
            EXPECT_TRUE(result.text.startsWith(QStringLiteral("426 ")));
            EXPECT_FALSE(m_connection.isConnected());
            EXPECT_FALSE(QFile::exists(knownHostsFile()));
        }
        m_connection.disconnect();
        EXPECT_EQ(openDescriptors(), descriptorsBefore);
    }
}

TEST_F(SshConnectionTest, KnownKeyGoesThroughWithoutAsking)
{
    START_SERVER();
    trustServerKey();
    ScriptedTrust trust(false);
    m_connection.setHostKeyTrust(&trust);
    const ftp::FtpResult result = m_connection.connect(settings());
    ASSERT_TRUE(result.ok()) << result.text.toStdString();
    EXPECT_EQ(m_connection.hostKeyStatus(), HostKeyStatus::Known);
    EXPECT_TRUE(trust.m_asked.isEmpty());
    EXPECT_TRUE(m_connection.serverBanner().startsWith(QStringLiteral("SSH-2.0-OpenSSH_")));
    EXPECT_EQ(m_connection.peerAddress(), QHostAddress(QHostAddress::LocalHost));
}

TEST_F(SshConnectionTest, ChangedKeyIsRefusedBeforeTheLogin)
{
    START_SERVER();
    trustServerKey();
    const QString oldFingerprint = fingerprintOf(m_server.hostPublicKey(QStringLiteral("ed25519")));
    const QString restart = m_server.replaceHostKey();
    ASSERT_TRUE(restart.isEmpty()) << restart.toStdString();
    const QString newFingerprint = fingerprintOf(m_server.hostPublicKey(QStringLiteral("ed25519")));
    ASSERT_NE(oldFingerprint, newFingerprint);

    ScriptedTrust trust(true);
    m_connection.setHostKeyTrust(&trust);
    const ftp::FtpResult result = m_connection.connect(settings());

    EXPECT_EQ(result.code, 426);
    EXPECT_TRUE(result.permanent);
    EXPECT_TRUE(trust.m_asked.isEmpty());
    EXPECT_EQ(m_connection.hostKeyStatus(), HostKeyStatus::Changed);
    EXPECT_EQ(m_connection.hostKey().knownFingerprint, oldFingerprint);
    EXPECT_EQ(m_connection.hostKey().fingerprint, newFingerprint);
    const QString expected = QStringLiteral("! Der Schlüssel des Servers %1 hat sich geändert: bekannt ist %2, der "
                                            "Server zeigt %3 . Die Verbindung wird abgebrochen, nichts wurde gesendet.")
                                 .arg(QString::fromUtf8(serverPattern()), oldFingerprint, newFingerprint);
    EXPECT_TRUE(m_lines.contains(expected)) << log().toStdString();
    EXPECT_FALSE(m_connection.isConnected());
    EXPECT_EQ(m_connection.authenticate().code, 426);
    // The server never heard of a user: no login request reached it.
    EXPECT_FALSE(m_server.output().contains(m_server.userName())) << m_server.output().toStdString();
}

TEST_F(SshConnectionTest, RevokedKeyIsRefused)
{
    START_SERVER();
    const QByteArray key = keyOf(m_server.hostPublicKey(QStringLiteral("ed25519")));
    struct Case
    {
        const char *name;
        QByteArray file;
    };
    const Case cases[] = {
        {"revoked for this server", "@revoked " + serverPattern() + ' ' + key + '\n'},
        // Revoked for every server, and listed as known too: the mark wins.
        {"revoked by wildcard", serverPattern() + ' ' + key + "\n@revoked * " + key + '\n'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeKnownHosts(c.file);
        ScriptedTrust trust(true);
        m_connection.setHostKeyTrust(&trust);
        const ftp::FtpResult result = m_connection.connect(settings());
        EXPECT_EQ(result.code, 426);
        EXPECT_TRUE(result.permanent);
        EXPECT_EQ(m_connection.hostKeyStatus(), HostKeyStatus::Revoked);
        EXPECT_TRUE(trust.m_asked.isEmpty());
        EXPECT_TRUE(result.text.contains(QStringLiteral("widerrufen"))) << result.text.toStdString();
    }
}

TEST_F(SshConnectionTest, PasswordLogin)
{
    START_SERVER();
    if (!m_server.passwordLogins())
        GTEST_SKIP() << "password logins need root to make the test account";
    struct Case
    {
        const char *name;
        QString password;
        int code;
    };
    for (const Case &c : {Case{"right", m_server.password(), 0}, Case{"wrong", QStringLiteral("Falsch-123"), 530}}) {
        SCOPED_TRACE(c.name);
        m_lines.clear();
        m_secrets << c.password;
        SshSettings wanted = settings();
        wanted.password = c.password;
        const ftp::FtpResult result = connectAndLogIn(wanted);
        EXPECT_EQ(result.code, c.code) << result.text.toStdString();
        EXPECT_TRUE(m_lines.contains(QStringLiteral("> Anmeldung mit Passwort"))) << log().toStdString();
        EXPECT_TRUE(m_lines.contains(c.code == 0 ? QStringLiteral("< angemeldet") : QStringLiteral("< abgelehnt")));
        if (c.code == 530) {
            EXPECT_EQ(result.text, QStringLiteral("530 Anmeldung fehlgeschlagen"));
            EXPECT_TRUE(result.permanent);
        }
        m_connection.disconnect();
    }
}

TEST_F(SshConnectionTest, KeyFileLogin)
{
    START_SERVER();
    struct Case
    {
        const char *type;
        const char *keyType;
    };
    for (const Case &c : {Case{"ed25519", "ssh-ed25519"}, Case{"ecdsa", "ecdsa-sha2-nistp256"}, Case{"rsa", "ssh-rsa"}}) {
        SCOPED_TRACE(c.type);
        m_lines.clear();
        const QString key = path(QStringLiteral("id_%1").arg(QLatin1String(c.type)));
        ASSERT_EQ(generateSshKey(key, QLatin1String(c.type)), QString());
        ASSERT_EQ(m_server.authorizeKey(key + QStringLiteral(".pub")), QString());
        SshSettings wanted = settings();
        wanted.password.clear();
        wanted.keyFile = key;
        const ftp::FtpResult result = connectAndLogIn(wanted);
        EXPECT_TRUE(result.ok()) << result.text.toStdString() << log().toStdString();
        EXPECT_EQ(m_lines, QStringList({QStringLiteral("+ Verbinde mit %1, Port %2").arg(m_server.host()).arg(m_server.port()),
                                        QStringLiteral("> Anmeldung mit Schlüssel %1 (%2)").arg(key, QLatin1String(c.keyType)),
                                        QStringLiteral("< angemeldet")}));
        m_connection.disconnect();
    }
}

// A key file that cannot be used says why in a line of its own, and the password still logs in.
TEST_F(SshConnectionTest, UnusableKeyFileFallsThroughToThePassword)
{
    START_SERVER();
    if (!m_server.passwordLogins())
        GTEST_SKIP() << "password logins need root to make the test account";
    const QString passphrase = QStringLiteral("Schluessel-Wort-42");
    m_secrets << passphrase;
    const QString encrypted = path(QStringLiteral("id_encrypted"));
    ASSERT_EQ(generateSshKey(encrypted, QStringLiteral("ed25519"), passphrase), QString());
    ASSERT_EQ(m_server.authorizeKey(encrypted + QStringLiteral(".pub")), QString());
    const QString notAKey = path(QStringLiteral("not_a_key"));
    QFile text(notAKey);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Dies ist kein Schlüssel.\n");
    text.close();

    struct Case
    {
        const char *name;
        QString keyFile;
        std::optional<QString> answer;
        QString line;      // the log line expected
        bool keyLogsIn;    // the key itself logs in, the password is not needed
    };
    const Case cases[] = {
        {"passphrase given", encrypted, passphrase, QStringLiteral("> Anmeldung mit Schlüssel %1 (ssh-ed25519)").arg(encrypted), true},
        {"passphrase declined", encrypted, std::nullopt,
         QStringLiteral("! Die Schlüsseldatei %1 ist verschlüsselt und wird ohne Passphrase übergangen").arg(encrypted), false},
        {"wrong passphrase", encrypted, QStringLiteral("falsch"),
         QStringLiteral("! Die Passphrase der Schlüsseldatei %1 ist falsch").arg(encrypted), false},
        {"not a key", notAKey, std::nullopt,
         QStringLiteral("! Die Datei %1 ist kein privater Schlüssel im OpenSSH-Format").arg(notAKey), false},
        {"missing", path(QStringLiteral("missing")), std::nullopt,
         QStringLiteral("! Die Schlüsseldatei %1 gibt es nicht").arg(path(QStringLiteral("missing"))), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_lines.clear();
        QStringList asked;
        m_connection.setPassphraseSource([&](const QString &file) {
            asked << file;
            return c.answer;
        });
        SshSettings wanted = settings();
        wanted.keyFile = c.keyFile;
        const ftp::FtpResult result = connectAndLogIn(wanted);
        EXPECT_TRUE(result.ok()) << result.text.toStdString();
        EXPECT_TRUE(m_lines.contains(c.line)) << log().toStdString();
        EXPECT_EQ(m_lines.contains(QStringLiteral("> Anmeldung mit Passwort")), !c.keyLogsIn) << log().toStdString();
        EXPECT_EQ(asked, c.keyFile == encrypted ? QStringList{encrypted} : QStringList{});
        m_connection.disconnect();
    }
}

TEST_F(SshConnectionTest, EncryptedKeyWithoutPassphraseSourceIsSkipped)
{
    START_SERVER();
    const QString encrypted = path(QStringLiteral("id_encrypted"));
    ASSERT_EQ(generateSshKey(encrypted, QStringLiteral("ed25519"), QStringLiteral("geheim-9")), QString());
    ASSERT_EQ(m_server.authorizeKey(encrypted + QStringLiteral(".pub")), QString());
    SshSettings wanted = settings();
    wanted.password.clear();
    wanted.keyFile = encrypted;
    const ftp::FtpResult result = connectAndLogIn(wanted);
    EXPECT_EQ(result.code, 530);
    EXPECT_TRUE(result.permanent);
    EXPECT_TRUE(m_lines.contains(
        QStringLiteral("! Die Schlüsseldatei %1 ist verschlüsselt und wird ohne Passphrase übergangen").arg(encrypted)))
        << log().toStdString();
}

TEST_F(SshConnectionTest, AgentLogin)
{
    START_SERVER();
    const QString key = path(QStringLiteral("id_agent"));
    ASSERT_EQ(generateSshKey(key, QStringLiteral("ed25519")), QString());
    ASSERT_EQ(m_server.authorizeKey(key + QStringLiteral(".pub")), QString());
    SshAgent agent;
    const QString started = agent.start(key);
    if (!started.isEmpty())
        GTEST_SKIP() << started.toStdString();
    SshSettings wanted = settings();
    wanted.password.clear();
    wanted.useAgent = true;
    const ftp::FtpResult result = connectAndLogIn(wanted);
    EXPECT_TRUE(result.ok()) << result.text.toStdString() << log().toStdString();
    EXPECT_TRUE(m_lines.contains(QStringLiteral("> Anmeldung mit dem SSH-Agenten"))) << log().toStdString();
}

TEST_F(SshConnectionTest, KeyboardInteractiveLogin)
{
    START_SERVER(SshdServer::Options{true, false});
    if (!m_server.passwordLogins())
        GTEST_SKIP() << "password logins need root to make the test account";
    const ftp::FtpResult result = connectAndLogIn(settings());
    EXPECT_TRUE(result.ok()) << result.text.toStdString() << log().toStdString();
    EXPECT_TRUE(m_lines.contains(QStringLiteral("> Anmeldung mit Tastatureingabe"))) << log().toStdString();
    EXPECT_FALSE(m_lines.contains(QStringLiteral("> Anmeldung mit Passwort")));
}

// The exits of the connect wait: refused, no reply, the abort flag, a drop from the wait hook.
TEST_F(SshConnectionTest, ConnectWaitEnds)
{
    ensureCoreApplication();
    QTcpServer silent; // accepts (the kernel does) but never says anything
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    enum class Exit { Refused, Silent, Abort, Drop };
    struct Case
    {
        const char *name;
        Exit exit;
        int code;
    };
    for (const Case &c : {Case{"refused", Exit::Refused, 10061}, Case{"silent", Exit::Silent, 428},
                          Case{"abort flag", Exit::Abort, 427}, Case{"dropped in the hook", Exit::Drop, 427}}) {
        SCOPED_TRACE(c.name);
        m_abort.clear();
        int hookCalls = 0;
        m_connection.setWaitContext({&m_abort, [&] {
                                         ++hookCalls;
                                         if (c.exit == Exit::Abort)
                                             m_abort.set();
                                         if (c.exit == Exit::Drop)
                                             m_connection.disconnect();
                                     },
                                     10000});
        SshSettings wanted;
        wanted.hostName = QStringLiteral("127.0.0.1");
        wanted.port = c.exit == Exit::Refused ? freeTcpPort() : silent.serverPort();
        wanted.timeoutMs = 300;
        QElapsedTimer clock;
        clock.start();
        const ftp::FtpResult result = m_connection.connect(wanted);
        EXPECT_EQ(result.code, c.code) << result.text.toStdString();
        EXPECT_LT(clock.elapsed(), 3000);
        EXPECT_FALSE(m_connection.isConnected());
        if (c.exit == Exit::Silent) {
            EXPECT_GE(clock.elapsed(), 300);
        }
        if (c.exit != Exit::Refused) {
            EXPECT_GT(hookCalls, 0);
        }
    }
}

TEST_F(SshConnectionTest, SftpChannelRoundTrip)
{
    START_SERVER();
    const QString key = path(QStringLiteral("id_channel"));
    ASSERT_EQ(generateSshKey(key, QStringLiteral("ed25519")), QString());
    ASSERT_EQ(m_server.authorizeKey(key + QStringLiteral(".pub")), QString());
    SshSettings wanted = settings();
    wanted.keyFile = key;
    ASSERT_TRUE(connectAndLogIn(wanted).ok()) << log().toStdString();

    ftp::FtpResult result;
    std::unique_ptr<SftpTransport> transport = m_connection.openSftpChannel(result);
    ASSERT_TRUE(transport) << result.text.toStdString();
    const QByteArray init("\x00\x00\x00\x05\x01\x00\x00\x00\x03", 9);
    qint64 sent = 0;
    QByteArray reply;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000 && (sent < init.size() || reply.size() < 5)) {
        if (sent < init.size()) {
            const qint64 taken = transport->writeSome(init.constData() + sent, init.size() - sent);
            ASSERT_GE(taken, 0) << transport->errorText().toStdString();
            sent += taken;
        }
        ASSERT_EQ(transport->readSome(reply, 1 << 20), SftpTransport::Status::Ok) << transport->errorText().toStdString();
        if (reply.size() < 5)
            transport->waitForActivity(50, sent < init.size());
    }
    ASSERT_GE(reply.size(), 5);
    const quint32 length = (quint8(reply[0]) << 24) | (quint8(reply[1]) << 16) | (quint8(reply[2]) << 8) | quint8(reply[3]);
    EXPECT_GE(length, 5u); // type and version
    EXPECT_EQ(reply.at(4), 2); // SSH_FXP_VERSION

    // After a drop the stream reports itself broken instead of touching the freed channel.
    m_connection.disconnect();
    EXPECT_EQ(transport->writeSome(init.constData(), init.size()), -1);
    EXPECT_EQ(transport->readSome(reply, 100), SftpTransport::Status::Failed);
    transport->waitForActivity(10, true);
}

// Through microsocks, and through a SOCKS server whose reply comes with the server's first line.
TEST_F(SshConnectionTest, ThroughSocks5)
{
    START_SERVER();
    MicrosocksServer microsocks;
    const QString started = microsocks.start();
    if (!started.isEmpty())
        GTEST_SKIP() << started.toStdString();
    EagerSocksServer eager(m_server.port());
    const QString key = path(QStringLiteral("id_socks"));
    ASSERT_EQ(generateSshKey(key, QStringLiteral("ed25519")), QString());
    ASSERT_EQ(m_server.authorizeKey(key + QStringLiteral(".pub")), QString());
    for (const quint16 port : {microsocks.port(), eager.port()}) {
        SCOPED_TRACE(port == eager.port() ? "eager" : "microsocks");
        const int descriptorsBefore = openDescriptors();
        SshSettings wanted = settings();
        wanted.connectionType = ftp::ConnectionType::Socks5NoAuth;
        wanted.socksServer = QStringLiteral("127.0.0.1");
        wanted.socksPort = QString::number(port);
        wanted.keyFile = key;
        ftp::FtpResult result = connectAndLogIn(wanted);
        ASSERT_TRUE(result.ok()) << result.text.toStdString() << log().toStdString();
        EXPECT_EQ(m_connection.hostKeyStatus(), HostKeyStatus::Known);
        if (port == eager.port()) {
            // The bytes read ahead reached libssh through the relay.
            EXPECT_TRUE(m_debugLines.filter(QStringLiteral("mitgeschickt")).size() == 1) << m_debugLines.join(u'\n').toStdString();
        }
        std::unique_ptr<SftpTransport> transport = m_connection.openSftpChannel(result);
        EXPECT_TRUE(transport) << result.text.toStdString();
        transport.reset();
        m_connection.disconnect();
        // The test's SOCKS server closes its two sockets on its own thread once it sees the end.
        QElapsedTimer waited;
        waited.start();
        while (openDescriptors() != descriptorsBefore && waited.elapsed() < 2000)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(openDescriptors(), descriptorsBefore);
    }
}

} // namespace
