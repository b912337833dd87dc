#include "core/base/messages.h"
#include "core/base/textprompt.h"
#include "core/ftp/ftpclient.h"
#include "core/sftp/sftpclient.h"
#include "core/transfer/serversession.h"
#include "core/transfer/sessiondisplay.h"
#include "support/corerig.h"
#include "support/launchedserver.h"
#include "support/recordingpresenter.h"
#include "support/scriptedftpserver.h"

#include <QElapsedTimer>
#include <QLocale>

#include <optional>

#include <gtest/gtest.h>

using namespace loftwing;
using loftwing::test::CoreRig;
using loftwing::test::RecordingPresenter;
using loftwing::test::ScriptedFtpServer;

namespace {

class ScriptedPrompt : public TextPrompt
{
public:
    bool askText(const QString &caption, const QString &label, bool masked, QString &text) override
    {
        asked.append(caption + u'|' + label + (masked ? QStringLiteral("|masked") : QString()));
        if (!answer)
            return false;
        text = *answer;
        return true;
    }
    std::optional<QString> answer;
    QStringList asked;
};

// The session and what it shows on an engine of their own, with the rig's pieces around them.
struct Fixture
{
    CoreRig rig;
    RecordingPresenter presenter;
    Messages messages{presenter};
    ftp::FtpClient client;
    sftp::SftpClient sftpClient;
    ScriptedPrompt prompt;
    ServerSession session{rig.transferContext(), messages, client, sftpClient, prompt};
    SessionDisplay display{rig.transferContext(), session, client};

    explicit Fixture(quint16 port = 21)
    {
        loftwing::test::ensureCoreApplication();
        client.setWaitContext(&rig.abortFlag(), {});
        rig.project().name = QStringLiteral("Test");
        ProjectConfig &config = rig.project().config;
        config.host = QStringLiteral("127.0.0.1");
        config.user = QStringLiteral("web");
        config.password = QStringLiteral("geheim");
        config.port = port;
        config.timeout = 5;
        config.connectionType = 1;
    }

