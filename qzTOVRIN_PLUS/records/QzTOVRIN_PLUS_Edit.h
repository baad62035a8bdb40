#pragma once
// TFrmTOVRIN_PLUS_Edit: the modal dialog in which one performance-fee record is viewed,
// created, edited or reviewed. The record list opens it through the four opening functions
// below, one per mode; each makes the dialog, prepares it for its mode, loads the record from
// the server, shows it modally, frees it and says whether the list must be read again.
//
// The account set comes first among the bound controls: setting it (by the program or the
// user) loads that account set's funds into the fund box, so the fund code of a record always
// finds its entry. With review on, a record with a pending modification is shown in its
// pending version with every value that differs from the current version marked red; the two
// radio buttons of the foot switch between the versions.
//
// Review is on when the application's main form has an active child window that publishes
// "IsVerifyEnabled" as true (the module's main window does); it is read once, at creation.

#include "data/Recordset.h"
#include "dialog/Base_DlgForm.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qz {
class TqzComboBook;
class TqzComboBoxValue;
class TqzfDateTimePicker;
} // namespace qz

namespace vcl {
class TBevel;
class TCurrencyEdit;
class TLabel;
class TPanel;
class TRadioButton;
} // namespace vcl

namespace tovrin {

enum TEditorMode { emView = 0, emNew = 1, emEdit = 2, emVerify = 3 };

// ---- Opening functions ---------------------------------------------------------------------
// Each answers true when the list should be read again and positioned on the record.

/// Creates a record for the account set `AccountSetNo`; on success `NodeID` holds the new key
/// (also after an addition the server answered with key 0, which answers false).
bool OpenEditorNew(const QString& AccountSetNo, QVariant& NodeID);
/// Edits the amounts of the record `NodeID`; true when the dialog ended with OK.
bool OpenEditorEdit(const QVariant& NodeID);
/// Shows the record `NodeID`; the dialog offers no OK, so this answers false.
bool OpenEditorView(const QVariant& NodeID);
/// Reviews the pending change of the record `NodeID`; true when the review was accepted.
/// With review off it shows "复核模式错误，未获取到复核模式！" and opens nothing.
bool OpenEditorVerify(const QVariant& NodeID);

class TFrmTOVRIN_PLUS_Edit : public dialog::TBaseDialogForm {
    Q_OBJECT
public:
    /// The dialog laid out with its controls, not yet prepared for a mode; its create step
    /// (FormCreate) has run.
    explicit TFrmTOVRIN_PLUS_Edit(QObject* owner = nullptr);
    ~TFrmTOVRIN_PLUS_Edit() override;

    // --- components, in their order on the form ---

    vcl::TPanel* VerifyPanel;
    vcl::TRadioButton* RadioButton1;
    vcl::TRadioButton* RadioButton2;
    vcl::TLabel* lbl1;
    vcl::TLabel* lbl2;
    vcl::TLabel* lbl3;
    vcl::TLabel* lbl4;
    vcl::TLabel* lbl5;
    vcl::TLabel* lbl_qyfe2;
    vcl::TLabel* lbl_qyje2;
    vcl::TLabel* lbl6;
    vcl::TCurrencyEdit* edtDWSQJE;
    qz::TqzComboBoxValue* cbTYPE;
    vcl::TCurrencyEdit* edtQyfe;
    vcl::TCurrencyEdit* edtQyje;
    qz::TqzfDateTimePicker* dtpCQRQ;
    qz::TqzComboBoxValue* cbJJDM;
    qz::TqzfDateTimePicker* dtpDjrq;
    qz::TqzComboBook* cbbztbh;
    vcl::TBevel* bvl1;

    // --- state, as the opening functions left it ---

    bool ReviewOn() const { return FReviewOn; }
    TEditorMode Mode() const { return FMode; }
    /// The record key; 0 for a record not yet created, the new key after a creation.
    int RecordID() const { return FRecordID; }
    /// The stamp of the pending version shown, which a review sends back; empty without one.
    QString PendingStamp() const { return FPendingStamp; }

    // --- published handlers ---

    /// The base form's creation step, then whether review is on, then the amount limits.
    void FormCreate(QObject* Sender);
    /// The base form's show step, then the bottom line above the foot shown again.
    void FormShow(QObject* Sender);
    /// Checks the required input and the date rule, then saves or reviews; closes with OK
    /// only when the server accepted.
    void BBtnOKClick(QObject* Sender);
    /// Loads the funds of the account set now chosen.
    void cbbztbhChange(QObject* Sender);
    /// Shows the pending ("查看修改数据") or the current version ("查看原始数据") of a
    /// pending modification; the red marks stay on the fields that differ.
    void RadioButton2Click(QObject* Sender);

private:
    friend bool OpenEditorNew(const QString&, QVariant&);
    friend bool OpenEditorEdit(const QVariant&);
    friend bool OpenEditorView(const QVariant&);
    friend bool OpenEditorVerify(const QVariant&);

    void createComponents();
    void createVerifyPanel();
    /// Places `control` with its caption label, right-aligned, ending a few pixels before it.
    void placeControl(QWidget* control, vcl::TLabel*& label, const char* labelName,
                      const QString& caption, int left, int top);

    void SetMode(TEditorMode Mode);
    void LoadRecord();
    void RefreshFundCodes();
    void LoadFundCodes(int AccountSetNo);
    /// The business method's result, or -1 when nothing was sent (view mode).
    int SaveRecord();
    void BuildSaveParams(QString& Document);
    void SetAmountLimits();

    /// The controls bound to the record, and their fields, pair by pair.
    QList<QObject*> boundControls() const;
    static QStringList boundFields();
    /// Gives the type box an entry for a loaded type it does not offer, so that the record
    /// keeps its type when only its amounts are edited.
    void offerLoadedType(const ado::Recordset& record);

    bool FReviewOn = false;
    TEditorMode FMode = emView;
    ado::RecordsetPtr FOriginalData;
    int FRecordID = 0;
    QString FPendingStamp;
};

} // namespace tovrin
