#include "core/transfer/dialupsession.h"
#include "support/corerig.h"
#include "support/fakedialup.h"
#include "support/recordingpresenter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace loftwing;

namespace {

// Shows nothing and remembers what the dial-up step showed, in order.
class RecordingView : public DialUpView
{
public:
    QStringList events;
    QStringList memo;
    QList<int> pauseSeconds;
    QList<qint64> pauseShownAt;
    QStringList answers; // for the input boxes, in order; none left gives an empty answer
    std::function<void()> onPauseShown;
    std::function<qint64()> clock;
    bool open = false;

    QString askText(const QString &caption, const QString &prompt) override
    {
        events << QStringLiteral("input: ") + caption + QStringLiteral(" / ") + prompt;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    void openDialWindow(const QString &entryName) override
    {
        events << QStringLiteral("open: ") + entryName;
        memo.clear();
        open = true;
    }
    void addDialWindowLine(const QString &text) override
    {
        events << QStringLiteral("memo: ") + text;
        memo << text;
    }
    void showPauseSeconds(int seconds) override
    {
        pauseSeconds << seconds;
        pauseShownAt << (clock ? clock() : 0);
        if (onPauseShown)
            onPauseShown();
    }
    void closeDialWindow() override
    {
        events << QStringLiteral("close");
        open = false;
    }
};

class DialUpSessionTest : public testing::Test
{
protected:
    test::CoreRig m_rig;
    test::RecordingPresenter m_presenter;
    Messages m_messages{m_presenter};
    FakeDialUp m_backend;
    DialUpSession m_session{m_rig.project(), m_rig.runControl(), m_rig.log(), m_messages, &m_backend};
    RecordingView m_view;
    qint64 m_now = 1'000'000; // the test's clock, in milliseconds
    int m_errorSounds = 0;
    QList<bool> m_buttonStates;

    void SetUp() override
    {
        m_backend.setEntries({QStringLiteral("Modem"), QStringLiteral("DSL")});
        m_session.setView(&m_view);
        m_session.setClock({[this] { return m_now; }, [this](int milliseconds) { m_now += milliseconds; }});
        m_session.setErrorSound([this] { ++m_errorSounds; });
        m_view.clock = [this] { return m_now; };
        QObject::connect(&m_session, &DialUpSession::modemButtonChanged, [this](bool up) { m_buttonStates << up; });
        // While the step waits, the line moves on one state per look.
        m_rig.setWaitHook([this] { m_backend.advance(); });
    }

    // A project that dials "Modem" as anna, with the given pause; the session takes its dial-up
    // entry from it, as after a project load in the window.
    void loadProject(int pause, bool hangUpAtEnd = false, const QString &user = QStringLiteral("anna"),
                     const QString &password = QStringLiteral("geheim"))
    {
        ProjectConfig &config = m_rig.project().config;
        config.dialUp = true;
        config.dialUpEntry = QStringLiteral("Modem");
        config.dialUpUser = user;
        config.dialUpPassword = password;
        config.dialPause = pause;
        config.hangUpAtEnd = hangUpAtEnd;
        m_session.applyProject(config);
    }

    // The log lines that carry the message (the log may put a time stamp and a label before it).
    int logged(const QString &message)
    {
        int count = 0;
        for (const QString &line : m_rig.logLines())
            count += line.endsWith(message) ? 1 : 0;
        return count;
    }

