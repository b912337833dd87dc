// Exact command sequences of the FTP client against a server that replays a transcript.
#include "core/ftp/ftpclient.h"
#include "core/ftp/ftpdatachannel.h"
#include "support/launchedserver.h"
#include "support/requestassertions.h"
#include "support/scriptedftpserver.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace loftwing;
using namespace loftwing::ftp;
using namespace loftwing::test;

namespace {

// The greeting and USER/PASS exchange most tests put before their own lines; the display check
// further down shows its replies 331 'Passwort bitte' and 230 'Angemeldet'.
const char *const kLogin = kScriptedLogin;

// A client wired to a scripted server, with everything it shows collected.
class Session
{
public:
    explicit Session(const QString &transcript, int timeoutMs = 3000)
        : server(transcript)
    {
        client.settings().hostName = QStringLiteral("127.0.0.1");
        client.settings().port = QString::number(server.port());
        client.settings().userName = QStringLiteral("anna");
        client.settings().password = QStringLiteral("geheim");
        client.settings().timeoutMilliseconds = timeoutMs;
        // The client checks the abort flag and calls the hook while it waits for a reply; onHook
        // times the gaps between calls.
        client.setWaitContext(&abortFlag, [this] { onHook(); });
        QObject::connect(&client, &FtpClient::display, [this](const QString &line) { lines.append(line); });
        QObject::connect(&client, &FtpClient::debugLine, [this](const QString &line) { debugLines.append(line); });
        QObject::connect(&client, &FtpClient::requestDone,
                         [this](FtpRequest request, int error) { done.append({request, error}); });
        QObject::connect(&client, &FtpClient::sessionClosed, [this](int error) { closed.append(error); });
        QObject::connect(&client, &FtpClient::sessionConnected, [this](int error) { connected.append(error); });
        QObject::connect(&client, &FtpClient::stateChanged, [this](FtpState state) { states.append(state); });
        client.setDebugEnabled(true);
    }

    // open and the login: the result of the last step that ran.
    RequestResult login()
    {
        // logIn runs only after a successful open, so the result is that of the open that failed
        // or of the login.
        RequestResult result = client.open();
        if (result.ok())
            result = client.logIn();
        return result;
    }

    // Counts calls and keeps the longest gap between two of them. After the clock has been
    // invalidated the next call only starts it, so no gap reaches back into an earlier phase.
    // onWait lets a test act from inside the client's wait.
    void onHook()
    {
        ++hookCalls;
        if (hookClock.isValid())
            longestHookGap = std::max(longestHookGap, hookClock.restart());
        else
            hookClock.start();
        if (onWait)
            onWait();
    }

    // Everything the client showed or logged, for the password check.
    QString allOutput() const { return lines.join(QLatin1Char('\n')) + debugLines.join(QLatin1Char('\n')); }

