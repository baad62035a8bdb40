/*
 * Keeps a code for each caption, linked only by the row index, and selects rows by code; the
 * selection itself lives in the base combo box.
 */
#include "TqzComboBoxValue.h"

namespace qz {

TqzComboBoxValue::TqzComboBoxValue(QWidget* parent)
    : vcl::TCustomComboBox(parent, csDropDownList), m_values(new vcl::TStrings(this)) {}

void TqzComboBoxValue::AddItemValue(const QString& caption, const QString& code) {
    // The code goes first, so that whoever listens to Items finds the entry complete.
    m_values->Add(code);
    Items()->Add(caption);
}

void TqzComboBoxValue::Clear() {
    vcl::TCustomComboBox::Clear();
    m_values->Clear();
}

QString TqzComboBoxValue::GetValue() const {
    return m_values->Strings(currentIndex());
}

void TqzComboBoxValue::SetValue(const QString& code) {
    int index = -1;
    if (!code.isEmpty()) {
        // The selected row is tried first because codes may repeat: with codes "7", "7" and row 1
        // selected, setting "7" stays on row 1.
        if (m_values->Strings(currentIndex()) == code) {
            index = currentIndex();
        } else {
            for (int i = 0; i < count() && index < 0; ++i) {
                if (m_values->Strings(i) == code)
                    index = i;
            }
        }
    }
    if (index == currentIndex())
        return;
    SetItemIndex(index);
    Change();
}

} // namespace qz
