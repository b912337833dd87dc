#include "gui/transfer/tanwahl.h"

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

constexpr int kBarSeconds = 10;

QString pauseText(int seconds)
{
    return QStringLiteral("Warte ") + QString::number(seconds) + QStringLiteral(" Sekunden");
}

} // namespace

TAnwahl::TAnwahl(QWidget *owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Anwahl"));
    setWindowTitle(QStringLiteral("Loftwing Modem"));
    setModal(false);

    // Without a border the window needs a frame of its own to stand out from the main window.
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Raised);
    frame->setLineWidth(2);

    m_edit1 = new QLineEdit(QStringLiteral("  Modem-Anwahl"), frame);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setReadOnly(true);
    m_edit1->setFocusPolicy(Qt::NoFocus);
    QFont bold = m_edit1->font();
    bold.setBold(true);
    m_edit1->setFont(bold);
    m_edit2 = new QLineEdit(QStringLiteral("  Status              "), frame);
    m_edit2->setObjectName(QStringLiteral("Edit2"));
    m_edit2->setReadOnly(true);
    m_edit2->setFocusPolicy(Qt::NoFocus);

    m_pb1 = new QProgressBar(frame);
    m_pb1->setObjectName(QStringLiteral("pb1"));
    m_pb1->setRange(0, kBarSeconds);
    m_pb1->setValue(0);
    m_pb1->setTextVisible(false);
    m_label3 = new QLabel(pauseText(kBarSeconds), frame);
    m_label3->setObjectName(QStringLiteral("Label3"));

    m_memo1 = new QPlainTextEdit(frame);
    m_memo1->setObjectName(QStringLiteral("Memo1"));
    m_memo1->setReadOnly(true);
    m_memo1->setFocusPolicy(Qt::NoFocus);
    m_memo1->setMinimumHeight(110);

    m_button1 = new QPushButton(QStringLiteral("Abbruch"), frame);
    m_button1->setObjectName(QStringLiteral("Button1"));
    m_button1->setAutoDefault(false);
    m_apl2 = new QPushButton(QStringLiteral("Wählen"), frame);
    m_apl2->setObjectName(QStringLiteral("apl2"));
    m_apl2->setAutoDefault(false);
    connect(m_button1, &QPushButton::clicked, this, &TAnwahl::cancelRequested);
    connect(m_apl2, &QPushButton::clicked, this, [this] {
        m_dialNowTag = 1;
        emit dialNowRequested();
    });

    auto *barRow = new QHBoxLayout;
    barRow->addWidget(m_pb1, 1);
    barRow->addWidget(m_label3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_apl2);
    buttons->addWidget(m_button1);

    auto *inner = new QVBoxLayout(frame);
    inner->addWidget(m_edit1);
    inner->addWidget(m_edit2);
    inner->addLayout(barRow);
    inner->addWidget(m_memo1, 1);
    inner->addLayout(buttons);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    resize(360, 280);
}

void TAnwahl::setEntryName(const QString &entryName)
{
    m_edit1->setText(entryName);
    m_edit2->setText(entryName);
    m_memo1->clear();
    m_dialNowTag = 0;
}

void TAnwahl::addLine(const QString &text)
{
    m_memo1->appendPlainText(text);
}

void TAnwahl::setPauseSeconds(int seconds)
{
    m_pb1->setValue(std::clamp(seconds, 0, kBarSeconds));
    m_label3->setText(pauseText(m_pb1->value()));
}

void TAnwahl::centreOnOwner()
{
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    QRect area;
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (!area.isValid())
        return;
    QRect placed(QPoint(), size());
    placed.moveCenter(area.center());
    move(placed.topLeft());
}

void TAnwahl::reject()
{
    emit cancelRequested();
}

void TAnwahl::closeEvent(QCloseEvent *event)
{
    // The session closes the window when the dial has ended; until then closing means cancel.
    event->ignore();
    emit cancelRequested();
}

} // namespace loftwing
