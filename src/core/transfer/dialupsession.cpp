#include "core/transfer/dialupsession.h"

#include "core/base/logsink.h"
#include "core/base/messages.h"
#include "core/base/runcontrol.h"
#include "core/projects/loadedproject.h"
#include "core/projects/projectconfig.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

namespace loftwing {

namespace {

// The longest sleep between two looks at the window's buttons and the line.
constexpr qint64 kSliceMilliseconds = 10;
// The bar of the dial window counts at most this many seconds.
constexpr int kBarSeconds = 10;

// Overwrites a password before its memory is given back.
void wipe(QString &secret)
{
    secret.fill(QChar(u'\0'));
    secret.clear();
}

// Runs a flag's reset when leaving the scope, whatever way it is left.
class FlagGuard
{
public:
    explicit FlagGuard(bool &flag) : m_flag(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = false; }
    FlagGuard(const FlagGuard &) = delete;
    FlagGuard &operator=(const FlagGuard &) = delete;

private:
    bool &m_flag;
};

} // namespace

DialUpClock DialUpClock::system()
{
    return {[] { return QDeadlineTimer::current().deadline(); },
            [](int milliseconds) { QThread::msleep(static_cast<unsigned long>(std::max(0, milliseconds))); }};
}

DialUpSession::DialUpSession(const LoadedProject &project, RunControl &runControl, LogSink &log, Messages &messages,
                             DialUpBackend *backend, QObject *parent)
    : QObject(parent), m_project(project), m_runControl(runControl), m_log(log), m_messages(messages),
      m_backend(backend)
{
}

DialUpSession::~DialUpSession()
{
    wipe(m_password);
}

bool DialUpSession::start()
{
    setModemOffEnabled(false);
    if (m_component)
        disconnect(m_component.data(), nullptr, this, nullptr);
    m_component.clear();
    if (m_backend && m_backend->available() && !m_backend->entries().isEmpty())
        m_component = m_backend;
    if (!m_component) {
        setWatchRunning(false);
        emit modemButtonChanged(false);
        return false;
    }
    connect(m_component.data(), &DialUpBackend::stateChanged, this, &DialUpSession::onLineStateChanged);
    // The lines are read once now, so that the modem button is right before the first tick.
    pollLineState();
    setWatchRunning(true);
    return true;
}

QStringList DialUpSession::entries() const
{
    return m_component ? m_component->entries() : QStringList();
}

DialUpCredentials DialUpSession::storedCredentials(const QString &entry) const
{
    return m_component ? m_component->storedCredentials(entry) : DialUpCredentials{};
}

void DialUpSession::applyProject(const ProjectConfig &config)
{
    m_entryName.clear();
    m_userName.clear();
    wipe(m_password);
    if (!config.dialUp || !m_component)
        return;
    if (!m_component->entries().contains(config.dialUpEntry))
        return;
    m_entryName = config.dialUpEntry;
    m_userName = config.dialUpUser;
    m_password = config.dialUpPassword;
}

void DialUpSession::pollLineState()
{
    if (!m_component)
        return;
    const QStringList active = m_component->activeConnections();
    if (!active.isEmpty()) {
        if (active.constFirst() != m_activeEntry) {
            m_activeEntry = active.constFirst();
            m_component->attach(m_activeEntry);
        }
    } else {
        m_activeEntry.clear();
    }
    onLineStateChanged();
}

void DialUpSession::onLineStateChanged()
{
    emit modemButtonChanged(!m_activeEntry.isEmpty());
    if (!m_dialWindowOpen || !m_component)
        return;
    const QString status = m_component->statusText();
    log(QStringLiteral("# DFÜ : ") + status);
    if (m_view)
        m_view->addDialWindowLine(status);
}

bool DialUpSession::dialUpIfNeeded()
{
    // A second dial-up step while one runs (from an event handled during its waits) is refused;
    // the line is not ready for it.
    if (m_connectRunning)
        return false;
    const FlagGuard running(m_connectRunning);

    m_lineReady = true;
    m_runControl.abortFlag().clear();
    // A line that is up already (made by this program or another one) is used as it is.
    if (!m_activeEntry.isEmpty())
        return m_lineReady;
    if (!m_component || !m_project.config.dialUp)
        return m_lineReady;
    if (m_entryName.isEmpty())
        return m_lineReady;

    m_lineReady = false;
    if (m_userName.isEmpty()) {
        m_userName = askText(QStringLiteral("Benutzername für die Modemverbindung"),
                             QStringLiteral("Bitte Benutzername angeben"))
                         .trimmed();
        if (m_userName.isEmpty())
            return m_lineReady;
    }
    if (m_password.isEmpty()) {
        m_password =
            askText(QStringLiteral("Passort für die Modemverbindung"), QStringLiteral("Bitte Passwort angeben")).trimmed();
        if (m_password.isEmpty())
            return m_lineReady;
    }
    return dial();
}

bool DialUpSession::dial()
{
    const ProjectConfig &config = m_project.config;
    m_dialCancel = false;
    setWatchRunning(false);
    m_activeEntry = m_entryName;

    m_dialNow = false;
    m_dialWindowOpen = true;
    if (m_view)
        m_view->openDialWindow(m_entryName);
    pauseBeforeDialling(config.dialPause);

    if (!m_dialCancel) {
        if (m_view)
            m_view->addDialWindowLine(QStringLiteral("Starte Anwahl"));
        if (!m_component || !m_component->dial(m_entryName, m_userName, m_password)) {
            m_activeEntry.clear();
            setWatchRunning(true);
            if (m_errorSound)
                m_errorSound();
        } else {
            waitForLine();
        }
    }

    m_dialWindowOpen = false;
    if (m_view)
        m_view->closeDialWindow();

    if (m_dialCancel) {
        m_activeEntry.clear();
        if (m_component)
            m_component->hangUp();
        log(QStringLiteral("# DFÜ-Status : Anwahl abgebrochen durch Anwender"));
    }
    setWatchRunning(true);

    if (m_component && m_component->connectState() == DialUpState::Connected && !m_dialCancel) {
        m_lineReady = true;
        if (config.hangUpAtEnd)
            setModemOffEnabled(true);
    } else {
        onLineStateChanged();
    }
    return m_lineReady;
}

void DialUpSession::pauseBeforeDialling(int seconds)
{
    qint64 deadline = m_clock.now();
    if (seconds >= 1) {
        deadline += qint64(seconds) * 1000;
        if (m_view)
            m_view->addDialWindowLine(QStringLiteral("Warte ") + QString::number(seconds) + QStringLiteral(" Sekunden"));
    }
    while (m_clock.now() < deadline) {
        if (const WaitHook &hook = m_runControl.waitHook())
            hook();
        if (stopRequested() || m_dialNow)
            break;
        const qint64 left = deadline - m_clock.now();
        const int position = int(std::clamp<qint64>(left / 1000, 0, kBarSeconds));
        if (m_view)
            m_view->showPauseSeconds(position);
        waitSlice(left);
    }
}

void DialUpSession::waitForLine()
{
    const auto underWay = [this] { return m_component && dialupstate::inProgress(m_component->connectState()); };
    while (underWay()) {
        if (const WaitHook &hook = m_runControl.waitHook())
            hook();
        if (stopRequested() || !underWay())
            break;
        waitSlice(kSliceMilliseconds);
    }
}

void DialUpSession::waitSlice(qint64 milliseconds)
{
    const qint64 slice = std::clamp<qint64>(milliseconds, 0, kSliceMilliseconds);
    if (slice > 0)
        m_clock.sleep(int(slice));
}

bool DialUpSession::stopRequested()
{
    // "Stop" and closing the program end a dial like the window's "Abbruch".
    if (m_runControl.abortFlag().isSet())
        m_dialCancel = true;
    return m_dialCancel;
}

QString DialUpSession::askText(const QString &caption, const QString &prompt)
{
    return m_view ? m_view->askText(caption, prompt) : QString();
}

void DialUpSession::hangUpIfWanted()
{
    if (!m_modemOffEnabled)
        return;
    setModemOffEnabled(false);
    if (!m_component)
        return;
    m_component->hangUp();
    log(QStringLiteral("# DFÜ-Status : Verbindung beendet durch Loftwing"));
}

void DialUpSession::hangUp()
{
    if (m_buttonRunning)
        return;
    const FlagGuard running(m_buttonRunning);
    if (!m_component || m_component->activeConnections().isEmpty())
        return;
    const QString question = QStringLiteral("Verbindung ") + m_activeEntry + QStringLiteral("\n")
                           + QStringLiteral("Soll die Modem-Verbindung getrennt werden ?");
    const int answer = m_messages.showBox(question, MessageKind::Confirmation,
                                            MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
    if (answer != MessageResult::Yes)
        return;
    m_runControl.abortFlag().clear();
    if (const WaitHook &hook = m_runControl.waitHook())
        hook();
    emit sessionAbortRequested();
    if (m_component)
        m_component->hangUp();
    setModemOffEnabled(false);
    log(QStringLiteral("# DFÜ-Status : Verbindung beendet durch Anwender"));
    emit fileListModeRequested();
}

void DialUpSession::cancelDial()
{
    m_dialCancel = true;
}

void DialUpSession::dialNow()
{
    m_dialNow = true;
}

void DialUpSession::setWatchRunning(bool running)
{
    if (m_watchRunning == running)
        return;
    m_watchRunning = running;
    emit watchRunningChanged(running);
}

void DialUpSession::setModemOffEnabled(bool enabled)
{
    if (m_modemOffEnabled == enabled)
        return;
    m_modemOffEnabled = enabled;
    emit modemOffEnabledChanged(enabled);
}

void DialUpSession::log(const QString &message)
{
    m_log.writeToLog(message);
}

} // namespace loftwing
