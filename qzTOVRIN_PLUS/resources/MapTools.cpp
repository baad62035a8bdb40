#include "MapTools.h"

#include <QImage>
#include <QPainter>

namespace tovrin {

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 32;

QImage drawMapTools() {
    QImage picture(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    // The handle, then the box over its feet, its lid seam and its clasp.
    painter.setPen(QPen(QColor(0x5a, 0x3a, 0x1a), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(14, 3, 12, 9), 2, 2);

    painter.setPen(QPen(QColor(0x7a, 0x1f, 0x12), 1));
    painter.setBrush(QColor(0xd9, 0x43, 0x2b));
    painter.drawRoundedRect(QRectF(3.5, 9.5, 33, 20), 3, 3);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xa8, 0x2e, 0x1c));
    painter.drawRect(QRectF(4, 17, 32, 3));

    painter.setPen(QPen(QColor(0x8a, 0x6a, 0x10), 1));
    painter.setBrush(QColor(0xf2, 0xc1, 0x4e));
    painter.drawRect(QRectF(17.5, 15.5, 5, 6));

    painter.setPen(QPen(QColor(255, 255, 255, 160), 1));
    painter.drawLine(QPointF(7, 12.5), QPointF(33, 12.5));
    return picture;
}

} // namespace

QPixmap MapToolsBitmap() {
    // Kept as an image: a pixmap may not outlive the application object, a static does.
    static const QImage picture = drawMapTools();
    return QPixmap::fromImage(picture);
}

} // namespace tovrin
