#pragma once

#include "core/transfer/dialupsession.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QTimer;
class QWidget;

namespace loftwing {

class MainActions;
class DialUpDialog;

// Connects the dial-up session to the main window: owns the one-second watch timer, shows the
// modem button ("Modem trennen", action hangUpButton) only when dial-up lines exist and
// enables it while a line is up, runs hangUp and hangUpButton, and shows the input boxes
// and the dial window DialUpDialog for the session.
class DialUpController : public QObject, public DialUpView
{
    Q_OBJECT
public:
    using InputFunction = std::function<QString(const QString &caption, const QString &prompt)>;

    DialUpController(DialUpSession &session, MainActions &actions, QWidget &window, QObject *parent = nullptr);
    ~DialUpController() override;

    // Start-up: the session looks for dial-up lines; with them the modem button is shown and
    // the watch starts, without them the button stays hidden and disabled.
    void start();
    // Closing: the watch stops (before hangUp runs).
    void stop();

    QTimer *watchTimer() const { return m_watchTimer; }
    // The dial window while it is open, else nullptr.
    DialUpDialog *dialWindow() const;
    // Replaces the input boxes (tests answer them without a window).
    void setInputFunction(InputFunction input) { m_input = std::move(input); }

    QString askText(const QString &caption, const QString &prompt) override;
    void openDialWindow(const QString &entryName) override;
    void addDialWindowLine(const QString &text) override;
    void showPauseSeconds(int seconds) override;
    void closeDialWindow() override;

private:
    void showLine(bool lineUp);
    void runModemOffButton();

    DialUpSession &m_session;
    QPointer<DialUpSession> m_sessionAlive; // the session may go first when both close
    MainActions &m_actions;
    QWidget &m_window;
    QTimer *m_watchTimer = nullptr;
    QPointer<DialUpDialog> m_dialWindow;
    InputFunction m_input;
    bool m_lineUp = false;
    bool m_stopped = false;
};

} // namespace loftwing
