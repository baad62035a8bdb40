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

    int m_borderStyle = bsDialog;
    int m_formStyle = fsNormal;
    bool m_keyPreview = false;
    bool m_replacingKey = false;
};

} // namespace dialog
