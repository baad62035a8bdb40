#pragma once
// TCanvas: the drawing surface handed to cell-drawing handlers: a brush whose colour fills, a
// font whose face, colour and style draw text, text placed in a rectangle, and the check box
// painter. It draws with a QPainter it does not own, in the state the caller set it up (clip,
// transform); each call leaves the painter's own pen, brush and font as they were. Backed by
// QPainter and QStyle.

#include "TColor.h"
#include "TFont.h"

#include <QRect>
#include <QString>

class QPainter;
class QWidget;

namespace vcl {

/// Horizontal placement of text.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

/// What a canvas fills with.
struct TBrush {
    /// clNone fills nothing; clDefault is the window colour.
    TColor Color = clWindow;
};

class TCanvas {
public:
    /// Draws with `painter`. `widget` (may be null) gives the style, palette and starting font;
    /// without one the application's are used.
    explicit TCanvas(QPainter* painter, const QWidget* widget = nullptr);

    TBrush& Brush() { return m_brush; }
    const TBrush& Brush() const { return m_brush; }
    TFont& Font() { return m_font; }
    const TFont& Font() const { return m_font; }

    /// Fills `rect` with the brush colour.
    void FillRect(const QRect& rect);
    /// Draws `text` in the font inside `rect`, placed by `alignment`, and cut off at the edges
    /// of the rectangle. With `wordWrap` it breaks into lines at word boundaries (between any
    /// two CJK characters) from the top; without, it is one line centred vertically.
    void TextRect(const QRect& rect, const QString& text, TAlignment alignment, bool wordWrap);
    /// Paints a check box filling `rect` (the caller sizes it; 13 x 13 is the usual box),
    /// ticked or not, enabled or greyed, as the style draws one.
    void DrawCheckBox(const QRect& rect, bool checked, bool enabled);

    /// The painter, for what the canvas does not offer.
    QPainter* Painter() const { return m_painter; }

private:
    QColor resolved(TColor color, QColor fallback) const;

    QPainter* m_painter;
    const QWidget* m_widget;
    TBrush m_brush;
    TFont m_font;
};

} // namespace vcl
