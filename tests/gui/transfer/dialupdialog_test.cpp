/*
 * Tests the frameless modem dialog on its own, then the controller that connects a dial-up session
 * to the main actions and that dialog. The controller fixture builds a workspace, a fake dial-up
 * backend and a session whose clock is a plain counter, so dial pauses pass without real waiting.
 * The workspace's wait hook lets a test act on the dial window while the session waits. Starting
 * the controller sets up the hang-up button and the one-second line watch, and emitting
 * projectLoaded then gives the session the project's dial-up settings.
 */
#include "core/base/messages.h"
#include "core/base/settingsstore.h"
#include "core/transfer/dialupsession.h"
#include "core/workspace/workspace.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/transfer/dialupcontroller.h"
#include "gui/transfer/dialupdialog.h"
#include "support/fakedialup.h"
#include "support/recordingpresenter.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// Sends the key to the focused child if there is one, else to the window itself, as a real key
// press would arrive.
void pressKey(QWidget &window, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QWidget *target = window.focusWidget() ? window.focusWidget() : &window;
    QApplication::sendEvent(target, &event);
}

TEST(DialUpDialog, ShowsTheEntryThePauseAndTheStates)
{
    DialUpDialog window(nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Loftwing Modem"));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.entryField()->text(), QStringLiteral("  Modem-Anwahl"));
    EXPECT_EQ(window.statusField()->text(), QStringLiteral("  Status              "));
    EXPECT_TRUE(window.entryField()->isReadOnly() && window.statusField()->isReadOnly() && window.stateLog()->isReadOnly());
    EXPECT_EQ(window.pauseLabel()->text(), QStringLiteral("Warte 10 Sekunden"));
    EXPECT_EQ(window.pauseBar()->minimum(), 0);
    EXPECT_EQ(window.pauseBar()->maximum(), 10);
    EXPECT_EQ(window.cancelButton()->text(), QStringLiteral("Abbruch"));
    EXPECT_EQ(window.dialNowButton()->text(), QStringLiteral("Wählen"));

    // A line added before setEntryName must be gone after it, as the empty-log check shows.
    window.addLine(QStringLiteral("alt"));
    window.setEntryName(QStringLiteral("T-Online"));
    EXPECT_EQ(window.entryField()->text(), QStringLiteral("T-Online"));
    EXPECT_EQ(window.statusField()->text(), QStringLiteral("T-Online"));
    EXPECT_TRUE(window.stateLog()->toPlainText().isEmpty());

    const struct
    {
        int seconds;
        int bar;
    } cases[] = {{30, 10}, {10, 10}, {9, 9}, {0, 0}, {-1, 0}};
    for (const auto &c : cases) {
        window.setPauseSeconds(c.seconds);
        EXPECT_EQ(window.pauseBar()->value(), c.bar) << c.seconds;
        EXPECT_EQ(window.pauseLabel()->text(), QStringLiteral("Warte %1 Sekunden").arg(c.bar)) << c.seconds;
    }
    window.addLine(QStringLiteral("Starte Anwahl"));
    window.addLine(QStringLiteral("Verbunden"));
    // Lines are joined with a newline, with none after the last.
    EXPECT_EQ(window.stateLog()->toPlainText(), QStringLiteral("Starte Anwahl\nVerbunden"));
}

TEST(DialUpDialog, EscapeAndAbbruchCancelWaehlenEndsThePause)
{
    DialUpDialog window(nullptr);
    window.show();
    QSignalSpy cancelled(&window, &DialUpDialog::cancelRequested);
    QSignalSpy dialNow(&window, &DialUpDialog::dialNowRequested);

    // Escape, the Abbruch button and closing each emit cancelRequested once, making three in all.
    pressKey(window, Qt::Key_Escape);
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_TRUE(window.isVisible()) << "the session closes the window, not the key";
    window.cancelButton()->click();
    EXPECT_EQ(cancelled.count(), 2);
    window.close();
    EXPECT_EQ(cancelled.count(), 3);
    // The close request is refused, and the window stays up.
    EXPECT_TRUE(window.isVisible());

    // dialNowTag goes from 0 to 1 on the first click of Wählen, which the dial test relies on to
    // click only once.
    EXPECT_EQ(window.dialNowTag(), 0);
    window.dialNowButton()->click();
    EXPECT_EQ(window.dialNowTag(), 1);
    EXPECT_EQ(dialNow.count(), 1);
    EXPECT_EQ(cancelled.count(), 3);
}

class DialUpControllerTest : public testing::Test
{
protected:
    // Members are built in declaration order and destroyed in reverse, so the store, workspace,
    // messages, window, actions and backend exist before the session and controller that take
    // them, and outlive them.
    QTemporaryDir m_dir;
    SettingsStore m_store{m_dir.filePath(QStringLiteral("s.reg"))};
    Workspace m_workspace{m_store};
    test::RecordingPresenter m_presenter;
    Messages m_messages{m_presenter};
    QWidget m_window;
    MainActions m_actions{m_workspace, &m_window};
    FakeDialUp m_backend;
    DialUpSession m_session{m_workspace.project(), m_workspace.runControl(), m_workspace, m_messages, &m_backend};
    DialUpController m_controller{m_session, m_actions, m_window};
    // Test time in milliseconds, read and advanced through the session's clock functions.
    qint64 m_now = 0;

    void SetUp() override
    {
        // The window's wiring: a loaded project gives the session its dial-up entry.
        QObject::connect(&m_workspace, &Workspace::projectLoaded, &m_session,
                         [this] { m_session.applyProject(m_workspace.project().config); });
        m_backend.setEntries({QStringLiteral("Modem")});
        // The pause runs on the test's clock: its seconds pass without waiting.
        m_session.setClock({[this] { return m_now; }, [this](int milliseconds) { m_now += milliseconds; }});
        ProjectConfig &config = m_workspace.project().config;
        config.dialUp = true;
        config.dialUpEntry = QStringLiteral("Modem");
        config.dialUpUser = QStringLiteral("anna");
        config.dialUpPassword = QStringLiteral("geheim");
        // A three-second pause, which the dial window shows as its first line.
        config.dialPause = 3;
    }

    QAction *button() { return m_actions.action(QStringLiteral("hangUpButton")); }
};

TEST_F(DialUpControllerTest, WithoutDialUpLinesTheButtonStaysHiddenAndTheStepPasses)
{
    // With no dial-up lines, start leaves the button hidden and the watch off, and dialUpIfNeeded
    // succeeds without opening a dial window.
    m_backend.setAvailable(false);
    m_controller.start();
    EXPECT_FALSE(button()->isVisible());
    EXPECT_FALSE(button()->isEnabled());
    EXPECT_FALSE(m_controller.watchTimer()->isActive());
    emit m_workspace.projectLoaded(QStringLiteral("Homepage"));
    EXPECT_TRUE(m_session.dialUpIfNeeded());
    EXPECT_EQ(m_controller.dialWindow(), nullptr);
}

TEST_F(DialUpControllerTest, TheButtonFollowsTheLineAndAsksBeforeHangingUp)
{
    m_controller.start();
    EXPECT_TRUE(button()->isVisible());
    EXPECT_FALSE(button()->isEnabled()) << "no line up";
    EXPECT_TRUE(m_controller.watchTimer()->isActive());
    EXPECT_EQ(m_controller.watchTimer()->interval(), 1000);
    EXPECT_FALSE(m_actions.action(QStringLiteral("hangUp"))->isEnabled());

    // The fake backend now reports an open Modem line, and a poll of the line state enables the
    // button.
    m_backend.setActiveConnections({QStringLiteral("Modem")});
    m_session.pollLineState();
    EXPECT_TRUE(button()->isEnabled());

    // The queued Yes answers the hang-up question, so exactly one question is shown and one
    // hang-up follows.
    m_presenter.answerNext(MessageResult::Yes);
    button()->trigger();
    ASSERT_EQ(m_presenter.shown().size(), 1);
    EXPECT_EQ(m_presenter.shown().first().text, QStringLiteral("Verbindung Modem\nSoll die Modem-Verbindung getrennt werden ?"));
    EXPECT_EQ(m_backend.hangUpCount(), 1);
    m_session.pollLineState();
    EXPECT_FALSE(button()->isEnabled());
}

TEST_F(DialUpControllerTest, EscapeInTheDialWindowDuringThePauseCancelsTheDial)
{
    m_controller.start();
    emit m_workspace.projectLoaded(QStringLiteral("Homepage"));
    QString memoBeforeEscape;
    bool wasRunningMeanwhile = true;
    // The session calls this hook while it waits. Events are processed so the dial window can
    // update, and the first call that finds the window records its log and the watch state, checks
    // the entry and presses Escape once; the memo, now non-empty, prevents a second press.
    m_workspace.setWaitHook([&] {
        QApplication::processEvents();
        DialUpDialog *window = m_controller.dialWindow();
        if (window && memoBeforeEscape.isEmpty()) {
            memoBeforeEscape = window->stateLog()->toPlainText();
            wasRunningMeanwhile = m_controller.watchTimer()->isActive();
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(window->entryField()->text(), QStringLiteral("Modem"));
            pressKey(*window, Qt::Key_Escape);
        }
    });

    // Cancelling makes dialUpIfNeeded return false without any dial call, and afterwards the dial
    // window is gone and the watch is running again.
    EXPECT_FALSE(m_session.dialUpIfNeeded()) << "the FTP connection must not be tried";
    EXPECT_LT(m_now, 3000) << "the pause ended at the key";
    EXPECT_EQ(memoBeforeEscape, QStringLiteral("Warte 3 Sekunden"));
    EXPECT_FALSE(wasRunningMeanwhile) << "the watch pauses while dialling";
    EXPECT_TRUE(m_backend.dialCalls().isEmpty());
    EXPECT_EQ(m_controller.dialWindow(), nullptr);
    EXPECT_TRUE(m_controller.watchTimer()->isActive());
    bool logged = false;
    for (const QString &line : m_workspace.logBuffer().lines())
        logged = logged || line.endsWith(QStringLiteral("# DFÜ-Status : Anwahl abgebrochen durch Anwender"));
    EXPECT_TRUE(logged);
}

TEST_F(DialUpControllerTest, ADialShowsItsStatesAndArmsAModemOff)
{
    m_controller.start();
    m_workspace.project().config.hangUpAtEnd = true;
    // With hangUpAtEnd on and no user stored, the session has to ask for a user name through the
    // injected input function.
    m_workspace.project().config.dialUpUser.clear();
    emit m_workspace.projectLoaded(QStringLiteral("Homepage"));
    QStringList asked;
    m_controller.setInputFunction([&](const QString &caption, const QString &) {
        asked << caption;
        return QStringLiteral("bob");
    });
    QString memo;
    // Clicks Wählen once when the window first appears, keeps the latest log text, and moves the
    // fake backend one step on each wait.
    m_workspace.setWaitHook([&] {
        if (DialUpDialog *window = m_controller.dialWindow()) {
            if (window->dialNowTag() == 0)
                window->dialNowButton()->click();
            memo = window->stateLog()->toPlainText();
        }
        m_backend.advance();
    });

    EXPECT_TRUE(m_session.dialUpIfNeeded());
    EXPECT_EQ(asked, QStringList{QStringLiteral("Benutzername für die Modemverbindung")});
    EXPECT_LT(m_now, 1000) << "\"Wählen\" ended the pause";
    EXPECT_TRUE(memo.startsWith(QStringLiteral("Warte 3 Sekunden\nStarte Anwahl\nVerbindung wird vorbereitet")));
    // A successful dial with hangUpAtEnd enables hangUp and the button; executing hangUp then
    // disconnects once and disables it again.
    EXPECT_TRUE(m_actions.action(QStringLiteral("hangUp"))->isEnabled());
    EXPECT_TRUE(button()->isEnabled());

    m_actions.execute(QStringLiteral("hangUp"));
    EXPECT_EQ(m_backend.hangUpCount(), 1);
    EXPECT_FALSE(m_actions.action(QStringLiteral("hangUp"))->isEnabled());
}

} // namespace
