/*
 * Ties the box's colour to the palette's Window role at construction.
 */
#include "TGroupBox.h"

namespace vcl {

TGroupBox::TGroupBox(QWidget* parent) : TWinControl<QGroupBox>(parent) {
    InitColor(clBtnFace, QPalette::Window);
}

} // namespace vcl
