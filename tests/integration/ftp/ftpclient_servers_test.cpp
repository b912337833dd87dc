// The FTP client against real servers: pyftpdlib (plain, explicit and implicit TLS, active and
// passive, IPv4 and IPv6, faults) and vsftpd (TLS with session reuse required); what the rename
// probe of an upload finds on them. Each test skips
// only when its server cannot start here.
#include "core/ftp/ftpclient.h"
#include "core/ftp/ftpremoteserver.h"
#include "core/transfer/renameprobe.h"
#include "support/ftptestservers.h"
#include "support/requestassertions.h"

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

// Deterministic bytes for a seed: each byte is the low eight bits of one 32-bit draw, so the same
// size and seed always give the same content, as the two 5000-byte files with seed 5 in the fault
// test do.
QByteArray randomBytes(qint64 size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(generator.generate() & 0xFF);
    return bytes;
}

// True only when the file opens and every byte is written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as the marker text, so a missing file shows up as that marker
// in the failure output.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A CertificateTrust that gives a fixed answer and keeps every certificate it was asked about, so
// a test can count the questions and inspect their contents.
class RecordingTrust : public CertificateTrust
{
public:
    explicit RecordingTrust(bool answer)
        : m_answer(answer)
    {
    }
    bool trustCertificate(const CertificateInfo &certificate) override
    {
        // The certificate is recorded before answering, so asked holds one entry per question
        // whatever the answer.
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
    // Points the client at the server with a 5000 ms timeout, gives it this struct's abort flag,
    // and collects every displayed line into lines.
    Client(const QString &host, quint16 port, const QString &user, const QString &password)
    {
        FtpSettings &settings = client.settings();
        settings.hostName = host;
        settings.port = QString::number(port);
        settings.userName = user;
        settings.password = password;
        settings.timeoutMilliseconds = 5000;
        client.setWaitContext(&abortFlag, {});
        QObject::connect(&client, &FtpClient::display, [this](const QString &line) { lines.append(line); });
    }

    // open and the login (with AUTH when TLS is chosen): the result of the last step that ran.
    RequestResult login()
    {
        // A failed open is returned as it is and logIn is not tried.
        RequestResult result = client.open();
        if (result.ok())
            result = client.logIn();
        return result;
    }

    std::string log() const { return lines.join(QLatin1Char('\n')).toStdString(); }

    AbortFlag abortFlag;
    FtpClient client;
    QStringList lines;
};

// One row of the mode table: the name suffix, how the server offers TLS, how the client asks for
// it, passive or active, and IPv4 or IPv6.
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

// Uploads, downloads, sizes and lists one file in the given mode, then checks the bytes on both
// sides, the byte counters and the number of TLS handshakes.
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
    // The server's own fingerprint is trusted up front, so TLS modes never need a trust question.
    if (mode.tls != PyftpdlibServer::Tls::None)
        settings.trustedFingerprints = {certificateFingerprintOf(server.certificatePath())};
    int handshakes = 0;
    QObject::connect(&session.client, &FtpClient::sslHandshakeDone, [&handshakes] { ++handshakes; });
    ASSERT_TRUE(succeeded(session.login())) << session.log();
    EXPECT_EQ(session.client.encrypted(), mode.tls != PyftpdlibServer::Tls::None);
    ASSERT_TRUE(succeeded(session.client.setType(TransferType::Binary))) << session.log();

    QTemporaryDir local;
    // 1536 × 1024 + 17 = 1572881 bytes, so the upload ends with a 17-byte tail past a whole number
    // of KiB.
    const QByteArray content = randomBytes(1536 * 1024 + 17, 7);
    ASSERT_TRUE(writeFile(local.filePath(QStringLiteral("hoch.bin")), content));
    const QString remote = QStringLiteral("hoch.bin");
    const TransferResult stored = session.client.store(remote, local.filePath(QStringLiteral("hoch.bin")));
    ASSERT_TRUE(succeeded(stored)) << session.log();
    EXPECT_EQ(stored.bytes, content.size());
    // The size is asserted first, printing the last 3000 characters of the server's output, so a
    // short upload stops here before the full compare.
    ASSERT_EQ(readFile(server.rootFolder() + QStringLiteral("/hoch.bin")).size(), content.size())
        << server.output().right(3000).toStdString() << session.log();
    EXPECT_EQ(readFile(server.rootFolder() + QStringLiteral("/hoch.bin")), content);

