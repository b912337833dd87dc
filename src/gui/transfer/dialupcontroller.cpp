/*
 * Acts as the dial-up session's view in the main window: the session calls back through askText
 * and the dial-window methods, and its signals drive the watch timer, the modem button's picture
 * and the enabled state of both hang-up actions. The constructor registers the controller with the
 * session. The destructor unregisters it only while a QPointer shows that the session still
 * exists. start decides whether the modem button appears, and stop sets a flag that keeps later
 * watch signals from restarting the timer. The dial window is held through a QPointer and deleted
 * either later, when it closes, or at destruction.
 */
#include "gui/transfer/dialupcontroller.h"

#include "gui/mainwindow/mainactions.h"
#include "gui/transfer/dialupdialog.h"

#include <QAction>
#include <QInputDialog>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace loftwing {

namespace {

// How often the dial-up lines are looked at.
constexpr int kWatchIntervalMs = 1000;

// Action names looked up in MainActions: hangUp is the plain command, and hangUpButton is the
// modem button that shows the line's state.
const QString kModemOff = QStringLiteral("hangUp");
const QString kModemOffButton = QStringLiteral("hangUpButton");

// The modem button's picture: a green plug while a line is up, a grey one otherwise.
QIcon lineIcon(bool lineUp)
{
    // The 16×16 picture, drawn on a transparent pixmap, has a rounded body 10 by 8 at (3,5), two
    // prongs above it at x 5 and 9, and a short cable below.
    constexpr int size = 16;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = lineUp ? QColor(0x2e, 0x8b, 0x3a) : QColor(0x8a, 0x8f, 0x96);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(3, 5, 10, 8), 2, 2);
    painter.drawRect(QRectF(5, 1, 2, 4));
    painter.drawRect(QRectF(9, 1, 2, 4));
    painter.drawRect(QRectF(7, 13, 2, 3));
    return QIcon(pixmap);
}

} // namespace

DialUpController::DialUpController(DialUpSession &session, MainActions &actions, QWidget &window, QObject *parent)
    : QObject(parent), m_session(session), m_sessionAlive(&session), m_actions(actions), m_window(window)
{
    m_session.setView(this);

    m_watchTimer = new QTimer(this);
    m_watchTimer->setObjectName(QStringLiteral("DialUpWatch"));
    m_watchTimer->setInterval(kWatchIntervalMs);
    connect(m_watchTimer, &QTimer::timeout, &m_session, &DialUpSession::pollLineState);
    // m_stopped overrides the session: after stop, a watch that the session reports as running
    // still leaves the timer stopped.
    connect(&m_session, &DialUpSession::watchRunningChanged, this, [this](bool running) {
        if (running && !m_stopped)
            m_watchTimer->start();
        else
            m_watchTimer->stop();
    });
    connect(&m_session, &DialUpSession::modemButtonChanged, this, &DialUpController::showLine);
    connect(&m_session, &DialUpSession::modemOffEnabledChanged, this,
            [this](bool enabled) { m_actions.setEnabledWhen(kModemOff, enabled); });

    // The command leaves the decision to the session through hangUpIfWanted, while the button
    // hangs up directly through runModemOffButton.
    m_actions.setHandler(kModemOff, [this] { m_session.hangUpIfWanted(); });
    m_actions.setEnabledWhen(kModemOff, m_session.modemOffEnabled());
    m_actions.setHandler(kModemOffButton, [this] { runModemOffButton(); });
    // The button starts hidden, disabled and grey; start may show it, and showLine later enables
    // it and switches the picture.
    m_actions.setEnabledWhen(kModemOffButton, false);
    m_actions.action(kModemOffButton)->setVisible(false);
    m_actions.action(kModemOffButton)->setIcon(lineIcon(false));
}

DialUpDialog *DialUpController::dialWindow() const
{
    return m_dialWindow;
}

DialUpController::~DialUpController()
{
    // When the session has already been destroyed, the QPointer is null and the reference must not
    // be touched.
    if (m_sessionAlive)
        m_session.setView(nullptr);
    // The dial window is parented to the main window, not to this controller, so a window still
    // open is deleted here explicitly.
    delete m_dialWindow.data();
}

void DialUpController::start()
{
    m_stopped = false;
    // The session's start reports whether dial-up lines exist. When none exist the button is
    // hidden and disabled; otherwise only its visibility changes, and showLine controls whether it
    // is enabled.
    const bool lines = m_session.start();
    QAction *button = m_actions.action(kModemOffButton);
    button->setVisible(lines);
    if (!lines)
        m_actions.setEnabledWhen(kModemOffButton, false);
    // The timer is set to match the session's watch state directly, rather than waiting for a
    // watchRunningChanged signal that may not come.
    if (m_session.watchRunning())
        m_watchTimer->start();
    else
        m_watchTimer->stop();
}

void DialUpController::stop()
{
    m_stopped = true;
    m_watchTimer->stop();
}

void DialUpController::showLine(bool lineUp)
{
    m_lineUp = lineUp;
    // Both conditions are needed. A line that is up without a component shows the green picture
    // while the button stays disabled.
    m_actions.setEnabledWhen(kModemOffButton, lineUp && m_session.hasComponent());
    m_actions.action(kModemOffButton)->setIcon(lineIcon(lineUp));
}

void DialUpController::runModemOffButton()
{
    // The button stays disabled while hangUp runs, so it cannot start a second hang-up. Afterwards
    // its state is taken from m_lineUp, which showLine may have changed during the hang-up.
    m_actions.setEnabledWhen(kModemOffButton, false);
    m_session.hangUp();
    m_actions.setEnabledWhen(kModemOffButton, m_lineUp && m_session.hasComponent());
}

QString DialUpController::askText(const QString &caption, const QString &prompt)
{
    // A replacement input function answers without a window. Otherwise a modal text box appears
    // over the main window, and cancelling it returns an empty string.
    if (m_input)
        return m_input(caption, prompt);
    QInputDialog dialog(&m_window);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Normal);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

void DialUpController::openDialWindow(const QString &entryName)
{
    // Any earlier dial window is closed first, so there is never more than one.
    closeDialWindow();
    auto *window = new DialUpDialog(&m_window);
    m_dialWindow = window;
    // The window only emits; the session decides what cancelling and dialling now mean.
    connect(window, &DialUpDialog::cancelRequested, &m_session, &DialUpSession::cancelDial);
    connect(window, &DialUpDialog::dialNowRequested, &m_session, &DialUpSession::dialNow);
    window->setEntryName(entryName);
    window->centreOnOwner();
    window->show();
    window->raise();
    window->activateWindow();
}

void DialUpController::addDialWindowLine(const QString &text)
{
    // This and the pause call do nothing while no dial window is open.
    if (m_dialWindow)
        m_dialWindow->addLine(text);
}

void DialUpController::showPauseSeconds(int seconds)
{
    if (m_dialWindow)
        m_dialWindow->setPauseSeconds(seconds);
}

void DialUpController::closeDialWindow()
{
    if (!m_dialWindow)
        return;
    DialUpDialog *window = m_dialWindow.data();
    // The pointer is cleared before hiding, so dialWindow() reports nullptr at once, and
    // deleteLater defers the deletion to the event loop.
    m_dialWindow = nullptr;
    window->hide();
    window->deleteLater();
}

} // namespace loftwing
