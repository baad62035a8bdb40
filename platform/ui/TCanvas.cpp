/*
 * Draws cell content through a painter supplied by the caller, taking the style, palette and
 * starting font from the widget or, without one, from the application. Brush and font colours stay
 * symbolic until a draw call, when resolved() turns them into real ones. TextRect and DrawCheckBox
 * bracket their work with save and restore, so the caller's painter state survives.
 */
#include "TCanvas.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace vcl {
namespace {

int horizontalFlag(TAlignment alignment) {
    switch (alignment) {
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        return Qt::AlignHCenter;
    case taLeftJustify:
        break;
    }
    return Qt::AlignLeft;
}

} // namespace

TCanvas::TCanvas(QPainter* painter, const QWidget* widget)
    : m_painter(painter), m_widget(widget), m_font(widget ? widget->font() : QApplication::font()) {
}

// Only an invalid colour takes the fallback, as clDefault does; clNone is valid but transparent
// and passes through unchanged.
QColor TCanvas::resolved(TColor color, QColor fallback) const {
    const QColor colour = ToQColor(color);
    return colour.isValid() ? colour : fallback;
}

void TCanvas::FillRect(const QRect& rect) {
    const QPalette palette = m_widget ? m_widget->palette() : QApplication::palette();
    const QColor colour = resolved(m_brush.Color, palette.color(QPalette::Base));
    // clNone arrives here with alpha 0 and paints nothing.
    if (colour.alpha() == 0)
        return;
    m_painter->fillRect(rect, colour);
}

void TCanvas::TextRect(const QRect& rect, const QString& text, TAlignment alignment,
                       bool wordWrap) {
    if (text.isEmpty() || rect.isEmpty())
        return;
    const QPalette palette = m_widget ? m_widget->palette() : QApplication::palette();
    const int flags =
        horizontalFlag(alignment) |
        (wordWrap ? Qt::AlignTop | Qt::TextWordWrap : Qt::AlignVCenter | Qt::TextSingleLine);
    m_painter->save();
    // Intersecting keeps the caller's own clip in force, so text cannot spill outside either area.
    m_painter->setClipRect(rect, Qt::IntersectClip);
    m_painter->setFont(m_font.ToQFont());
    m_painter->setPen(resolved(m_font.Color(), palette.color(QPalette::Text)));
    m_painter->drawText(rect, flags, text);
    m_painter->restore();
}

void TCanvas::DrawCheckBox(const QRect& rect, bool checked, bool enabled) {
    QStyleOptionButton option;
    option.rect = rect;
    option.palette = m_widget ? m_widget->palette() : QApplication::palette();
    option.state = (checked ? QStyle::State_On : QStyle::State_Off) | QStyle::State_Active;
    if (enabled)
        option.state |= QStyle::State_Enabled;
    else
        option.palette.setCurrentColorGroup(QPalette::Disabled);
    const QStyle* style = m_widget ? m_widget->style() : QApplication::style();
    m_painter->save();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, m_painter, m_widget);
    m_painter->restore();
}

} // namespace vcl