    const QString back = local.filePath(QStringLiteral("runter.bin"));
    const TransferResult retrieved = session.client.retrieve(remote, back);
    ASSERT_TRUE(succeeded(retrieved)) << session.log();
    EXPECT_EQ(retrieved.bytes, content.size());
    EXPECT_EQ(readFile(back), content);
    // Only the store sent file data, so totalSent equals the file size; totalReceived may be
    // larger, as it only has to be at least that much.
    EXPECT_EQ(session.client.totalSent(), content.size());
    EXPECT_GE(session.client.totalReceived(), content.size());

    const SizeResult size = session.client.size(remote);
    ASSERT_TRUE(succeeded(size)) << session.log();
    EXPECT_EQ(size.size, content.size());
    const ListingResult listing = session.client.list();
    ASSERT_TRUE(succeeded(listing)) << session.log();
    EXPECT_TRUE(listing.listing.contains("hoch.bin")) << listing.listing.toStdString();
    EXPECT_EQ(handshakes, mode.tls == PyftpdlibServer::Tls::None ? 0 : 4)
        << "the control connection and the three data connections each report their handshake";
    ASSERT_TRUE(succeeded(session.client.quit())) << session.log();
    EXPECT_FALSE(session.client.connected());
}

// AuthSsl and Implicit are tried in passive mode only; the two IPv6 rows are plain, passive named
// Epsv and active named Eprt.
const ModeCase kModes[] = {
    {"PlainPassive", PyftpdlibServer::Tls::None, SslType::None, true, false},
    {"PlainActive", PyftpdlibServer::Tls::None, SslType::None, false, false},
    {"AuthTlsPassive", PyftpdlibServer::Tls::Explicit, SslType::AuthTls, true, false},
    {"AuthTlsActive", PyftpdlibServer::Tls::Explicit, SslType::AuthTls, false, false},
    {"AuthSslPassive", PyftpdlibServer::Tls::Explicit, SslType::AuthSsl, true, false},
    {"ImplicitPassive", PyftpdlibServer::Tls::Implicit, SslType::Implicit, true, false},
    {"Ipv6Epsv", PyftpdlibServer::Tls::None, SslType::None, true, true},
    {"Ipv6Eprt", PyftpdlibServer::Tls::None, SslType::None, false, true},
};

INSTANTIATE_TEST_SUITE_P(Servers, PyftpdlibModes, testing::ValuesIn(kModes),
                         [](const testing::TestParamInfo<ModeCase> &info) { return std::string(info.param.name); });

