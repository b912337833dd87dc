#include "gui/filelist/stateicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace loftwing {

namespace {

enum class Mark { Dot, Minus, Cross, Arrow, DoubleArrow, Exclamation };

struct StatePicture
{
    QColor colour;
    Mark mark;
};

StatePicture pictureOf(EntryState state)
{
    switch (state) {
    case EntryState::UpToDate: return {QColor(0x4c, 0x9a, 0x4f), Mark::Dot};
    case EntryState::Ignored: return {QColor(0x8a, 0x8f, 0x96), Mark::Minus};
    case EntryState::DeletedLocally: return {QColor(0xd8, 0x8a, 0x1c), Mark::Cross};
    case EntryState::Changed: return {QColor(0x1f, 0x6f, 0xc4), Mark::Arrow};
    case EntryState::AlwaysSend: return {QColor(0x6a, 0x3f, 0xb5), Mark::DoubleArrow};
    case EntryState::SendFailed: return {QColor(0xc6, 0x28, 0x28), Mark::Exclamation};
    case EntryState::DeleteOnServer: return {QColor(0xc6, 0x28, 0x28), Mark::Cross};
    }
    return {Qt::gray, Mark::Dot};
}

QPixmap draw(EntryState state, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const StatePicture picture = pictureOf(state);
    const qreal s = size;
    painter.setPen(Qt::NoPen);
    painter.setBrush(picture.colour);
    painter.drawEllipse(QRectF(s * 0.08, s * 0.08, s * 0.84, s * 0.84));
    QPen pen(Qt::white, s * 0.13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const auto arrow = [&](qreal top) {
        painter.drawLine(QPointF(s * 0.5, top), QPointF(s * 0.5, top + s * 0.42));
        painter.drawLine(QPointF(s * 0.32, top + s * 0.18), QPointF(s * 0.5, top));
        painter.drawLine(QPointF(s * 0.68, top + s * 0.18), QPointF(s * 0.5, top));
    };
    switch (picture.mark) {
    case Mark::Dot:
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(s / 2, s / 2), s * 0.13, s * 0.13);
        break;
    case Mark::Minus:
        painter.drawLine(QPointF(s * 0.3, s * 0.5), QPointF(s * 0.7, s * 0.5));
        break;
    case Mark::Cross:
        painter.drawLine(QPointF(s * 0.33, s * 0.33), QPointF(s * 0.67, s * 0.67));
        painter.drawLine(QPointF(s * 0.67, s * 0.33), QPointF(s * 0.33, s * 0.67));
        break;
    case Mark::Arrow:
        arrow(s * 0.26);
        break;
    case Mark::DoubleArrow:
        pen.setWidthF(s * 0.1);
        painter.setPen(pen);
        arrow(s * 0.2);
        painter.drawLine(QPointF(s * 0.32, s * 0.78), QPointF(s * 0.68, s * 0.78));
        break;
    case Mark::Exclamation:
        painter.drawLine(QPointF(s * 0.5, s * 0.25), QPointF(s * 0.5, s * 0.56));
        painter.drawPoint(QPointF(s * 0.5, s * 0.74));
        break;
    }
    return pixmap;
}

} // namespace

QIcon stateIcon(EntryState state)
{
    static const std::array<QIcon, kEntryStateCount> icons = [] {
        std::array<QIcon, kEntryStateCount> result;
        for (int number = 0; number < kEntryStateCount; ++number) {
            for (const int size : {16, 24, 32})
                result[size_t(number)].addPixmap(draw(static_cast<EntryState>(number), size));
        }
        return result;
    }();
    return icons[size_t(state)];
}

} // namespace loftwing
