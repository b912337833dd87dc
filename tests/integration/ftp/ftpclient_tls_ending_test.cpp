// How the client judges the end of a TLS data connection, against a server that ends it in a
// chosen way. A download counts as complete only when its bytes are known to be all there: the
// stream ended with the server's close_notify, or the byte count matches the size the server
// names (in its 150 reply, or asked with SIZE once the stream ended without close_notify). A
// listing has no size to check, so it needs the close_notify.
#include "core/ftp/ftpclient.h"
#include "support/ftptestservers.h"
#include "support/tlsdataendingserver.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace loftwing;
using namespace loftwing::ftp;
using namespace loftwing::test;

namespace {

using Ending = TlsDataEndingServer::Ending;

QByteArray patternBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
    return bytes;
}

struct EndingCase
{
    const char *name;
    Ending ending;
    bool announceSize;
    bool listing; // LIST instead of RETR
    bool complete; // the request must succeed
};

class TlsDataEnding : public testing::TestWithParam<EndingCase>
{
};

TEST_P(TlsDataEnding, SucceedsOnlyWithAllTheBytes)
{
    const EndingCase &c = GetParam();
    TlsDataEndingServer server;
    const QString failure = server.start(c.ending, c.announceSize);
    if (!failure.isEmpty())
        GTEST_SKIP() << failure.toStdString();
    const QByteArray content = patternBytes(300000);
    {
        QFile file(server.rootFolder() + QStringLiteral("/daten.bin"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    }

    AbortFlag abortFlag;
    FtpClient client;
    QStringList lines;
    QObject::connect(&client, &FtpClient::display, [&](const QString &line) { lines.append(line); });
    client.setWaitContext(&abortFlag, {});
    FtpSettings &settings = client.settings();
    settings.hostName = server.host();
    settings.port = QString::number(server.port());
    settings.userName = server.user();
    settings.password = server.password();
    settings.timeoutMilliseconds = 5000;
    settings.sslType = SslType::AuthTls;
    settings.trustedFingerprints = {certificateFingerprintOf(server.certificatePath())};
    RequestResult result;
    const auto log = [&] {
        return (lines.join(QLatin1Char('\n')) + QStringLiteral("\n=> ") + result.errorText + QLatin1Char('\n')
                + server.output())
            .toStdString();
    };
    result = client.open();
    ASSERT_TRUE(result.ok()) << log();
    result = client.logIn();
    ASSERT_TRUE(result.ok()) << log();
    result = client.setType(TransferType::Binary);
    ASSERT_TRUE(result.ok()) << log();

    QTemporaryDir local;
    if (c.listing) {
        const ListingResult listing = client.list();
        result = listing;
        if (listing.ok()) {
            EXPECT_TRUE(listing.listing.contains("daten.bin")) << log();
        }
    } else {
        const QString target = local.filePath(QStringLiteral("daten.bin"));
        result = client.retrieve(QStringLiteral("daten.bin"), target);
        if (result.ok()) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), content);
        }
    }
    EXPECT_EQ(result.ok(), c.complete) << log();
    // Without close_notify and without a size in the 150 reply, only SIZE can tell.
    const bool sizeAsked = lines.contains(QStringLiteral("> SIZE daten.bin"));
    EXPECT_EQ(sizeAsked, !c.listing && !c.announceSize && c.ending != Ending::CloseNotify) << log();
    if (!c.complete) {
        EXPECT_EQ(result.code, kCodeFailure) << log();
    }
    // Either way the conversation stays in step.
    result = client.printDirectory();
    EXPECT_TRUE(result.ok()) << log();
    result = client.quit();
    EXPECT_TRUE(result.ok()) << log();
}

const EndingCase kEndings[] = {
    {"CloseNotify", Ending::CloseNotify, false, false, true},
    {"NoCloseNotifySizeAnnounced", Ending::NoCloseNotify, true, false, true},
    {"NoCloseNotifySizeAsked", Ending::NoCloseNotify, false, false, true},
    {"TruncatedSizeAnnounced", Ending::Truncated, true, false, false},
    {"TruncatedSizeAsked", Ending::Truncated, false, false, false},
    {"ListingCloseNotify", Ending::CloseNotify, false, true, true},
    {"ListingNoCloseNotify", Ending::NoCloseNotify, false, true, false},
    {"ListingTruncated", Ending::Truncated, false, true, false},
};

INSTANTIATE_TEST_SUITE_P(Endings, TlsDataEnding, testing::ValuesIn(kEndings),
                         [](const testing::TestParamInfo<EndingCase> &info) { return std::string(info.param.name); });

} // namespace