// Resumes an upload and a download from partial files, then appends a whole local file to a remote
// one.
TEST(PyftpdlibServerTest, ResumesUploadsAndDownloadsWithRest)
{
    PyftpdlibServer server;
    const QString failure = server.start();
    if (!failure.isEmpty())
        GTEST_SKIP() << failure.toStdString();
    const QByteArray content = randomBytes(700000, 11);
    // The server holds the first part of the upload; the local file the first part of the download.
    ASSERT_TRUE(writeFile(server.rootFolder() + QStringLiteral("/teil.bin"), content.left(250000)));
    // The server's ganz.bin is whole and the local teil.bin is whole, so each resume sends only
    // the missing part.
    ASSERT_TRUE(writeFile(server.rootFolder() + QStringLiteral("/ganz.bin"), content));
    QTemporaryDir local;
    ASSERT_TRUE(writeFile(local.filePath(QStringLiteral("teil.bin")), content));
    ASSERT_TRUE(writeFile(local.filePath(QStringLiteral("ganz.bin")), content.left(300000)));

    Client session(server.address(), server.port(), server.user(), server.password());
    ASSERT_TRUE(succeeded(session.login())) << session.log();
    ASSERT_TRUE(succeeded(session.client.setType(TransferType::Binary))) << session.log();
    // Resume asks the server for the size of its partial file first: 250000 bytes are there, so
    // REST 250000 follows and 700000 − 250000 = 450000 bytes are sent.
    StoreOptions resumeStore;
    resumeStore.mode = StoreOptions::Mode::Resume;
    const TransferResult stored =
        session.client.store(QStringLiteral("teil.bin"), local.filePath(QStringLiteral("teil.bin")), resumeStore);
    ASSERT_TRUE(succeeded(stored)) << session.log();
    EXPECT_TRUE(session.lines.contains(QStringLiteral("> SIZE teil.bin"))) << "the server names where to go on";
    EXPECT_TRUE(session.lines.contains(QStringLiteral("> REST 250000")));
    EXPECT_EQ(stored.bytes, 450000);
    EXPECT_EQ(readFile(server.rootFolder() + QStringLiteral("/teil.bin")), content);

    // The local ganz.bin already holds 300000 bytes, so REST 300000 follows and 700000 − 300000 =
    // 400000 bytes arrive.
    RetrieveOptions resumeRetrieve;
    resumeRetrieve.resume = true;
    const QString whole = local.filePath(QStringLiteral("ganz.bin"));
    const TransferResult retrieved = session.client.retrieve(QStringLiteral("ganz.bin"), whole, resumeRetrieve);
    ASSERT_TRUE(succeeded(retrieved)) << session.log();
    EXPECT_TRUE(session.lines.contains(QStringLiteral("> REST 300000")));
    EXPECT_EQ(retrieved.bytes, 400000);
    EXPECT_EQ(readFile(whole), content);

    // Append adds the whole local file to the server's.
    StoreOptions append;
    // The server's ganz.bin (700000 bytes) gets all 700000 bytes of the local teil.bin, giving
    // 1400000 bytes equal to content + content.
    append.mode = StoreOptions::Mode::Append;
    ASSERT_TRUE(succeeded(session.client.store(QStringLiteral("ganz.bin"), local.filePath(QStringLiteral("teil.bin")), append)))
        << session.log();
    EXPECT_EQ(readFile(server.rootFolder() + QStringLiteral("/ganz.bin")), content + content);
}

// Uploads and downloads 7000 bytes at a 3072-byte-per-second limit and times both transfers.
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
    ASSERT_TRUE(succeeded(session.login())) << session.log();
    ASSERT_TRUE(succeeded(session.client.setType(TransferType::Binary))) << session.log();
    const QString remote = QStringLiteral("langsam.bin");
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(succeeded(session.client.store(remote, local.filePath(QStringLiteral("langsam.bin"))))) << session.log();
    // 3072 bytes at once, 3072 after one second, the last 856 after two.
    const qint64 upload = clock.elapsed();
    // The bounds bracket the two seconds worked out above, with slack on both sides.
    EXPECT_GE(upload, 1800);
    EXPECT_LT(upload, 3500);
    EXPECT_EQ(readFile(server.rootFolder() + QStringLiteral("/langsam.bin")), content);

    const QString back = local.filePath(QStringLiteral("zurueck.bin"));
    clock.restart();
    ASSERT_TRUE(succeeded(session.client.retrieve(remote, back))) << session.log();
    const qint64 download = clock.elapsed();
    // The same limit slows the download, so the download has the same bounds as the upload.
    EXPECT_GE(download, 1800);
    EXPECT_LT(download, 3500);
    EXPECT_EQ(readFile(back), content);
}

TEST(PyftpdlibServerTest, TheBandwidthLimitHoldsForManySmallFilesTogether)
{
    PyftpdlibServer server;
    const QString failure = server.start();
    if (!failure.isEmpty())
        GTEST_SKIP() << failure.toStdString();
    // 30 files of 10 KB at 100 KB/s: each file is far below one second's budget, so only a limit
    // that counts across files slows them. Ten files fill a window; the run pauses twice.
    QTemporaryDir local;
    const QByteArray content = randomBytes(10 * 1024, 5);
    const QString path = local.filePath(QStringLiteral("klein.bin"));
    ASSERT_TRUE(writeFile(path, content));
    Client session(server.address(), server.port(), server.user(), server.password());
    FtpSettings &settings = session.client.settings();
    settings.bandwidthControl = true;
    settings.bandwidthLimit = 100 * 1024;
    ASSERT_TRUE(succeeded(session.login())) << session.log();
    ASSERT_TRUE(succeeded(session.client.setType(TransferType::Binary))) << session.log();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(succeeded(session.client.store(QStringLiteral("klein%1.bin").arg(i), path))) << session.log();
    const qint64 elapsed = clock.elapsed();
    // 300 KB at 100 KB/s gives the two pauses of about one second each; the upper bound also
    // covers 30 separate store requests.
    EXPECT_GE(elapsed, 1800);
    EXPECT_LT(elapsed, 4500);
    EXPECT_EQ(readFile(server.rootFolder() + QStringLiteral("/klein29.bin")), content);
}

