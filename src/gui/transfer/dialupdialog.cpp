/*
 * Builds the borderless, non-modal dial window and the setters the session's view uses on it. Two
 * fields, the pause bar, the memo and the buttons sit in a raised frame. The buttons only emit
 * cancelRequested or dialNowRequested, and Escape and close attempts are turned into
 * cancelRequested as well, so the window goes away only when its owner hides and deletes it.
 * setEntryName resets the window for a new dial, setPauseSeconds moves the bar, and centreOnOwner
 * places the window before it is shown.
 */
#include "gui/transfer/dialupdialog.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace loftwing {

namespace {

// The length of the pause bar, which is also the upper bound setPauseSeconds clamps to.
constexpr int kBarSeconds = 10;

QString pauseText(int seconds)
{
    return QStringLiteral("Warte ") + QString::number(seconds) + QStringLiteral(" Sekunden");
}

} // namespace

// The frameless hint removes the title bar and border, so the window has no decoration through
// which it could be closed.
DialUpDialog::DialUpDialog(QWidget *owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Anwahl"));
    setWindowTitle(QStringLiteral("Loftwing Modem"));
    // Non-modal, so the main window stays usable while the line is dialled.
    setModal(false);

    // Without a border the window needs a frame of its own to stand out from the main window.
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Raised);
    frame->setLineWidth(2);

    // Placeholder texts, padding spaces included, shown until setEntryName replaces both fields.
    m_entryField = new QLineEdit(QStringLiteral("  Modem-Anwahl"), frame);
    m_entryField->setObjectName(QStringLiteral("entryField"));
    m_entryField->setReadOnly(true);
    // The display-only widgets never take focus, so keyboard focus stays on the two buttons.
    m_entryField->setFocusPolicy(Qt::NoFocus);
    QFont bold = m_entryField->font();
    bold.setBold(true);
    m_entryField->setFont(bold);
    m_statusField = new QLineEdit(QStringLiteral("  Status              "), frame);
    m_statusField->setObjectName(QStringLiteral("statusField"));
    m_statusField->setReadOnly(true);
    m_statusField->setFocusPolicy(Qt::NoFocus);

    m_pauseBar = new QProgressBar(frame);
    m_pauseBar->setObjectName(QStringLiteral("pauseBar"));
    m_pauseBar->setRange(0, kBarSeconds);
    m_pauseBar->setValue(0);
    m_pauseBar->setTextVisible(false);
    // The label starts at the full ten seconds while the bar starts empty, until the first
    // setPauseSeconds brings them together.
    m_pauseLabel = new QLabel(pauseText(kBarSeconds), frame);
    m_pauseLabel->setObjectName(QStringLiteral("pauseLabel"));

    m_stateLog = new QPlainTextEdit(frame);
    m_stateLog->setObjectName(QStringLiteral("stateLog"));
    m_stateLog->setReadOnly(true);
    m_stateLog->setFocusPolicy(Qt::NoFocus);
    m_stateLog->setMinimumHeight(110);

    m_cancelButton = new QPushButton(QStringLiteral("Abbruch"), frame);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setAutoDefault(false);
    m_dialNowButton = new QPushButton(QStringLiteral("Wählen"), frame);
    m_dialNowButton->setObjectName(QStringLiteral("dialNowButton"));
    m_dialNowButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &DialUpDialog::cancelRequested);
    connect(m_dialNowButton, &QPushButton::clicked, this, [this] {
        // The tag is set before the signal, so a handler of dialNowRequested already sees 1.
        // setEntryName puts it back to 0.
        m_dialNowTag = 1;
        emit dialNowRequested();
    });

    auto *barRow = new QHBoxLayout;
    barRow->addWidget(m_pauseBar, 1);
    barRow->addWidget(m_pauseLabel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_dialNowButton);
    buttons->addWidget(m_cancelButton);

    auto *inner = new QVBoxLayout(frame);
    inner->addWidget(m_entryField);
    inner->addWidget(m_statusField);
    inner->addLayout(barRow);
    inner->addWidget(m_stateLog, 1);
    inner->addLayout(buttons);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    resize(360, 280);
}

void DialUpDialog::setEntryName(const QString &entryName)
{
    m_entryField->setText(entryName);
    m_statusField->setText(entryName);
    m_stateLog->clear();
    m_dialNowTag = 0;
}

void DialUpDialog::addLine(const QString &text)
{
    m_stateLog->appendPlainText(text);
}

void DialUpDialog::setPauseSeconds(int seconds)
{
    // Out-of-range values are clamped: 15 gives a full bar and "Warte 10 Sekunden", and -3 gives
    // an empty bar and "Warte 0 Sekunden". The label reads the clamped value back from the bar.
    m_pauseBar->setValue(std::clamp(seconds, 0, kBarSeconds));
    m_pauseLabel->setText(pauseText(m_pauseBar->value()));
}

void DialUpDialog::centreOnOwner()
{
    // The area is the owner's top-level window when that is visible, otherwise the primary
    // screen's available area. Without either, the window keeps its position.
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    QRect area;
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (!area.isValid())
        return;
    // A 360×280 window over an area centred at (800,450) gets its top-left corner at about
    // (620,310).
    QRect placed(QPoint(), size());
    placed.moveCenter(area.center());
    move(placed.topLeft());
}

void DialUpDialog::reject()
{
    // The base reject is not called, so Escape never closes the window; it only asks the session
    // to cancel.
    emit cancelRequested();
}

void DialUpDialog::closeEvent(QCloseEvent *event)
{
    // The session closes the window when the dial has ended; until then closing means cancel.
    event->ignore();
    emit cancelRequested();
}

} // namespace loftwing
