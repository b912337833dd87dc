/*
 * Builds the main window's status bar: a stretching status text, panels for counters and times,
 * two icon-only indicator panels and a fixed-width progress bar. The constructor adds every panel
 * through addPanel and keeps each label in m_panels under its Panel index, while the progress bar
 * is kept apart in m_progress. setPanelText, panelText and clearProgress handle the Progress index
 * through that bar or skip it. The indicator panels carry no text: showBandLimit and showSsl give
 * them an icon drawn in code and a tooltip, and remember the result for the bandLimitShown and
 * sslShown queries.
 */
#include "gui/mainwindow/mainstatusbar.h"

#include "core/projects/projectconfig.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStyle>

namespace loftwing {

namespace {

// A label that cuts a text too long for it with an ellipsis instead of widening the window.
class ElidingLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // QLabel's own painting is replaced completely, so the frame has to be drawn here before
        // the text.
        QPainter painter(this);
        drawFrame(&painter);
        // The text area is the contents rect narrowed on each side by the margin plus 2 px. With
        // margin 0 and a 360 px contents rect, 356 px are left for the text.
        const QRect area = contentsRect().adjusted(margin() + 2, 0, -margin() - 2, 0);
        // A text wider than the area is cut at the right and ends in an ellipsis, so a long hint
        // never pushes the status bar wider.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        style()->drawItemText(&painter, area, int(Qt::AlignLeft | Qt::AlignVCenter), palette(), isEnabled(),
                              shown, foregroundRole());
    }
};

// The small icons of the bandwidth and SSL panels, drawn in code so no image files are needed.
QPixmap indicatorIcon(bool lock)
{
    // The 16×16 pixmap starts transparent, so only the drawn strokes cover the panel's background.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (lock) {
        // A padlock: shackle and body.
        painter.setPen(QPen(QColor(0x2e, 0x7d, 0x32), 2));
        // Arc angles are in sixteenths of a degree, so 0 to 180*16 draws the upper half of the
        // ellipse as the shackle's curve; the two lines below carry its legs down into the body.
        painter.drawArc(QRectF(4, 1, 8, 9), 0, 180 * 16);
        painter.drawLine(QPointF(4, 5.5), QPointF(4, 8));
        painter.drawLine(QPointF(12, 5.5), QPointF(12, 8));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x2e, 0x7d, 0x32));
        painter.drawRoundedRect(QRectF(2, 7, 12, 8), 1.5, 1.5);
    } else {
        // A gauge with its needle held back.
        painter.setPen(QPen(QColor(0xc6, 0x28, 0x28), 2));
        painter.drawArc(QRectF(1, 3, 14, 14), 0, 180 * 16);
        // The needle runs from the centre of the arc at (8,10) toward the upper left.
        painter.drawLine(QPointF(8, 10), QPointF(4, 6));
    }
    return pixmap;
}

} // namespace

MainStatusBar::MainStatusBar(QWidget *parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("sb"));
    setSizeGripEnabled(true);
    setToolTip(QStringLiteral(
        "Status - Aufgaben - erwartete Restzeit - Datendurchsatz - Zeit mit Server verbunden - Fortschritt"));
    // Panels are added left to right in Panel order. Only Status stretches and sits in the normal
    // area; the others are permanent widgets on the right. Status (0) through ConnectedTime (6)
    // fill the seven m_panels slots, and the progress bar comes last, outside the array.
    m_panels[Status] = addPanel(QStringLiteral("sbStatus"), QStringLiteral("Hinweis"), 360,
                                QStringLiteral("Statusmeldungen und Hinweise"), true);
    m_panels[Tasks] = addPanel(QStringLiteral("sbTasks"), QStringLiteral("0"), 50, QStringLiteral("Anzahl Aufgaben"));
    m_panels[RemainingTime] = addPanel(QStringLiteral("sbRemaining"), QStringLiteral("00:00:00"), 50,
                                       QStringLiteral("Erwartete Restzeit"));
    m_panels[Throughput] = addPanel(QStringLiteral("sbThroughput"), QStringLiteral("0"), 50,
                                    QStringLiteral("Datendurchsatz"));
    // The indicator panels start without text at 22 px, room for a 16 px icon, and stay empty
    // until showBandLimit or showSsl sets one.
    m_panels[BandwidthLimit] = addPanel(QStringLiteral("sbBandwidth"), {}, 22, QStringLiteral("Band Limit "));
    m_panels[Ssl] = addPanel(QStringLiteral("sbSsl"), {}, 22, QStringLiteral("SSL aktiv"));
    m_panels[ConnectedTime] = addPanel(QStringLiteral("sbConnected"), QStringLiteral("00:00:00"), 50,
                                       QStringLiteral("Zeit mit Server verbunden oder offline"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("sbProgress"));
    // With the range 0 to 100, the value reads as a percentage; panelText(Progress) returns it as
    // a number.
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(true);
    m_progress->setFixedWidth(140);
    m_progress->setToolTip(QStringLiteral("Fortschritt"));
    addPermanentWidget(m_progress);
}

