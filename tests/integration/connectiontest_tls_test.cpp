/*
 * Runs the connection test twice against a pyftpdlib server that offers explicit TLS with a
 * self-signed certificate, and gathers every line the test logs through its lineLogged and
 * logCleared signals. The first run has no trusted fingerprint, so it must fail, report the
 * certificate and send no login. The second run is the same except that the fields carry the
 * fingerprint read from the server's certificate file, and it must succeed. The case skips when
 * pyftpdlib cannot start here.
 */
#include "core/base/messages.h"
#include "core/projects/connectiontest.h"
#include "support/ftptestservers.h"
#include "support/recordingpresenter.h"

#include <gtest/gtest.h>

using namespace loftwing;
using loftwing::test::PyftpdlibServer;

namespace {

// The connection test verifies the server's certificate: a self-signed one passes only when its
// fingerprint is among the project's trusted ones.
TEST(ConnectionTestTls, SelfSignedCertificatePassesOnlyWhenTrusted)
{
    PyftpdlibServer server;
    PyftpdlibServer::Options options;
    options.tls = PyftpdlibServer::Tls::Explicit;
    const QString failure = server.start(options);
    if (!failure.isEmpty())
        GTEST_SKIP() << failure.toStdString();

    loftwing::test::RecordingPresenter presenter;
    Messages messages(presenter);
    ConnectionTest test(messages);
    QStringList lines;
    // Each logged line is kept from its fourteenth character on, so the expectations below compare
    // only that remainder.
    QObject::connect(&test, &ConnectionTest::lineLogged, [&lines](const QString &line) { lines.append(line.mid(13)); });
    // When the test clears its log, the list is emptied too, so lines always mirrors what the test
    // currently shows.
    QObject::connect(&test, &ConnectionTest::logCleared, [&lines] { lines.clear(); });

    ProjectCheckFields fields;
    fields.host = server.host();
    fields.user = PyftpdlibServer::user();
    fields.password = PyftpdlibServer::password();
    fields.port = QString::number(server.port());
    fields.timeout = QStringLiteral("10");
    fields.sslType = 1;

    EXPECT_FALSE(test.run(fields));
    const QString refused = lines.join(u'\n');
    EXPECT_TRUE(refused.contains(QStringLiteral("! Zertifikat nicht überprüfbar"))) << refused.toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("Fehler 426 Zertifikat des Servers nicht vertrauenswürdig"))
        << refused.toStdString();
    EXPECT_FALSE(refused.contains(QLatin1String("> USER"))) << "no login goes to an unchecked server";

    // Only the trusted fingerprints change between the two runs, so success can come from nothing
    // but the trust.
    fields.trustedFingerprints = {loftwing::test::certificateFingerprintOf(server.certificatePath())};
    EXPECT_TRUE(test.run(fields)) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("Prüfung erfolgreich"));
}

} // namespace
