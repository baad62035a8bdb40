/*
 * Shows one record of the module in a modal dialog for viewing, adding, editing or reviewing it.
 * Each opening function makes a fresh editor, sets its mode, refreshes the fund list and has the
 * record loaded before the dialog runs. The mode then decides which service the OK button calls.
 * Loading, saving and the review display share the record id, the mode, the review switch and the
 * stamp of the pending version. The review switch is read during construction, so it is settled
 * before any record is requested. The mode must be set before loading, because it shapes both the
 * request and the captions.
 */
#include "QzTOVRIN_PLUS_Edit.h"

#include "QzTOVRIN_PLUS_Messages.h"
#include "Qzwinutils.h"
#include "controls/TqzComboBook.h"
#include "controls/TqzComboBoxValue.h"
#include "controls/TqzfDateTimePicker.h"
#include "dialog/ControlBinding.h"
#include "host/qzPubUtils.h"
#include "ui/Properties.h"
#include "ui/TApplication.h"
#include "ui/TCanvas.h"
#include "ui/TPanel.h"
#include "ui/TStrings.h"
#include "ui/controls/TBevel.h"
#include "ui/controls/TBitBtn.h"
#include "ui/controls/TCurrencyEdit.h"
#include "ui/controls/TLabel.h"
#include "ui/controls/TRadioButton.h"

#include <iterator>
#include <memory>