    // Declared first, so it exists before the constructor reads its port and outlives the client.
    ScriptedFtpServer server;
    FtpClient client;
    AbortFlag abortFlag;
    std::function<void()> onWait;
    QStringList lines;
    QStringList debugLines;
    // Each finished request with its error code, in order; tests read the last entry to see how
    // the latest request ended.
    QList<QPair<FtpRequest, int>> done;
    QList<int> closed;
    QList<int> connected;
    QList<FtpState> states;
    int hookCalls = 0;
    QElapsedTimer hookClock;
    qint64 longestHookGap = 0;
};

// The greeting and the login as the server answers it; `succeeds` says whether the client
// counts itself logged in.
struct LoginCase
{
    const char *name;
    const char *transcript;
    bool succeeds;
    // Sent with ACCT when the server asks for it with 332; empty in cases that never reach ACCT.
    QString account;
};

class LoginVariants : public testing::TestWithParam<LoginCase>
{
};

// Runs open and logIn against each transcript. The server must reach the end of its script with no
// unexpected command, and the password must show neither in the display nor in debug output. abort
// then ends the session without a QUIT the script does not list.
TEST_P(LoginVariants, LogInReadsTheRepliesByRfc959)
{
    const LoginCase &c = GetParam();
    Session session(QString::fromUtf8(c.transcript));
    session.client.settings().account = c.account;
    const RequestResult result = session.login();
    EXPECT_EQ(result.ok(), c.succeeds) << c.name << ": " << result.errorText.toStdString();
    EXPECT_TRUE(session.server.waitForEnd()) << session.server.failures().join('\n').toStdString();
    EXPECT_TRUE(session.server.failures().isEmpty()) << session.server.failures().join('\n').toStdString();
    EXPECT_FALSE(session.allOutput().contains(QLatin1String("geheim"))) << c.name;
    session.client.abort();
}

TEST_P(LoginVariants, ConnectionTestLogsInTheSameWay)
{
    const LoginCase &c = GetParam();
    // The connection test follows a good login with SYST and QUIT, so only successful cases get
    // those lines appended to the script.
    const QString closing = c.succeeds ? QStringLiteral("C: SYST\nS: 215 UNIX\nC: QUIT\nS: 221 Tschüss\n") : QString();
    Session session(QString::fromUtf8(c.transcript) + closing);
    session.client.settings().account = c.account;
    const RequestResult result = session.client.testConnection();
    EXPECT_EQ(result.ok(), c.succeeds) << c.name << ": " << result.errorText.toStdString();
    EXPECT_TRUE(session.server.waitForEnd()) << session.server.failures().join('\n').toStdString();
    EXPECT_TRUE(session.server.failures().isEmpty()) << session.server.failures().join('\n').toStdString();
    ASSERT_FALSE(session.done.isEmpty());
    EXPECT_EQ(session.done.last().first, FtpRequest::ConnectionTest);
    // Only ConnectionTest is reported through requestDone; the open, login, SYST and QUIT inside
    // it add no entries.
    EXPECT_EQ(session.done.size(), 1) << "the steps of the test report no requests of their own";
}

// The chains follow RFC 959: 230 or 202 ends the login, 331 asks for PASS, 332 asks for ACCT after
// USER or PASS, and any other reply fails, including a second 331 after PASS. A 120 greeting is
// read past to the 220 behind it; a 421 greeting fails before USER.
const LoginCase kLoginCases[] = {
    {"password asked",
     "S: 220 Willkommen\nC: USER anna\nS: 331 Passwort bitte\nC: PASS geheim\nS: 230 Ok\n", true, {}},
    {"USER answered 230 is logged in without PASS",
     "S: 220 Willkommen\nC: USER anna\nS: 230 Schon drin\n", true, {}},
    {"PASS answered 202 is logged in",
     "S: 220 Willkommen\nC: USER anna\nS: 331 Passwort\nC: PASS geheim\nS: 202 Überflüssig, schon angemeldet\n",
     true, {}},
    {"332 after PASS asks ACCT",
     "S: 220 Willkommen\nC: USER anna\nS: 331 Passwort\nC: PASS geheim\nS: 332 Konto?\n"
     "C: ACCT konto7\nS: 230 Ok\n",
     true, QStringLiteral("konto7")},
    {"ACCT answered 202 is logged in",
     "S: 220 Willkommen\nC: USER anna\nS: 331 Passwort\nC: PASS geheim\nS: 332 Konto?\n"
     "C: ACCT konto7\nS: 202 Konto nicht nötig\n",
     true, QStringLiteral("konto7")},
    {"332 after USER asks ACCT, then 331 asks PASS",
     "S: 220 Willkommen\nC: USER anna\nS: 332 Konto?\nC: ACCT konto7\nS: 331 Passwort\n"
     "C: PASS geheim\nS: 230 Ok\n",
     true, QStringLiteral("konto7")},
    {"password refused",
     "S: 220 Willkommen\nC: USER anna\nS: 331 Passwort\nC: PASS geheim\nS: 530 Falsch\n", false, {}},
    {"PASS answered 331 again ends the login",
     "S: 220 Willkommen\nC: USER anna\nS: 331 Passwort\nC: PASS geheim\nS: 331 Noch einmal\n", false, {}},
    {"USER refused",
     "S: 220 Willkommen\nC: USER anna\nS: 530 Nicht hier\n", false, {}},
    {"greeting 421",
     "S: 421 Zu viele Verbindungen\n", false, {}},
    {"greeting after 120",
     "S: 120 Gleich\nS: 220 Jetzt\nC: USER anna\nS: 331 Passwort\nC: PASS geheim\nS: 230 Ok\n", true, {}},
};

// Every character that is not a letter or digit becomes '_', since gtest allows only those in
// parameter names; 'greeting 421' becomes 'greeting_421'.
INSTANTIATE_TEST_SUITE_P(Chains, LoginVariants, testing::ValuesIn(kLoginCases),
                         [](const testing::TestParamInfo<LoginCase> &info) {
                             std::string name;
                             for (const char *p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Replies are shown with '< ', commands with '> ', and PASS appears only as 'Sende Passwort'.
// printDirectory takes the folder from between the quotes of the 257 and keeps the whole reply
// line as replyText.
TEST(FtpTranscript, ShowsCommandsRepliesAndHidesThePassword)
{
    Session session(QString::fromUtf8(kLogin) + "C: PWD\nS: 257 \"/home/anna\" ist aktuell\n");
    ASSERT_TRUE(succeeded(session.login()));
    const FolderResult folder = session.client.printDirectory();
    ASSERT_TRUE(succeeded(folder));
    EXPECT_EQ(folder.folder, QStringLiteral("/home/anna"));
    EXPECT_EQ(folder.replyCode, 257);
    EXPECT_EQ(folder.replyText, QStringLiteral("257 \"/home/anna\" ist aktuell"));
    EXPECT_EQ(session.lines, (QStringList{"< 220 Willkommen", "> USER anna", "< 331 Passwort bitte",
                                          "> Sende Passwort", "< 230 Angemeldet", "> PWD",
                                          "< 257 \"/home/anna\" ist aktuell"}));
    EXPECT_FALSE(session.allOutput().contains(QLatin1String("geheim")));
    EXPECT_EQ(session.connected, QList<int>{0});
    // The state changes of open, each reported once, in order.
    ASSERT_GE(session.states.size(), 4);
    // Lookup, Connecting, Connected and AwaitingGreeting come first, each once; states after the
    // fourth are not checked.
    EXPECT_EQ(session.states.mid(0, 4), (QList<FtpState>{FtpState::Lookup, FtpState::Connecting, FtpState::Connected,
                                                         FtpState::AwaitingGreeting}));
    EXPECT_TRUE(session.server.waitForEnd());
}

TEST(FtpTranscript, MultiLineRepliesBareLineFeedsAndUtf8Option)
{
    Session session("SLF: 220-Willkommen\n"
                    "SLF: 220-zweite Zeile\n"
                    "SLF: 220 Ende\n"
                    "C: USER anna\nSLF: 331 Passwort\nC: PASS geheim\nS: 230 Ok\n"
                    "C: FEAT\n"
                    "SLF: 211-Features:\n"
                    "SLF:  MDTM\n"
                    "S:  UTF8\n"
                    "SLF: 211 End\n"
                    "C: OPTS UTF8 ON\n"
                    "S: 200 Immer schon\n"
                    "C: FEAT\n"
                    "S: 211-Features:\n"
                    "S:  UTF8\n"
                    "S: 211 End\n");
    ASSERT_TRUE(succeeded(session.login()));
    EXPECT_TRUE(session.lines.contains(QStringLiteral("< 220-zweite Zeile")));
    // The feature names come from between '211-' and '211 ' without their leading blank. Since
    // UTF8 is listed, the first call also sends OPTS UTF8 ON; the second sends FEAT alone, as the
    // script's order demands.
    const FeaturesResult features = session.client.features();
    ASSERT_TRUE(succeeded(features));
    EXPECT_EQ(features.features, (QStringList{"MDTM", "UTF8"}));
    // The option is asked for once per session.
    ASSERT_TRUE(succeeded(session.client.features()));
    EXPECT_TRUE(session.server.waitForEnd()) << session.server.failures().join('\n').toStdString();
}

TEST(FtpTranscript, TypeIsNotSentAgainWhileInForce)
{
    Session session(QString::fromUtf8(kLogin)
                    + "C: TYPE I\nS: 200 Binär\nC: TYPE A\nS: 200 ASCII\nC: TYPE I\nS: 200 Binär\n");
    ASSERT_TRUE(succeeded(session.login()));
    // setType remembers the type in force: asking for it again sends nothing and returns replyCode
    // 0, while a change sends TYPE and returns the 200.
    const TransferType types[] = {TransferType::Binary, TransferType::Binary, TransferType::Ascii,
                                  TransferType::Ascii, TransferType::Binary};
    const int replies[] = {200, 0, 200, 0, 200}; // 0: nothing sent, no reply
    for (int i = 0; i < 5; ++i) {
        const RequestResult result = session.client.setType(types[i]);
        EXPECT_TRUE(succeeded(result)) << i;
        EXPECT_EQ(result.replyCode, replies[i]) << i;
    }
    EXPECT_TRUE(session.server.waitForEnd()) << session.server.failures().join('\n').toStdString();
}

TEST(FtpTranscript, SimpleRequestsAndTheirResults)
{
    // One reply per request, in script order; the 550 to DELE is the only refusal and must not end
    // the session.
    Session session(QString::fromUtf8(kLogin)
                    + "C: CWD /www\nS: 250 Ok\n"
                      "C: SIZE index.html\nS: 213 4711\n"
                      "C: MKD neu\nS: 257 \"/www/neu\" angelegt\n"
                      "C: RMD alt\nS: 250 Weg\n"
                      "C: DELE index.html\nS: 550 Gibt es nicht\n"
                      "C: RNFR a.txt\nS: 350 Weiter\nC: RNTO b.txt\nS: 250 Umbenannt\n"
                      "C: SITE CHMOD 755 neu\nS: 200 Ok\n"
                      "C: SYST\nS: 215 UNIX Type: L8\n"
                      "C: QUIT\nS: 221 Tschüss\n");
    ASSERT_TRUE(succeeded(session.login()));
    EXPECT_TRUE(succeeded(session.client.changeDirectory(QStringLiteral("/www"))));
    const SizeResult size = session.client.size(QStringLiteral("index.html"));
    EXPECT_TRUE(succeeded(size));
    EXPECT_EQ(size.size, 4711);
    // bytes counts data-channel bytes; SIZE is answered on the control connection, so it stays 0.
    EXPECT_EQ(size.bytes, 0) << "no data moved";
    EXPECT_TRUE(succeeded(session.client.makeDirectory(QStringLiteral("neu"))));
    EXPECT_TRUE(succeeded(session.client.removeDirectory(QStringLiteral("alt"))));
    const RequestResult deleted = session.client.deleteFile(QStringLiteral("index.html"));
    EXPECT_TRUE(failedWith(deleted, 550));
    EXPECT_EQ(deleted.errorText, QStringLiteral("550 Gibt es nicht"));
    EXPECT_EQ(deleted.replyCode, 550);
    // A 5xx reply is Permanent, its whole line becomes errorText, and requestDone reports the Dele
    // request with 550.
    EXPECT_EQ(deleted.category, ErrorCategory::Permanent);
    EXPECT_EQ(session.done.last(), qMakePair(FtpRequest::Dele, 550));
    EXPECT_TRUE(session.client.connected()) << "a refused request keeps the session";
    EXPECT_TRUE(succeeded(session.client.rename(QStringLiteral("a.txt"), QStringLiteral("b.txt"))));
    EXPECT_TRUE(succeeded(session.client.raw(QStringLiteral("SITE CHMOD 755 neu"))));
    EXPECT_TRUE(succeeded(session.client.system()));
    EXPECT_TRUE(succeeded(session.client.quit()));
    EXPECT_FALSE(session.client.connected());
    // QUIT closes the session and sessionClosed is emitted once with 0.
    EXPECT_EQ(session.closed, QList<int>{0});
    EXPECT_TRUE(session.server.waitForEnd()) << session.server.failures().join('\n').toStdString();
}

// A name holding CR, LF or NUL would split or cut the command line, so every request taking a name
// refuses it with 501 and Permanent before sending. The script lists only the closing NOOP, so
// anything sent earlier would show up in the server's failures.
TEST(FtpTranscript, LineBreaksInNamesAreRefusedBeforeSending)
{
    Session session(QString::fromUtf8(kLogin) + "C: NOOP\nS: 200 Ok\n");
    ASSERT_TRUE(succeeded(session.login()));
    QTemporaryDir folder;
    const QString local = folder.filePath(QStringLiteral("lokal.txt"));
    const QString hostile[] = {QStringLiteral("a\r\nDELE b"), QStringLiteral("a\nb"), QStringLiteral("a\rb"),
                               QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")};
    for (const QString &name : hostile) {
        const RequestResult deleted = session.client.deleteFile(name);
        EXPECT_TRUE(failedWith(deleted, 501));
        EXPECT_EQ(deleted.category, ErrorCategory::Permanent);
        EXPECT_TRUE(failedWith(session.client.changeDirectory(name), 501));
        EXPECT_TRUE(failedWith(session.client.makeDirectory(name), 501));
        EXPECT_TRUE(failedWith(session.client.removeDirectory(name), 501));
        EXPECT_TRUE(failedWith(session.client.size(name), 501));
        EXPECT_TRUE(failedWith(session.client.rename(name, QStringLiteral("b")), 501));
        EXPECT_TRUE(failedWith(session.client.rename(QStringLiteral("b"), name), 501));
        EXPECT_TRUE(failedWith(session.client.store(name, local), 501));
        EXPECT_TRUE(failedWith(session.client.retrieve(name, local), 501));
        EXPECT_TRUE(failedWith(session.client.list(name), 501));
        EXPECT_TRUE(failedWith(session.client.raw(name), 501));
    }
    EXPECT_TRUE(session.client.connected());
    EXPECT_TRUE(succeeded(session.client.raw(QStringLiteral("NOOP")))) << "the session goes on";
    EXPECT_TRUE(session.server.waitForEnd()) << session.server.failures().join('\n').toStdString();
}

TEST(FtpTranscript, NoReplyWithinTheTimeoutFailsWith428AndTheHookKeepsRunning)
{
    // The server stays silent after PWD, and the timeout is 400 ms.
    Session session(QString::fromUtf8(kLogin) + "C: PWD\nIDLE\n", 400);
    ASSERT_TRUE(succeeded(session.login()));
    // Resets the counters so that only the wait for PWD is measured, not the login.
    session.hookCalls = 0;
    session.longestHookGap = 0;
    session.hookClock.invalidate();
    QElapsedTimer clock;
    clock.start();
    const FolderResult result = session.client.printDirectory();
    const qint64 elapsed = clock.elapsed();
    // After about 400 ms the wait ends with 428 and Retryable. Meanwhile the hook must run at
    // least 20 times with no gap of 60 ms or more. The session is then dropped, so a late 257
    // cannot be read as the reply to a later command.
    EXPECT_TRUE(failedWith(result, 428));
    EXPECT_EQ(result.errorText, QStringLiteral("426 Zeitüberschreitung"));
    EXPECT_EQ(result.category, ErrorCategory::Retryable);
    EXPECT_EQ(session.done.last(), qMakePair(FtpRequest::Pwd, 428));
    EXPECT_GE(elapsed, 380);
    EXPECT_LT(elapsed, 1500);
    EXPECT_GE(session.hookCalls, 20) << "the hook runs between slices of at most 10 ms";
    EXPECT_LT(session.longestHookGap, 60);
    EXPECT_FALSE(session.client.connected()) << "a late reply must not answer the next command";
    EXPECT_EQ(session.closed, QList<int>{0});
}

TEST(FtpTranscript, AReplyTricklingInRestartsTheTimeoutButMustEndWithinTwiceIt)
{
    // Each byte comes 150 ms after the last: within the 400 ms timeout each time.
    Session slow(QString::fromUtf8(kLogin) + "C: NOOP\nSRAW: 2\nWAIT: 150\nSRAW: 0\nWAIT: 150\nSRAW: 0\nWAIT: 150\n"
                                             "SRAW:  \nWAIT: 150\nSRAW: ok\\r\\n\n",
                 400);
    ASSERT_TRUE(succeeded(slow.login()));
    const RequestResult noop = slow.client.raw(QStringLiteral("NOOP"));
    EXPECT_TRUE(succeeded(noop));
    EXPECT_EQ(noop.replyCode, 200);

    // Eight bytes 150 ms apart exceed twice the timeout.
    QString trickle = QString::fromUtf8(kLogin) + "C: NOOP\n";
    // Each character of '200 abcdefgh' goes out alone, followed by 150 ms, so the whole reply
    // takes about 1800 ms. No gap reaches 400 ms, yet the client must fail with 428 before 1200
    // ms.
    for (const char c : QByteArray("200 abcdefgh"))
        trickle += QStringLiteral("SRAW: %1\nWAIT: 150\n").arg(QLatin1Char(c));
    trickle += QStringLiteral("SRAW: \\r\\n\n");
    Session endless(trickle, 400);
    ASSERT_TRUE(succeeded(endless.login()));
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(failedWith(endless.client.raw(QStringLiteral("NOOP")), 428));
    EXPECT_LT(clock.elapsed(), 1200);
}

TEST(FtpTranscript, TheAbortFlagEndsAWaitWith427)
{
    Session session(QString::fromUtf8(kLogin) + "C: PWD\nIDLE\n", 5000);
    ASSERT_TRUE(succeeded(session.login()));
    QElapsedTimer clock;
    clock.start();
    // Sets the abort flag once more than 100 ms have passed. The next check ends PWD with 427 and
    // Aborted, far short of the 5000 ms timeout, and the session is dropped.
    session.onWait = [&] {
        if (clock.elapsed() > 100)
            session.abortFlag.set();
    };
    const FolderResult result = session.client.printDirectory();
    EXPECT_TRUE(failedWith(result, 427));
    EXPECT_EQ(result.errorText, QStringLiteral("426 Abbruch durch Anwender"));
    EXPECT_EQ(result.category, ErrorCategory::Aborted) << "a stop by the user is not retried";
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(session.client.connected());
}

TEST(FtpTranscript, AbortFromTheHookDropsBothConnectionsWithoutQuit)
{
    // The server answers RETR with 150 and then sends nothing, so the client is left waiting
    // during the transfer.
    Session session(QString::fromUtf8(kLogin) + "C: PASV\nPASV\nS: 227 Passiv (127,0,0,1,%P1,%P2)\n"
                                                 "C: RETR gross.bin\nS: 150 Los\nIDLE\n",
                    5000);
    ASSERT_TRUE(succeeded(session.login()));
    QTemporaryDir folder;
    QElapsedTimer clock;
    clock.start();
    bool aborted = false;
    // aborted makes abort run only once, however often the hook is called after it.
    session.onWait = [&] {
        if (!aborted && clock.elapsed() > 150) {
            aborted = true;
            session.client.abort();
        }
    };
    // Calling abort from the hook ends the retrieve with 427 within 1500 ms. Both connections are
    // dropped, sessionClosed comes exactly once, and no QUIT reaches the server.
    EXPECT_TRUE(failedWith(session.client.retrieve(QStringLiteral("gross.bin"), folder.filePath(QStringLiteral("gross.bin"))),
                           427));
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_FALSE(session.client.connected());
    EXPECT_EQ(session.closed, QList<int>{0}) << "closed once";
    EXPECT_FALSE(session.server.received().contains(QStringLiteral("QUIT")));
}

TEST(FtpTranscript, PassiveReplyNamingAnotherAddressIsNotFollowed)
{
    Session session(QString::fromUtf8(kLogin)
                    + "C: PASV\nPASV\nS: 227 Entering Passive Mode (10,9,8,7,%P1,%P2)\n"
                      "C: LIST\nS: 150 Liste kommt\nDATA-SEND: -rw-r--r-- 1 a a 5 Jan 1 2024 x.txt\\r\\n\nS: 226 Fertig\n");
    ASSERT_TRUE(succeeded(session.login()));
    ListOptions options;
    options.showLines = true;
    const ListingResult result = session.client.list(QString(), options);
    ASSERT_TRUE(succeeded(result));
    EXPECT_EQ(result.listing, QByteArray("-rw-r--r-- 1 a a 5 Jan 1 2024 x.txt\r\n"));
    // 37 is the length of the listing line with its CR LF. With showLines the line appears in the
    // display, and the last display line reports the bytes received and a rate per second.
    EXPECT_EQ(result.bytes, 37);
    EXPECT_EQ(result.replyCode, 226);
    EXPECT_TRUE(session.lines.contains(QStringLiteral("-rw-r--r-- 1 a a 5 Jan 1 2024 x.txt")));
    EXPECT_TRUE(session.lines.last().startsWith(QLatin1String("+ 37 empfangen  (")));
    EXPECT_TRUE(session.lines.last().endsWith(QLatin1String("/Sekunde)")));
    EXPECT_TRUE(session.server.waitForEnd()) << session.server.failures().join('\n').toStdString();
}

TEST(FtpTranscript, UploadCutOffByTheServerFailsAndTheSessionGoesOn)
{
    // The server has closed the data connection before it agrees to the upload: writing into it
    // fails with EPIPE, which must neither end the program with SIGPIPE nor count as a finished
    // upload.
    QTemporaryDir folder;
    const QString local = folder.filePath(QStringLiteral("gross.bin"));
    // A 16 MiB file keeps the upload writing when the server's 426 arrives.
    ASSERT_TRUE(writeFile(local, ScriptedFtpServer::patternBytes(16 * 1024 * 1024)));
    Session session(QString::fromUtf8(kLogin)
                    + "C: PASV\nPASV\nS: 227 Passiv (127,0,0,1,%P1,%P2)\n"
                      "C: STOR gross.bin\nDATA-SEND\nS: 150 Her damit\nS: 426 Verbindung abgebrochen\n"
                      "C: PWD\nS: 257 \"/\"\n");
    ASSERT_TRUE(succeeded(session.login()));
    const TransferResult result = session.client.store(QStringLiteral("gross.bin"), local);
    EXPECT_TRUE(failedWith(result, 426));
    EXPECT_EQ(result.category, ErrorCategory::Retryable);
    // Fewer bytes than the file holds are reported, so the upload does not count as finished.
    EXPECT_LT(result.bytes, 16 * 1024 * 1024);
    EXPECT_TRUE(succeeded(session.client.printDirectory()));
    EXPECT_TRUE(session.server.waitForEnd()) << session.server.failures().join('\n').toStdString();
}

TEST(FtpTranscript, UploadAndResumedDownloadThroughPassive)
{
    QTemporaryDir folder;
    const QString local = folder.filePath(QStringLiteral("seite.html"));
    const QByteArray content = ScriptedFtpServer::patternBytes(300000);
    ASSERT_TRUE(writeFile(local, content));
    // Each transfer opens its own passive data connection, so PASV comes twice. REST 100000
    // matches the 100000 bytes the local file holds before the resumed download.
    Session session(QString::fromUtf8(kLogin)
                    + "C: PASV\nPASV\nS: 227 Passiv (127,0,0,1,%P1,%P2)\n"
                      "C: STOR seite.html\nS: 150 Her damit\nDATA-RECV\nS: 226 Gespeichert\n"
                      "C: PASV\nPASV\nS: 227 Passiv (127,0,0,1,%P1,%P2)\n"
                      "C: REST 100000\nS: 350 Ab 100000\n"
                      "C: RETR seite.html\nS: 150 Kommt (200000 bytes)\nDATA-SEND-SIZE: 200000\nS: 226 Fertig\n");
    ASSERT_TRUE(succeeded(session.login()));
    qint64 progressSum = 0;
    qint64 lastCount = 0;
    QObject::connect(&session.client, &FtpClient::progress, [&](qint64 count, qint64 current) {
        progressSum += current;
        lastCount = count;
    });
    const TransferResult stored = session.client.store(QStringLiteral("seite.html"), local);
    ASSERT_TRUE(succeeded(stored));
    EXPECT_EQ(stored.bytes, content.size());
    EXPECT_EQ(stored.replyCode, 226);
    // Each progress signal carries the bytes just moved and the running count, so the current
    // amounts add up to the file size and the last count equals it.
    EXPECT_EQ(progressSum, content.size());
    EXPECT_EQ(lastCount, content.size());
    EXPECT_EQ(session.client.totalSent(), content.size());
    // The display writes thousands with a dot, as in '300.000'.
    EXPECT_TRUE(session.lines.last().startsWith(QLatin1String("+ 300.000 gesendet  (")));

    // Resume: the local file is cut to the first 100000 bytes and continued.
    const QString target = folder.filePath(QStringLiteral("zurueck.html"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.left(100000));
    }
    RetrieveOptions resume;
    resume.resume = true;
    // With resume set, the client sends REST with the local file's size and appends the 200000
    // bytes that arrive to the bytes already there.
    const TransferResult retrieved = session.client.retrieve(QStringLiteral("seite.html"), target, resume);
    ASSERT_TRUE(succeeded(retrieved));
    EXPECT_EQ(retrieved.bytes, 200000);
    QFile result(target);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), content.left(100000) + ScriptedFtpServer::patternBytes(200000));
    EXPECT_TRUE(session.server.waitForEnd()) << session.server.failures().join('\n').toStdString();
    // What the server read over the data connection during STOR: the whole 300000 bytes.
    EXPECT_EQ(session.server.dataReceived(), content);
}

TEST(FtpTranscript, ActiveModeListensInThePortRange)
{
    // The client must listen on this port; the first PORT names its high and low byte, e.g. 50000
    // gives 195,80.
    const quint16 port = freeTcpPort();
    ASSERT_NE(port, 0);
    QTemporaryDir folder;
    Session session(QString::fromUtf8(kLogin)
                    + QStringLiteral("C: PORT 127,0,0,1,%1,%2\nS: 200 Ok\nC: RETR a.bin\nDATA-CONNECT\n"
                                     "S: 150 Kommt\nDATA-SEND-SIZE: 5000\nS: 226 Fertig\n"
                                     "C~: ^PORT 127,0,0,1,\\d+,\\d+$\nS: 200 Ok\nC: STOR b.bin\nS: 150 Her damit\n"
                                     "DATA-CONNECT\nDATA-RECV\nS: 226 Fertig\n")
                          .arg(port >> 8)
                          .arg(port & 0xFF));
    ASSERT_TRUE(succeeded(session.login()));
    FtpSettings &settings = session.client.settings();
    settings.passive = false;
    // A range of a single port puts the listener on exactly that port.
    settings.dataPortRangeStart = port;
    settings.dataPortRangeEnd = port;
    const QString local = folder.filePath(QStringLiteral("a.bin"));
    ASSERT_TRUE(succeeded(session.client.retrieve(QStringLiteral("a.bin"), local)));
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), ScriptedFtpServer::patternBytes(5000));

    // Any port when the range is 0 to 0; the server connects after its 150 this time.
    settings.dataPortRangeStart = 0;
    settings.dataPortRangeEnd = 0;
    ASSERT_TRUE(succeeded(session.client.store(QStringLiteral("b.bin"), local)));
    EXPECT_TRUE(session.server.waitForEnd()) << session.server.failures().join('\n').toStdString();
    EXPECT_EQ(session.server.dataReceived(), ScriptedFtpServer::patternBytes(5000));
}

// The 550 to RETR comes before any data, so the local file keeps its old content and the session
// stays connected.
TEST(FtpTranscript, RefusedRetrieveLeavesTheLocalFileAlone)
{
    QTemporaryDir folder;
    const QString local = folder.filePath(QStringLiteral("bleibt.txt"));
    ASSERT_TRUE(writeFile(local, QByteArray("alter Inhalt")));
    Session session(QString::fromUtf8(kLogin) + "C: PASV\nPASV\nS: 227 Passiv (127,0,0,1,%P1,%P2)\n"
                                                 "C: RETR fehlt.txt\nS: 550 Gibt es nicht\n");
    ASSERT_TRUE(succeeded(session.login()));
    EXPECT_TRUE(failedWith(session.client.retrieve(QStringLiteral("fehlt.txt"), local), 550));
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("alter Inhalt"));
    EXPECT_TRUE(session.client.connected());
}

