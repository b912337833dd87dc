#pragma once

#include "core/transfer/dialup.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace loftwing {

class Messages;
struct ProjectConfig;
class LogSink;
class RunControl;
struct LoadedProject;

// What the dial-up step shows: the two input boxes and the dial window "Loftwing Modem". The
// window program shows them; without a view nothing is shown and both input boxes stay empty.
class DialUpView
{
public:
    virtual ~DialUpView() = default;
    // An input box with caption and prompt; the answer as typed, or empty when cancelled.
    virtual QString askText(const QString &caption, const QString &prompt) = 0;
    // Creates the dial window for the entry (shown in both fields, memo empty) and brings it to
    // the front.
    virtual void openDialWindow(const QString &entryName) = 0;
    // Adds a line to the window's memo.
    virtual void addDialWindowLine(const QString &text) = 0;
    // The whole seconds left of the pause, 0 to 10: the bar's position and "Warte n Sekunden".
    virtual void showPauseSeconds(int seconds) = 0;
    virtual void closeDialWindow() = 0;
};

// The clock of the pause before dialling and of the waits for the line. Tests give their own,
// so that a pause of 30 seconds passes at once.
struct DialUpClock
{
    std::function<qint64()> now;              // milliseconds, monotonic
    std::function<void(int)> sleep;           // milliseconds

    static DialUpClock system();
};

// The dial-up connection of the program: dials the project's entry before the FTP connection
// (with the cancellable pause and the user and password prompts), watches the dial-up lines once
// a second, logs their states with "#", and hangs up at the end of a run or on request.
//
// Without dial-up networking, or when the system has no dial-up profile, there is no backend
// ("no component"): the modem button stays hidden and every dial-up step passes at once with
// the line ready.
//
// The one-second watch timer belongs to the window program (or whoever drives the session): it
// runs while watchRunning() holds and calls pollLineState() on every tick.
class DialUpSession : public QObject
{
    Q_OBJECT
public:
    // The backend stays with its owner; the session uses it only after start() kept it.
    // The project whose dial-up settings it follows, the run control that stops a dial and the
    // log its line states are written to.
    DialUpSession(const LoadedProject &project, RunControl &runControl, LogSink &log, Messages &messages,
                  DialUpBackend *backend, QObject *parent = nullptr);
    ~DialUpSession() override;

    void setView(DialUpView *view) { m_view = view; }
    void setClock(DialUpClock clock) { m_clock = std::move(clock); }
    // Played when dialling cannot be started.
    void setErrorSound(std::function<void()> sound) { m_errorSound = std::move(sound); }

    // Start-up: "hangUp" is disabled; the backend is kept when dial-up networking is available
    // and has at least one profile, the lines are read once and the watch may run. False when
    // there is no component: the modem button is then hidden.
    bool start();
    // Whether the session has a dial-up component (see start()).
    bool hasComponent() const { return !m_component.isNull(); }
    // The dial-up profiles, for the project dialog; empty without a component.
    QStringList entries() const;
    DialUpCredentials storedCredentials(const QString &entry) const;

    // Takes the dial-up entry of a loaded project: with "usedun" set and a profile of the
    // project's "dun" name, that profile with "connUser" and "connPW"; otherwise none. The owner
    // calls it whenever a project was loaded.
    void applyProject(const ProjectConfig &config);

    // The entry this program dials, with the user name and password it dials with.
    QString entryName() const { return m_entryName; }
    QString userName() const { return m_userName; }
    bool hasPassword() const { return !m_password.isEmpty(); }
    // The first dial-up line that is up (or being dialled by this program); empty when none.
    QString activeEntry() const { return m_activeEntry; }
    // Result of the last dial-up step: the FTP connection may be tried.
    bool lineReady() const { return m_lineReady; }
    // Whether the hang-up would hang up (after this program dialled with "adis" set).
    bool modemOffEnabled() const { return m_modemOffEnabled; }
    // Whether the one-second watch should run now.
    bool watchRunning() const { return m_watchRunning; }
    bool dialWindowOpen() const { return m_dialWindowOpen; }

    // The watch timer's tick: follows the first active line and shows its state.
    void pollLineState();
    // Shows the line state on the modem button, and while the dial window is open in the log
    // ("# DFÜ : " + state) and in the window.
    void onLineStateChanged();
    // The dial-up step before the FTP connection. Returns lineReady(): false means the FTP
    // connection must not be tried (the user cancelled, gave no user name or password, or the
    // line did not come up).
    bool dialUpIfNeeded();
    // Hangs up without asking; only while modemOffEnabled(). At the end of every run and when
    // the program closes.
    void hangUpIfWanted();
    // The modem button: asks, and on Yes drops the FTP session and hangs up.
    void hangUp();

    // The dial window's "Abbruch" and Escape: the pause or the wait for the line ends, the line
    // is hung up.
    void cancelDial();
    // The dial window's "Wählen": the pause ends at once.
    void dialNow();

signals:
    // The modem button shows the line: enabled while a line is up.
    void modemButtonChanged(bool lineUp);
    void modemOffEnabledChanged(bool enabled);
    void watchRunningChanged(bool running);
    // The FTP session is to be dropped at once (before the user's hang-up).
    void sessionAbortRequested();
    // The window returns to the file list.
    void fileListModeRequested();

private:
    bool dial();
    void pauseBeforeDialling(int seconds);
    void waitForLine();
    void waitSlice(qint64 milliseconds);
    bool stopRequested();
    QString askText(const QString &caption, const QString &prompt);
    void setWatchRunning(bool running);
    void setModemOffEnabled(bool enabled);
    void log(const QString &message);

    const LoadedProject &m_project;
    RunControl &m_runControl;
    LogSink &m_log;
    Messages &m_messages;
    QPointer<DialUpBackend> m_backend;
    QPointer<DialUpBackend> m_component; // the backend, once start() kept it
    DialUpView *m_view = nullptr;
    DialUpClock m_clock = DialUpClock::system();
    std::function<void()> m_errorSound;

    QString m_entryName;
    QString m_userName;
    QString m_password;
    QString m_activeEntry;
    bool m_lineReady = false;
    bool m_modemOffEnabled = false;
    bool m_watchRunning = false;
    bool m_dialWindowOpen = false;
    bool m_dialCancel = false;
    bool m_dialNow = false;
    bool m_connectRunning = false;
    bool m_buttonRunning = false;
};

} // namespace loftwing