    // The dial-up messages in the log, in order, without what the log puts before them.
    QStringList dialUpLines()
    {
        QStringList result;
        for (const QString &line : m_rig.logLines()) {
            const qsizetype at = line.indexOf(QStringLiteral("# DFÜ"));
            if (at >= 0)
                result << line.mid(at);
        }
        return result;
    }
};

TEST_F(DialUpSessionTest, WithoutDialUpNetworkingEveryStepPasses)
{
    struct Case
    {
        const char *name;
        bool available;
        QStringList entries;
    };
    const Case cases[] = {
        {"no NetworkManager", false, {QStringLiteral("Modem")}},
        {"no dial-up profile", true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeDialUp backend;
        backend.setAvailable(c.available);
        backend.setEntries(c.entries);
        backend.setActiveConnections({QStringLiteral("Modem")});
        DialUpSession session(m_rig.project(), m_rig.runControl(), m_rig.log(), m_messages, &backend);
        session.setView(&m_view);
        QList<bool> button;
        QObject::connect(&session, &DialUpSession::modemButtonChanged, [&](bool up) { button << up; });

        EXPECT_FALSE(session.start()) << "the modem button is hidden";
        EXPECT_FALSE(session.hasComponent());
        EXPECT_FALSE(session.watchRunning());
        EXPECT_EQ(button, QList<bool>{false});
        EXPECT_TRUE(session.entries().isEmpty());

        loadProject(3);
        session.applyProject(m_rig.project().config);
        EXPECT_TRUE(session.entryName().isEmpty());
        m_rig.abortFlag().set();
        EXPECT_TRUE(session.dialUpIfNeeded());
        EXPECT_TRUE(session.lineReady());
        EXPECT_FALSE(m_rig.abortFlag().isSet()) << "the step starts with the abort flag cleared";

        session.pollLineState();
        session.hangUpIfWanted();
        session.hangUp();
        EXPECT_TRUE(backend.dialCalls().isEmpty());
        EXPECT_EQ(backend.hangUpCount(), 0);
        EXPECT_TRUE(backend.attached().isEmpty());
        EXPECT_TRUE(m_presenter.shown().isEmpty()) << "no hang-up question";
        EXPECT_TRUE(m_view.events.isEmpty()) << "no prompt, no dial window";
        EXPECT_TRUE(dialUpLines().isEmpty());
    }
}

TEST_F(DialUpSessionTest, ALoadedProjectGivesTheEntryOnlyWithDialUpOnAndAKnownProfile)
{
    ASSERT_TRUE(m_session.start());
    struct Case
    {
        bool dialUp;
        QString entry;
        QString expected;
    };
    const Case cases[] = {
        {true, QStringLiteral("DSL"), QStringLiteral("DSL")},
        {false, QStringLiteral("DSL"), QString()},
        {true, QStringLiteral("asfasf"), QString()},
        {true, QStringLiteral("dsl"), QString()},
    };
    for (const Case &c : cases) {
        ProjectConfig &config = m_rig.project().config;
        config.dialUp = c.dialUp;
        config.dialUpEntry = c.entry;
        config.dialUpUser = QStringLiteral("bob");
        config.dialUpPassword = QStringLiteral("pw");
        m_session.applyProject(config);
        EXPECT_EQ(m_session.entryName(), c.expected) << c.dialUp << ' ' << c.entry.toStdString();
        EXPECT_EQ(m_session.userName(), c.expected.isEmpty() ? QString() : QStringLiteral("bob"));
        EXPECT_EQ(m_session.hasPassword(), !c.expected.isEmpty());
    }

    // An entry that is not among the profiles: the step passes and nothing is dialled.
    EXPECT_TRUE(m_session.dialUpIfNeeded());
    EXPECT_TRUE(m_backend.dialCalls().isEmpty());
    EXPECT_TRUE(m_view.events.isEmpty());
}

TEST_F(DialUpSessionTest, PauseZeroDialsAtOnceAndLogsEveryState)
{
    ASSERT_TRUE(m_session.start());
    loadProject(0);
    QList<bool> watch;
    QObject::connect(&m_session, &DialUpSession::watchRunningChanged, [&](bool running) { watch << running; });
    const qint64 started = m_now;

    EXPECT_TRUE(m_session.dialUpIfNeeded());

    EXPECT_TRUE(m_session.lineReady());
    EXPECT_TRUE(m_view.pauseSeconds.isEmpty()) << "no pause";
    EXPECT_LT(m_now - started, 1000);
    ASSERT_EQ(m_backend.dialCalls().size(), 1);
    EXPECT_EQ(m_backend.dialCalls().first().entry, QStringLiteral("Modem"));
    EXPECT_EQ(m_backend.dialCalls().first().user, QStringLiteral("anna"));
    EXPECT_EQ(m_backend.dialCalls().first().password, QStringLiteral("geheim"));
    EXPECT_EQ(m_view.events, (QStringList{
                                 QStringLiteral("open: Modem"),
                                 QStringLiteral("memo: Starte Anwahl"),
                                 QStringLiteral("memo: Verbindung wird vorbereitet"),
                                 QStringLiteral("memo: Wähle ..."),
                                 QStringLiteral("memo: Anmeldung wird geprüft"),
                                 QStringLiteral("memo: Verbunden"),
                                 QStringLiteral("close"),
                             }));
    EXPECT_EQ(dialUpLines(), (QStringList{
                                 QStringLiteral("# DFÜ : Verbindung wird vorbereitet"),
                                 QStringLiteral("# DFÜ : Wähle ..."),
                                 QStringLiteral("# DFÜ : Anmeldung wird geprüft"),
                                 QStringLiteral("# DFÜ : Verbunden"),
                             }));
    EXPECT_EQ(m_session.activeEntry(), QStringLiteral("Modem"));
    EXPECT_EQ(watch, (QList<bool>{false, true})) << "the watch stops while dialling";
    EXPECT_FALSE(m_session.modemOffEnabled()) << "without \"adis\" the line stays up after a run";
    EXPECT_TRUE(m_buttonStates.last());

    // The line is up now: the next step uses it without dialling.
    EXPECT_TRUE(m_session.dialUpIfNeeded());
    EXPECT_EQ(m_backend.dialCalls().size(), 1);
}

TEST_F(DialUpSessionTest, LongPauseShowsAtMostTenSecondsOnTheBar)
{
    ASSERT_TRUE(m_session.start());
    loadProject(30);
    const qint64 started = m_now;

    EXPECT_TRUE(m_session.dialUpIfNeeded());

    ASSERT_GE(m_view.memo.size(), 2);
    EXPECT_EQ(m_view.memo.at(0), QStringLiteral("Warte 30 Sekunden"));
    EXPECT_EQ(m_view.memo.at(1), QStringLiteral("Starte Anwahl"));
    ASSERT_FALSE(m_view.pauseSeconds.isEmpty());
    EXPECT_EQ(m_view.pauseSeconds.first(), 10);
    EXPECT_EQ(m_view.pauseSeconds.last(), 0);
    for (qsizetype i = 0; i < m_view.pauseSeconds.size(); ++i) {
        const qint64 left = started + 30'000 - m_view.pauseShownAt.at(i);
        EXPECT_EQ(m_view.pauseSeconds.at(i), std::min<qint64>(left / 1000, 10)) << "at " << left << " ms left";
    }
    EXPECT_GE(m_now - started, 30'000);
    EXPECT_LT(m_now - started, 31'000);
    EXPECT_EQ(m_backend.dialCalls().size(), 1);
}

TEST_F(DialUpSessionTest, CancelDuringThePauseDialsNothingAndStopsTheConnection)
{
    ASSERT_TRUE(m_session.start());
    loadProject(3);
    m_view.onPauseShown = [this] {
        if (m_view.pauseSeconds.size() == 5)
            m_session.cancelDial(); // Escape or "Abbruch" in the dial window
    };
    const qint64 started = m_now;

    EXPECT_FALSE(m_session.dialUpIfNeeded()) << "the FTP connection must not be tried";

    EXPECT_FALSE(m_session.lineReady());
    EXPECT_TRUE(m_backend.dialCalls().isEmpty());
    EXPECT_LT(m_now - started, 1000);
    EXPECT_EQ(m_backend.hangUpCount(), 1);
    EXPECT_EQ(dialUpLines(), QStringList{QStringLiteral("# DFÜ-Status : Anwahl abgebrochen durch Anwender")});
    EXPECT_EQ(logged(QStringLiteral("# DFÜ-Status : Anwahl abgebrochen durch Anwender")), 1);
    EXPECT_TRUE(m_session.activeEntry().isEmpty());
    EXPECT_FALSE(m_view.open);
    EXPECT_FALSE(m_view.memo.contains(QStringLiteral("Starte Anwahl")));
    EXPECT_TRUE(m_session.watchRunning());
    EXPECT_FALSE(m_buttonStates.last());
}

TEST_F(DialUpSessionTest, DialNowEndsThePauseAtOnce)
{
    ASSERT_TRUE(m_session.start());
    loadProject(20);
    m_view.onPauseShown = [this] { m_session.dialNow(); };
    const qint64 started = m_now;

    EXPECT_TRUE(m_session.dialUpIfNeeded());
    EXPECT_EQ(m_view.pauseSeconds.size(), 1);
    EXPECT_LT(m_now - started, 1000);
    EXPECT_EQ(m_backend.dialCalls().size(), 1);
}

TEST_F(DialUpSessionTest, StopWhileTheLineIsBuiltHangsUp)
{
    ASSERT_TRUE(m_session.start());
    loadProject(0);
    m_backend.setDialCourse({DialUpState::Dialling, DialUpState::Dialling, DialUpState::Dialling});
    int looks = 0;
    m_rig.setWaitHook([&] {
        m_backend.advance();
        if (++looks == 2)
            m_rig.abortFlag().set(); // "Stop" in the main window
    });

    EXPECT_FALSE(m_session.dialUpIfNeeded());
    EXPECT_EQ(m_backend.dialCalls().size(), 1);
    EXPECT_EQ(m_backend.hangUpCount(), 1);
    EXPECT_EQ(dialUpLines().last(), QStringLiteral("# DFÜ-Status : Anwahl abgebrochen durch Anwender"));
    EXPECT_TRUE(m_session.activeEntry().isEmpty());
}

TEST_F(DialUpSessionTest, ADialThatCannotStartSoundsTheErrorSound)
{
    ASSERT_TRUE(m_session.start());
    loadProject(0);
    m_backend.setDialStarts(false);

    EXPECT_FALSE(m_session.dialUpIfNeeded());
    EXPECT_EQ(m_errorSounds, 1);
    EXPECT_TRUE(m_session.activeEntry().isEmpty());
    EXPECT_TRUE(m_session.watchRunning());
    EXPECT_EQ(dialUpLines(), QStringList{QStringLiteral("# DFÜ : Anwahl konnte nicht gestartet werden")});
    EXPECT_EQ(m_view.events.last(), QStringLiteral("close"));
}

TEST_F(DialUpSessionTest, ALineThatFailsLeavesItsLastStateInLogAndWindow)
{
    ASSERT_TRUE(m_session.start());
    loadProject(0, true);
    m_backend.setDialCourse({DialUpState::Dialling, DialUpState::Failed});

    EXPECT_FALSE(m_session.dialUpIfNeeded());
    EXPECT_EQ(m_errorSounds, 0);
    EXPECT_EQ(dialUpLines().last(), QStringLiteral("# DFÜ : Anwahl fehlgeschlagen"));
    EXPECT_EQ(m_view.memo.last(), QStringLiteral("Anwahl fehlgeschlagen"));
    EXPECT_FALSE(m_session.modemOffEnabled());
    EXPECT_EQ(m_backend.hangUpCount(), 0);
}

TEST_F(DialUpSessionTest, MissingUserAndPasswordAreAskedAndKeptOutOfTheProject)
{
    ASSERT_TRUE(m_session.start());
    loadProject(0, false, QString(), QString());
    m_view.answers = {QStringLiteral("  bob "), QStringLiteral(" s3cret ")};

    EXPECT_TRUE(m_session.dialUpIfNeeded());
    ASSERT_GE(m_view.events.size(), 2);
    EXPECT_EQ(m_view.events.at(0), QStringLiteral("input: Benutzername für die Modemverbindung / Bitte Benutzername angeben"));
    EXPECT_EQ(m_view.events.at(1), QStringLiteral("input: Passort für die Modemverbindung / Bitte Passwort angeben"));
    ASSERT_EQ(m_backend.dialCalls().size(), 1);
    EXPECT_EQ(m_backend.dialCalls().first().user, QStringLiteral("bob"));
    EXPECT_EQ(m_backend.dialCalls().first().password, QStringLiteral("s3cret"));
    EXPECT_TRUE(m_rig.project().config.dialUpUser.isEmpty());
    EXPECT_TRUE(m_rig.project().config.dialUpPassword.isEmpty());
    for (const QString &line : m_rig.logLines())
        EXPECT_FALSE(line.contains(QStringLiteral("s3cret")));
}

TEST_F(DialUpSessionTest, NoUserOrPasswordGivenStopsWithoutLogOrDial)
{
    struct Case
    {
        const char *name;
        QString user;
        QStringList answers;
        int inputs;
    };
    const Case cases[] = {
        {"no user name", QString(), {QStringLiteral("   ")}, 1},
        {"no password", QStringLiteral("anna"), {QString()}, 1},
        {"user given, password empty", QString(), {QStringLiteral("bob"), QString()}, 2},
    };
    ASSERT_TRUE(m_session.start());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadProject(0, false, c.user, QString());
        m_view.events.clear();
        m_view.answers = c.answers;
        EXPECT_FALSE(m_session.dialUpIfNeeded());
        EXPECT_FALSE(m_session.lineReady());
        EXPECT_EQ(m_view.events.size(), c.inputs) << "no dial window";
        EXPECT_TRUE(m_backend.dialCalls().isEmpty());
        EXPECT_TRUE(dialUpLines().isEmpty());
    }

    // A user name given once stays for the next attempt (until the project is loaded again).
    loadProject(0, false, QString(), QString());
    m_view.events.clear();
    m_view.answers = {QStringLiteral("bob"), QString()};
    EXPECT_FALSE(m_session.dialUpIfNeeded());
    m_view.events.clear();
    m_view.answers = {QStringLiteral("pw")};
    EXPECT_TRUE(m_session.dialUpIfNeeded());
    EXPECT_EQ(m_view.events.first(), QStringLiteral("input: Passort für die Modemverbindung / Bitte Passwort angeben"));
    EXPECT_EQ(m_backend.dialCalls().first().user, QStringLiteral("bob"));
}

TEST_F(DialUpSessionTest, ALineMadeElsewhereIsUsedWithoutDialling)
{
    m_backend.setActiveConnections({QStringLiteral("Browser-Modem")});
    ASSERT_TRUE(m_session.start());
    EXPECT_EQ(m_session.activeEntry(), QStringLiteral("Browser-Modem"));
    EXPECT_EQ(m_backend.attached(), QStringList{QStringLiteral("Browser-Modem")});
    EXPECT_TRUE(m_buttonStates.last());
    loadProject(3);

    EXPECT_TRUE(m_session.dialUpIfNeeded());
    EXPECT_TRUE(m_backend.dialCalls().isEmpty());
    EXPECT_TRUE(m_view.events.isEmpty());
}

TEST_F(DialUpSessionTest, TheWatchFollowsTheFirstLineAndShowsItOnTheButton)
{
    ASSERT_TRUE(m_session.start());
    EXPECT_EQ(m_buttonStates, QList<bool>{false});

    m_backend.setActiveConnections({QStringLiteral("DSL"), QStringLiteral("Modem")});
    m_session.pollLineState();
    EXPECT_EQ(m_session.activeEntry(), QStringLiteral("DSL"));
    m_session.pollLineState();
    EXPECT_EQ(m_backend.attached(), QStringList{QStringLiteral("DSL")}) << "attached once per new line";

    m_backend.setActiveConnections({QStringLiteral("Modem")});
    m_session.pollLineState();
    EXPECT_EQ(m_backend.attached(), (QStringList{QStringLiteral("DSL"), QStringLiteral("Modem")}));

    m_backend.setActiveConnections({});
    m_session.pollLineState();
    EXPECT_TRUE(m_session.activeEntry().isEmpty());
    EXPECT_EQ(m_buttonStates, (QList<bool>{false, true, true, true, false}));

    // Without the dial window a state change shows on the button only.
    m_backend.setState(DialUpState::Connected);
    EXPECT_TRUE(dialUpLines().isEmpty());
}

TEST_F(DialUpSessionTest, HangUpAtTheEndOfARunOnlyWithAdis)
{
    ASSERT_TRUE(m_session.start());
    QList<bool> modemOff;
    QObject::connect(&m_session, &DialUpSession::modemOffEnabledChanged, [&](bool on) { modemOff << on; });

    loadProject(0, false);
    ASSERT_TRUE(m_session.dialUpIfNeeded());
    m_session.hangUpIfWanted();
    EXPECT_EQ(m_backend.hangUpCount(), 0) << "the line stays up";
    m_session.pollLineState();
    EXPECT_TRUE(m_buttonStates.last()) << "the modem button stays enabled";

    m_backend.hangUp();
    m_session.pollLineState();
    loadProject(0, true);
    ASSERT_TRUE(m_session.dialUpIfNeeded());
    EXPECT_TRUE(m_session.modemOffEnabled());
    const int before = m_backend.hangUpCount();
    m_session.hangUpIfWanted();
    EXPECT_EQ(m_backend.hangUpCount(), before + 1);
    EXPECT_EQ(logged(QStringLiteral("# DFÜ-Status : Verbindung beendet durch Loftwing")), 1);
    EXPECT_FALSE(m_session.modemOffEnabled());
    m_session.hangUpIfWanted();
    EXPECT_EQ(m_backend.hangUpCount(), before + 1) << "only once";
    EXPECT_EQ(modemOff, (QList<bool>{true, false}));
}

TEST_F(DialUpSessionTest, TheModemButtonAsksBeforeHangingUp)
{
    struct Case
    {
        const char *name;
        int answer;
        bool hangsUp;
    };
    const Case cases[] = {
        {"Ja", MessageResult::Yes, true},
        {"Nein", MessageResult::No, false},
        {"Abbrechen", MessageResult::Cancel, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeDialUp backend;
        backend.setEntries({QStringLiteral("Modem")});
        backend.setActiveConnections({QStringLiteral("Modem")});
        DialUpSession session(m_rig.project(), m_rig.runControl(), m_rig.log(), m_messages, &backend);
        ASSERT_TRUE(session.start());
        m_presenter.clear();
        m_rig.log().lines().clear();
        int sessionAborts = 0;
        int hangUpsAtAbort = -1;
        int fileListModes = 0;
        int hookCalls = 0;
        m_rig.setWaitHook([&] { ++hookCalls; });
        QObject::connect(&session, &DialUpSession::sessionAbortRequested, [&] {
            ++sessionAborts;
            hangUpsAtAbort = backend.hangUpCount();
        });
        QObject::connect(&session, &DialUpSession::fileListModeRequested, [&] { ++fileListModes; });
        m_rig.abortFlag().set();
        m_presenter.answerNext(c.answer);

        session.hangUp();

        ASSERT_EQ(m_presenter.shown().size(), 1);
        EXPECT_EQ(m_presenter.shown().first().text,
                  QStringLiteral("Verbindung Modem\nSoll die Modem-Verbindung getrennt werden ?"));
        EXPECT_EQ(m_presenter.shown().first().kind, MessageKind::Confirmation);
        EXPECT_EQ(m_presenter.shown().first().buttons, MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
        EXPECT_EQ(backend.hangUpCount(), c.hangsUp ? 1 : 0);
        EXPECT_EQ(sessionAborts, c.hangsUp ? 1 : 0);
        EXPECT_EQ(fileListModes, c.hangsUp ? 1 : 0);
        EXPECT_EQ(logged(QStringLiteral("# DFÜ-Status : Verbindung beendet durch Anwender")), c.hangsUp ? 1 : 0);
        EXPECT_EQ(m_rig.abortFlag().isSet(), !c.hangsUp);
        if (c.hangsUp) {
            EXPECT_EQ(hangUpsAtAbort, 0) << "the FTP session is dropped before the line";
            EXPECT_EQ(hookCalls, 1) << "pending events are handled first";
        }
    }

    // No line up: no question.
    FakeDialUp backend;
    backend.setEntries({QStringLiteral("Modem")});
    DialUpSession session(m_rig.project(), m_rig.runControl(), m_rig.log(), m_messages, &backend);
    ASSERT_TRUE(session.start());
    m_presenter.clear();
    session.hangUp();
    EXPECT_TRUE(m_presenter.shown().isEmpty());
    EXPECT_EQ(backend.hangUpCount(), 0);
}

} // namespace
