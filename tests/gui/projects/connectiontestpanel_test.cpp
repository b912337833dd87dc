#include "core/base/messages.h"
#include "gui/projects/connectiontestlogmodel.h"
#include "gui/projects/connectiontestpanel.h"
#include "support/ftptestservers.h"
#include "support/recordingpresenter.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace loftwing;
using loftwing::test::PyftpdlibServer;
using loftwing::test::RecordingPresenter;

namespace {

struct PanelFixture
{
    RecordingPresenter presenter;
    Messages messages{presenter};
    ConnectionTestPanel panel{messages, [] {}};
    int started = 0;
    int closed = 0;

    PanelFixture()
    {
        QObject::connect(&panel, &ConnectionTestPanel::testStarted, [this] { ++started; });
        QObject::connect(&panel, &ConnectionTestPanel::testClosed, [this] { ++closed; });
    }

    static ProjectCheckFields fields(quint16 port)
    {
        ProjectCheckFields fields;
        fields.host = QStringLiteral("127.0.0.1");
        fields.user = PyftpdlibServer::user();
        fields.password = PyftpdlibServer::password();
        fields.port = QString::number(port);
        fields.timeout = QStringLiteral("10");
        return fields;
    }

    QString log() const { return panel.logModel().lines().join(u'\n'); }
};

TEST(ConnectionTestPanel, ShowsTheColumnAndLogsASuccessfulTestAgainstARealServer)
{
    PyftpdlibServer server;
    const QString failure = server.start();
    if (!failure.isEmpty())
        GTEST_SKIP() << failure.toStdString();
    PanelFixture f;
    EXPECT_EQ(f.panel.logModel().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Protokoll - Verbinden, Anmelden, Syst"));

    EXPECT_TRUE(f.panel.runTest(PanelFixture::fields(server.port())));
    EXPECT_EQ(f.started, 1);
    const QStringList lines = f.panel.logModel().lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(" Prüfung erfolgreich"))) << f.log().toStdString();
    EXPECT_TRUE(f.log().contains(QLatin1String("> SYST"))) << f.log().toStdString();
    EXPECT_FALSE(f.log().contains(PyftpdlibServer::password()));
    for (const QString &line : lines)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d \\d{3} ")).match(line).hasMatch())
            << line.toStdString();

    QTest::mouseClick(f.panel.stopButton(), Qt::LeftButton);
    EXPECT_EQ(f.closed, 1);
    EXPECT_EQ(f.panel.logModel().rowCount(), 0) << "ending the test empties the log";
}

TEST(ConnectionTestPanel, AClosedPortEndsWithTheErrorLine)
{
    PanelFixture f;
    EXPECT_FALSE(f.panel.runTest(PanelFixture::fields(loftwing::test::freeTcpPort())));
    const QStringList lines = f.panel.logModel().lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().mid(13).startsWith(QLatin1String("Fehler "))) << f.log().toStdString();
    EXPECT_TRUE(f.presenter.shown().isEmpty()) << "a failed test only writes to the test log";
}

// A self-signed certificate is put to the user: No fails the test before the login, Yes lets it
// go on and hands the fingerprint to the dialog, which keeps it with the project.
TEST(ConnectionTestPanel, AnUnverifiableCertificateIsAskedAbout)
{
    PyftpdlibServer server;
    PyftpdlibServer::Options options;
    options.tls = PyftpdlibServer::Tls::Explicit;
    const QString failure = server.start(options);
    if (!failure.isEmpty())
        GTEST_SKIP() << failure.toStdString();
    const QString fingerprint = loftwing::test::certificateFingerprintOf(server.certificatePath());

    for (const bool trusted : {false, true}) {
        SCOPED_TRACE(trusted ? "answered Yes" : "answered No");
        PanelFixture f;
        QStringList kept;
        QObject::connect(&f.panel.test(), &ConnectionTest::certificateTrusted,
                         [&kept](const QString &print) { kept.append(print); });
        ProjectCheckFields fields = PanelFixture::fields(server.port());
        fields.sslType = 1;
        f.presenter.answerNext(trusted ? MessageResult::Yes : MessageResult::No);

        EXPECT_EQ(f.panel.runTest(fields), trusted) << f.log().toStdString();
        ASSERT_EQ(f.presenter.shown().size(), 1);
        EXPECT_TRUE(f.presenter.shown().first().text.contains(fingerprint));
        EXPECT_EQ(f.log().contains(QLatin1String("> USER")), trusted) << f.log().toStdString();
        EXPECT_EQ(kept, trusted ? QStringList{fingerprint} : QStringList{});
    }
}

TEST(ConnectionTestPanel, TheStopButtonAbortsARunningTest)
{
    PyftpdlibServer server;
    PyftpdlibServer::Options options;
    options.fault = QStringLiteral("slow");
    options.delayMs = 3000;
    const QString failure = server.start(options);
    if (!failure.isEmpty())
        GTEST_SKIP() << failure.toStdString();

    RecordingPresenter presenter;
    Messages messages{presenter};
    // The window's wait hook processes events; here it presses the button as soon as the test
    // waits for the server.
    ConnectionTestPanel *panelPointer = nullptr;
    ConnectionTestPanel panel(messages, [&panelPointer] {
        if (panelPointer && panelPointer->test().isRunning())
            QTest::mouseClick(panelPointer->stopButton(), Qt::LeftButton);
    });
    panelPointer = &panel;
    EXPECT_FALSE(panel.runTest(PanelFixture::fields(server.port())));
    EXPECT_EQ(panel.logModel().rowCount(), 0);
    EXPECT_FALSE(panel.test().isRunning());
}

} // namespace
