#pragma once
// TqzComboBoxValue: the host's drop-down list with two parallel string lists, Items (captions)
// and Values (codes): entry i shows Items[i] and stands for Values[i]. Callers fill it through
// AddItemValue or by appending to either list directly; the drop-down follows every change of
// Items. Backed by a non-editable QComboBox whose items mirror Items; change the entries through
// the lists, not through QComboBox's own item functions.

#include "ui/TEvent.h"
#include "ui/TStrings.h"

#include <QComboBox>

namespace qz {

class TqzComboBoxValue : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(QString Value READ GetValue WRITE SetValue)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TqzComboBoxValue(QWidget* parent = nullptr);

    // --- Entries ---

    /// The captions shown, one entry each; owned by the box.
    vcl::TStrings* Items() const { return m_items; }
    /// The codes, index by index beside Items; may be shorter (a caption without a code stands
    /// for the empty code) or longer (the surplus is never selected). Values()->CommaText()
    /// gives them comma-delimited.
    vcl::TStrings* Values() const { return m_values; }
    /// Appends one caption and its code.
    void AddItemValue(const QString& caption, const QString& code);
    /// Empties both lists; nothing is selected afterwards. Raises no OnChange.
    void Clear();

    // --- Selection ---

    /// The selected entry, -1 when none. Writing it (an index out of range selects nothing)
    /// raises no OnChange, so that a program can position the box before handlers care.
    /// Changes of Items keep the selected index while it still names an entry.
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index);

    /// The code of the selected entry; empty when nothing is selected or it has no code.
    QString GetValue() const;
    /// Selects the entry with that code: the selected one when it has it, else the first;
    /// an empty or unknown code selects nothing. Raises OnChange once when the selection
    /// changed, never when it stayed the same.
    void SetValue(const QString& code);

    // --- Input ---

    /// While read-only the box keeps its focus and tab stop but ignores mouse, wheel and keys
    /// that would change or open it.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);

    /// Raised when the selection changes through SetValue or the user's choice.
    vcl::TNotifyEvent OnChange;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    /// Brings the drop-down's items in line with Items, touching only the rows that differ.
    void syncItems();

    vcl::TStrings* m_items;
    vcl::TStrings* m_values;
    /// Set while the program moves the selection or rebuilds the rows, so that the index
    /// change Qt reports then is not taken for the user's choice.
    bool m_updating = false;
    bool m_readOnly = false;
};

} // namespace qz
