#pragma once
// TqzComboBoxValue: the host's drop-down list with two parallel string lists, Items (captions)
// and Values (codes): entry i shows Items[i] and stands for Values[i]. Callers fill it through
// AddItemValue or by appending to either list directly. A TCustomComboBox of style
// csDropDownList; read-only handling, ItemIndex and OnChange are the base's.

#include "ui/controls/TCustomComboBox.h"

namespace qz {

class TqzComboBoxValue : public vcl::TCustomComboBox {
    Q_OBJECT
    Q_PROPERTY(QString Value READ GetValue WRITE SetValue)

public:
    explicit TqzComboBoxValue(QWidget* parent = nullptr);

    // --- Entries ---

    /// The codes, index by index beside Items; may be shorter (a caption without a code stands
    /// for the empty code) or longer (the surplus is never selected). Values()->CommaText()
    /// gives them comma-delimited.
    vcl::TStrings* Values() const { return m_values; }
    /// Appends one caption and its code.
    void AddItemValue(const QString& caption, const QString& code);
    /// Empties both lists; nothing is selected afterwards. Raises no OnChange.
    void Clear() override;

    // --- Selection ---

    /// The code of the selected entry; empty when nothing is selected or it has no code.
    QString GetValue() const;
    /// Selects the entry with that code: the selected one when it has it, else the first;
    /// an empty or unknown code selects nothing. Raises OnChange once when the selection
    /// changed, never when it stayed the same. The user's choice raises it too.
    void SetValue(const QString& code);

private:
    vcl::TStrings* m_values;
};

} // namespace qz
