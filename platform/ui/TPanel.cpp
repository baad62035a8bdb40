/*
 * Draws the caption centred on top of the frame's own painting and repaints when the text changes.
 */
#include "TPanel.h"

#include <QPainter>

namespace vcl {

TPanel::TPanel(QWidget* parent) : TWinControl<QFrame>(parent) {
    setFrameShape(QFrame::NoFrame);
    // This records the colour and its role without touching the palette.
    InitColor(clBtnFace, QPalette::Window);
}

void TPanel::SetCaption(const QString& caption) {
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void TPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (m_caption.isEmpty())
        return;
    QPainter painter(this);
    painter.drawText(contentsRect(), Qt::AlignCenter, m_caption);
}

} // namespace vcl
