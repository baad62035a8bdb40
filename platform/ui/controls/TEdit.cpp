/*
 * Raises OnChange from Qt's textChanged signal and maps a length limit of 0 to Qt's default one.
 */
#include "TEdit.h"

#include "ui/ExceptionBarrier.h"

namespace vcl {

TEdit::TEdit(QWidget* parent) : TWinControl<QLineEdit>(parent) {
    InitColor(clWindow, QPalette::Base);
    connect(this, &QLineEdit::textChanged, this, GuardedSlot(this, [this] { OnChange(this); }));
}

void TEdit::SetMaxLength(int length) {
    // A negative length counts as 0, so -5 also means no limit.
    length = std::max(length, 0);
    if (m_maxLength == length)
        return;
    m_maxLength = length;
    // QLineEdit's own default limit stands for "none".
    setMaxLength(length > 0 ? length : QLineEdit().maxLength());
}

} // namespace vcl
