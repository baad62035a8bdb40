/*
 * Stores each entry's code in its row's item data, so caption and code leave together, and turns
 * codes into row indexes for the selection.
 */
#include "TqzCustomComboBox.h"

namespace qz {

TqzCustomComboBox::TqzCustomComboBox(QWidget* parent)
    : vcl::TCustomComboBox(parent, csDropDownList) {}

void TqzCustomComboBox::AddEntry(const QString& caption, const QString& code) {
    UpdateGuard guard(*this);
    Items()->Add(caption);
    setItemData(count() - 1, code);
}

void TqzCustomComboBox::ClearEntries() {
    Clear();
}

QString TqzCustomComboBox::EntryCode(int index) const {
    if (index < 0 || index >= count())
        return {};
    return itemData(index).toString();
}

QString TqzCustomComboBox::ValueText() const {
    return EntryCode(currentIndex());
}

void TqzCustomComboBox::SetValueText(const QString& text) {
    const int index = IndexOfCode(text);
    // An unknown code while nothing is selected gives -1 on both sides, so no change is raised.
    if (index == currentIndex())
        return;
    SetItemIndex(index);
    Change();
}

int TqzCustomComboBox::IndexOfCode(const QString& code) const {
    // Empty text means no selection, so an entry stored with an empty code cannot be chosen this
    // way.
    if (code.isEmpty())
        return -1;
    if (EntryCode(currentIndex()) == code)
        return currentIndex();
    for (int i = 0; i < count(); ++i) {
        if (EntryCode(i) == code)
            return i;
    }
    return -1;
}

} // namespace qz
