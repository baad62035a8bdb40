#include "WindowPicture.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

namespace qz {

namespace {

constexpr int kFrame = 1;
constexpr int kCaptionPadding = 8;

QFont captionFont(const QWidget& window) {
    QFont font = window.font();
    font.setBold(true);
    return font;
}

/// The close box at the right end of the title bar, a square as high as the caption's text, so
/// that the bar reads as a window's.
QRect closeBoxIn(const QRect& bar) {
    const int side = bar.height() - 2 * (kCaptionPadding / 2);
    return QRect(bar.right() - kCaptionPadding / 2 - side + 1, bar.top() + kCaptionPadding / 2,
                 side, side);
}

void drawCloseBox(QPainter& painter, const QRect& box, const QColor& colour) {
    const QRect cross =
        box.adjusted(box.width() / 4, box.height() / 4, -box.width() / 4, -box.height() / 4);
    painter.setPen(QPen(colour, 1.5));
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
}

} // namespace

int TitleBarHeight(const QWidget& window) {
    return QFontMetrics(captionFont(window)).height() + kCaptionPadding;
}

QImage WindowPicture(QWidget& window) {
    const QPixmap client = window.grab();
    if (client.isNull())
        return {};
    const qreal ratio = client.devicePixelRatio();
    const QSize clientSize = client.deviceIndependentSize().toSize();
    const int barHeight = TitleBarHeight(window);
    QImage picture(
        QSize(clientSize.width() + 2 * kFrame, clientSize.height() + barHeight + 2 * kFrame) *
            ratio,
        QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    // The window system draws the caption in its own colours, not in the window's palette (a
    // skinned dialog's highlight is its selections' light blue), and in those of an active
    // window, as the operator sees the one at work, even where the window is not the active one
    // while it is photographed.
    const QPalette palette = QApplication::palette();
    picture.fill(palette.color(QPalette::Active, QPalette::Shadow));

    QPainter painter(&picture);
    const QRect bar(kFrame, kFrame, clientSize.width(), barHeight);
    painter.fillRect(bar, palette.color(QPalette::Active, QPalette::Highlight));
    const QRect closeBox = closeBoxIn(bar);
    const QColor captionColour = palette.color(QPalette::Active, QPalette::HighlightedText);
    drawCloseBox(painter, closeBox, captionColour);
    painter.setFont(captionFont(window));
    painter.setPen(captionColour);
    const QRect captionRect(bar.left() + kCaptionPadding, bar.top(),
                            closeBox.left() - kCaptionPadding - bar.left() - kCaptionPadding,
                            bar.height());
    painter.drawText(captionRect, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(window.windowTitle(), Qt::ElideRight,
                                                      captionRect.width()));
    painter.drawPixmap(QPoint(kFrame, kFrame + barHeight), client);
    painter.end();
    return picture;
}

} // namespace qz
