#pragma once
// The module's value combo boxes: drop-down lists whose entries carry a stored code apart from
// the caption shown. The user picks a name; the program reads and writes its code.
//
// TqzComboBoxValueW keeps the codes in Values, index by index beside Items (the captions). A
// caption without a code (beyond Values, or an empty code) stands for itself when a code is
// looked for (GetValueOfIndex), but reads as the empty code as the selection (GetValue).
// ReadOnly is the base's: the text can still be selected and copied, while typing, the list
// keys and a click that would open the list do nothing, and Alt+F4 still reaches the form.
//
// TqzComboBoxValueEn fills its entries from the rows of a data set and searches them as the
// user types: in database mode its owner answers every search through OnQuery with the
// matching rows; in local mode the owner loads DataSet once and the control filters it on the
// caption fields. At most ViewRecordCount entries are listed after a search. A character is
// one whole Unicode character: a surrogate pair is inserted and deleted as one.

#include "data/Recordset.h"
#include "ui/TEvent.h"
#include "ui/controls/TCustomComboBox.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace vcl {
class TADODataSet;
class TStrings;
} // namespace vcl

namespace controls {

class TqzComboBoxValueW : public vcl::TCustomComboBox {
    Q_OBJECT
    Q_PROPERTY(vcl::TStrings* Values READ Values)
    Q_PROPERTY(QString Value READ GetValue WRITE SetValue)
    Q_PROPERTY(bool DropDownAutoWidth READ DropDownAutoWidth WRITE SetDropDownAutoWidth)

public:
    /// A csDropDown box without entries, 16 entries high when dropped down.
    explicit TqzComboBoxValueW(QWidget* parent = nullptr);
    ~TqzComboBoxValueW() override;

    // --- codes ---

    /// The codes, parallel to Items; may be shorter or longer. Every change of it applies the
    /// current code to the entries again (ValuesChanged).
    vcl::TStrings* Values() const { return FCodes; }
    /// Copies the lines of `values`.
    void SetValues(const vcl::TStrings* values);
    /// Empties the captions, the text and then the codes.
    void Clear() override;

    // --- reading and writing by code ---

    /// A hook for boxes that build their entries from a search text; here it does nothing
    /// and answers true.
    virtual bool FilterItems(const QString& Text);
    /// The code of entry `Index`: its code when it has a non-empty one, else its caption, else
    /// (no such entry) the empty text.
    virtual QString GetValueOfIndex(int Index) const;
    /// The code of the entry the box shows: for csDropDownList the selected one; for
    /// csDropDown the selected entry when its caption is the text, else the first caption
    /// equal to the text ignoring case. The empty text when there is none or it has no code.
    virtual QString GetValue() const;
    /// Selects the entry whose code (GetValueOfIndex) is `Value`: the selected one when it
    /// has it, else the first one, else none. Raises OnChange once when the selection changed.
    virtual void SetValue(const QString& Value);

    // --- drop-down ---

    /// Whether the opened list widens itself to its longest caption.
    bool DropDownAutoWidth() const { return FAutoWidth; }
    void SetDropDownAutoWidth(bool autoWidth) { FAutoWidth = autoWidth; }

protected:
    /// The user changed the text or chose an entry: raises OnChange, then applies the selected
    /// entry's code again. Ignored while the box sets its value or rebuilds its codes.
    void Change() override;
    /// The user chose an entry: raises OnClick and applies its code again; ignored while the
    /// box sets its value.
    void Click() override;
    /// Before the list opens: rebuilds empty entries once when a search asked for it, raises
    /// OnDropDown and, with DropDownAutoWidth, widens the list.
    void DropDown() override;

    /// Applies the current code to the entries again after a change of the codes.
    void ValuesChanged();

