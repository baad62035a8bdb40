/*
 * Raises OnClick from Qt's toggled signal, but only for the button that turns on; the one losing
 * its check stays silent.
 */
#include "TRadioButton.h"

#include "ui/ExceptionBarrier.h"

namespace vcl {

TRadioButton::TRadioButton(QWidget* parent) : TWinControl<QRadioButton>(parent) {
    InitColor(clBtnFace, QPalette::Window);
    connect(this, &QRadioButton::toggled, this, GuardedSlot(this, [this](bool checked) {
                if (checked)
                    OnClick(this);
            }));
}

} // namespace vcl
