// The FTP client against real servers: pyftpdlib (plain, explicit and implicit TLS, active and
// passive, IPv4 and IPv6, faults) and vsftpd (TLS with session reuse required). Each test skips
// only when its server cannot start here.
#include "core/ftp/ftpclient.h"
#include "support/ftptestservers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace loftwing;
using namespace loftwing::ftp;
using namespace loftwing::test;

namespace {

QByteArray randomBytes(qint64 size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(generator.generate() & 0xFF);
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class RecordingTrust : public CertificateTrust
{
public:
    explicit RecordingTrust(bool answer)
        : m_answer(answer)
    {
    }
    bool trustCertificate(const CertificateInfo &certificate) override
    {
        asked.append(certificate);
        return m_answer;
    }
    QList<CertificateInfo> asked;

private:
    bool m_answer;
};

// A client with the server's address and the test user, and what it showed.
struct Client
{
    Client(const QString &host, quint16 port, const QString &user, const QString &password)
    {
        FtpSettings &settings = client.settings();
        settings.hostName = host;
        settings.port = QString::number(port);
        settings.userName = user;
        settings.passWord = password;
        settings.timeoutMilliseconds = 5000;
        client.setWaitContext(&abortFlag, {});
        QObject::connect(&client, &FtpClient::display, [this](const QString &line) { lines.append(line); });
    }

    bool login()
    {
        if (!client.open())
            return false;
        if (client.settings().sslType != SslType::sslTypeNone && !client.auth())
            return false;
        return client.user() && client.pass();
    }

    std::string log() const { return (lines.join(QLatin1Char('\n')) + QStringLiteral("\n=> ") + client.errorText()).toStdString(); }

    AbortFlag abortFlag;
    FtpClient client;
    QStringList lines;
};

struct ModeCase
{
    const char *name;
    PyftpdlibServer::Tls tls;
    SslType sslType;
    bool passive;
    bool ipv6;
};

class PyftpdlibModes : public testing::TestWithParam<ModeCase>
{
};

TEST_P(PyftpdlibModes, UploadDownloadAndListCompareBytes)
{
    const ModeCase &mode = GetParam();
    PyftpdlibServer server;
    PyftpdlibServer::Options options;
    options.tls = mode.tls;
    options.ipv6 = mode.ipv6;
    const QString failure = server.start(options);
    if (!failure.isEmpty())
        GTEST_SKIP() << failure.toStdString();

    Client session(server.address(), server.port(), server.user(), server.password());
    FtpSettings &settings = session.client.settings();
    settings.sslType = mode.sslType;
    settings.passive = mode.passive;
    if (mode.tls != PyftpdlibServer::Tls::None)
        settings.trustedFingerprints = {certificateFingerprintOf(server.certificatePath())};
    ASSERT_TRUE(session.login()) << session.log();
    EXPECT_EQ(session.client.encrypted(), mode.tls != PyftpdlibServer::Tls::None);
    ASSERT_TRUE(session.client.type()) << session.log();

    QTemporaryDir local;
    const QByteArray content = randomBytes(1536 * 1024 + 17, 7);
    ASSERT_TRUE(writeFile(local.filePath(QStringLiteral("hoch.bin")), content));
    settings.hostFileName = QStringLiteral("hoch.bin");
    settings.localFileName = local.filePath(QStringLiteral("hoch.bin"));
    ASSERT_TRUE(session.client.put()) << session.log();
    EXPECT_EQ(session.client.transferBytes(), content.size());
    ASSERT_EQ(readFile(server.rootFolder() + QStringLiteral("/hoch.bin")).size(), content.size())
        << server.output().right(3000).toStdString() << session.log();
    EXPECT_EQ(readFile(server.rootFolder() + QStringLiteral("/hoch.bin")), content);

    settings.localFileName = local.filePath(QStringLiteral("runter.bin"));
    ASSERT_TRUE(session.client.get()) << session.log();
    EXPECT_EQ(readFile(settings.localFileName), content);
    EXPECT_EQ(session.client.totalSent(), content.size());
    EXPECT_GE(session.client.totalReceived(), content.size());

    ASSERT_TRUE(session.client.size()) << session.log();
    EXPECT_EQ(session.client.sizeResult(), content.size());
    settings.hostFileName.clear();
    ASSERT_TRUE(session.client.dir()) << session.log();
    EXPECT_TRUE(session.client.listing().contains("hoch.bin")) << session.client.listing().toStdString();
    ASSERT_TRUE(session.client.quit()) << session.log();
    EXPECT_FALSE(session.client.connected());
}

const ModeCase kModes[] = {
    {"PlainPassive", PyftpdlibServer::Tls::None, SslType::sslTypeNone, true, false},
    {"PlainActive", PyftpdlibServer::Tls::None, SslType::sslTypeNone, false, false},
    {"AuthTlsPassive", PyftpdlibServer::Tls::Explicit, SslType::sslTypeAuthTls, true, false},
    {"AuthTlsActive", PyftpdlibServer::Tls::Explicit, SslType::sslTypeAuthTls, false, false},
    {"AuthSslPassive", PyftpdlibServer::Tls::Explicit, SslType::sslTypeAuthSsl, true, false},
    {"ImplicitPassive", PyftpdlibServer::Tls::Implicit, SslType::sslTypeImplizit, true, false},
    {"Ipv6Epsv", PyftpdlibServer::Tls::None, SslType::sslTypeNone, true, true},
    {"Ipv6Eprt", PyftpdlibServer::Tls::None, SslType::sslTypeNone, false, true},
};

INSTANTIATE_TEST_SUITE_P(Servers, PyftpdlibModes, testing::ValuesIn(kModes),
                         [](const testing::TestParamInfo<ModeCase> &info) { return std::string(info.param.name); });

TEST(PyftpdlibServerTest, ResumesUploadsAndDownloadsWithRest)
{
    PyftpdlibServer server;
    const QString failure = server.start();
    if (!failure.isEmpty())
        GTEST_SKIP() << failure.toStdString();
    const QByteArray content = randomBytes(700000, 11);
    // The server holds the first part of the upload; the local file the first part of the download.
    ASSERT_TRUE(writeFile(server.rootFolder() + QStringLiteral("/teil.bin"), content.left(250000)));
    ASSERT_TRUE(writeFile(server.rootFolder() + QStringLiteral("/ganz.bin"), content));
    QTemporaryDir local;
    ASSERT_TRUE(writeFile(local.filePath(QStringLiteral("teil.bin")), content));
    ASSERT_TRUE(writeFile(local.filePath(QStringLiteral("ganz.bin")), content.left(300000)));

    Client session(server.address(), server.port(), server.user(), server.password());
    ASSERT_TRUE(session.login()) << session.log();
    ASSERT_TRUE(session.client.type()) << session.log();
    FtpSettings &settings = session.client.settings();
    settings.hostFileName = QStringLiteral("teil.bin");
    settings.localFileName = local.filePath(QStringLiteral("teil.bin"));
    ASSERT_TRUE(session.client.restPut()) << session.log();
    EXPECT_TRUE(session.lines.contains(QStringLiteral("> REST 250000")));
    EXPECT_EQ(session.client.transferBytes(), 450000);
    EXPECT_EQ(readFile(server.rootFolder() + QStringLiteral("/teil.bin")), content);

    settings.hostFileName = QStringLiteral("ganz.bin");
    settings.localFileName = local.filePath(QStringLiteral("ganz.bin"));
    ASSERT_TRUE(session.client.restGet()) << session.log();
    EXPECT_TRUE(session.lines.contains(QStringLiteral("> REST 300000")));
    EXPECT_EQ(session.client.transferBytes(), 400000);
    EXPECT_EQ(readFile(settings.localFileName), content);

    // Append adds the whole local file to the server's.
    settings.hostFileName = QStringLiteral("ganz.bin");
    settings.localFileName = local.filePath(QStringLiteral("teil.bin"));
    ASSERT_TRUE(session.client.append()) << session.log();
    EXPECT_EQ(readFile(server.rootFolder() + QStringLiteral("/ganz.bin")), content + content);
}

TEST(PyftpdlibServerTest, BandwidthLimitHoldsTransfersToTheRate)
{
    PyftpdlibServer server;
    const QString failure = server.start();
    if (!failure.isEmpty())
        GTEST_SKIP() << failure.toStdString();
    QTemporaryDir local;
    const QByteArray content = randomBytes(7000, 3);
    ASSERT_TRUE(writeFile(local.filePath(QStringLiteral("langsam.bin")), content));
    Client session(server.address(), server.port(), server.user(), server.password());
    FtpSettings &settings = session.client.settings();
    settings.bandwidthControl = true;
    settings.bandwidthLimit = 3072;
    ASSERT_TRUE(session.login()) << session.log();
    ASSERT_TRUE(session.client.type()) << session.log();
    settings.hostFileName = QStringLiteral("langsam.bin");
    settings.localFileName = local.filePath(QStringLiteral("langsam.bin"));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(session.client.put()) << session.log();
    // 3072 bytes at once, 3072 after one second, the last 856 after two.
    const qint64 upload = clock.elapsed();
    EXPECT_GE(upload, 1800);
    EXPECT_LT(upload, 3500);
    EXPECT_EQ(readFile(server.rootFolder() + QStringLiteral("/langsam.bin")), content);

    settings.localFileName = local.filePath(QStringLiteral("zurueck.bin"));
    clock.restart();
    ASSERT_TRUE(session.client.get()) << session.log();
    const qint64 download = clock.elapsed();
    EXPECT_GE(download, 1800);
    EXPECT_LT(download, 3500);
    EXPECT_EQ(readFile(settings.localFileName), content);
}

TEST(PyftpdlibServerTest, AnUnverifiedCertificateIsRefusedUntilTrusted)
{
    PyftpdlibServer server;
    PyftpdlibServer::Options options;
    options.tls = PyftpdlibServer::Tls::Explicit;
    const QString failure = server.start(options);
    if (!failure.isEmpty())
        GTEST_SKIP() << failure.toStdString();
    const QString fingerprint = certificateFingerprintOf(server.certificatePath());
    ASSERT_FALSE(fingerprint.isEmpty());

    // Nobody to ask: refused, and the password never left.
    {
        Client session(server.address(), server.port(), server.user(), server.password());
        session.client.settings().sslType = SslType::sslTypeAuthTls;
        EXPECT_FALSE(session.login());
        EXPECT_EQ(session.client.errorCode(), 426);
        EXPECT_FALSE(session.client.connected());
        EXPECT_EQ(session.client.peerCertificate().sha256Fingerprint, fingerprint);
        EXPECT_FALSE(session.lines.contains(QStringLiteral("> Sende Passwort")));
    }
    // The user says no.
    {
        Client session(server.address(), server.port(), server.user(), server.password());
        session.client.settings().sslType = SslType::sslTypeAuthTls;
        RecordingTrust no(false);
        session.client.setCertificateTrust(&no);
        EXPECT_FALSE(session.login());
        ASSERT_EQ(no.asked.size(), 1);
        EXPECT_EQ(no.asked.first().sha256Fingerprint, fingerprint);
        EXPECT_TRUE(no.asked.first().subject.contains(QLatin1String("Loftwing Testserver")));
        EXPECT_FALSE(no.asked.first().problems.isEmpty());
    }
    // The user says yes: the fingerprint is reported for the project.
    QStringList trusted;
    {
        Client session(server.address(), server.port(), server.user(), server.password());
        session.client.settings().sslType = SslType::sslTypeAuthTls;
        RecordingTrust yes(true);
        session.client.setCertificateTrust(&yes);
        QObject::connect(&session.client, &FtpClient::certificateTrusted, [&](const QString &print) { trusted.append(print); });
        EXPECT_TRUE(session.login()) << session.log();
        EXPECT_EQ(trusted, QStringList{fingerprint});
    }
    // Next time the stored fingerprint is enough: nobody is asked.
    {
        Client session(server.address(), server.port(), server.user(), server.password());
        session.client.settings().sslType = SslType::sslTypeAuthTls;
        session.client.settings().trustedFingerprints = trusted;
        RecordingTrust no(false);
        session.client.setCertificateTrust(&no);
        EXPECT_TRUE(session.login()) << session.log();
        EXPECT_TRUE(no.asked.isEmpty());
    }
}

TEST(PyftpdlibServerTest, FaultsFailTheRequestNotTheProgram)
{
    QTemporaryDir local;
    ASSERT_TRUE(writeFile(local.filePath(QStringLiteral("a.bin")), randomBytes(5000, 5)));
    {
        PyftpdlibServer server;
        PyftpdlibServer::Options options;
        options.fault = QStringLiteral("refuse-stor");
        const QString failure = server.start(options);
        if (!failure.isEmpty())
            GTEST_SKIP() << failure.toStdString();
        Client session(server.address(), server.port(), server.user(), server.password());
        ASSERT_TRUE(session.login()) << session.log();
        session.client.settings().hostFileName = QStringLiteral("a.bin");
        session.client.settings().localFileName = local.filePath(QStringLiteral("a.bin"));
        EXPECT_FALSE(session.client.put());
        EXPECT_EQ(session.client.errorCode(), 552);
        EXPECT_TRUE(session.client.pwd()) << "the session goes on: " << session.log();
    }
    {
        PyftpdlibServer server;
        PyftpdlibServer::Options options;
        options.fault = QStringLiteral("drop-on-retr");
        const QString failure = server.start(options);
        if (!failure.isEmpty())
            GTEST_SKIP() << failure.toStdString();
        ASSERT_TRUE(writeFile(server.rootFolder() + QStringLiteral("/a.bin"), randomBytes(5000, 5)));
        Client session(server.address(), server.port(), server.user(), server.password());
        QList<int> closed;
        QObject::connect(&session.client, &FtpClient::sessionClosed, [&](int error) { closed.append(error); });
        ASSERT_TRUE(session.login()) << session.log();
        session.client.settings().hostFileName = QStringLiteral("a.bin");
        session.client.settings().localFileName = local.filePath(QStringLiteral("b.bin"));
        EXPECT_FALSE(session.client.get());
        EXPECT_NE(session.client.errorCode(), 0);
        EXPECT_FALSE(session.client.connected());
        EXPECT_EQ(closed.size(), 1);
    }
    {
        PyftpdlibServer server;
        PyftpdlibServer::Options options;
        options.fault = QStringLiteral("slow");
        options.delayMs = 700;
        const QString failure = server.start(options);
        if (!failure.isEmpty())
            GTEST_SKIP() << failure.toStdString();
        Client session(server.address(), server.port(), server.user(), server.password());
        session.client.settings().timeoutMilliseconds = 1000;
        ASSERT_TRUE(session.client.open()) << session.log();
        EXPECT_TRUE(session.client.user()) << "a slow reply within the timeout is fine: " << session.log();
        session.client.settings().timeoutMilliseconds = 300;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(session.client.pass());
        EXPECT_EQ(session.client.errorCode(), 428);
        EXPECT_LT(clock.elapsed(), 650);
    }
}

TEST(VsftpdServerTest, TlsDataConnectionsReuseTheControlSession)
{
    VsftpdServer server;
    const QString failure = server.start();
    if (!failure.isEmpty())
        GTEST_SKIP() << failure.toStdString();
    QTemporaryDir local;
    const QByteArray content = randomBytes(2 * 1024 * 1024 + 5, 9);
    ASSERT_TRUE(writeFile(local.filePath(QStringLiteral("v.bin")), content));

    for (const bool passive : {true, false}) {
        Client session(server.host(), server.port(), QStringLiteral("anonymous"), QStringLiteral("test@example.org"));
        FtpSettings &settings = session.client.settings();
        settings.sslType = SslType::sslTypeAuthTls;
        settings.passive = passive;
        settings.trustedFingerprints = {certificateFingerprintOf(server.certificatePath())};
        ASSERT_TRUE(session.login()) << session.log() << server.log().toStdString();
        ASSERT_TRUE(session.client.type()) << session.log();
        settings.hostFileName = QStringLiteral("upload/v%1.bin").arg(passive);
        settings.localFileName = local.filePath(QStringLiteral("v.bin"));
        ASSERT_TRUE(session.client.put()) << session.log() << server.log().right(2000).toStdString();
        EXPECT_EQ(readFile(server.uploadFolder() + QStringLiteral("/v%1.bin").arg(passive)), content);
        settings.localFileName = local.filePath(QStringLiteral("zurueck.bin"));
        ASSERT_TRUE(session.client.get()) << session.log() << server.log().right(3000).toStdString();
        EXPECT_EQ(readFile(settings.localFileName), content);
        settings.hostFileName = QStringLiteral("upload");
        ASSERT_TRUE(session.client.dir()) << session.log();
        EXPECT_TRUE(session.client.listing().contains(QStringLiteral("v%1.bin").arg(passive).toUtf8()));
        EXPECT_TRUE(session.client.quit()) << session.log();
    }
}

} // namespace
