#pragma once
// TFont: the text settings a canvas draws with and that cell-parameter handlers change: face
// name, size, colour and style. A plain value, not bound to a widget as a control's published
// font (TControlFont) is, since one canvas paints many cells; the colour stays a TColor until
// text is drawn. Backed by QFont.

#include "TColor.h"

#include <QFlags>
#include <QFont>
#include <QString>

namespace vcl {

enum TFontStyle : unsigned {
    fsBold = 0x1,
    fsItalic = 0x2,
    fsUnderline = 0x4,
    fsStrikeOut = 0x8,
};
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

class TFont {
public:
    /// The application's default font, in the window text colour, without style.
    TFont();
    /// `font`'s face, size and style, in the window text colour.
    explicit TFont(const QFont& font);

    QString Name() const { return m_font.family(); }
    void SetName(const QString& name) { m_font.setFamily(name); }
    /// The size in points; -1 when it was given in pixels (Height).
    int Size() const { return m_font.pointSize(); }
    void SetSize(int points);
    /// The character height in pixels as a negative number, as form layouts give it; -1 when
    /// the size was given in points. A positive value is taken as the same height.
    int Height() const;
    void SetHeight(int height);

    TColor Color() const { return m_color; }
    void SetColor(TColor color) { m_color = color; }
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles style) { m_style = style; }

    /// Face, size and style as a QFont (the colour is not part of it).
    QFont ToQFont() const;

    bool operator==(const TFont& other) const = default;

private:
    QFont m_font;
    TColor m_color = clWindowText;
    TFontStyles m_style;
};

} // namespace vcl