namespace tovrin {

namespace {

constexpr int kControlWidth = 200;
constexpr int kControlHeight = 21;
/// The gap between a caption label's right edge and its control.
constexpr int kLabelGap = 6;

// Twelve integer digits and two decimals, the precision of the share and amount fields that
// SetAmountLimits applies it to.
constexpr double kAmountLimit = 999999999999.99;
constexpr double kPerUnitAmountLimit = 9999999999.999999999;

constexpr int kInformation = qz::MB_ICONASTERISK;

/// What each mode shows, in the order of TEditorMode.
struct ModeLook {
    const char* title;
    const char* description;
    // When false, SetMode hides the OK button and okCaption is not used.
    bool okVisible;
    const char* okCaption;
    const char* cancelCaption;
    // Also true for reviewing: the reviewer passes the record but does not change it.
    bool readOnly;
    // Handed to the account-set picker by SetMode, replacing the 1 that createComponents sets.
    int entryId;
};

const ModeLook& lookOf(TEditorMode mode) {
    static const ModeLook looks[] = {
        {"单位业绩报酬－查看", "查看单位业绩报酬", false, "确定", "关闭", true, 0},
        {"单位业绩报酬－新建", "拆分比例＝拆分前的单位净值/拆分后的单位净值", true, "确定", "取消",
         false, 1},
        {"单位业绩报酬－编辑", "维护单位业绩报酬记录", true, "确定", "取消", false, 1},
        {"单位业绩报酬－复核", "复核单位业绩报酬记录", true, "复核", "取消", true, 0},
    };
    // Catches a mode added without a row, provided emVerify stays the last mode. It compares
    // counts only, so two swapped rows would still compile and give a mode the other's captions
    // and read-only state.
    static_assert(std::size(looks) == emVerify + 1);
    return looks[mode];
}

/// The window caption of a review, by the modification flag of the version reviewed; empty
/// for a flag that names no pending change.
QString reviewCaption(int flag) {
    switch (flag) {
    case xgAddition:
        return QStringLiteral("单位业绩报酬－新建复核");
    case xgModification:
        return QStringLiteral("单位业绩报酬－修改复核");
    case xgDeletion:
        return QStringLiteral("单位业绩报酬－删除复核");
    // The empty answer makes LoadRecord keep the caption that SetMode gave.
    default:
        return {};
    }
}

/// The entitlement types a record can have, by code.
QString typeCaption(const QString& code) {
    if (code == u'0')
        return QStringLiteral("分红");
    if (code == u'1')
        return QStringLiteral("拆分");
    if (code == u'2')
        return QStringLiteral("业绩报酬");
    // offerLoadedType takes the empty answer to mean that the code is unknown and adds no item for
    // it.
    return {};
}

vcl::TCurrencyEdit* newAmountEdit(QWidget* parent, const char* name, const QString& format,
                                  int decimals, int maxLength) {
    auto* edit = new vcl::TCurrencyEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetDecimalPlaces(decimals);
    edit->SetDisplayFormat(format);
    edit->SetFormatOnEditing(true);
    edit->SetMaxLength(maxLength);
    return edit;
}

// The fixed width of 108 fits the review panel: a button at 4 ends at 112, just before its
// neighbour at 114, which ends at 222, the panel's width.
vcl::TRadioButton* newRadioButton(QWidget* parent, const char* name, const QString& caption,
                                  int left) {
    auto* button = new vcl::TRadioButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->SetCaption(caption);
    button->setGeometry(left, 4, 108, 17);
    return button;
}

/// The editor, owned by the application for one opening and freed on every way out.
std::unique_ptr<TFrmTOVRIN_PLUS_Edit> newEditor() {
    return std::make_unique<TFrmTOVRIN_PLUS_Edit>(vcl::Application());
}

} // namespace

// ---- Opening functions ---------------------------------------------------------------------

bool OpenEditorNew(const QString& AccountSetNo, QVariant& NodeID) {
    const auto editor = newEditor();
    editor->SetMode(emNew);
    editor->cbbztbh->SetValueText(AccountSetNo);
    const vcl::TDateTime accountDate = GetAccountDate();
    editor->dtpDjrq->SetDateTime(accountDate);
    editor->dtpCQRQ->SetDateTime(accountDate);
    // Must follow the account set, whose number selects the funds to list.
    editor->RefreshFundCodes();
    editor->LoadRecord();
    if (editor->ShowModal() != vcl::mrOk)
        return false;
    // Reached only after OK, so a cancelled dialog leaves NodeID as it was. The id is the one
    // SaveRecord took from the answer to the add call. Only a positive id counts as success: 0 is
    // enough to close the dialog, yet gives false here.
    NodeID = editor->FRecordID;
    return editor->FRecordID > 0;
}

bool OpenEditorEdit(const QVariant& NodeID) {
    const auto editor = newEditor();
    // A NodeID that is not a number becomes 0, for which LoadRecord requests nothing.
    editor->FRecordID = NodeID.toInt();
    // Set before LoadRecord, which asks the service for the edit view only when the mode is
    // emEdit.
    editor->SetMode(emEdit);
    editor->RefreshFundCodes();
    editor->LoadRecord();
    // Only the amounts of a record change; what identifies it stays as it was made.
    editor->SetControlsReadOnly(
        {editor->cbbztbh, editor->cbTYPE, editor->dtpDjrq, editor->dtpCQRQ, editor->cbJJDM}, true);
    return editor->ShowModal() == vcl::mrOk;
}

bool OpenEditorView(const QVariant& NodeID) {
    const auto editor = newEditor();
    editor->FRecordID = NodeID.toInt();
    editor->RefreshFundCodes();
    editor->SetMode(emView);
    editor->LoadRecord();
    // The OK handler cannot produce mrOk in this mode, as SaveRecord answers -1 for it, so an
    // ordinary close returns false.
    return editor->ShowModal() == vcl::mrOk;
}

bool OpenEditorVerify(const QVariant& NodeID) {
    const auto editor = newEditor();
    editor->FRecordID = NodeID.toInt();
    // FormCreate has already run inside the constructor, so the switch is known here. Without
    // review the function stops before any record is requested or dialog shown.
    if (!editor->FReviewOn) {
        qz::qzMsgBox(QStringLiteral("复核模式错误，未获取到复核模式！"), QStringLiteral("复核模式"),
                     qz::MB_ICONHAND);
        return false;
    }
    editor->RefreshFundCodes();
    editor->SetMode(emVerify);
    editor->LoadRecord();
    return editor->ShowModal() == vcl::mrOk;
}

// ---- The dialog ----------------------------------------------------------------------------

TFrmTOVRIN_PLUS_Edit::TFrmTOVRIN_PLUS_Edit(QObject* owner) : TBaseDialogForm(owner) {
    createComponents();
    OnCreate = vcl::TNotifyEvent(this, &TFrmTOVRIN_PLUS_Edit::FormCreate);
    OnShow = vcl::TNotifyEvent(this, &TFrmTOVRIN_PLUS_Edit::FormShow);
    // Comes last because it fires OnCreate: FormCreate sets limits on the amount fields, so the
    // components and the handler must already be in place.
    AfterConstruction();
}

TFrmTOVRIN_PLUS_Edit::~TFrmTOVRIN_PLUS_Edit() = default;

// The head and foot panels, the buttons and Bevel2 are used without being made here, so the base
// constructor must have made them. The fields stand in two columns, at 104 and 424, with bvl1
// dividing the identifying rows from the fund and amounts.
void TFrmTOVRIN_PLUS_Edit::createComponents() {
    setObjectName(QStringLiteral("FrmTOVRIN_PLUS_Edit"));
    resize(632, 262);
    QFont formFont = font();
    formFont.setPixelSize(13);
    setFont(formFont);
    SetCaption(QStringLiteral("基金分红日"));

    PanelHead->SetHeight(27);
    BBtnOK->move(440, 6);
    BBtnCancel->move(533, 6);
    BBtnOK->OnClick = vcl::TNotifyEvent(this, &TFrmTOVRIN_PLUS_Edit::BBtnOKClick);
    // Enter in any field confirms the record, as operators who type many records expect.
    BBtnOK->SetDefault(true);
    // The line above the foot, at 217 as the foot starts at 221.
    Bevel2->SetShape(vcl::TBevel::bsBottomLine);
    Bevel2->SetHeight(4);
    createVerifyPanel();

    cbbztbh = new qz::TqzComboBook(this);
    cbbztbh->setObjectName(QStringLiteral("cbbztbh"));
    cbbztbh->SetBookType(QStringLiteral("用户账套"));
    cbbztbh->SetEntryID(1);
    cbbztbh->SetMultiSelect(false);
    placeControl(cbbztbh, lbl1, "lbl1", QStringLiteral("所属账套"), 104, 48);

    cbTYPE = new qz::TqzComboBoxValue(this);
    cbTYPE->setObjectName(QStringLiteral("cbTYPE"));
    // The only type offered for a new record. A loaded record of another known type gets its item
    // from offerLoadedType.
    cbTYPE->AddItemValue(typeCaption(QStringLiteral("2")), QStringLiteral("2"));
    cbTYPE->SetItemIndex(0);
    placeControl(cbTYPE, lbl4, "lbl4", QStringLiteral("权益类型"), 424, 48);

    dtpDjrq = new qz::TqzfDateTimePicker(this);
    dtpDjrq->setObjectName(QStringLiteral("dtpDjrq"));
    placeControl(dtpDjrq, lbl6, "lbl6", QStringLiteral("登记日"), 104, 80);

    dtpCQRQ = new qz::TqzfDateTimePicker(this);
    dtpCQRQ->setObjectName(QStringLiteral("dtpCQRQ"));
    placeControl(dtpCQRQ, lbl2, "lbl2", QStringLiteral("除权日"), 424, 80);

    bvl1 = new vcl::TBevel(this);
    bvl1->setObjectName(QStringLiteral("bvl1"));
    bvl1->SetShape(vcl::TBevel::bsBottomLine);
    bvl1->setGeometry(8, 112, 616, 4);

    cbJJDM = new qz::TqzComboBoxValue(this);
    cbJJDM->setObjectName(QStringLiteral("cbJJDM"));
    cbJJDM->SetDropDownCount(16);
    placeControl(cbJJDM, lbl5, "lbl5", QStringLiteral("基金代码"), 104, 128);

    // Shows at least four decimals and at most nine: 1234.5 appears as 1,234.5000, while
    // 0.123456789 appears in full.
    edtDWSQJE =
        newAmountEdit(this, "edtDWSQJE", QStringLiteral(",0.0000#####;-,0.0000#####"), 9, 20);
    placeControl(edtDWSQJE, lbl3, "lbl3", QStringLiteral("单位业绩报酬金额"), 424, 128);
    // Eighteen characters is exactly the length of the largest permitted value written with
    // separators, 999,999,999,999.99.
    edtQyfe = newAmountEdit(this, "edtQyfe", QStringLiteral(",0.00"), 2, 18);
    placeControl(edtQyfe, lbl_qyfe2, "lbl_qyfe2", QStringLiteral("＊业绩报酬份额"), 104, 160);
    edtQyje = newAmountEdit(this, "edtQyje", QStringLiteral(",0.00"), 2, 18);
    placeControl(edtQyje, lbl_qyje2, "lbl_qyje2", QStringLiteral("＊业绩报酬金额"), 424, 160);

    // Assigned last, so that setting up the picker loads no funds before the dialog is made.
    cbbztbh->OnChange = vcl::TNotifyEvent(this, &TFrmTOVRIN_PLUS_Edit::cbbztbhChange);
}

void TFrmTOVRIN_PLUS_Edit::createVerifyPanel() {
    VerifyPanel = new vcl::TPanel(PanelFoot);
    VerifyPanel->setObjectName(QStringLiteral("VerifyPanel"));
    VerifyPanel->setGeometry(4, 5, 222, 25);
    // Stays hidden until LoadRecord finds both a current and a pending version to switch between.
    VerifyPanel->SetVisible(false);
    RadioButton1 = newRadioButton(VerifyPanel, "RadioButton1", QStringLiteral("查看原始数据"), 4);
    RadioButton2 = newRadioButton(VerifyPanel, "RadioButton2", QStringLiteral("查看修改数据"), 114);
    // Matches what LoadRecord shows first, the pending version.
    RadioButton2->SetChecked(true);
    // Both buttons share one handler, which looks only at whether RadioButton2 is checked.
    RadioButton1->OnClick = vcl::TNotifyEvent(this, &TFrmTOVRIN_PLUS_Edit::RadioButton2Click);
    RadioButton2->OnClick = vcl::TNotifyEvent(this, &TFrmTOVRIN_PLUS_Edit::RadioButton2Click);
}

// Fills the label member passed by reference. The caption is set before the move because the
// position depends on the label's size: for a control at 104, 48, a label 60 wide and 13 high goes
// to x = 104 - 6 - 60 = 38 and y = 48 + (21 - 13) / 2 = 52.
void TFrmTOVRIN_PLUS_Edit::placeControl(QWidget* control, vcl::TLabel*& label,
                                        const char* labelName, const QString& caption, int left,
                                        int top) {
    control->setGeometry(left, top, kControlWidth, kControlHeight);
    label = new vcl::TLabel(this);
    label->setObjectName(QString::fromLatin1(labelName));
    label->SetCaption(caption);
    label->SetAlignment(vcl::taRightJustify);
    // Sized to its caption, so its right edge is the gap before the control.
    label->move(left - kLabelGap - label->width(), top + (kControlHeight - label->height()) / 2);
}

// Paired by position with boundFields: the fifth control, cbJJDM, belongs to the fifth field,
// vc_fundcode. Adding, removing or moving an entry in one list needs the same change in the other,
// or values land in the wrong controls.
QList<QObject*> TFrmTOVRIN_PLUS_Edit::boundControls() const {
    return {cbbztbh, cbTYPE, dtpDjrq, dtpCQRQ, cbJJDM, edtDWSQJE, edtQyfe, edtQyje};
}

QStringList TFrmTOVRIN_PLUS_Edit::boundFields() {
    return {QStringLiteral("l_ztbh"),  QStringLiteral("l_type"),      QStringLiteral("d_djrq"),
            QStringLiteral("d_cqrq"),  QStringLiteral("vc_fundcode"), QStringLiteral("en_dwsqje"),
            QStringLiteral("en_qyfe"), QStringLiteral("en_qyje")};
}

// ---- Creation and show ---------------------------------------------------------------------

void TFrmTOVRIN_PLUS_Edit::FormCreate(QObject* Sender) {
    TBaseDialogForm::FormCreate(Sender);
    // Review counts as off when there is no active child window or when that window does not
    // publish the property.
    FReviewOn = false;
    const QString property = QStringLiteral("IsVerifyEnabled");
    if (QWidget* child = vcl::Application()->ActiveMDIChild();
        child && vcl::IsPublishedProp(child, property))
        FReviewOn = vcl::GetPropValue(child, property).toBool();
    SetAmountLimits();
}

void TFrmTOVRIN_PLUS_Edit::FormShow(QObject* Sender) {
    TBaseDialogForm::FormShow(Sender);
    Bevel2->SetVisible(true);
}

void TFrmTOVRIN_PLUS_Edit::SetAmountLimits() {
    edtQyfe->SetMaxValue(kAmountLimit);
    edtQyje->SetMaxValue(kAmountLimit);
    edtDWSQJE->SetMaxValue(kPerUnitAmountLimit);
}

// ---- Mode ----------------------------------------------------------------------------------

void TFrmTOVRIN_PLUS_Edit::SetMode(TEditorMode Mode) {
    // LoadRecord and SaveRecord branch on this later. The method works one way: it can hide OK and
    // make the form read-only but undoes neither, so an editor takes one mode for its lifetime.
    FMode = Mode;
    const ModeLook& look = lookOf(Mode);
    LabelTitle->SetCaption(QString::fromUtf8(look.title));
    if (look.okVisible)
        BBtnOK->SetCaption(QString::fromUtf8(look.okCaption));
    else
        BBtnOK->SetVisible(false);
    BBtnCancel->SetCaption(QString::fromUtf8(look.cancelCaption));
    if (look.readOnly)
        SetFormReadOnly();
    cbbztbh->SetEntryID(look.entryId);
    LabelDesc->SetCaption(QString::fromUtf8(look.description));
    // The window caption repeats the title. LoadRecord may replace both for a review, so it has to
    // run after this method.
    SetCaption(LabelTitle->Caption());
}

// ---- Fund list -----------------------------------------------------------------------------

void TFrmTOVRIN_PLUS_Edit::cbbztbhChange(QObject* /*Sender*/) {
    RefreshFundCodes();
}

void TFrmTOVRIN_PLUS_Edit::RefreshFundCodes() {
    bool isNumber = false;
    // Empty or non-numeric text leaves isNumber false, and the current fund list then stays as it
    // is.
    const int accountSet = cbbztbh->ValueText().toInt(&isNumber);
    if (isNumber)
        LoadFundCodes(accountSet);
}

void TFrmTOVRIN_PLUS_Edit::LoadFundCodes(int AccountSetNo) {
    const ServiceResult result = CallFundCodeService(AccountSetNo);
    // Returning before Clear keeps the previous list when the call fails. A successful answer
    // without funds does empty it, so funds of another account set are not left to choose from.
    if (!result.succeeded())
        return;
    const ado::RecordsetPtr funds = ResultRecordset(result);
    cbJJDM->Clear();
    if (!funds || funds->RecordCount() == 0)
        return;
    const int code = funds->FieldIndex(QStringLiteral("jjdm"));
    const int name = funds->FieldIndex(QStringLiteral("jjmc"));
    // Positions count from 1, so the last row is RecordCount itself. The name is what the operator
    // sees; the code is the value that BuildSaveParams reads back.
    for (int position = 1; position <= funds->RecordCount(); ++position)
        cbJJDM->AddItemValue(dialog::VariantText(funds->ValueAt(position, name)),
                             dialog::VariantText(funds->ValueAt(position, code)));
    // Selects the first fund as a default. A refresh made after loading would therefore replace
    // the record's own fund, which is why the opening functions refresh first.
    if (cbJJDM->Items()->Count() > 0)
        cbJJDM->SetItemIndex(0);
}

// ---- Loading -------------------------------------------------------------------------------

void TFrmTOVRIN_PLUS_Edit::LoadRecord() {
    // An id of 0 means there is no stored record, so the controls keep their defaults.
    if (FRecordID == 0)
        return;
    const ViewAction action = FMode == emEdit ? ViewAction::Edit : ViewAction::View;
    const ServiceResult result =
        CallService(Service::View, ViewParams(FRecordID, FReviewOn, action));
    if (!result.succeeded())
        return;
    const ado::RecordsetPtr record = ResultRecordset(result);
    if (!record)
        return;
    // With review on the answer may hold the current and the pending version of the record;
    // the pending one is shown. An answer without the flag cannot tell them apart.
    const QString flagField = QStringLiteral("l_xgbz");
    const bool versions =
        FReviewOn && record->RecordCount() > 1 && record->FieldIndex(flagField) >= 0;
    if (versions)
        record->SetFilter(QString::fromLatin1(kPendingVersionFilter));

    // If the filter leaves no row, the flag stays at current, and the comparison of versions below
    // is skipped.
    int flag = xgCurrent;
    if (record->RecordCount() > 0) {
        record->MoveFirst();
        // Must precede LoadControls: a record of type 0 needs its item in the list before that
        // value can be selected.
        offerLoadedType(*record);
        LoadControls(*record, boundControls(), boundFields());
        flag = record->Value(flagField).toInt();
        // Flags above xgCurrent mark a pending change. Only then is the stamp kept, for SaveRecord
        // to send with the review.
        if (flag > xgCurrent)
            FPendingStamp = dialog::VariantText(record->Value(QString::fromLatin1(kStampField)));
        if (FMode == emVerify && FReviewOn) {
            if (const QString caption = reviewCaption(flag); !caption.isEmpty())
                SetCaption(caption);
            LabelTitle->SetCaption(Caption());
        }
    }

    // Only a modification has two versions worth comparing. The test relies on the flag read from
    // the pending row, before the filter changes.
    if (versions && flag == xgModification) {
        record->SetFilter(QString::fromLatin1(kCurrentVersionFilter));
        if (record->RecordCount() > 0) {
            // Keeps the whole recordset, not just the current version: RadioButton2Click switches
            // its filter to reach either one.
            FOriginalData = record;
            VerifyPanel->SetVisible(true);
            // Runs with the filter on the current version while the controls still show the
            // pending one, so the differences between the two are what gets marked.
            MarkChangedControls(*FOriginalData, boundControls(), boundFields());
        }
    }
}

void TFrmTOVRIN_PLUS_Edit::offerLoadedType(const ado::Recordset& record) {
    const QString code = dialog::VariantText(record.Value(QStringLiteral("l_type")));
    const QString caption = typeCaption(code);
    // Adds an item only for a known code not yet listed: 0 is added, 2 is already there, and a
    // code such as 9 is ignored.
    if (!caption.isEmpty() && cbTYPE->Values()->IndexOf(code) < 0)
        cbTYPE->AddItemValue(caption, code);
}

void TFrmTOVRIN_PLUS_Edit::RadioButton2Click(QObject* /*Sender*/) {
    // Without two versions from LoadRecord there is nothing to switch.
    if (!FOriginalData)
        return;
    // The filter is set anew on each click, as LoadRecord leaves it on the current version. A
    // review sends only the record id and the stamp, so the version on display does not alter what
    // is passed.
    FOriginalData->SetFilter(QString::fromLatin1(RadioButton2->Checked() ? kPendingVersionFilter
                                                                         : kCurrentVersionFilter));
    LoadControls(*FOriginalData, boundControls(), boundFields());
}

// ---- OK and saving -------------------------------------------------------------------------

void TFrmTOVRIN_PLUS_Edit::BBtnOKClick(QObject* /*Sender*/) {
    // The fund code and the per-unit amount are not among the required fields.
    if (!CheckRequired({cbbztbh, cbTYPE, edtQyfe, edtQyje}))
        return;
    // Only an earlier ex-date is refused; the same day for both passes.
    if (dtpCQRQ->GetDate() < dtpDjrq->GetDate()) {
        qz::qzMsgBox(QStringLiteral("除权日期不能早于登记日期"), QStringLiteral("提示"),
                     kInformation);
        dtpCQRQ->setFocus();
        return;
    }
    // A negative code keeps the dialog open with the input intact, so the operator can correct it
    // and press OK again. Zero counts as success.
    if (SaveRecord() >= 0)
        SetModalResult(vcl::mrOk);
}

int TFrmTOVRIN_PLUS_Edit::SaveRecord() {
    QString document;
    switch (FMode) {
    case emNew: {
        BuildSaveParams(document);
        const ServiceResult result = CallService(Service::Add, document);
        // The id is taken over only on success, so a failed add leaves the editor without a new id
        // and a second attempt is again an add.
        if (result.succeeded())
            FRecordID = result.code;
        return result.code;
    }
    case emEdit:
        BuildSaveParams(document);
        return CallService(Service::Edit, document).code;
    case emVerify:
        // The stamp tells the server which pending version the reviewer saw, so that a change
        // made meanwhile is not passed unseen.
        return CallService(Service::Verify, ReviewParams(FRecordID, FPendingStamp)).code;
    case emView:
        break;
    }
    // View mode saves nothing, and the negative answer keeps BBtnOKClick from reporting OK.
    return -1;
}

void TFrmTOVRIN_PLUS_Edit::BuildSaveParams(QString& Document) {
    RecordValues values;
    values.ztbh = cbbztbh->ValueText();
    values.type = cbTYPE->GetValue();
    values.cqrq = dtpCQRQ->GetDate();
    values.djrq = dtpDjrq->GetDate();
    values.fundcode = cbJJDM->GetValue();
    // The exact digits: an amount the operator did not touch goes back as it was loaded.
    values.dwsqje = edtDWSQJE->ExactValue();
    values.qyfe = edtQyfe->ExactValue();
    values.qyje = edtQyje->ExactValue();
    // The review switch goes along with the values, the same one that LoadRecord used for its
    // request.
    Document = SaveParams(FRecordID, values, FReviewOn);
}

} // namespace tovrin
