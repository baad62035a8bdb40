#pragma once
// TBaseDialogForm: the common frame of the module's modal dialogs. A head panel shows a
// one-line description (LabelDesc) under the window caption, a foot panel holds OK and Cancel
// (Esc presses Cancel, which gives mrCancel; OK has no modal result here: a derived dialog
// gives it one or sets mrOk once its work succeeded). The form's direct controls get their tab
// order from their screen position at creation, the host skins the form, and controls, lists
// of controls or the whole dialog can be turned into a read-only presentation.
//
// The same form binds controls to record fields: CheckRequired, LoadControls and
// MarkChangedControls treat each control by its class (see their comments), so a dialog only
// lists its controls and the field names that go with them.
//
// Derived forms keep the components below, may move them, and place their own controls on
// the form between head and foot. Their create and show steps call FormCreate and FormShow
// first.

#include "ui/TEvent.h"
#include "ui/TForm.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace ado {
class Recordset;
}

namespace vcl {
class TBevel;
class TBitBtn;
class TImage;
class TLabel;
class TPanel;
} // namespace vcl

namespace dialog {

/// OnKeyPress(Sender, Key): a handler may change Key, or set it to 0 to swallow the key.
using TKeyPressEvent = vcl::TEvent<void(QObject*, QChar&)>;

class TBaseDialogForm : public vcl::TForm {
    Q_OBJECT
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(int FormStyle READ FormStyle WRITE SetFormStyle)
    Q_PROPERTY(bool KeyPreview READ KeyPreview WRITE SetKeyPreview)

public:
    enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
    enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };

    /// The dialog with its components, 429 × 322 pixels of client area, owned by `owner`.
    /// OnCreate is FormCreate (run by AfterConstruction; CreateForm calls it), OnShow is
    /// FormShow.
    explicit TBaseDialogForm(QObject* owner = nullptr);
    ~TBaseDialogForm() override;

    // --- components, in their order on the form ---

    vcl::TPanel* PanelFoot;
    vcl::TBitBtn* BBtnOK;
    vcl::TBitBtn* BBtnCancel;
    vcl::TPanel* PanelHead;
    vcl::TImage* ImageTool;
    vcl::TLabel* LabelTitle;
    vcl::TLabel* LabelDesc;
    vcl::TImage* imgbg;
    vcl::TBevel* Bevel1;
    vcl::TBevel* Bevel2;
    vcl::TLabel* lblSubTitleBottomLine;

    // --- form settings ---

    /// bsDialog: a fixed-size dialog window.
    int BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(int style);
    int FormStyle() const { return m_formStyle; }
    void SetFormStyle(int style) { m_formStyle = style; }
    /// Whether OnKeyPress sees each typed character before the focused control does; off by
    /// default, and OnKeyPress is raised only while it is on.
    bool KeyPreview() const { return m_keyPreview; }
    void SetKeyPreview(bool preview);

    /// Unassigned by default; FormKeyPress is the filter a dialog may attach.
    TKeyPressEvent OnKeyPress;

    // --- published handlers ---

    /// Creation: the "MAP_TOOLS" picture for ImageTool when it has none, the tab order by
    /// position, the host's skin.
    void FormCreate(QObject* Sender);
    /// Show: hides LabelTitle, ImageTool and both bevels and has the window lay out its frame
    /// again.
    void FormShow(QObject* Sender);
    /// A key filter: Enter moves to the next control (a memo that wants Enter keeps it); the
    /// characters " & ' < > are swallowed in a plain edit (TEdit). Other keys pass.
    void FormKeyPress(QObject* Sender, QChar& Key);

    // --- tab order and read-only presentation ---

