#pragma once
// TqzCustomComboBox: the host's drop-down list whose entries carry a stored code beside the
// caption shown. The program reads and writes the selection by code (ValueText); the user picks
// by caption. Backed by a non-editable QComboBox, the code kept in each item's Qt::UserRole.

#include "ui/TEvent.h"

#include <QComboBox>

namespace qz {

class TqzCustomComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QString ValueText READ ValueText WRITE SetValueText)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TqzCustomComboBox(QWidget* parent = nullptr);

    // --- Entries ---

    /// Appends an entry; the selection stays as it was (a first entry is not selected).
    void AddEntry(const QString& caption, const QString& code);
    /// Removes every entry; nothing is selected afterwards. Raises no OnChange.
    void ClearEntries();
    int EntryCount() const { return count(); }
    /// The code of entry `index`; an empty text for an index out of range.
    QString EntryCode(int index) const;

    // --- Selection ---

    /// The selected entry, -1 when none. Writing it selects without raising OnChange, as a
    /// program that positions the box before anyone listens expects.
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index);

    /// The code of the selected entry; empty when nothing is selected.
    virtual QString ValueText() const;
    /// Selects the entry whose code is `text` (the selected entry stays when it has that code;
    /// otherwise the first that has it; none selects nothing). Raises OnChange once when the
    /// selection changed, never when it stayed the same.
    virtual void SetValueText(const QString& text);

    // --- Input ---

    /// While read-only the box keeps its focus and tab stop but ignores mouse, wheel and keys
    /// that would change or open it.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);

    /// Raised when the selection changes through SetValueText or the user's choice.
    vcl::TNotifyEvent OnChange;

protected:
    /// The entry SetValueText selects for `code`, -1 when none; subclasses whose entries can
    /// share a code decide which one wins.
    virtual int IndexOfCode(const QString& code) const;
    /// Runs OnChange; subclasses that keep a selection of their own call it for its changes.
    void RaiseChange();
    /// Called when the user moved the selection to another entry; raises OnChange.
    virtual void UserSelectedEntry();
    /// True while the program changes the entries or the selection, so that the index change
    /// Qt reports then is not taken for the user's choice.
    bool IsUpdating() const { return m_updating > 0; }

    /// Holds back "user choice" handling for the scope of a programmatic change.
    class UpdateGuard {
    public:
        explicit UpdateGuard(TqzCustomComboBox& box) : m_box(box) { ++m_box.m_updating; }
        ~UpdateGuard() { --m_box.m_updating; }
        UpdateGuard(const UpdateGuard&) = delete;
        UpdateGuard& operator=(const UpdateGuard&) = delete;

    private:
        TqzCustomComboBox& m_box;
    };

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int m_updating = 0;
    bool m_readOnly = false;
};

} // namespace qz
