/*
 * Shows a caption through QLabel and, while AutoSize is on, resizes the label to its size hint
 * after a change of caption, font or AutoSize itself.
 */
#include "TLabel.h"

namespace vcl {

TLabel::TLabel(QWidget* parent) : TControl<QLabel>(parent) {
    InitColor(clBtnFace, QPalette::Window);
    // A new font changes the size hint without passing through SetCaption, so the label must be
    // fitted from here.
    connect(Font(), &TControlFont::changed, this, &TLabel::fitCaption);
}

void TLabel::SetCaption(const QString& caption) {
    if (caption == text())
        return;
    setText(caption);
    fitCaption();
}

void TLabel::SetAutoSize(bool autoSize) {
    if (m_autoSize == autoSize)
        return;
    m_autoSize = autoSize;
    fitCaption();
}

void TLabel::SetTransparent(bool transparent) {
    if (m_transparent == transparent)
        return;
    m_transparent = transparent;
    SetFillsBackground(!transparent);
}

void TLabel::SetAlignment(int alignment) {
    if (m_alignment == alignment)
        return;
    m_alignment = alignment;
    // A value other than taRightJustify and taCenter stands at the left.
    const Qt::Alignment horizontal = alignment == taRightJustify ? Qt::AlignRight
                                     : alignment == taCenter     ? Qt::AlignHCenter
                                                                 : Qt::AlignLeft;
    setAlignment(horizontal | Qt::AlignTop);
}

void TLabel::fitCaption() {
    if (m_autoSize)
        resize(sizeHint());
}

} // namespace vcl
