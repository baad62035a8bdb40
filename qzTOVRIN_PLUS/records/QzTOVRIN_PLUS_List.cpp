/*
 * Feeds a grid with performance-fee records and turns the list's actions into service calls or
 * editor dialogs. The constructor wires the handlers, and the parameter function set through
 * SetParamProc supplies the document that loading, adding and exporting start from. Adding,
 * editing, viewing and the review of one record go to the editor's opening functions. Deletion,
 * withdrawal and batch review share runBatch, which takes its keys from the owner's
 * MultiSelectAction, asks the user, and sends one call per record. Reviews and withdrawals also
 * carry the stamps held in the loaded rows, so they act on the versions that were listed.
 */
#include "QzTOVRIN_PLUS_List.h"

#include "Psadodb.h"
#include "QzTOVRIN_PLUS_Edit.h"
#include "QzTOVRIN_PLUS_Messages.h"
#include "Qzexportutils.h"
#include "Qzwinutils.h"
#include "Qzxmloperate.h"
#include "data/TCustomADODataSet.h"
#include "data/TField.h"
#include "host/qzPubUtils.h"

namespace tovrin {

namespace {

// The question boxes of the batches: OK and Cancel, a question mark, Cancel the default.
constexpr int kQuestionFlags = 289;

// The wording and service of one batch kind. An empty singleText does more than skip a question:
// it sends runBatch down the path that opens the editor.
struct BatchTexts {
    const char* action;
    Service service;
    QString batchText; // with %1 for the number of rows
    QString batchCaption;
    QString singleText; // empty: no question (a single review opens the editor)
    QString singleCaption;
};

// The index is the numeric value of Batch, so the rows below must stay in the order Delete,
// Verify, Undo. A new batch kind needs its row at the matching position.
const BatchTexts& textsOf(int batch) {
    static const BatchTexts texts[] = {
        {"delete", Service::Delete,
         QStringLiteral("当前选择的记录有%1条可删除，请确认是否批量删除？"),
         QStringLiteral("批量删除"), QStringLiteral("请确认是否删除当前所选的记录？"),
         QStringLiteral("确认删除")},
        {"verify", Service::Verify,
         QStringLiteral("当前选择的记录有%1条可复核，请确认是否批量复核通过？"),
         QStringLiteral("批量复核"), QString(), QString()},
        {"undo", Service::Undo,
         QStringLiteral("当前选择的记录有%1条可撤回修改，请确认是否批量撤销？"),
         QStringLiteral("批量撤回"), QStringLiteral("请确认是否撤回修改当前所选的记录？"),
         QStringLiteral("撤回修改")},
    };
    return texts[batch];
}

// A field that is absent from the loaded rows, or is not numeric, is passed over, so a result
// without one of the amounts still loads.
void setDisplayFormat(vcl::TDataSet& dataSet, const char* field, const QString& format) {
    if (auto* numeric =
            dynamic_cast<vcl::TNumericField*>(dataSet.FindField(QString::fromLatin1(field))))
        numeric->SetDisplayFormat(format);
}

} // namespace

TFramTOVRIN_PLUS_List::TFramTOVRIN_PLUS_List(QWidget* owner) : TBaseListFrame(owner) {
    ADODataSet1 = new vcl::TADODataSet(this);
    ADODataSet1->setObjectName(QStringLiteral("ADODataSet1"));
    dsData->SetDataSet(ADODataSet1);
    actExcel = new vcl::TAction(this);
    actExcel->setObjectName(QStringLiteral("actExcel"));
    actExcel->SetCaption(QStringLiteral("导出"));
    actExcel->SetActionList(ActionList1);
    actExcel->OnExecute = vcl::TNotifyEvent(this, &TFramTOVRIN_PLUS_List::actExcelExecute);
    actPrint = new vcl::TAction(this);
    actPrint->setObjectName(QStringLiteral("actPrint"));
    actPrint->SetCaption(QStringLiteral("打印"));
    actPrint->SetActionList(ActionList1);
    // This list offers no find, and its menu shows its captions as they are.
    acUndo->SetCaption(QStringLiteral("撤回"));
    acFind->SetVisible(false);
    acFind->SetShortCut({});
    PopupMenu1->SetAutoHotkeys(vcl::maManual);
    // Keys for the actions that have none, so that every job of the list works without a
    // mouse. Edit's F2 sits on the action too, not only on the menu item, so that it works
    // wherever the focus is in the window; a text field keeps its own Ctrl+Z.
    acEdit->SetShortCut(Qt::Key_F2);
    acVerify->SetShortCut(Qt::Key_F9);
    acUndo->SetShortCut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    actExcel->SetShortCut(QKeySequence(Qt::CTRL | Qt::Key_E));
    acClose->SetShortCut(QKeySequence(Qt::CTRL | Qt::Key_F4));

    ADODataSet1->SetEnableBCD(false);
    SetupColumns();
    SetLookField(QStringLiteral("L_ID"));
    OnRefresh = listframe::TRefreshEvent(this, &TFramTOVRIN_PLUS_List::LoadList);
    SetOnOpenNode(listframe::TEditNodeEvent(this, &TFramTOVRIN_PLUS_List::ShowRecord));
    OnAddNode = listframe::TAddNodeEvent(this, &TFramTOVRIN_PLUS_List::AddRecord);
    OnEditNode = listframe::TEditNodeEvent(this, &TFramTOVRIN_PLUS_List::EditRecord);
    OnDelNode = listframe::TEditNodeEvent(this, &TFramTOVRIN_PLUS_List::DeleteRecords);
    OnVerifyNode = listframe::TEditNodeEvent(this, &TFramTOVRIN_PLUS_List::VerifyRecords);
    OnUndoNode = listframe::TEditNodeEvent(this, &TFramTOVRIN_PLUS_List::UndoRecords);
    SetSortEnabled(true);
}

// The context is kept as a bare pointer and handed back on each call of the function, so it must
// stay valid for as long as the frame can load, add or export.
void TFramTOVRIN_PLUS_List::SetParamProc(TParamProc paramProc, void* paramContext) {
    FParamProc = paramProc;
    FParamContext = paramContext;
}

void TFramTOVRIN_PLUS_List::SetupColumns() {
    struct Column {
        const char* field;
        const char* spec;
    };
    static const Column columns[] = {
        {"L_ZTBH", "width=200;title=账套;align=left"},
        {"L_TYPE", "width=80;title=权益类型;align=center"},
        {"D_DJRQ", "width=80;title=登记日;align=center"},
        {"D_CQRQ", "width=80;title=除权日;align=center"},
        {"vc_fundname", "width=160;title=基金代码;align=left"},
        {"EN_DWSQJE", "width=120;title=单位业绩报酬金额;align=right"},
        {"en_qyfe", "width=120;title=权益份额;align=right"},
        {"en_qyje", "width=120;title=权益金额;align=right"},
        {"vc_llr", "width=80;title=修改人;align=left"},
    };
    for (const Column& column : columns) {
        vcl::TColumnEh* added = FindColumn(QString::fromLatin1(column.field), true);
        ApplyColumnSpec(added, QString::fromUtf8(column.spec));
    }
    // The columns are found again by field name, so these names must match the table above.
    vcl::TColumnEh* book = FindColumn(QStringLiteral("L_ZTBH"), false);
    FillDictionary("用户账套", &book->KeyList(), &book->PickList(), true);
    vcl::TColumnEh* type = FindColumn(QStringLiteral("L_TYPE"), false);
    // Keys and texts pair up by position: a stored 0 shows as 分红 and a stored 2 as 业绩报酬. Both
    // lists must change together.
    type->KeyList().Assign({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    type->PickList().Assign(
        {QStringLiteral("分红"), QStringLiteral("拆分"), QStringLiteral("业绩报酬")});
    vcl::TColumnEh* maker = FindColumn(QStringLiteral("vc_llr"), false);
    FillDictionary("用户列表", &maker->KeyList(), &maker->PickList());
}

// An unset function and one that answers false give the same empty result, on which the callers
// stop without a message.
std::optional<QString> TFramTOVRIN_PLUS_List::listParams() const {
    if (!FParamProc)
        return std::nullopt;
    QString params;
    if (!FParamProc(FParamContext, params))
        return std::nullopt;
    return params;
}

// When the owner declines, dataSet is left as the caller passed it. When the service fails or
// returns no record set, ADODataSet1 is still handed back, with the rows it held before.
void TFramTOVRIN_PLUS_List::LoadList(vcl::TDataSet*& dataSet) {
    const std::optional<QString> params = listParams();
    if (!params)
        return;
    const ServiceResult result = CallService(Service::List, *params);
    if (result.succeeded()) {
        if (ado::RecordsetPtr rows = ResultRecordset(result)) {
            ADODataSet1->SetRecordset(rows);
            // The formats are set after the rows because they belong to fields looked up in the
            // loaded data set. A unit amount of 1.5 shows as 1.5000, with up to nine decimals when
            // it has them; a share count of 1234.5 shows as 1,234.50.
            setDisplayFormat(*ADODataSet1, "EN_DWSQJE",
                             QStringLiteral("0.0000#####;-,0.0000#####"));
            setDisplayFormat(*ADODataSet1, "en_qyfe", QStringLiteral(",##0.00"));
            setDisplayFormat(*ADODataSet1, "en_qyje", QStringLiteral(",##0.00"));
        }
    }
    dataSet = ADODataSet1;
}

bool TFramTOVRIN_PLUS_List::ShowRecord(const QVariant& nodeId) {
    return OpenEditorView(nodeId);
}

// With a FundID of "12,15" the comma is found at index 2 and the text is cut to "12"; a FundID
// without a comma is passed on whole.
bool TFramTOVRIN_PLUS_List::AddRecord(QVariant& nodeId) {
    const std::optional<QString> params = listParams();
    if (!params)
        return false;
    QString fundId =
        qz::TXMLOperator(*params).GetElementAttr(QString(), QStringLiteral("FundID")).toString();
    // A list of several account sets adds to the first of them.
    if (const qsizetype comma = fundId.indexOf(u','); comma >= 0)
        fundId.truncate(comma);
    return OpenEditorNew(fundId, nodeId);
}

bool TFramTOVRIN_PLUS_List::EditRecord(const QVariant& nodeId) {
    return OpenEditorEdit(nodeId);
}

// The node passed in is ignored here and in the two handlers below: the records come from the
// owner's selection, which runBatch asks for.
bool TFramTOVRIN_PLUS_List::DeleteRecords(const QVariant&) {
    return runBatch(Batch::Delete);
}
bool TFramTOVRIN_PLUS_List::VerifyRecords(const QVariant&) {
    return runBatch(Batch::Verify);
}
bool TFramTOVRIN_PLUS_List::UndoRecords(const QVariant&) {
    return runBatch(Batch::Undo);
}

void TFramTOVRIN_PLUS_List::actExcelExecute(QObject*) {
    const std::optional<QString> params = listParams();
    if (!params)
        return;
    const QString fundId =
        qz::TXMLOperator(*params).GetElementAttr(QString(), QStringLiteral("FundID")).toString();
    QString bookName;
    // The name serves only the file name. If the call fails or finds no row, bookName stays empty
    // and the export goes on under the title alone.
    const ServiceResult named = CallService(Service::AccountSetName, AccountSetNameParams(fundId));
    if (named.succeeded()) {
        const ado::RecordsetPtr rows = ResultRecordset(named);
        if (rows && rows->RecordCount() > 0)
            bookName = rows->ValueAt(1, rows->FieldIndex(QStringLiteral("vc_name"))).toString();
    }
    const QString title = QStringLiteral("单位业绩报酬");
    qz::TRepExportExcel exporter(this);
    exporter.SetSource(DBGridEh1);
    exporter.SetFileName(bookName.isEmpty() ? title : title + u'_' + fundId + u'_' + bookName);
    exporter.SetTitle(title);
    exporter.SetShowTitle(true);
    exporter.SetAskFileName(true);
    exporter.Execute();
}

// Answers an empty list when no rows are loaded or they lack the stamp field; otherwise one entry
// per key.
QStringList TFramTOVRIN_PLUS_List::listedStamps(const QVariantList& keys) const {
    QStringList stamps;
    const ado::RecordsetPtr rows = ADODataSet1->Active() ? ADODataSet1->Recordset() : nullptr;
    if (!rows || rows->FieldIndex(QString::fromLatin1(kStampField)) < 0)
        return stamps;
    // The search runs on a read-only clone indexed by L_ID, not on the record set behind the grid.
    qz::TpsADOData finder;
    finder.SetIndexFields(QStringLiteral("L_ID"));
    finder.SetRecordset(rows->Clone(ado::adLockReadOnly));
    // A key that is not found still adds an empty entry; leaving it out would shift the later
    // stamps onto the wrong records.
    for (const QVariant& key : keys)
        stamps << (finder.Locate(key)
                       ? finder.GetFieldValue(QString::fromLatin1(kStampField)).toString()
                       : QString());
    return stamps;
}

// Answers false when no owner handler is set, nothing is selected or the user cancels.
bool TFramTOVRIN_PLUS_List::runBatch(Batch batch) {
    if (!MultiSelectAction)
        return false;
    const BatchTexts& texts = textsOf(static_cast<int>(batch));
    QVariant selects;
    MultiSelectAction(this, selects, QString::fromLatin1(texts.action));
    const QVariantList answer = selects.toList();
    if (selects.isNull() || answer.isEmpty())
        return false;
    // The answer holds the count first and then the keys: 3, 11, 12, 15 means three records, and
    // mid(1, 3) below takes 11, 12 and 15.
    const int count = answer.first().toInt();
    // One qualifying record gets the single-record treatment even when multiple selection is on.
    const bool batchMode = MultiSelect() && count != 1;

    if (batchMode) {
        if (qz::qzMsgBox(texts.batchText.arg(count), texts.batchCaption, kQuestionFlags) != 1)
            return false;
    } else if (!texts.singleText.isEmpty()) {
        if (qz::qzMsgBox(texts.singleText, texts.singleCaption, kQuestionFlags) != 1)
            return false;
    } else {
        // A single review is sent by the record editor, on the record made current here.
        ADODataSet1->Locate(QStringLiteral("L_ID"), answer.value(1), {});
        // The editor is given the current row's key, so the Locate above must come first. This
        // path returns before any batch call; the editor sends the review itself.
        return OpenEditorVerify(GetCurrentNodeID());
    }

    const QVariantList keys = answer.mid(1, count);
    // Only a deletion carries the review setting; the other services get no value.
    const std::optional<bool> verify =
        batch == Batch::Delete ? std::optional<bool>(VerifyEnabled()) : std::nullopt;
    RecordBatch calls(texts.service, verify);
    const int succeeded =
        batch == Batch::Delete ? calls.Run(keys) : calls.Run(keys, listedStamps(keys));
    // One success is enough. If the third of five calls fails, the run stops with 2, and the
    // answer is true because two records have already changed.
    return succeeded > 0;
}

} // namespace tovrin