TEST(FtpTranscript, ARefusedUploadEndsWithTheRefusalAndKeepsTheSession)
{
    QTemporaryDir folder;
    const QString local = folder.filePath(QStringLiteral("voll.bin"));
    ASSERT_TRUE(writeFile(local, ScriptedFtpServer::patternBytes(50000)));
    // The server refuses STOR with 552 and never makes a data connection.
    Session session(QString::fromUtf8(kLogin) + "C: PASV\nPASV\nS: 227 Passiv (127,0,0,1,%P1,%P2)\n"
                                                 "C: STOR voll.bin\nS: 552 Kein Platz\nC: PWD\nS: 257 \"/\"\n");
    ASSERT_TRUE(succeeded(session.login()));
    QElapsedTimer clock;
    clock.start();
    // The refusal must end store within a second, marked Permanent, rather than after waiting for
    // data; the following PWD shows the session still works.
    const TransferResult result = session.client.store(QStringLiteral("voll.bin"), local);
    EXPECT_TRUE(failedWith(result, 552));
    EXPECT_EQ(result.category, ErrorCategory::Permanent);
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(succeeded(session.client.printDirectory()));
    EXPECT_TRUE(session.server.waitForEnd()) << session.server.failures().join('\n').toStdString();
}

// A plain upload of up to 64 KiB sends its data right after STOR, without waiting for the 150:
// the server below reads the whole file before it answers at all. Whatever it answers then
// decides the upload, and the session goes on.
TEST(FtpTranscript, APlainUploadSendsItsDataBeforeThePreliminaryReply)
{
    struct Case
    {
        const char *name;
        const char *answer; // what the server says after it has read the data
        int refusedWith;    // 0: the upload succeeds
        QStringList shown;  // the display lines from STOR on
    };
    const Case cases[] = {
        {"stored", "S: 150 Her damit\nS: 226 Gespeichert\n", 0,
         {"> STOR frueh.bin", "< 150 Her damit", "< 226 Gespeichert"}},
        {"refused after the data was sent", "S: 553 Name nicht erlaubt\n", 553,
         {"> STOR frueh.bin", "< 553 Name nicht erlaubt"}},
        {"failed after its 150", "S: 150 Her damit\nS: 451 Schreibfehler\n", 451,
         {"> STOR frueh.bin", "< 150 Her damit", "< 451 Schreibfehler"}},
    };
    QTemporaryDir folder;
    const QString local = folder.filePath(QStringLiteral("frueh.bin"));
    // A file exactly kEarlyUploadBytes long is the largest that goes out whole before any reply.
    const QByteArray content = ScriptedFtpServer::patternBytes(FtpDataChannel::kEarlyUploadBytes);
    ASSERT_TRUE(writeFile(local, content));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own Session and server, so no reply or data carries over from one
        // case to the next.
        Session session(QString::fromUtf8(kLogin)
                        + "C: PASV\nPASV\nS: 227 Passiv (127,0,0,1,%P1,%P2)\nC: STOR frueh.bin\nDATA-RECV\n"
                        + QString::fromUtf8(c.answer) + "C: PWD\nS: 257 \"/\"\n");
        ASSERT_TRUE(succeeded(session.login()));
        const TransferResult result = session.client.store(QStringLiteral("frueh.bin"), local);
        if (c.refusedWith == 0)
            EXPECT_TRUE(succeeded(result));
        else
            EXPECT_TRUE(failedWith(result, c.refusedWith));
        // Even a refused upload reports every byte as moved, since all were sent before the
        // answer.
        EXPECT_EQ(result.bytes, content.size());
        const qsizetype stor = session.lines.indexOf(QStringLiteral("> STOR frueh.bin"));
        ASSERT_GE(stor, 0);
        // From STOR on, the display must show the command and then the server's replies in order,
        // as many lines as the case lists.
        EXPECT_EQ(session.lines.mid(stor, c.shown.size()), c.shown);
        EXPECT_TRUE(succeeded(session.client.printDirectory())) << "the session goes on";
        EXPECT_TRUE(session.server.waitForEnd()) << session.server.failures().join('\n').toStdString();
        // The server read the whole file in every case, whatever it answered afterwards.
        EXPECT_EQ(session.server.dataReceived(), content);
    }
}