// Runs four sessions against one TLS server: no one to ask, a refusal, an acceptance, and a later
// session with the accepted fingerprint stored.
TEST(PyftpdlibServerTest, AnUnverifiedCertificateIsRefusedUntilTrusted)
{
    PyftpdlibServer server;
    PyftpdlibServer::Options options;
    options.tls = PyftpdlibServer::Tls::Explicit;
    const QString failure = server.start(options);
    if (!failure.isEmpty())
        GTEST_SKIP() << failure.toStdString();
    // The fingerprint is taken from the server's certificate file and compared below with the form
    // the client reports, sha256Fingerprint.
    const QString fingerprint = certificateFingerprintOf(server.certificatePath());
    ASSERT_FALSE(fingerprint.isEmpty());

    // Nobody to ask: refused, and the password never left.
    {
        // With no CertificateTrust set, login must fail with 426 in the Permanent category and
        // leave the client disconnected, yet peerCertificate() still gives the refused
        // certificate.
        Client session(server.address(), server.port(), server.user(), server.password());
        session.client.settings().sslType = SslType::AuthTls;
        const RequestResult login = session.login();
        EXPECT_TRUE(failedWith(login, 426));
        EXPECT_EQ(login.category, ErrorCategory::Permanent) << "asking again gives the same certificate";
        EXPECT_FALSE(session.client.connected());
        EXPECT_EQ(session.client.peerCertificate().sha256Fingerprint, fingerprint);
        EXPECT_FALSE(session.lines.contains(QStringLiteral("> Sende Passwort")));
    }
    // The user says no.
    {
        // A trust that says no is asked exactly once, and what it sees is the server's certificate
        // with its subject and a non-empty list of problems.
        Client session(server.address(), server.port(), server.user(), server.password());
        session.client.settings().sslType = SslType::AuthTls;
        RecordingTrust no(false);
        session.client.setCertificateTrust(&no);
        EXPECT_FALSE(session.login().ok());
        ASSERT_EQ(no.asked.size(), 1);
        EXPECT_EQ(no.asked.first().sha256Fingerprint, fingerprint);
        EXPECT_TRUE(no.asked.first().subject.contains(QLatin1String("Loftwing Testserver")));
        EXPECT_FALSE(no.asked.first().problems.isEmpty());
    }
    // The user says yes: the fingerprint is reported for the project.
    QStringList trusted;
    {
        // After a yes, certificateTrusted carries the fingerprint once, and trusted keeps it for
        // the next session.
        Client session(server.address(), server.port(), server.user(), server.password());
        session.client.settings().sslType = SslType::AuthTls;
        RecordingTrust yes(true);
        session.client.setCertificateTrust(&yes);
        QObject::connect(&session.client, &FtpClient::certificateTrusted, [&](const QString &print) { trusted.append(print); });
        EXPECT_TRUE(succeeded(session.login())) << session.log();
        EXPECT_EQ(trusted, QStringList{fingerprint});
    }
    // Next time the stored fingerprint is enough: nobody is asked.
    {
        // The stored fingerprint alone must be enough: a trust that would refuse is set but never
        // asked.
        Client session(server.address(), server.port(), server.user(), server.password());
        session.client.settings().sslType = SslType::AuthTls;
        session.client.settings().trustedFingerprints = trusted;
        RecordingTrust no(false);
        session.client.setCertificateTrust(&no);
        EXPECT_TRUE(succeeded(session.login())) << session.log();
        EXPECT_TRUE(no.asked.isEmpty());
    }
}

