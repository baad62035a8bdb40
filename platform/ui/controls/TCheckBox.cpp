/*
 * Forwards QCheckBox's toggled signal to OnClick, so setting Checked to its present value raises
 * nothing.
 */
#include "TCheckBox.h"

#include "ui/ExceptionBarrier.h"

namespace vcl {

TCheckBox::TCheckBox(QWidget* parent) : TWinControl<QCheckBox>(parent) {
    InitColor(clBtnFace, QPalette::Window);
    connect(this, &QCheckBox::toggled, this, GuardedSlot(this, [this] { OnClick(this); }));
}

} // namespace vcl
