#include "TqzComboBoxValue.h"

#include <QKeyEvent>
#include <QScopedValueRollback>

namespace qz {

TqzComboBoxValue::TqzComboBoxValue(QWidget* parent)
    : QComboBox(parent), m_items(new vcl::TStrings(this)), m_values(new vcl::TStrings(this)) {
    setEditable(false);
    connect(m_items, &vcl::TStrings::changed, this, &TqzComboBoxValue::syncItems);
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_updating)
            OnChange(this);
    });
}

void TqzComboBoxValue::AddItemValue(const QString& caption, const QString& code) {
    // The code goes first, so that whoever listens to Items finds the entry complete.
    m_values->Add(code);
    m_items->Add(caption);
}

void TqzComboBoxValue::Clear() {
    m_items->Clear();
    m_values->Clear();
}

void TqzComboBoxValue::SetItemIndex(int index) {
    QScopedValueRollback updating(m_updating, true);
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

QString TqzComboBoxValue::GetValue() const {
    return m_values->Strings(currentIndex());
}

void TqzComboBoxValue::SetValue(const QString& code) {
    int index = -1;
    if (!code.isEmpty()) {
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
    {
        QScopedValueRollback updating(m_updating, true);
        setCurrentIndex(index);
    }
    OnChange(this);
}

void TqzComboBoxValue::SetReadOnly(bool readOnly) {
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    if (m_readOnly)
        hidePopup();
}

void TqzComboBoxValue::syncItems() {
    QScopedValueRollback updating(m_updating, true);
    const int selected = currentIndex();
    const QStringList& captions = m_items->toStringList();
    int same = 0;
    while (same < count() && same < captions.size() && itemText(same) == captions.at(same))
        ++same;
    while (count() > same)
        removeItem(count() - 1);
    for (int i = same; i < captions.size(); ++i)
        addItem(captions.at(i));
    // QComboBox moves or sets the index as rows come and go; the list keeps it by position.
    setCurrentIndex(selected < count() ? selected : -1);
}

void TqzComboBoxValue::keyPressEvent(QKeyEvent* event) {
    // Ignored keys travel on to the parent, so a dialog still sees Enter and Esc.
    if (m_readOnly) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TqzComboBoxValue::mousePressEvent(QMouseEvent* event) {
    // Qt has already given the focus for the click; a read-only box only stays closed.
    if (m_readOnly)
        return;
    QComboBox::mousePressEvent(event);
}

void TqzComboBoxValue::wheelEvent(QWheelEvent* event) {
    if (m_readOnly) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

} // namespace qz
