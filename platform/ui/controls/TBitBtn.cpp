/*
 * Shows a glyph as the button's icon in logical pixels: 64 pixels at ratio 2 take up 32.
 */
#include "TBitBtn.h"

#include <QIcon>

namespace vcl {

TBitBtn::TBitBtn(QWidget* parent) : TButton(parent) {}

void TBitBtn::SetGlyph(const QPixmap& glyph) {
    m_glyph = glyph;
    setIcon(QIcon(glyph));
    if (!glyph.isNull())
        setIconSize(glyph.size() / glyph.devicePixelRatio());
}

} // namespace vcl
