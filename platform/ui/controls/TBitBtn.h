#pragma once
// TBitBtn: a TButton that shows a picture (Glyph) beside its caption. Backed by QPushButton's
// icon.

#include "ui/controls/TButton.h"

#include <QPixmap>

namespace vcl {

class TBitBtn : public TButton {
    Q_OBJECT
    Q_PROPERTY(QPixmap Glyph READ Glyph WRITE SetGlyph)

public:
    explicit TBitBtn(QWidget* parent = nullptr);

    QPixmap Glyph() const { return m_glyph; }
    void SetGlyph(const QPixmap& glyph);

private:
    QPixmap m_glyph;
};

} // namespace vcl
