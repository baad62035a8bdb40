#include "TCustomComboBox.h"

#include "ui/ExceptionBarrier.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

namespace vcl {

namespace {

/// Keys with which a combo box that has an edit field changes its selection or opens its list;
/// the field takes Home and End to move its caret.
bool changesOrOpens(const QKeyEvent* event) {
    if (event->modifiers() & Qt::AltModifier)
        return true;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_F4:
        return true;
    default:
        return false;
    }
}

} // namespace

TCustomComboBox::TCustomComboBox(QWidget* parent) : TCustomComboBox(parent, csDropDown) {}

TCustomComboBox::TCustomComboBox(QWidget* parent, TComboBoxStyle style)
    : TWinControl<QComboBox>(parent), m_items(new TStrings(this)) {
    InitColor(clWindow, QPalette::Base, QPalette::Button);
    setMaxVisibleItems(8);
    SetStyle(style);
    connect(m_items, &TStrings::changed, this, &TCustomComboBox::syncItems);
    // Qt reports every index change; only those outside a programmatic change are the user's.
    connect(this, &QComboBox::currentIndexChanged, this, GuardedSlot(this, [this] {
                if (!IsUpdating())
                    userChoseEntry();
            }));
}

void TCustomComboBox::Clear() {
    UpdateGuard guard(*this);
    m_items->Clear();
    setEditText(QString());
}

void TCustomComboBox::SetItemIndex(int index) {
    UpdateGuard guard(*this);
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

void TCustomComboBox::SetText(const QString& text) {
    UpdateGuard guard(*this);
    if (isEditable())
        setEditText(text);
    else
        setCurrentIndex(m_items->IndexOf(text));
}

void TCustomComboBox::SetStyle(int style) {
    const bool editable = style != csDropDownList;
    if (editable == isEditable())
        return;
    UpdateGuard guard(*this);
    setEditable(editable);
    if (editable)
        setUpEditField();
}

void TCustomComboBox::setUpEditField() {
    // Typed text stays what was typed: no completion, and Enter adds no entry.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->setReadOnly(m_readOnly);
    connect(lineEdit(), &QLineEdit::textEdited, this, GuardedSlot(this, [this] {
                if (!IsUpdating())
                    Change();
            }));
}

void TCustomComboBox::SetReadOnly(bool readOnly) {
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    if (lineEdit())
        lineEdit()->setReadOnly(readOnly);
    if (readOnly)
        hidePopup();
    update();
}

void TCustomComboBox::SetDropDownWidth(int width) {
    m_dropDownWidth = std::max(width, 0);
}

bool TCustomComboBox::DroppedDown() const {
    return view()->isVisible();
}

void TCustomComboBox::SetDroppedDown(bool dropped) {
    if (dropped == DroppedDown())
        return;
    if (dropped)
        showPopup();
    else
        hidePopup();
}

void TCustomComboBox::showPopup() {
    if (m_readOnly)
        return;
    // A hook that raised leaves the list closed rather than opened half set up.
    if (!Guarded(this, [this] { DropDown(); }))
        return;
    view()->setMinimumWidth(m_dropDownWidth);
    TWinControl<QComboBox>::showPopup();
}

void TCustomComboBox::Change() {
    OnChange(this);
}

void TCustomComboBox::Click() {
    OnClick(this);
}

void TCustomComboBox::Select() {
    Change();
}

void TCustomComboBox::DropDown() {
    OnDropDown(this);
}

void TCustomComboBox::userChoseEntry() {
    Click();
    Select();
}

void TCustomComboBox::syncItems() {
    UpdateGuard guard(*this);
    const int selected = currentIndex();
    const QString typed = isEditable() ? currentText() : QString();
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
    if (isEditable() && currentText() != typed)
        setEditText(typed);
}

void TCustomComboBox::keyPressEvent(QKeyEvent* event) {
    // Ignored keys travel on to the parent, so a dialog still sees Tab, Enter and Esc. The
    // edit field of a read-only box gets the rest: it refuses changes but selects and copies.
    if (m_readOnly && (!lineEdit() || changesOrOpens(event))) {
        event->ignore();
        return;
    }
    TWinControl<QComboBox>::keyPressEvent(event);
}

void TCustomComboBox::mousePressEvent(QMouseEvent* event) {
    // Qt has already given the focus for the click; a read-only box only stays closed. The
    // edit field of a csDropDown box takes its own clicks and keeps selecting text.
    if (m_readOnly)
        return;
    TWinControl<QComboBox>::mousePressEvent(event);
}

void TCustomComboBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (m_readOnly)
        return;
    TWinControl<QComboBox>::mouseDoubleClickEvent(event);
}

void TCustomComboBox::wheelEvent(QWheelEvent* event) {
    if (m_readOnly) {
        event->ignore();
        return;
    }
    TWinControl<QComboBox>::wheelEvent(event);
}

} // namespace vcl
