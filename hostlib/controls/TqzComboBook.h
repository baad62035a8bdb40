#pragma once
// TqzComboBook: the account-set picker. Its entries are the account sets of a host dictionary
// (BookType), each shown as "number_name" with the account-set number as its code, so that
// ValueText is the selected number. The operator's rights on each listed account set come from
// the host's bookGrant service and are read when the list is loaded.
//
// Variants of the selection:
// - ShowAllSelect adds "<全部>" at the top; chosen, ValueText is every listed number separated
//   by commas ("1,2,5"), and SelectedGrant the OR of their rights.
// - MultiSelect lets the user tick account sets in the opened list (the list stays open while
//   ticking; a click or Space ticks, Enter or Esc closes); ValueText is the ticked numbers
//   separated by commas and SelectedGrant the OR of their rights. The "<全部>" entry is left
//   out then: ticking every account set says the same.
//
// Without host services the list is empty and every right is 0. The entries belong to the
// picker: each load replaces them, so entries added through the base class do not last.

#include "controls/TqzCustomComboBox.h"

#include <QList>

class QToolButton;

namespace qz {

class TqzComboBook : public TqzCustomComboBox {
    Q_OBJECT
    Q_PROPERTY(QString BookType READ BookType WRITE SetBookType)
    Q_PROPERTY(int EntryID READ EntryID WRITE SetEntryID)
    Q_PROPERTY(bool ShowAllSelect READ ShowAllSelect WRITE SetShowAllSelect)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE SetMultiSelect)
    Q_PROPERTY(bool ShowEditButton READ ShowEditButton WRITE SetShowEditButton)
    Q_PROPERTY(int SelectedGrant READ SelectedGrant)

public:
    /// The caption of the entry that stands for every listed account set.
    static QString AllCaption();

    /// A picker of the operator's account sets ("用户账套"), loaded at once, nothing selected
    /// until the program or the user chooses.
    explicit TqzComboBook(QWidget* parent = nullptr);

    // --- What is listed (each change reloads the list, keeping the selection where it can) ---

    /// The host dictionary the entries come from; "用户账套" are the operator's account sets.
    QString BookType() const { return m_bookType; }
    void SetBookType(const QString& bookType);
    /// 1 while a record is created or edited: only account sets with edit rights (bit 1) are
    /// listed. Any other value (0 while viewing) lists every account set of the dictionary.
    int EntryID() const { return m_entryID; }
    void SetEntryID(int entryID);
    bool ShowAllSelect() const { return m_showAllSelect; }
    void SetShowAllSelect(bool show);
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool multiSelect);

    /// Re-reads the dictionary and the rights. The selection is kept by account-set number
    /// ("<全部>" stays chosen); OnChange is raised when ValueText changed with the new list.
    /// Opening an empty list reloads it too, so services installed later are picked up.
    void Reload();

    // --- Selection ---

    QString ValueText() const override;
    /// Selects the account set with that number, or "<全部>" for its comma text, or, with
    /// MultiSelect, ticks exactly the listed numbers of a comma text. Raises OnChange once when
    /// the selection changed, never when it stayed the same.
    void SetValueText(const QString& text) override;

    // --- Rights ---

    /// The operator's rights on an account set (bits 1 edit, add and withdraw, 2 delete,
    /// 4 review), asked of the host each time; 0 without the host's service.
    int GetBookGrant(int number) const;
    /// The rights of the selection as read when the list was loaded: the selected account
    /// set's, the OR of all listed for "<全部>", the OR of the ticked with MultiSelect;
    /// 0 when nothing is selected.
    int SelectedGrant() const;

    // --- Look ---

    /// A small button at the right edge that opens the list.
    bool ShowEditButton() const { return m_showEditButton; }
    void SetShowEditButton(bool show);

    void showPopup() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    int IndexOfCode(const QString& code) const override;
    void Select() override;
    void initStyleOption(QStyleOptionComboBox* option) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Book {
        QString number;
        QString caption;
        int grant = 0;
    };
    /// What a reload carries over: the value, and whether it was "<全部>".
    struct Selection {
        QString value;
        bool all = false;
    };

    Selection currentSelection() const;
    void reload(const Selection& previous);
    /// Index of the first account-set entry: 1 behind "<全部>", else 0.
    int firstBookIndex() const;
    bool hasAllEntry() const;
    bool isTicked(int index) const;
    void toggleTicked(int index);
    QStringList tickedNumbers() const;
    /// The edit button is square, as high as the box; 0 wide while hidden.
    int editButtonWidth() const;
    void placeEditButton();

    QString m_bookType;
    int m_entryID = 0;
    bool m_showAllSelect = false;
    bool m_multiSelect = false;
    bool m_showEditButton = false;
    QList<Book> m_books;
    QToolButton* m_editButton = nullptr;
};

} // namespace qz