    QString log() { return rig.logLines().join(u'\n'); }
};

const char *const kGreetingAnd230User = "S: 220 Willkommen\n"
                                        "C: USER web\n"
                                        "S: 230 Schon angemeldet\n"
                                        "C: TYPE A\n"
                                        "S: 200 Typ A\n"
                                        "C: FEAT\n"
                                        "S: 211 Keine Erweiterungen\n";

// The scripted server of a session, made before the session that connects to it.
struct ScriptedServerOf
{
    ScriptedFtpServer server;
};

// A session logged in at "/" (USER answered 230), the server then following `then`.
struct LoggedIn : ScriptedServerOf, Fixture
{
    explicit LoggedIn(const QString &then = QStringLiteral("IDLE\n"))
        : ScriptedServerOf{ScriptedFtpServer(QString::fromUtf8(kGreetingAnd230User)
                                             + QStringLiteral("C: PWD\nS: 257 \"/\" ist das Verzeichnis\n") + then)},
          Fixture(server.port())
    {
        session.connectToServer();
    }
};

TEST(ServerSession, UserAnswered230IsLoggedInWithoutPassAndTheLoginFolderEndsInASlash)
{
    ScriptedFtpServer server(QString::fromUtf8(kGreetingAnd230User) +
                             QStringLiteral("C: PWD\nS: 257 \"/home/web\" ist das Verzeichnis\nIDLE\n"));
    Fixture f(server.port());
    EXPECT_TRUE(f.session.connectToServer());

    EXPECT_TRUE(f.session.isLoggedIn());
    EXPECT_FALSE(f.session.isConnecting());
    EXPECT_TRUE(f.session.isSessionOpen());
    EXPECT_TRUE(f.session.canContinue());
    EXPECT_EQ(f.session.serverFolder(), QStringLiteral("/home/web"));
    EXPECT_EQ(f.session.loginFolder(), QStringLiteral("/home/web/"));
    EXPECT_TRUE(server.failures().isEmpty()) << server.failures().join('\n').toStdString();
    EXPECT_FALSE(server.received().join(u'\n').contains(QLatin1String("PASS"))) << "logged in at USER";
    EXPECT_EQ(f.rig.busy().stretches(), 1) << "connecting holds the busy state";
    EXPECT_FALSE(f.rig.busy().isBusy()) << "until the login is done";

    const QString log = f.log();
    EXPECT_FALSE(log.contains(QLatin1String("geheim")));
    EXPECT_FALSE(log.contains(QLatin1String("Keine Erweiterungen"))) << "FEAT stays out of the log";
    // The connection report in its order.
    const char *const order[] = {"Start           : ", "Loftwing  : Loftwing", "Winsock         : Version", "Loftwing    : ",
                                 "Laufzeit        : ", "Speicher        : ", "OS              : ",
                                 "Speicher total  : ", "Laufzeit OS     : ", "Sprache         : ",
                                 "Projekt         : Test[0/0]", "Stammordner     : ", "Server Name     : 127.0.0.1",
                                 "Startverzeichnis: ", "Timeout         : 5 Sekunden", "Transfermodus   : Auto",
                                 "Verbindungs Typ : Direkt Passiv", "Band Limit      : 0 kb",
                                 "Mit Server 127.0.0.1 verbunden", "Verbindung zum FTP-Server herstellen, Zeitlimit: 5 Sekunden",
                                 "230 Schon angemeldet"};
    qsizetype at = 0;
    for (const char *text : order) {
        const qsizetype found = log.indexOf(QString::fromUtf8(text), at);
        EXPECT_GE(found, 0) << text << "\n" << log.toStdString();
        if (found >= 0)
            at = found;
    }
    f.client.abort();
}

TEST(ServerSession, APwdFailureAfterLoginLeavesTheLoginFolderEmpty)
{
    ScriptedFtpServer server(QString::fromUtf8(kGreetingAnd230User) +
                             QStringLiteral("C: PWD\nS: 550 Kein Verzeichnis\nIDLE\n"));
    Fixture f(server.port());
    f.rig.project().config.serverFolder = QStringLiteral("/www");
    f.session.connectToServer();

    EXPECT_TRUE(f.session.isLoggedIn());
    EXPECT_TRUE(f.session.loginFolder().isEmpty());
    EXPECT_TRUE(f.session.serverFolder().isEmpty());
    EXPECT_FALSE(server.received().join(u'\n').contains(QLatin1String("CWD"))) << "the start folder is not changed";
    EXPECT_TRUE(f.log().contains(QLatin1String("550"))) << f.log().toStdString();
    f.client.abort();
}

TEST(ServerSession, AConnectWhileLoggedInWritesNothingAndSendsNothing)
{
    LoggedIn f;
    ASSERT_TRUE(f.session.isLoggedIn());
    EXPECT_EQ(f.session.loginFolder(), QStringLiteral("/"));

    const QStringList logBefore = f.rig.logLines();
    const QStringList sentBefore = f.server.received();
    f.session.connectToServer();
    EXPECT_EQ(f.rig.logLines(), logBefore);
    EXPECT_EQ(f.server.received(), sentBefore);
    EXPECT_TRUE(f.session.isLoggedIn());
    f.client.abort();
}

// The window's mode is read at each request: in client mode a request holds the busy state, in
// the file list mode the run around it does.
TEST(ServerSession, ARequestHoldsTheBusyStateOnlyInClientMode)
{
    LoggedIn f;
    ASSERT_TRUE(f.session.isLoggedIn());
    const int stretches = f.rig.busy().stretches();
    bool busyInside = true;
    const auto work = [&] {
        busyInside = f.rig.busy().isBusy();
        return true;
    };
    EXPECT_TRUE(f.session.runRequest(work));
    EXPECT_FALSE(busyInside);
    EXPECT_EQ(f.rig.busy().stretches(), stretches);

    f.rig.mode = WindowMode::Client;
    EXPECT_TRUE(f.session.runRequest(work));
    EXPECT_TRUE(busyInside);
    EXPECT_EQ(f.rig.busy().stretches(), stretches + 1);
    EXPECT_FALSE(f.rig.busy().isBusy()) << "released when the request ends";
    EXPECT_FALSE(f.session.isCommandBusy());
    f.client.abort();
}

TEST(ServerSession, PassAnswered202IsLoggedInAtOnce)
{
    ScriptedFtpServer server(QStringLiteral("S: 220 Willkommen\nC: USER web\nS: 331 Passwort\nC: PASS *\n"
                                            "S: 202 Schon angemeldet\nC: TYPE A\nS: 200 Typ A\nC: FEAT\n"
                                            "S: 211 Keine\nC: PWD\nS: 257 \"/\" ist das Verzeichnis\nIDLE\n"));
    Fixture f(server.port());
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(f.session.connectToServer());
    EXPECT_TRUE(f.session.canContinue());
    EXPECT_LT(clock.elapsed(), 3000) << "no wait for the time-out";
    EXPECT_TRUE(server.failures().isEmpty()) << server.failures().join('\n').toStdString();
    f.client.abort();
}

TEST(ServerSession, EveryConnectTakesThePasswordAsTheProjectHasIt)
{
    // A SOCKS connection before two of the FTP proxy: the proxy gets the project's password each
    // time, never with the SOCKS password in front.
    const quint16 port = loftwing::test::freeTcpPort();
    Fixture f(port);
    ProjectConfig &config = f.rig.project().config;
    config.connectionType = 6;
    config.proxy = QStringLiteral("127.0.0.1");
    config.proxyPort = QString::number(port);
    config.proxyUser = QStringLiteral("socks");
    config.proxyPassword = QStringLiteral("sockspass");
    EXPECT_FALSE(f.session.connectToServer());
    EXPECT_EQ(f.client.settings().socksPassword, QStringLiteral("sockspass"));
    config.connectionType = 2;
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(f.session.connectToServer());
        EXPECT_EQ(f.client.settings().password, QStringLiteral("geheim"));
        EXPECT_EQ(f.client.settings().connectionType, ftp::ConnectionType::FtpProxy);
    }
}

