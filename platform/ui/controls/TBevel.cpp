/*
 * Draws an etched line or rectangle in two palette colours. Style decides which colour comes
 * first, as the upper or left stroke of a line, and Shape decides where the pair of one-pixel
 * strokes goes. The setters ask for a repaint only when the value really changes.
 */
#include "TBevel.h"

#include <QPainter>

namespace vcl {

TBevel::TBevel(QWidget* parent) : TControl<QWidget>(parent) {}

void TBevel::SetShape(int shape) {
    if (m_shape == shape)
        return;
    m_shape = shape;
    update();
}

void TBevel::SetStyle(int style) {
    if (m_style == style)
        return;
    m_style = style;
    update();
}

void TBevel::paintEvent(QPaintEvent* /*event*/) {
    if (m_shape == bsSpacer)
        return;
    QPainter painter(this);
    // A lowered bevel is dark above and left of its light line, a raised one the other way.
    const QColor dark = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    // Any style other than bsLowered is drawn as raised.
    const QColor first = m_style == bsLowered ? dark : light;
    const QColor second = m_style == bsLowered ? light : dark;
    const QRect r = rect();
    auto line = [&painter](const QColor& color, QPoint from, QPoint to) {
        painter.setPen(color);
        painter.drawLine(from, to);
    };
    switch (m_shape) {
    case bsTopLine:
        line(first, r.topLeft(), r.topRight());
        line(second, r.topLeft() + QPoint(0, 1), r.topRight() + QPoint(0, 1));
        break;
    case bsBottomLine:
        // QRect counts its bottom row as inside: in a bevel 50 high bottomLeft is at y 49, so the
        // pair fills rows 48 and 49.
        line(first, r.bottomLeft() - QPoint(0, 1), r.bottomRight() - QPoint(0, 1));
        line(second, r.bottomLeft(), r.bottomRight());
        break;
    case bsLeftLine:
        line(first, r.topLeft(), r.bottomLeft());
        line(second, r.topLeft() + QPoint(1, 0), r.bottomLeft() + QPoint(1, 0));
        break;
    case bsRightLine:
        // In a bevel 100 wide the pair fills columns 98 and 99.
        line(first, r.topRight() - QPoint(1, 0), r.bottomRight() - QPoint(1, 0));
        line(second, r.topRight(), r.bottomRight());
        break;
    default: // bsBox and bsFrame: the etched rectangle
        painter.setPen(first);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.setPen(second);
        painter.drawRect(r.adjusted(1, 1, 0, 0));
        break;
    }
}

} // namespace vcl
