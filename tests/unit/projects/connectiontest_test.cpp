#include "core/base/messages.h"
#include "core/projects/connectiontest.h"
#include "support/launchedserver.h"
#include "support/recordingpresenter.h"
#include "support/scriptedftpserver.h"

#include <gtest/gtest.h>

using namespace loftwing;
using loftwing::test::RecordingPresenter;
using loftwing::test::ScriptedFtpServer;

namespace {

struct Fixture
{
    RecordingPresenter presenter;
    Messages messages{presenter};
    ConnectionTest test{messages};
    QStringList lines; // without their stamps
    int started = 0;

    Fixture()
    {
        loftwing::test::ensureCoreApplication();
        test.clock = [] { return QDateTime(QDate(2024, 5, 17), QTime(9, 5, 7, 42)); };
        QObject::connect(&test, &ConnectionTest::lineLogged, [this](const QString &line) {
            EXPECT_TRUE(line.startsWith(QLatin1String("09:05:07 042 "))) << line.toStdString();
            lines.append(line.mid(13));
        });
        QObject::connect(&test, &ConnectionTest::logCleared, [this] { lines.clear(); });
        QObject::connect(&test, &ConnectionTest::started, [this] { ++started; });
    }

    static ProjectCheckFields fields(quint16 port)
    {
        ProjectCheckFields fields;
        fields.host = QStringLiteral(" 127.0.0.1 ");
        fields.user = QStringLiteral("web ");
        fields.password = QStringLiteral("geheim");
        fields.port = QString::number(port);
        fields.timeout = QStringLiteral("5");
        return fields;
    }
};

TEST(ConnectionTest, LoginSystQuitEndsWithSuccessLine)
{
    ScriptedFtpServer server(QStringLiteral("S: 220 Willkommen\n"
                                            "C: USER web\nS: 331 Passwort bitte\n"
                                            "C: PASS geheim\nS: 230 Angemeldet\n"
                                            "C: SYST\nS: 215 UNIX Type: L8\n"
                                            "C: QUIT\nS: 221 Tschuess\n"));
    Fixture f;
    EXPECT_TRUE(f.test.run(Fixture::fields(server.port())));
    EXPECT_TRUE(server.failures().isEmpty()) << server.failures().join(u'\n').toStdString();

    ASSERT_GE(f.lines.size(), 3);
    EXPECT_EQ(f.lines.at(0), QStringLiteral("Verbindungs Typ : Direkt Passiv"));
    EXPECT_EQ(f.lines.at(1), QStringLiteral(" "));
    EXPECT_EQ(f.lines.last(), QStringLiteral("Prüfung erfolgreich"));
    EXPECT_TRUE(f.lines.contains(QStringLiteral("< 215 UNIX Type: L8"))) << f.lines.join(u'\n').toStdString();
    EXPECT_FALSE(f.lines.join(u'\n').contains(QLatin1String("geheim"))) << "no password in the log";
    EXPECT_EQ(f.started, 1);
    EXPECT_TRUE(f.presenter.shown().isEmpty());
}

TEST(ConnectionTest, EachConnectionTypeLogsItsLinesThenTheFailure)
{
    const quint16 port = loftwing::test::freeTcpPort();
    const QString portText = QString::number(port);
    struct Case
    {
        ConnectionKind kind;
        QStringList typeLines;
    };
    const Case cases[] = {
        {ConnectionKind::Direct, {"Verbindungs Typ : Direkt"}},
        {ConnectionKind::DirectPassive, {"Verbindungs Typ : Direkt Passiv"}},
        {ConnectionKind::Proxy,
         {"|Verbindungs Typ : Proxy", "Proxy           : 127.0.0.1", "Proxy Port      : " + portText}},
        {ConnectionKind::Socks4, {"Verbindungs Typ : SOCKS4"}},
        {ConnectionKind::Socks4A, {"Verbindungs Typ : SOCKS4A"}},
        {ConnectionKind::Socks5, {"Verbindungs Typ : SOCKS5"}},
        {ConnectionKind::Socks5NoAuth, {"Verbindungs Typ : SOCKS5 Ohne Anmeldung"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typeLines.first().toStdString());
        Fixture f;
        ProjectCheckFields fields = Fixture::fields(port);
        fields.connectionType = c.kind;
        fields.proxy = QStringLiteral("127.0.0.1");
        fields.proxyPort = portText;
        fields.proxyUser = QStringLiteral("socks");
        fields.proxyPassword = QStringLiteral("sockspw");
        EXPECT_FALSE(f.test.run(fields));

        ASSERT_GT(f.lines.size(), c.typeLines.size() + 1) << f.lines.join(u'\n').toStdString();
        EXPECT_EQ(f.lines.mid(0, c.typeLines.size()), c.typeLines);
        EXPECT_EQ(f.lines.at(c.typeLines.size()), QStringLiteral(" "));
        EXPECT_TRUE(f.lines.last().startsWith(QLatin1String("Fehler "))) << f.lines.last().toStdString();
        EXPECT_GT(f.lines.last().size(), 7) << "the error text follows";
    }
}

TEST(ConnectionTest, ProxyLoginNeverCarriesTheSocksPasswordOfAnEarlierTest)
{
    Fixture f;
    ProjectCheckFields fields = Fixture::fields(loftwing::test::freeTcpPort());
    fields.connectionType = ConnectionKind::Socks5;
    fields.proxy = QStringLiteral("127.0.0.1");
    fields.proxyPort = fields.port;
    fields.proxyUser = QStringLiteral("socks");
    fields.proxyPassword = QStringLiteral("sockspw");
    ASSERT_FALSE(f.test.run(fields));

    ScriptedFtpServer proxy(QStringLiteral("S: 220 Proxy bereit\n"
                                           "C: USER web@ftp.example.org\nS: 331 Passwort bitte\n"
                                           "C: PASS geheim\nS: 230 Angemeldet\n"
                                           "C: SYST\nS: 215 UNIX\nC: QUIT\nS: 221 Tschuess\n"));
    fields.connectionType = ConnectionKind::Proxy;
    fields.host = QStringLiteral("ftp.example.org");
    fields.port = QStringLiteral("21");
    fields.proxyPort = QString::number(proxy.port());
    fields.proxyPassword.clear(); // the connection test does not ask for it
    EXPECT_TRUE(f.test.run(fields)) << f.lines.join(u'\n').toStdString();
    EXPECT_TRUE(proxy.failures().isEmpty()) << proxy.failures().join(u'\n').toStdString();
}

TEST(ConnectionTest, MissingFieldsShowTheFindingsAndConnectNothing)
{
    Fixture f;
    bool dialled = false;
    f.test.dialUp = [&dialled] { dialled = true; };
    ProjectCheckFields fields = Fixture::fields(loftwing::test::freeTcpPort());
    fields.user.clear();
    fields.dialUp = true;
    EXPECT_FALSE(f.test.run(fields));

    ASSERT_EQ(f.presenter.shown().size(), 1);
    EXPECT_EQ(f.presenter.shown().first().text,
              QStringLiteral("Verbindungstest nicht möglich wegen falscher / fehlender Angabe!\r\r"
                             "Server Username fehlt\r1 Fehler gefunden"));
    EXPECT_EQ(f.presenter.shown().first().seconds, 10);
    EXPECT_EQ(f.presenter.shown().first().kind, MessageKind::Information);
    EXPECT_EQ(f.started, 0);
    EXPECT_TRUE(f.lines.isEmpty());
    EXPECT_FALSE(dialled);
}

TEST(ConnectionTest, DialsUpOnlyWhenTheFieldsAskForIt)
{
    for (const bool dialUp : {false, true}) {
        SCOPED_TRACE(dialUp);
        Fixture f;
        int dialled = 0;
        f.test.dialUp = [&dialled] { ++dialled; };
        ProjectCheckFields fields = Fixture::fields(loftwing::test::freeTcpPort());
        fields.dialUp = dialUp;
        f.test.run(fields);
        EXPECT_EQ(dialled, dialUp ? 1 : 0);
    }
}

TEST(ConnectionTest, StopWhileWaitingClearsTheLogAndLogsNothingMore)
{
    ScriptedFtpServer server(QStringLiteral("IDLE\n")); // never greets
    Fixture f;
    int hookCalls = 0;
    f.test.setWaitHook([&] {
        if (++hookCalls == 3)
            f.test.stop();
    });
    bool finished = true;
    QObject::connect(&f.test, &ConnectionTest::finished, [&finished](bool success) { finished = success; });

    EXPECT_FALSE(f.test.run(Fixture::fields(server.port())));
    EXPECT_FALSE(finished);
    EXPECT_TRUE(f.lines.isEmpty()) << f.lines.join(u'\n').toStdString();
    EXPECT_FALSE(f.test.isRunning());
}

TEST(ConnectionTest, StampIsTimeBlankMillisecondsBlankText)
{
    EXPECT_EQ(ConnectionTest::stampedLine(QDateTime(QDate(2024, 1, 2), QTime(23, 4, 5, 6)), QStringLiteral("x")),
              QStringLiteral("23:04:05 006 x"));
}

} // namespace
