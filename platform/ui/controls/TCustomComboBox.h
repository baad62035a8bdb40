#pragma once
// TCustomComboBox: the toolkit's combo box, base of every combo box of the host and the module.
// Items are its captions; the drop-down follows every change of Items (change the entries
// through Items, not through QComboBox's own item functions). Style csDropDown adds an edit
// field for typed text; csDropDownList only lets the user choose. Backed by QComboBox, with
// its QLineEdit for csDropDown.
//
// What the user does reaches subclasses through three hooks, never what the program does:
// choosing another entry runs Click, then Select (which runs Change); typing runs Change;
// opening the list runs DropDown. Writing ItemIndex, Text or Items raises nothing.
//
// ReadOnly keeps the box focusable and in the tab order, but neither the mouse (a click does
// not open the list), the wheel nor keys change or open it: typed characters, Up, Down,
// Page Up, Page Down, F4 and Alt+Down do nothing; Tab, Enter and Esc go on to the dialog. The
// text in a csDropDown box can still be selected and copied (Ctrl+C). The program may still
// change the selection.

#include "ui/TEvent.h"
#include "ui/TStrings.h"
#include "ui/controls/TWinControl.h"

#include <QComboBox>

namespace vcl {

class TCustomComboBox : public TWinControl<QComboBox> {
    Q_OBJECT
    VCL_CONTROL_PROPERTIES
    VCL_COLOR_PROPERTY
    VCL_WINCONTROL_PROPERTIES
    Q_PROPERTY(int Style READ Style WRITE SetStyle)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int DropDownCount READ DropDownCount WRITE SetDropDownCount)
    Q_PROPERTY(int DropDownWidth READ DropDownWidth WRITE SetDropDownWidth)

public:
    /// The toolkit's numbers for the styles built here.
    enum TComboBoxStyle { csDropDown = 0, csDropDownList = 2 };

    /// A csDropDown box without entries, 8 entries high when dropped down.
    explicit TCustomComboBox(QWidget* parent = nullptr);

    // --- Entries ---

    /// The captions, one entry each; owned by the box. A change keeps the selected index
    /// while it still names an entry, and the typed text of a csDropDown box. Rows from the
    /// first caption that differs on are made anew, so Qt item data set on them is dropped.
    TStrings* Items() const { return m_items; }
    /// Empties the entries and the text.
    virtual void Clear();

    // --- Selection and text ---

    /// The selected entry, -1 when none; an index out of range selects nothing.
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index);
    /// The text shown: the edit field's for csDropDown, the selected caption otherwise.
    QString Text() const { return currentText(); }
    /// csDropDown shows the text as given; csDropDownList selects the first caption equal to
    /// it, ignoring case, and nothing when none is.
    void SetText(const QString& text);

    // --- Behaviour ---

    int Style() const { return isEditable() ? csDropDown : csDropDownList; }
    void SetStyle(int style);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    /// Entries shown at once in the opened list.
    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int count) { setMaxVisibleItems(count); }
    /// The least width of the opened list in pixels; 0: as wide as the box.
    int DropDownWidth() const { return m_dropDownWidth; }
    void SetDropDownWidth(int width);

    /// Whether the list is open. Opening it runs DropDown first; a read-only box stays closed.
    bool DroppedDown() const;
    void SetDroppedDown(bool dropped);
    /// Opens the list as SetDroppedDown(true) does; Qt calls it for the user's click or key.
    void showPopup() override;

    TNotifyEvent OnChange;
    TNotifyEvent OnClick;
    TNotifyEvent OnDropDown;

protected:
    /// A box of `style` from the start, for subclasses that are lists: an edit field made
    /// and dropped again would leave its traces in Qt's size hints.
    TCustomComboBox(QWidget* parent, TComboBoxStyle style);

    /// The user changed the text or chose another entry: raises OnChange.
    virtual void Change();
    /// The user chose another entry, before Select: raises OnClick.
    virtual void Click();
    /// The user chose another entry, after Click: runs Change.
    virtual void Select();
    /// The list is about to open, before DropDownWidth is applied: raises OnDropDown.
    virtual void DropDown();

    /// True while the program changes the entries or the selection, so that the index change
    /// Qt reports then is not taken for the user's choice.
    bool IsUpdating() const { return m_updating > 0; }

    /// Holds back the user hooks for the scope of a programmatic change.
    class UpdateGuard {
    public:
        explicit UpdateGuard(TCustomComboBox& box) : m_box(box) { ++m_box.m_updating; }
        ~UpdateGuard() { --m_box.m_updating; }
        UpdateGuard(const UpdateGuard&) = delete;
        UpdateGuard& operator=(const UpdateGuard&) = delete;

    private:
        TCustomComboBox& m_box;
    };

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    /// Brings the rows in line with Items, touching only the rows from the first difference.
    void syncItems();
    /// Gives a new edit field the box's read-only state and no completion of its own.
    void setUpEditField();
    void userChoseEntry();

    TStrings* m_items;
    int m_updating = 0;
    bool m_readOnly = false;
    int m_dropDownWidth = 0;
};

} // namespace vcl