// A larger file sends its first 64 KiB at once and the rest when the server has answered STOR;
// a refusal that comes instead fails the upload, and the session goes on.
TEST(FtpTranscript, ALargerPlainUploadSendsTheRestOnceTheServerHasAnswered)
{
    struct Case
    {
        const char *name;
        const char *answer; // what the server says when the first part is in
        int refusedWith;    // 0: the upload succeeds
    };
    const Case cases[] = {
        {"answered", "S: 150 Her damit\nDATA-RECV\nS: 226 Gespeichert\n", 0},
        {"refused", "S: 552 Kein Platz mehr\n", 552},
    };
    QTemporaryDir folder;
    const QString local = folder.filePath(QStringLiteral("gross.bin"));
    // 3 × kEarlyUploadBytes + 1000 bytes: only the first kEarlyUploadBytes go out before the
    // answer, and the rest waits for it.
    const QByteArray content = ScriptedFtpServer::patternBytes(3 * FtpDataChannel::kEarlyUploadBytes + 1000);
    ASSERT_TRUE(writeFile(local, content));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Session session(QString::fromUtf8(kLogin)
                        + "C: PASV\nPASV\nS: 227 Passiv (127,0,0,1,%P1,%P2)\nC: STOR gross.bin\nDATA-RECV-QUIET: 300\n"
                        + QString::fromUtf8(c.answer) + "C: PWD\nS: 257 \"/\"\n");
        ASSERT_TRUE(succeeded(session.login()));
        const TransferResult result = session.client.store(QStringLiteral("gross.bin"), local);
        if (c.refusedWith == 0) {
            EXPECT_TRUE(succeeded(result));
        } else {
            EXPECT_TRUE(failedWith(result, c.refusedWith));
        }
        EXPECT_TRUE(succeeded(session.client.printDirectory())) << "the session goes on";
        EXPECT_TRUE(session.server.waitForEnd()) << session.server.failures().join('\n').toStdString();
        // One mark at kEarlyUploadBytes shows that exactly the early part had arrived when the
        // server answered.
        EXPECT_EQ(session.server.dataMarks(), QList<qsizetype>({FtpDataChannel::kEarlyUploadBytes}));
        // Only the answered case sends the rest, so only there must the server hold the whole
        // content.
        if (c.refusedWith == 0) {
            EXPECT_EQ(session.server.dataReceived(), content);
        }
    }
}

