#pragma once
// TqzCustomComboBox: the host's drop-down list whose entries carry a stored code beside the
// caption shown. The program reads and writes the selection by code (ValueText); the user picks
// by caption. A TCustomComboBox of style csDropDownList, the code kept in each row's
// Qt::UserRole; read-only handling, ItemIndex and OnChange are the base's.

#include "ui/controls/TCustomComboBox.h"

namespace qz {

class TqzCustomComboBox : public vcl::TCustomComboBox {
    Q_OBJECT
    Q_PROPERTY(QString ValueText READ ValueText WRITE SetValueText)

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

    /// The code of the selected entry; empty when nothing is selected.
    virtual QString ValueText() const;
    /// Selects the entry whose code is `text` (the selected entry stays when it has that code;
    /// otherwise the first that has it; none selects nothing). Raises OnChange once when the
    /// selection changed, never when it stayed the same. The user's choice raises it too.
    virtual void SetValueText(const QString& text);

protected:
    /// The entry SetValueText selects for `code`, -1 when none; subclasses whose entries can
    /// share a code decide which one wins.
    virtual int IndexOfCode(const QString& code) const;
};

} // namespace qz