    /// Renumbers the form's direct windowed controls: higher first (smaller Top), then further
    /// left. Controls inside containers keep their own order.
    void SortTabOrder();
    /// Presents one control as read-only (out of the tab sequence, "ReadOnly" on, grey
    /// $F0F0F0 for controls with a "Color" other than panels, buttons disabled) or editable
    /// again (tab stop, "ReadOnly" off, clWindow, buttons enabled). A control that publishes
    /// neither "ReadOnly" nor "Color" and is no button only leaves the tab sequence.
    void SetControlReadOnly(QWidget* Control, bool ReadOnly);
    /// SetControlReadOnly for each entry that is a control, in list order.
    void SetControlsReadOnly(const QList<QObject*>& Controls, bool ReadOnly);
    /// Presents every windowed control of the dialog as read-only, group boxes keeping their
    /// own look, the head and foot panels only leaving the tab sequence and their contents
    /// (the OK and Cancel buttons) staying usable.
    void SetFormReadOnly();

    // --- binding controls to record fields ---
    //
    // The three routines below treat a control by the first of these classes it belongs to:
    //   TqzComboBoxValue, TqzComboBoxValueEn   its code (GetValue / SetValue)
    //   TqzCustomComboBox (so also TqzComboBook) ValueText
    //   TCurrencyEdit                          Value; 0 counts as empty
    //   other edits (TEdit, TMemo)             Text; a blank is a value
    //   TDateTimePicker                        DateTime and its check box
    //   TqzfDateTimePicker, TqzfMonthCalendar  GetDateValue / SetDateValue
    // Anything else has no value: never empty, never loaded, always equal. Entries of a list
    // that are no windowed controls are skipped. Control i goes with field name i; of lists of
    // unequal length only as many pairs as the shorter holds are used.

    /// True when every listed control that is open to input holds a value. Stops at the first
    /// empty one that can take the focus: focuses it and shows "请输入『caption』" (its caption
    /// label's, else its hint, trimmed and without "＊") under "提示". Empty controls that are
    /// read-only, disabled or hidden pass silently.
    bool CheckRequired(const QList<QObject*>& Controls);
    /// Fills each listed control from the field of its name in the record set's current row.
    /// A field the record set lacks shows "未找到字段『name』" under "错误" and leaves its
    /// control as it was. A TDateTimePicker shows Null as an empty field (and clears its check
    /// box) and gets DatePickerFormatChange as its change handler unless it has one.
    void LoadControls(const ado::Recordset& Recordset, const QList<QObject*>& Controls,
                      const QStringList& FieldNames);
    /// Paints red each listed control whose value differs from its field in the record set's
    /// current row, and its caption label. Colours set before are not taken back; a missing
    /// field is reported as LoadControls does and its control left unmarked.
    void MarkChangedControls(const ado::Recordset& Recordset, const QList<QObject*>& Controls,
                             const QStringList& FieldNames);
    /// A TDateTimePicker's change handler: a ticked check box shows the date, a cleared one an
    /// empty field.
    void DatePickerFormatChange(QObject* Sender);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createComponents();
    /// The centre of the application's main form, or of the screen without one.
    void centreOnMainForm();
    void setFormReadOnly(QWidget* container);
    /// Runs OnKeyPress for a typed character; answers true when the key was swallowed or
    /// replaced, so that the receiver must not see it.
    bool previewKey(QWidget* receiver, QKeyEvent* event);

    /// Looks up `name` in the record set; reports a missing field and answers -1.
    int boundField(const ado::Recordset& recordset, const QString& name) const;
    void loadControl(QWidget* control, const QVariant& value);

    int m_borderStyle = bsDialog;
    int m_formStyle = fsNormal;
    bool m_keyPreview = false;
    bool m_replacingKey = false;
};

/// The label that names `Control`: among the labels on the same parent, those that stand to
/// its left and overlap its height (a label whose bottom touches the control's top counts; one
/// whose top is at the control's bottom does not), the one nearest to it; the first of equally
/// near ones. Null when there is none.
vcl::TLabel* FindCaptionLabel(const QWidget* Control);

/// A field value as a floating-point number: the number itself for integers, floating-point
/// values and exact decimals (numeric and currency fields; the nearest double), 0 for Null and
/// for everything else (texts such as "12.5" and dates included).
double VariantToFloat(const QVariant& Value);

} // namespace dialog