QLabel *MainStatusBar::addPanel(const QString &objectName, const QString &text, int width, const QString &hint,
                                bool stretch)
{
    // Only the stretching panel needs eliding, because only it gets less room than a long text
    // would ask for.
    QLabel *label = stretch ? new ElidingLabel(text, this) : new QLabel(text, this);
    label->setObjectName(objectName);
    label->setToolTip(hint);
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    if (stretch) {
        // The status text takes its designed width and more when the window grows.
        label->setMinimumWidth(width);
        // An Ignored horizontal policy lets the layout shrink the label below its text width, down
        // to the minimum width set above, while stretch factor 1 gives it all the spare room.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        addWidget(label, 1);
    } else {
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(width);
        addPermanentWidget(label);
    }
    return label;
}

void MainStatusBar::setPanelText(Panel panel, const QString &text)
{
    // Progress (7) has no slot in the seven-entry m_panels, so it must be caught before indexing.
    if (panel == Progress)
        return;
    m_panels[panel]->setText(text);
}

QString MainStatusBar::panelText(Panel panel) const
{
    // For Progress, the bar's value is returned as text, for example "42".
    if (panel == Progress)
        return QString::number(m_progress->value());
    return m_panels[panel]->text();
}

void MainStatusBar::clearProgress()
{
    // These are the same texts the constructor gives these panels.
    m_panels[Tasks]->setText(QStringLiteral("0"));
    m_panels[RemainingTime]->setText(QStringLiteral("00:00:00"));
    m_panels[Throughput]->setText(QStringLiteral("0"));
    m_progress->setValue(0);
}

void MainStatusBar::showBandLimit(int kilobytesPerSecond)
{
    QLabel *panel = m_panels[BandwidthLimit];
    // bandLimitApplies decides whether the given rate counts as a limit; the result is kept for
    // bandLimitShown.
    m_bandLimitShown = bandLimitApplies(kilobytesPerSecond);
    if (m_bandLimitShown) {
        panel->setPixmap(indicatorIcon(false));
        // For example, 64 gives the tooltip "Band Limit 64 kb".
        panel->setToolTip(QStringLiteral("Band Limit ") + QString::number(kilobytesPerSecond) + QStringLiteral(" kb"));
    } else {
        panel->setPixmap(QPixmap());
        panel->setToolTip(QStringLiteral("Kein Band Limit"));
    }
}

void MainStatusBar::showSsl(bool active, const QString &hint)
{
    QLabel *panel = m_panels[Ssl];
    // When active, an empty hint falls back to "SSL aktiv".
    m_sslShown = active;
    panel->setPixmap(active ? indicatorIcon(true) : QPixmap());
    panel->setToolTip(active ? (hint.isEmpty() ? QStringLiteral("SSL aktiv") : hint)
                             : QStringLiteral("SSL NICHT AKTIV"));
}

} // namespace loftwing