    vcl::TStrings* FCodes;
    bool FSettingValue = false;
    bool FAutoWidth = false;
    /// Set after a search; the next drop-down that finds no entries lists them again.
    bool FNeedReload = false;
    bool FValuesChanging = false;
};

/// OnQuery(AText, AExact, ARecordset): the owner's search. AExact false asks for the rows whose
/// captions match AText, true for the row whose code is AText; the handler leaves the rows in
/// ARecordset (null: none).
using TComboQueryEvent = vcl::TEvent<void(const QString&, bool, ado::RecordsetPtr&)>;

class TqzComboBoxValueEn : public TqzComboBoxValueW {
    Q_OBJECT
    Q_PROPERTY(bool ConnecttDBQuery READ ConnecttDBQuery WRITE SetConnecttDBQuery)
    Q_PROPERTY(int ViewRecordCount READ ViewRecordCount WRITE SetViewRecordCount)

public:
    /// Database mode, at most 100 entries listed, an empty data set.
    explicit TqzComboBoxValueEn(QWidget* parent = nullptr);
    ~TqzComboBoxValueEn() override;

    // --- what the owner sets ---

    /// The rows to choose from; owned by the control. In local mode the owner installs them
    /// and sets DataReady; in database mode every search replaces them.
    vcl::TADODataSet* DataSet() const { return m_dataSet.get(); }
    /// The field whose text is an entry's code.
    QString KeyField;
    /// The fields whose texts, joined by one blank, form an entry's caption.
    QStringList DisplayFields;
    /// Non-zero once, in local mode, the data set holds its rows.
    int DataReady = 0;
    TComboQueryEvent OnQuery;

    bool ConnecttDBQuery() const { return m_connectDBQuery; }
    void SetConnecttDBQuery(bool connect) { m_connectDBQuery = connect; }
    int ViewRecordCount() const { return m_viewRecordCount; }
    void SetViewRecordCount(int count) { m_viewRecordCount = count; }

    // --- entries and value ---

    /// Searches for `Text` (local mode: filters the data set on the caption fields with the
    /// text taken literally) and rebuilds the entries; answers true.
    bool FilterItems(const QString& Text) override;
    /// Rebuilds the entries from the data set's rows, at most ViewRecordCount of them (at least
    /// one when there are rows).
    void LoadItems();
    /// Selects the entry of code `Value`, fetching its row first (database mode, through
    /// OnQuery). Does nothing for the empty code, and in local mode before DataReady or
    /// without rows.
    void SetValue(const QString& Value) override;
    /// Finds the row of code `Value` in the data set (exact); puts its entry at the head of
    /// the list when the code is not listed, and selects it. No such row changes nothing.
    void SelectValue(const QString& Value);

protected:
    /// Typing in a csDropDown box searches: characters are put in by the control itself, quotes
    /// are refused, Backspace deletes a whole character or the selection, Enter on a
    /// highlighted entry takes it, and a paste or cut searches for the resulting text.
    void keyPressEvent(QKeyEvent* event) override;
    /// Characters an input method hands over are typed one by one, as keys type them.
    void inputMethodEvent(QInputMethodEvent* event) override;
    /// After the text-change step, an edit that came neither from typing nor from the list
    /// (the edit field's context menu, a drop) searches as a paste does.
    void Change() override;
    void Select() override;

private:
    bool isLocalMode() const { return !m_connectDBQuery; }
    void handleKey(QKeyEvent* event);
    /// Whether typing searches: an editable box the user may change.
    bool searches() const;
    /// Types one whole character: a quote is refused (the search runs for the text as it
    /// is), a printable character is put in and searched for. Answers false for a control
    /// character, which is left to the edit field.
    bool typeCharacter(const QString& character);
    /// Installs the rows the owner's search answers, when it has one.
    void query(const QString& text, bool exact);
    /// The entry caption of the data set's current row.
    QString captionOfCurrentRow() const;
    /// What follows a search: the list dropped down with entry 0 highlighted, the text and
    /// the caret as the user left them.
    void showSearchResult(const QString& text, int caret, int selectionLength);
    /// Runs the search for the typed text and leaves the caret at `caret`.
    void typed(const QString& text, int caret);
    /// The character (one or two UTF-16 units) the key types into the text, the selection
    /// replaced.
    void insertCharacter(const QString& character);
    void backspace();
    void enterPressed(bool wasDroppedDown);
    void pastedOrCut(bool paste);

    std::unique_ptr<vcl::TADODataSet> m_dataSet;
    bool m_connectDBQuery = true;
    int m_viewRecordCount = 100;
    /// Set while a key or an input method types, and while the user chooses from the list.
    bool m_typing = false;
    bool m_selecting = false;
};

} // namespace controls