// A server that resets the data connection unread has dropped the file. When it then says no
// more than that it is about to open a data connection, the upload fails within seconds instead
// of the whole timeout, and the session ends: a late reply would be taken for the next command's.
// A server that says why goes on as usual.
TEST(FtpTranscript, AnUploadWhoseDataTheServerResetsUnreadFailsWithinSeconds)
{
    struct Case
    {
        const char *name;
        const char *after; // the script after the reset
        int failedWith;
        bool sessionGoesOn;
    };
    // Without a final reply the client must give up with 426 and close the session. With a 426 it
    // keeps the session, and PWD succeeds.
    const Case cases[] = {
        {"no final reply", "S: 150 Gleich kommt die Datenverbindung\nIDLE\n", 426, false},
        {"a final reply", "S: 426 Verbindung verworfen\nC: PWD\nS: 257 \"/\"\n", 426, true},
    };
    QTemporaryDir folder;
    const QString local = folder.filePath(QStringLiteral("weg.bin"));
    ASSERT_TRUE(writeFile(local, ScriptedFtpServer::patternBytes(70000)));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Session session(QString::fromUtf8(kLogin)
                            + "C: PASV\nPASV\nS: 227 Passiv (127,0,0,1,%P1,%P2)\nC: STOR weg.bin\nDATA-DROP\n"
                            + QString::fromUtf8(c.after),
                        30000);
        ASSERT_TRUE(succeeded(session.login()));
        QElapsedTimer clock;
        clock.start();
        const TransferResult result = session.client.store(QStringLiteral("weg.bin"), local);
        EXPECT_TRUE(failedWith(result, c.failedWith)) << result.errorText.toStdString();
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_EQ(session.client.connected(), c.sessionGoesOn);
        if (c.sessionGoesOn) {
            EXPECT_TRUE(succeeded(session.client.printDirectory()));
        }
        EXPECT_TRUE(session.server.waitForEnd()) << session.server.failures().join('\n').toStdString();
    }
}

