/*
 * Keeps the picture as given beside a second copy ready for painting, which is rebuilt whenever
 * the picture or its transparency changes. Stretching and centring matter only while painting, so
 * their setters just ask for a repaint.
 */
#include "TImage.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>

namespace vcl {

TImage::TImage(QWidget* parent) : TControl<QWidget>(parent) {}

void TImage::SetPicture(const QPixmap& picture) {
    m_picture = picture;
    preparePicture();
}

void TImage::SetStretch(bool stretch) {
    if (m_stretch == stretch)
        return;
    m_stretch = stretch;
    update();
}

void TImage::SetCenter(bool center) {
    if (m_center == center)
        return;
    m_center = center;
    update();
}

void TImage::SetTransparent(bool transparent) {
    if (m_transparent == transparent)
        return;
    m_transparent = transparent;
    preparePicture();
}

void TImage::preparePicture() {
    // Starting over from m_picture brings the masked pixels back when Transparent is turned off.
    m_painted = m_picture;
    if (m_transparent && !m_painted.isNull() && !m_painted.hasAlphaChannel()) {
        const QImage image = m_painted.toImage();
        const QColor background = image.pixelColor(0, image.height() - 1);
        m_painted.setMask(m_painted.createMaskFromColor(background, Qt::MaskInColor));
    }
    update();
}

void TImage::paintEvent(QPaintEvent* /*event*/) {
    if (m_painted.isNull())
        return;
    QPainter painter(this);
    if (m_stretch) {
        painter.drawPixmap(rect(), m_painted);
        return;
    }
    // The target is in logical pixels: a 64 by 64 pixmap with a ratio of 2 is drawn 32 by 32.
    QRect target(QPoint(0, 0), m_painted.size() / m_painted.devicePixelRatio());
    if (m_center)
        target.moveCenter(rect().center());
    painter.drawPixmap(target, m_painted);
}

} // namespace vcl
