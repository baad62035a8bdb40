#include "TqzCustomComboBox.h"

#include <QKeyEvent>

namespace qz {

TqzCustomComboBox::TqzCustomComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    // Qt reports every index change; only those outside a programmatic change are the user's.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!IsUpdating())
            UserSelectedEntry();
    });
}

void TqzCustomComboBox::AddEntry(const QString& caption, const QString& code) {
    UpdateGuard guard(*this);
    const int selected = currentIndex();
    addItem(caption, code);
    // QComboBox selects the first item put into an empty box; the program decides here.
    if (selected < 0)
        setCurrentIndex(-1);
}

void TqzCustomComboBox::ClearEntries() {
    UpdateGuard guard(*this);
    clear();
}

QString TqzCustomComboBox::EntryCode(int index) const {
    if (index < 0 || index >= count())
        return {};
    return itemData(index).toString();
}

void TqzCustomComboBox::SetItemIndex(int index) {
    UpdateGuard guard(*this);
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

QString TqzCustomComboBox::ValueText() const {
    return EntryCode(currentIndex());
}

void TqzCustomComboBox::SetValueText(const QString& text) {
    const int index = IndexOfCode(text);
    if (index == currentIndex())
        return;
    {
        UpdateGuard guard(*this);
        setCurrentIndex(index);
    }
    RaiseChange();
}

void TqzCustomComboBox::SetReadOnly(bool readOnly) {
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    if (m_readOnly)
        hidePopup();
}

int TqzCustomComboBox::IndexOfCode(const QString& code) const {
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

void TqzCustomComboBox::RaiseChange() {
    OnChange(this);
}

void TqzCustomComboBox::UserSelectedEntry() {
    RaiseChange();
}

void TqzCustomComboBox::keyPressEvent(QKeyEvent* event) {
    // Ignored keys travel on to the parent, so a dialog still sees Enter and Esc.
    if (m_readOnly) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TqzCustomComboBox::mousePressEvent(QMouseEvent* event) {
    // Qt has already given the focus for the click; a read-only box only stays closed.
    if (m_readOnly)
        return;
    QComboBox::mousePressEvent(event);
}

void TqzCustomComboBox::wheelEvent(QWheelEvent* event) {
    if (m_readOnly) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

} // namespace qz