// A plain upload sends STOR before it connects. A server that refuses the command and closes its
// port at once gives its refusal as the answer, and the session goes on.
TEST(FtpTranscript, ARefusedUploadWhosePortIsClosedGivesTheRefusal)
{
    QTemporaryDir folder;
    const QString local = folder.filePath(QStringLiteral("zu.bin"));
    ASSERT_TRUE(writeFile(local, QByteArray("zu")));
    // Port 1 on 127.0.0.1: nothing listens there, the connection is refused.
    Session session(QString::fromUtf8(kLogin) + "C: PASV\nS: 227 Passiv (127,0,0,1,0,1)\nC: STOR zu.bin\n"
                                                 "S: 553 Name nicht erlaubt\nC: PWD\nS: 257 \"/\"\n");
    ASSERT_TRUE(succeeded(session.login()));
    const TransferResult result = session.client.store(QStringLiteral("zu.bin"), local);
    EXPECT_TRUE(failedWith(result, 553)) << result.errorText.toStdString();
    EXPECT_TRUE(session.client.connected());
    EXPECT_TRUE(succeeded(session.client.printDirectory())) << "the session goes on";
    EXPECT_TRUE(session.server.waitForEnd()) << session.server.failures().join('\n').toStdString();
}

TEST(FtpTranscript, LocalFileProblemsFailPermanentlyBeforeAnythingIsSent)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("ziel.txt"));
    const QString link = folder.filePath(QStringLiteral("verweis.txt"));
    // The link points at a file that does not exist yet; writing through it would create ziel.txt,
    // which the check at the end rules out.
    ASSERT_TRUE(QFile::link(target, link));
    Session session(QString::fromUtf8(kLogin) + "C: NOOP\nS: 200 Ok\n");
    ASSERT_TRUE(succeeded(session.login()));
    // A missing source file and a link as download target are each refused before any command goes
    // out.
    const TransferResult results[] = {
        session.client.store(QStringLiteral("fehlt.bin"), folder.filePath(QStringLiteral("fehlt.bin"))),
        session.client.retrieve(QStringLiteral("a.txt"), link),
    };
    for (const TransferResult &result : results) {
        // Both fail with 426 and Permanent and keep replyCode 0. The script lists only the closing
        // NOOP, which proves no STOR or RETR was sent.
        EXPECT_TRUE(failedWith(result, 426));
        EXPECT_EQ(result.category, ErrorCategory::Permanent) << result.errorText.toStdString();
        EXPECT_EQ(result.replyCode, 0) << "nothing was sent";
    }
    EXPECT_FALSE(QFileInfo::exists(target)) << "nothing is written through a link";
    EXPECT_TRUE(succeeded(session.client.raw(QStringLiteral("NOOP"))));
    EXPECT_TRUE(session.server.waitForEnd()) << session.server.failures().join('\n').toStdString();
}