// Starts pyftpdlib with one fault at a time and checks how each failed request ends the request or
// the session.
TEST(PyftpdlibServerTest, FaultsFailTheRequestNotTheProgram)
{
    QTemporaryDir local;
    ASSERT_TRUE(writeFile(local.filePath(QStringLiteral("a.bin")), randomBytes(5000, 5)));
    {
        PyftpdlibServer server;
        PyftpdlibServer::Options options;
        // With refuse-stor the store must fail with 552, and the session must still answer a later
        // request.
        options.fault = QStringLiteral("refuse-stor");
        const QString failure = server.start(options);
        if (!failure.isEmpty())
            GTEST_SKIP() << failure.toStdString();
        Client session(server.address(), server.port(), server.user(), server.password());
        ASSERT_TRUE(succeeded(session.login())) << session.log();
        EXPECT_TRUE(failedWith(session.client.store(QStringLiteral("a.bin"), local.filePath(QStringLiteral("a.bin"))), 552));
        EXPECT_TRUE(succeeded(session.client.printDirectory())) << "the session goes on: " << session.log();
    }
    {
        PyftpdlibServer server;
        PyftpdlibServer::Options options;
        // With drop-on-retr the download fails as Retryable, the client ends up disconnected and
        // sessionClosed fires exactly once.
        options.fault = QStringLiteral("drop-on-retr");
        const QString failure = server.start(options);
        if (!failure.isEmpty())
            GTEST_SKIP() << failure.toStdString();
        ASSERT_TRUE(writeFile(server.rootFolder() + QStringLiteral("/a.bin"), randomBytes(5000, 5)));
        Client session(server.address(), server.port(), server.user(), server.password());
        QList<int> closed;
        QObject::connect(&session.client, &FtpClient::sessionClosed, [&](int error) { closed.append(error); });
        ASSERT_TRUE(succeeded(session.login())) << session.log();
        const TransferResult result = session.client.retrieve(QStringLiteral("a.bin"), local.filePath(QStringLiteral("b.bin")));
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.category, ErrorCategory::Retryable) << result.code << " " << result.errorText.toStdString();
        EXPECT_FALSE(session.client.connected());
        EXPECT_EQ(closed.size(), 1);
    }
    {
        PyftpdlibServer server;
        PyftpdlibServer::Options options;
        // The slow fault delays replies by 700 ms: a 1000 ms timeout waits that long, and a 300 ms
        // one does not.
        options.fault = QStringLiteral("slow");
        options.delayMs = 700;
        const QString failure = server.start(options);
        if (!failure.isEmpty())
            GTEST_SKIP() << failure.toStdString();
        Client patient(server.address(), server.port(), server.user(), server.password());
        patient.client.settings().timeoutMilliseconds = 1000;
        EXPECT_TRUE(succeeded(patient.login())) << "slow replies within the timeout are fine: " << patient.log();
        Client hasty(server.address(), server.port(), server.user(), server.password());
        hasty.client.settings().timeoutMilliseconds = 1000;
        // The hasty client opens with the same 1000 ms and lowers its timeout only afterwards, so
        // just logIn meets the short limit.
        ASSERT_TRUE(succeeded(hasty.client.open())) << hasty.log();
        hasty.client.settings().timeoutMilliseconds = 300;
        QElapsedTimer clock;
        clock.start();
        // The test expects the lowered timeout to apply to this next request: it must fail with
        // 428 before 650 ms, below the 700 ms the server takes.
        EXPECT_TRUE(failedWith(hasty.client.logIn(), 428));
        EXPECT_LT(clock.elapsed(), 650);
    }
}

