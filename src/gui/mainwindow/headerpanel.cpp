#include "gui/mainwindow/headerpanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace loftwing {

HeaderPanel::HeaderPanel(const QString &objectName, const QString &caption, QWidget *parent) : QFrame(parent)
{
    setObjectName(objectName);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);

    m_caption = new QLabel(caption, this);
    m_caption->setObjectName(objectName + QStringLiteral("Caption"));
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_rightCaption = new QLabel(this);
    m_rightCaption->setObjectName(objectName + QStringLiteral("RightCaption"));
    m_button = new QToolButton(this);
    m_button->setObjectName(objectName + QStringLiteral("Button"));
    m_button->setArrowType(Qt::DownArrow);
    m_button->setAutoRaise(true);
    connect(m_button, &QToolButton::clicked, this, &HeaderPanel::rightButtonClicked);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 2, 2);
    layout->addWidget(m_caption);
    layout->addStretch(1);
    layout->addWidget(m_rightCaption);
    layout->addWidget(m_button);
}

void HeaderPanel::setCaption(const QString &text)
{
    m_caption->setText(text);
}

void HeaderPanel::setCaptionWarning(bool warning)
{
    m_warning = warning;
    QPalette palette = m_caption->palette();
    palette.setColor(QPalette::WindowText, warning ? QColor(Qt::red) : this->palette().color(QPalette::WindowText));
    m_caption->setPalette(palette);
}

QString HeaderPanel::caption() const
{
    return m_caption->text();
}

void HeaderPanel::setRightCaption(const QString &text)
{
    m_rightCaption->setText(text);
}

QString HeaderPanel::rightCaption() const
{
    return m_rightCaption->text();
}

} // namespace loftwing
