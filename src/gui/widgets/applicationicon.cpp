#include "gui/widgets/applicationicon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace loftwing {

// A blue rounded square with a white upward arrow: a file going up to the server. The installed
// loftwing.svg draws the same shapes; keep the two alike.
QImage applicationIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal margin = size * 0.06;
    const QRectF box(margin, margin, size - 2 * margin, size - 2 * margin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x5f, 0xa8));
    painter.drawRoundedRect(box, size * 0.18, size * 0.18);

    const qreal centre = size / 2.0;
    QPainterPath arrow;
    arrow.moveTo(centre, size * 0.18);
    arrow.lineTo(size * 0.78, size * 0.50);
    arrow.lineTo(size * 0.60, size * 0.50);
    arrow.lineTo(size * 0.60, size * 0.80);
    arrow.lineTo(size * 0.40, size * 0.80);
    arrow.lineTo(size * 0.40, size * 0.50);
    arrow.lineTo(size * 0.22, size * 0.50);
    arrow.closeSubpath();
    painter.setBrush(Qt::white);
    painter.drawPath(arrow);
    painter.end();
    return image;
}

QIcon applicationIcon()
{
    static const QIcon icon = [] {
        QIcon result;
        for (const int size : {16, 22, 32, 48, 64, 128})
            result.addPixmap(QPixmap::fromImage(applicationIconImage(size)));
        return result;
    }();
    return icon;
}

} // namespace loftwing