// Uploads, downloads and lists a file over AUTH TLS on vsftpd as anonymous user, once passive and
// once active.
TEST(VsftpdServerTest, TlsDataConnectionsReuseTheControlSession)
{
    VsftpdServer server;
    const QString failure = server.start();
    if (!failure.isEmpty())
        GTEST_SKIP() << failure.toStdString();
    QTemporaryDir local;
    const QByteArray content = randomBytes(2 * 1024 * 1024 + 5, 9);
    ASSERT_TRUE(writeFile(local.filePath(QStringLiteral("v.bin")), content));

    // Each mode gets a fresh session, and the file name carries the passive flag, so the two runs
    // write different files in the upload folder.
    for (const bool passive : {true, false}) {
        Client session(server.host(), server.port(), QStringLiteral("anonymous"), QStringLiteral("test@example.org"));
        FtpSettings &settings = session.client.settings();
        settings.sslType = SslType::AuthTls;
        settings.passive = passive;
        // As with pyftpdlib, the server's own fingerprint is trusted in advance, so no question is
        // asked.
        settings.trustedFingerprints = {certificateFingerprintOf(server.certificatePath())};
        ASSERT_TRUE(succeeded(session.login())) << session.log() << server.log().toStdString();
        ASSERT_TRUE(succeeded(session.client.setType(TransferType::Binary))) << session.log();
        const QString remote = QStringLiteral("upload/v%1.bin").arg(passive);
        ASSERT_TRUE(succeeded(session.client.store(remote, local.filePath(QStringLiteral("v.bin")))))
            << session.log() << server.log().right(2000).toStdString();
        EXPECT_EQ(readFile(server.uploadFolder() + QStringLiteral("/v%1.bin").arg(passive)), content);
        const QString back = local.filePath(QStringLiteral("zurueck.bin"));
        // The download goes to the same local name in both runs, and the second run overwrites it.
        ASSERT_TRUE(succeeded(session.client.retrieve(remote, back))) << session.log() << server.log().right(3000).toStdString();
        EXPECT_EQ(readFile(back), content);
        const ListingResult listing = session.client.list(QStringLiteral("upload"));
        ASSERT_TRUE(succeeded(listing)) << session.log();
        EXPECT_TRUE(listing.listing.contains(QStringLiteral("v%1.bin").arg(passive).toUtf8()));
        EXPECT_TRUE(succeeded(session.client.quit())) << session.log();
    }
}

// What each server does with a rename onto an existing name, as the first upload of a project
// finds it out; the probe's files are gone afterwards and the session goes on.
TEST(RenameProbeServerTest, FindsWhatEachServerDoesWithARenameOverAFile)
{
    // One row: the fault given to pyftpdlib and the rename mode the probe must report under it.
    struct Case
    {
        const char *fault;
        RenameMode found;
    };
    const Case cases[] = {
        {"", RenameMode::Replace},
        {"no-rename-over", RenameMode::DeleteThenRename},
        {"no-rename", RenameMode::Direct},
    };
    // Each case gets its own server, and a skip here skips the whole test, vsftpd included.
    for (const Case &c : cases) {
        PyftpdlibServer server;
        PyftpdlibServer::Options options;
        options.fault = QString::fromUtf8(c.fault);
        const QString failure = server.start(options);
        if (!failure.isEmpty())
            GTEST_SKIP() << failure.toStdString();
        // The probe runs in www/, so the folder has to exist before the run.
        ASSERT_TRUE(QDir().mkpath(server.rootFolder() + QStringLiteral("/www")));
        Client session(server.address(), server.port(), server.user(), server.password());
        ASSERT_TRUE(succeeded(session.login())) << session.log();
        FtpRemoteServer remote(session.client);
        EXPECT_EQ(RenameProbe(remote).run(QStringLiteral("www/")), c.found) << c.fault << session.log();
        // No file, hidden ones included, may be left in the probe's folder after the run.
        EXPECT_EQ(QDir(server.rootFolder() + QStringLiteral("/www")).entryList(QDir::Files | QDir::Hidden), QStringList())
            << c.fault;
        // A further request must still succeed, so the probe leaves the session usable.
        EXPECT_TRUE(succeeded(session.client.printDirectory())) << c.fault << session.log();
    }
    VsftpdServer vsftpd;
    const QString failure = vsftpd.start();
    if (!failure.isEmpty())
        GTEST_SKIP() << failure.toStdString();
    Client session(vsftpd.host(), vsftpd.port(), QStringLiteral("anonymous"), QStringLiteral("test@example.org"));
    session.client.settings().sslType = SslType::AuthTls;
    session.client.settings().trustedFingerprints = {certificateFingerprintOf(vsftpd.certificatePath())};
    ASSERT_TRUE(succeeded(session.login())) << session.log() << vsftpd.log().toStdString();
    FtpRemoteServer remote(session.client);
    // vsftpd under AUTH TLS must report Replace for its upload folder, and that folder must be
    // empty afterwards.
    EXPECT_EQ(RenameProbe(remote).run(QStringLiteral("upload/")), RenameMode::Replace) << session.log();
    EXPECT_EQ(QDir(vsftpd.uploadFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

} // namespace
