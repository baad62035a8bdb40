/*
 * Reads and writes the font of the parent widget in place. Name, style and size getters query the
 * live QFont, so they hold no state that could go stale; only the colour is kept here, in m_color.
 * The font setters copy the current QFont, change their own attributes and pass it to applyFont,
 * which writes it back and signals.
 */
#include "TControlFont.h"

#include <QFont>
#include <QPalette>
#include <QWidget>

namespace vcl {

TControlFont::TControlFont(QWidget* control) : QObject(control) {}

QWidget* TControlFont::control() const {
    // The cast relies on the parent staying the non-null widget given to the constructor.
    return static_cast<QWidget*>(parent());
}

void TControlFont::SetColor(TColor color) {
    if (m_color == color)
        return;
    m_color = color;
    // Labels and check boxes draw with WindowText, edits with Text, buttons with ButtonText.
    QPalette palette = control()->palette();
    const QColor drawn = ToQColor(color);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, drawn);
    control()->setPalette(palette);
    emit changed();
}

int TControlFont::Style() const {
    return static_cast<int>(TFont(control()->font()).Style().toInt());
}

void TControlFont::SetStyle(int style) {
    if (Style() == style)
        return;
    QFont font = control()->font();
    font.setBold(style & fsBold);
    font.setItalic(style & fsItalic);
    font.setUnderline(style & fsUnderline);
    font.setStrikeOut(style & fsStrikeOut);
    applyFont(font);
}

QString TControlFont::Name() const {
    return control()->font().family();
}

void TControlFont::SetName(const QString& name) {
    if (name.isEmpty() || Name() == name)
        return;
    QFont font = control()->font();
    font.setFamily(name);
    applyFont(font);
}

int TControlFont::Size() const {
    return qMax(0, control()->font().pointSize());
}

void TControlFont::SetSize(int points) {
    if (points <= 0 || control()->font().pointSize() == points)
        return;
    QFont font = control()->font();
    font.setPointSize(points);
    applyFont(font);
}

int TControlFont::Height() const {
    const QFont font = control()->font();
    if (font.pixelSize() > 0)
        return -font.pixelSize();
    // A point-sized font is converted at the widget's DPI: 9 points at 96 DPI give 9 * 96 / 72 =
    // 12, returned as -12.
    return -qRound(font.pointSizeF() * control()->logicalDpiY() / 72.0);
}

void TControlFont::SetHeight(int height) {
    const int pixels = qAbs(height);
    if (pixels == 0 || control()->font().pixelSize() == pixels)
        return;
    QFont font = control()->font();
    font.setPixelSize(pixels);
    applyFont(font);
}

TFont TControlFont::Value() const {
    TFont value(control()->font());
    value.SetColor(m_color);
    return value;
}

void TControlFont::Assign(const TFont& font) {
    {
        // Silences the signals of both steps; the scope must end before the emit below, or that
        // one would be blocked too.
        const QSignalBlocker quiet(this);
        applyFont(font.ToQFont());
        SetColor(font.Color());
    }
    emit changed();
}

void TControlFont::Assign(const TControlFont* other) {
    if (other && other != this)
        Assign(other->Value());
}

void TControlFont::applyFont(const QFont& font) {
    // QFont equality ignores the resolve mask, which records the attributes set explicitly rather
    // than inherited, so it is compared separately.
    if (control()->font() == font && control()->font().resolveMask() == font.resolveMask())
        return;
    control()->setFont(font);
    emit changed();
}

} // namespace vcl