TEST(ServerSession, AWrongPasswordEndsQuietlyWithTheServersLine)
{
    ScriptedFtpServer server(QStringLiteral("S: 220 Willkommen\nC: USER web\nS: 331 Passwort\nC: PASS *\n"
                                            "S: 530 Anmeldung falsch\nIDLE\n"));
    Fixture f(server.port());
    f.session.connectToServer();
    EXPECT_FALSE(f.session.isLoggedIn());
    EXPECT_FALSE(f.session.isConnecting());
    EXPECT_FALSE(f.session.canContinue());
    EXPECT_TRUE(f.rig.abortFlag().isSet());
    const QString log = f.log();
    EXPECT_TRUE(log.contains(QLatin1String("< 530 Anmeldung falsch"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QLatin1String("Der Server"))) << "no error text of its own";
    f.client.abort();
}

TEST(ServerSession, AFailedOpenIsLoggedWithItsTextAndTheBandLimitApplies)
{
    const quint16 port = loftwing::test::freeTcpPort();
    for (const int limit : {2, 3}) {
        Fixture f(port);
        f.rig.project().config.bandLimit = limit;
        f.session.connectToServer();
        EXPECT_FALSE(f.session.isLoggedIn());
        EXPECT_TRUE(f.log().contains(QLatin1String("Es konnte keine Verbindug zum FTP-Server hergestellt werden")))
            << f.log().toStdString();
        EXPECT_EQ(f.client.settings().bandwidthControl, limit == 3);
        if (limit == 3) {
            EXPECT_EQ(f.client.settings().bandwidthLimit, 3072);
        }
    }
}

TEST(ServerSession, TheSettingsCheckRefusesAnUnderscoreAndLetsUmlautsPass)
{
    Fixture f;
    f.rig.project().config.host = QStringLiteral("mein_server.de");
    EXPECT_FALSE(f.session.checkConnectionSettings());
    ASSERT_EQ(f.presenter.texts().size(), 1);
    EXPECT_EQ(f.presenter.texts().first(),
              QStringLiteral("Unerlaubte Zeichen ab: _server.de im Server Namen\r\n\n\n"
                             "Bitte überprüfen Sie die Einstellungen für den Account!"));

    f.presenter.clear();
    f.rig.project().config.host = QStringLiteral("Ärger-Öl-Übel.äöü.de");
    EXPECT_TRUE(f.session.checkConnectionSettings());
    EXPECT_TRUE(f.presenter.texts().isEmpty());

    f.rig.project().config.host.clear();
    f.rig.project().config.user.clear();
    EXPECT_FALSE(f.session.checkConnectionSettings());
    EXPECT_TRUE(f.presenter.texts().last().startsWith(QStringLiteral("Server Name fehlt\r\nUser Name fehlt\r\n\n\n")));
}

TEST(ServerSession, TheSettingsCheckNamesBothSocksFieldsForType6)
{
    Fixture f;
    ProjectConfig &config = f.rig.project().config;
    config.connectionType = 6;
    config.proxy = QStringLiteral("socks.example.org");
    EXPECT_FALSE(f.session.checkConnectionSettings());
    ASSERT_EQ(f.presenter.texts().size(), 1);
    EXPECT_EQ(f.presenter.texts().first(),
              QStringLiteral("Socks Username wurde nicht angegeben!Socks Passwort wurde nicht angegeben!\n\n"
                             "Bitte überprüfen Sie die Einstellungen für den Account!"));

    f.presenter.clear();
    config.connectionType = 7;
    config.proxy.clear();
    EXPECT_FALSE(f.session.checkConnectionSettings());
    EXPECT_TRUE(f.presenter.texts().first().startsWith(QStringLiteral("Proxy/Socks Adresse wurde nicht angegeben!\n\n")));
}

TEST(ServerSession, AnEmptyPasswordIsAskedFor)
{
    Fixture f;
    f.rig.project().config.password.clear();
    EXPECT_FALSE(f.session.checkConnectionSettings()) << "cancelled";
    ASSERT_EQ(f.prompt.asked.size(), 1);
    EXPECT_EQ(f.prompt.asked.first(),
              QStringLiteral("Password für Server|Bitte das Password für den Server eingeben|masked"));
    EXPECT_TRUE(f.rig.project().config.password.isEmpty());

    f.prompt.answer = QStringLiteral("  neu  ");
    EXPECT_TRUE(f.session.checkConnectionSettings());
    EXPECT_EQ(f.rig.project().config.password, QStringLiteral("neu"));
}

TEST(ServerSession, AnSftpLoginWithAKeyFileNeedsNoPasswordAndNoFtpProxyAddress)
{
    Fixture f;
    ProjectConfig &config = f.rig.project().config;
    config.protocol = ServerProtocol::Sftp;
    config.password.clear();
    config.keyFile = QStringLiteral("/home/web/.ssh/id_ed25519");
    config.connectionType = int(ConnectionKind::Proxy);
    config.proxy.clear();
    EXPECT_TRUE(f.session.checkConnectionSettings());
    EXPECT_TRUE(f.prompt.asked.isEmpty());
    EXPECT_TRUE(f.presenter.texts().isEmpty());

    // Without a key file and an agent the password is asked for, as over FTP.
    config.keyFile.clear();
    qunsetenv("SSH_AUTH_SOCK");
    EXPECT_FALSE(f.session.checkConnectionSettings());
    EXPECT_EQ(f.prompt.asked.size(), 1);
}

TEST(ServerSession, RequestsRunNothingWithoutALoginAndSayWhy)
{
    Fixture f;
    bool ran = false;
    EXPECT_FALSE(f.session.runRequest([&ran] { return ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(f.session.isCommandBusy());
    const SizeResult size = f.session.serverFileSize(QStringLiteral("a.html"));
    EXPECT_EQ(size.code, 600);
    EXPECT_EQ(size.category, ErrorCategory::Retryable);
    EXPECT_EQ(size.size, -1);
    f.rig.abortFlag().set();
    const RequestResult stopped = f.session.makeServerFolder(QStringLiteral("neu"));
    EXPECT_EQ(stopped.code, 427) << "after Stop";
    EXPECT_EQ(stopped.category, ErrorCategory::Aborted);
}

TEST(ServerSession, TheClosingLineFormatsSizes)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(SessionDisplay::sessionSizeText(512), QStringLiteral("512  bytes"));
    EXPECT_EQ(SessionDisplay::sessionSizeText(1536), QStringLiteral("1,50 kb"));
    EXPECT_EQ(SessionDisplay::sessionSizeText(3 * 1048576), QStringLiteral("3,00 mb"));
    EXPECT_EQ(SessionDisplay::sessionSizeText(2LL * 1073741824), QStringLiteral("2,00 gb"));
    QLocale::setDefault(previous);
}

TEST(ServerSession, TheStartFolderIsChangedToAfterLoginAndNewFoldersGetTheirAttribute)
{
    ScriptedFtpServer server(QString::fromUtf8(kGreetingAnd230User) +
                             QStringLiteral("C: PWD\nS: 257 \"/\" ist das Verzeichnis\n"
                                            "C: CWD /www\nS: 250 Ok\nC: PWD\nS: 257 \"/www\" ist das Verzeichnis\n"
                                            "C: MKD neu\nS: 257 \"/www/neu\" angelegt\n"
                                            "C: SITE CHMOD 755 neu\nS: 200 Ok\n"
                                            "C: MKD alt\nS: 550 Gibt es schon\nIDLE\n"));
    Fixture f(server.port());
    f.rig.project().config.serverFolder = QStringLiteral("/www");
    f.rig.project().config.folderAttribute = QStringLiteral("755");
    f.session.connectToServer();
    ASSERT_TRUE(f.session.isLoggedIn());
    EXPECT_EQ(f.session.loginFolder(), QStringLiteral("/www/"));
    EXPECT_TRUE(f.session.makeServerFolder(QStringLiteral("neu")).ok());
    EXPECT_FALSE(f.session.makeServerFolder(QStringLiteral("alt")).ok());
    EXPECT_FALSE(f.session.isCommandBusy());
    EXPECT_TRUE(server.failures().isEmpty()) << server.failures().join('\n').toStdString();
    EXPECT_TRUE(f.log().contains(QLatin1String("550"))) << "a failed request is logged with its text";
    f.client.abort();
}

TEST(ServerSession, TheClosedSessionReportsItsTimeOnlyAfterATick)
{
    for (const bool ticked : {false, true}) {
        ScriptedFtpServer server(QString::fromUtf8(kGreetingAnd230User) +
                                 QStringLiteral("C: PWD\nS: 257 \"/\" ist das Verzeichnis\nIDLE\n"));
        Fixture f(server.port());
        const QDateTime start = QDateTime::currentDateTime();
        f.rig.clock = [start] { return start; };
        f.session.connectToServer();
        ASSERT_TRUE(f.session.isLoggedIn());
        if (ticked) {
            f.rig.clock = [start] { return start.addSecs(65); };
            f.display.trafficTick(false);
            // What the extra connections of a parallel upload sent counts too.
            f.session.noteOtherConnectionsTraffic(300);
        }
        bool fileListShown = false;
        QObject::connect(&f.session, &ServerSession::fileListModeRequested, [&fileListShown] { fileListShown = true; });
        f.client.abort();
        EXPECT_FALSE(f.session.isLoggedIn());
        EXPECT_FALSE(f.session.isSessionOpen());
        EXPECT_FALSE(f.rig.abortFlag().isSet());
        EXPECT_TRUE(fileListShown);
        EXPECT_EQ(f.log().contains(QLatin1String("+ Verbunden mit Server : 00:01:05 Total gesendet : 300  bytes "
                                                 "Total empfangen : 0  bytes")),
                  ticked)
            << f.log().toStdString();
    }
}

TEST(ServerSession, StopWhileConnectingEndsTheAttempt)
{
    ScriptedFtpServer server(QStringLiteral("WAIT: 3000\nS: 220 Zu spät\nIDLE\n"));
    Fixture f(server.port());
    int waits = 0;
    f.client.setWaitContext(&f.rig.abortFlag(), [&] {
        if (++waits == 20)
            f.session.stop();
    });
    QElapsedTimer clock;
    clock.start();
    f.session.connectToServer();
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_FALSE(f.session.isLoggedIn());
    EXPECT_FALSE(f.session.isConnecting());
    EXPECT_FALSE(f.client.connected());
}

TEST(ServerSession, ReadServerFolderListsInAsciiAndShowsTheLines)
{
    ScriptedFtpServer server(QString::fromUtf8(kGreetingAnd230User) +
                             QStringLiteral("C: PWD\nS: 257 \"/\" ist das Verzeichnis\n"
                                            // TYPE A is in force since the login: the client does not repeat it.
                                            "C: PASV\nPASV\nS: 227 Passiv (127,0,0,1,%P1,%P2)\n"
                                            "C: LIST\nS: 150 Liste kommt\n"
                                            "DATA-SEND: -rw-r--r-- 1 a a 5 Jan 1 2024 x.txt\\r\\n\nS: 226 Fertig\n"
                                            "C: PASV\nPASV\nS: 227 Passiv (127,0,0,1,%P1,%P2)\n"
                                            "C: LIST\nS: 150 Liste kommt\n"
                                            "DATA-SEND: -rw-r--r-- 1 a a 5 Jan 1 2024 y.txt\\r\\n\nS: 226 Fertig\nIDLE\n"));
    Fixture f(server.port());
    f.session.connectToServer();
    ASSERT_TRUE(f.session.isLoggedIn());
    const ListingResult listing = f.session.readServerFolder();
    ASSERT_TRUE(listing.ok()) << f.log().toStdString();
    EXPECT_EQ(listing.listing, QByteArray("-rw-r--r-- 1 a a 5 Jan 1 2024 x.txt\r\n"));
    EXPECT_TRUE(f.log().contains(QLatin1String("1 a a 5 Jan 1 2024 x.txt"))) << f.log().toStdString();
    // Showing the lines was for that listing only.
    ASSERT_TRUE(f.client.list().ok()) << f.log().toStdString();
    EXPECT_FALSE(f.log().contains(QLatin1String("y.txt"))) << f.log().toStdString();
    EXPECT_TRUE(server.failures().isEmpty()) << server.failures().join('\n').toStdString();
    f.client.abort();
}

TEST(ServerSession, KeepAliveSendsPwdAfterSixtyIdleSecondsInClientMode)
{
    LoggedIn f(QStringLiteral("C: PWD\nS: 257 \"/\" ist das Verzeichnis\nIDLE\n"));
    ASSERT_TRUE(f.session.isLoggedIn());
    f.rig.mode = WindowMode::Client;
    f.session.setKeepAlive(true);
    for (int second = 0; second < 59; ++second)
        f.display.trafficTick(second == 30);
    EXPECT_EQ(f.server.received().count(QStringLiteral("PWD")), 1) << "traffic reset the count";
    // 28 idle seconds so far: the 60th comes after 32 more.
    for (int second = 0; second < 31; ++second)
        f.display.trafficTick(false);
    EXPECT_EQ(f.server.received().count(QStringLiteral("PWD")), 1);
    f.display.trafficTick(false);
    EXPECT_EQ(f.server.received().count(QStringLiteral("PWD")), 2);
    f.client.abort();
}

} // namespace