TEST(FtpTranscript, ATransferShortOfItsAnnouncedSizeFails)
{
    QTemporaryDir folder;
    // The 150 announces 1000 bytes, but only 500 arrive before the 226.
    Session session(QString::fromUtf8(kLogin) + "C: PASV\nPASV\nS: 227 Passiv (127,0,0,1,%P1,%P2)\n"
                                                 "C: RETR halb.bin\nS: 150 Kommt (1000 bytes)\nDATA-SEND-SIZE: 500\n"
                                                 "S: 226 Fertig\n");
    ASSERT_TRUE(succeeded(session.login()));
    const TransferResult result = session.client.retrieve(QStringLiteral("halb.bin"), folder.filePath(QStringLiteral("halb.bin")));
    // The shortfall turns the 226 into a failure with 426 and Retryable; errorText names both
    // sizes, and bytes counts what arrived.
    EXPECT_TRUE(failedWith(result, 426));
    EXPECT_TRUE(result.errorText.contains(QLatin1String("500 von 1000"))) << result.errorText.toStdString();
    EXPECT_EQ(result.bytes, 500);
    EXPECT_EQ(result.replyCode, 226) << "the server's last word, although the transfer failed";
    EXPECT_EQ(result.category, ErrorCategory::Retryable);
}

TEST(FtpTranscript, AnOversizedReplyEndsTheSession)
{
    QString transcript = QString::fromUtf8(kLogin) + "C: HELP\nS: 214-Hilfe\n";
    // About 1.1 MB of continuation lines with no closing '214 ' line; the client must give up with
    // 426 and close the session.
    const QString line = QStringLiteral("S: ") + QString(1000, QLatin1Char('x')) + QLatin1Char('\n');
    for (int i = 0; i < 1100; ++i)
        transcript += line;
    Session session(transcript);
    ASSERT_TRUE(succeeded(session.login()));
    EXPECT_TRUE(failedWith(session.client.raw(QStringLiteral("HELP")), 426));
    EXPECT_FALSE(session.client.connected());
    EXPECT_EQ(session.closed, QList<int>{0});
}

