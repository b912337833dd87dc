#include "gui/mainwindow/runmessagebar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace loftwing {

RunMessageBar::RunMessageBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("runMessageBar"));
    setFrameShape(QFrame::StyledPanel);
    // Light red with dark text, whatever the skin: it must stand out from the window.
    setStyleSheet(QStringLiteral("QFrame#runMessageBar { background: #fde2e1; border: 1px solid #d9534f; }"
                                 "QFrame#runMessageBar QLabel { color: #5a1210; background: transparent; }"));

    auto *icon = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this) * 2;
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("runMessageText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("runMessageClose"));
    m_close->setText(QStringLiteral("✕"));
    m_close->setAutoRaise(true);
    m_close->setToolTip(QStringLiteral("Meldung schließen"));
    connect(m_close, &QToolButton::clicked, this, &QWidget::hide);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 4, 6);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_close, 0, Qt::AlignTop);
    hide();
}

void RunMessageBar::showError(const QString &text)
{
    m_text->setText(text);
    show();
}

QString RunMessageBar::text() const
{
    return m_text->text();
}

} // namespace loftwing
