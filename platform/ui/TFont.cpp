/*
 * Keeps face and size in a QFont and the style in separate flags, read from the font once at
 * construction and written over it only in ToQFont.
 */
#include "TFont.h"

#include <QGuiApplication>
#include <cstdlib>

namespace vcl {

TFont::TFont() : TFont(QGuiApplication::font()) {}

TFont::TFont(const QFont& font) : m_font(font) {
    if (font.bold())
        m_style |= fsBold;
    if (font.italic())
        m_style |= fsItalic;
    if (font.underline())
        m_style |= fsUnderline;
    if (font.strikeOut())
        m_style |= fsStrikeOut;
}

void TFont::SetSize(int points) {
    if (points > 0)
        m_font.setPointSize(points);
}

int TFont::Height() const {
    const int pixels = m_font.pixelSize();
    return pixels > 0 ? -pixels : -1;
}

// Either sign stores the same size: -13 and 13 both become 13 pixels, which Height reports as -13.
// Zero leaves the size alone.
void TFont::SetHeight(int height) {
    if (height != 0)
        m_font.setPixelSize(std::abs(height));
}

QFont TFont::ToQFont() const {
    QFont font = m_font;
    font.setBold(m_style.testFlag(fsBold));
    font.setItalic(m_style.testFlag(fsItalic));
    font.setUnderline(m_style.testFlag(fsUnderline));
    font.setStrikeOut(m_style.testFlag(fsStrikeOut));
    return font;
}

} // namespace vcl
