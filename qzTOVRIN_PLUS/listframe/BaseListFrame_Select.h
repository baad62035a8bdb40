#pragma once
// TSelectForm: the filter condition dialog of the list frame's find: up to ten rows of a
// field, a comparison and a value. It offers the comparisons that suit a field's type, switches
// the value editor between text, number and date, adds rows on request and remembers the last
// conditions in the host's ini file (section "LastSelect"), which it never creates. It applies
// nothing itself: its opener reads the rows after OK.
//
// Row n (1 to 10) is the five components zd<n> (field box: captions are column titles, codes
// field names), tj<n> (comparison box), Edit<n> (text), cEdit<n> (number) and dEdit<n> (date);
// at most one of the three editors of a row is shown.

#include "dialog/Base_DlgForm.h"

#include <QStringList>
#include <array>

namespace qz {
class TqzComboBoxValue;
class TqzfDateTimePicker;
} // namespace qz

namespace vcl {
class TButton;
class TCurrencyEdit;
class TEdit;
class TPanel;
} // namespace vcl

namespace listframe {

class TSelectForm : public dialog::TBaseDialogForm {
    Q_OBJECT
public:
    static constexpr int kRows = 10;

    explicit TSelectForm(QObject* owner = nullptr);

    vcl::TPanel* PanelMiddle;
    /// Row n's components at index n - 1.
    std::array<qz::TqzComboBoxValue*, kRows> zd{};
    std::array<qz::TqzComboBoxValue*, kRows> tj{};
    std::array<vcl::TEdit*, kRows> Edit{};
    std::array<vcl::TCurrencyEdit*, kRows> cEdit{};
    std::array<qz::TqzfDateTimePicker*, kRows> dEdit{};
    vcl::TButton* ToolButton1;

    /// Rows in use, 1 to 10.
    int ConditionCount = 1;
    /// Set by the opener: entry k is the type of field-box item k ("string", "number", "date").
    QStringList FieldTypes;

    /// Offers row n's comparisons for the type of its field and shows the editor for it (a date
    /// editor at the default accounting date, ticked).
    void SetupRow(int n);
    /// The change handler of field box n.
    void zdChange(int n);
    void zd1Change(QObject*) { zdChange(1); }
    void ToolButton1Click(QObject* sender);
    void FormCreate(QObject* sender);
    void FormShow(QObject* sender);
    void BBtnOKClick(QObject* sender);

    /// The type of row n's field; empty when its field box has no selected item.
    QString RowType(int n) const;

private:
    void createRows();
    void showRow(int n);
    void grow();
    void restoreValue(int n, const QString& value);
    QString rowValue(int n) const;
};

} // namespace listframe
