#include "TRadioButton.h"

namespace vcl {

TRadioButton::TRadioButton(QWidget* parent) : TWinControl<QRadioButton>(parent) {
    InitColor(clBtnFace, QPalette::Window);
    connect(this, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            OnClick(this);
    });
}

} // namespace vcl