TEST(FtpTranscript, AServerThatClosesGives421AndClosesTheSession)
{
    // CLOSE drops the control connection while PWD waits.
    Session session(QString::fromUtf8(kLogin) + "C: PWD\nCLOSE\n");
    ASSERT_TRUE(succeeded(session.login()));
    const FolderResult closed = session.client.printDirectory();
    // The pending request fails with 421 and Retryable, and the session is closed once.
    EXPECT_TRUE(failedWith(closed, 421));
    EXPECT_EQ(closed.category, ErrorCategory::Retryable) << "a new session may succeed";
    EXPECT_FALSE(session.client.connected());
    EXPECT_EQ(session.closed.size(), 1);
    const FolderResult unconnected = session.client.printDirectory();
    // A request with no connection fails at once with 600, again Retryable.
    EXPECT_TRUE(failedWith(unconnected, 600)) << "no connection";
    EXPECT_EQ(unconnected.category, ErrorCategory::Retryable);
}

TEST(FtpTranscript, ExplicitTlsRefusedNeverSendsTheLogin)
{
    Session session("S: 220 Willkommen\nC: AUTH TLS\nS: 500 Kenne ich nicht\n");
    // With SslType::AuthTls, logIn sends AUTH TLS before anything else.
    session.client.settings().sslType = SslType::AuthTls;
    ASSERT_TRUE(succeeded(session.client.open()));
    const LoginResult login = session.client.logIn();
    // The 500 ends the login at step Auth as Permanent, so USER and PASS are never sent
    // unencrypted.
    EXPECT_TRUE(failedWith(login, 500));
    EXPECT_EQ(login.step, FtpRequest::Auth);
    EXPECT_EQ(login.category, ErrorCategory::Permanent);
    EXPECT_TRUE(session.server.waitForEnd()) << session.server.failures().join('\n').toStdString();
    EXPECT_FALSE(session.server.received().contains(QStringLiteral("USER anna")));
}

TEST(FtpTranscript, ProxyLoginNamesTheServerAndItsPort)
{
    struct Case
    {
        const char *port;
        const char *user;
    } const cases[] = {{"2121", "USER anna@ftp.example.org:2121"}, {"21", "USER anna@ftp.example.org"},
                       {"ftp", "USER anna@ftp.example.org"}};
    for (const Case &c : cases) {
        Session session(QStringLiteral("S: 220 Proxy bereit\nC: %1\nS: 331 Passwort\nC: PASS geheim\nS: 230 Ok\n"
                                       "C: PASV\nPASV\nS: 227 Passiv (192,168,0,9,%P1,%P2)\nC: LIST\nS: 150 Los\n"
                                       "DATA-SEND: x\nS: 226 Ok\n")
                            .arg(QString::fromLatin1(c.user)));
        FtpSettings &settings = session.client.settings();
        settings.connectionType = ConnectionType::FtpProxy;
        settings.proxyServer = QStringLiteral("127.0.0.1");
        settings.proxyPort = QString::number(session.server.port());
        settings.hostName = QStringLiteral("ftp.example.org");
        settings.port = QString::fromLatin1(c.port);
        settings.passive = false; // the proxy forces passive
        ASSERT_TRUE(succeeded(session.login())) << c.user;
        EXPECT_TRUE(succeeded(session.client.list()));
        EXPECT_TRUE(session.server.waitForEnd()) << session.server.failures().join('\n').toStdString();
    }
}

} // namespace
