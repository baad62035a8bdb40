/*
 * Shows a data set in a grid and wires add, open, edit, delete, review, refresh and find actions
 * to handlers that the owner attaches. A node ID, the value or list of values of the look fields,
 * identifies a row: actions pass it to their handler, and a true answer from an add, edit, delete
 * or review handler leads to RefreshList. That reloads through OnRefresh, restores the sort,
 * chooses how keys are read, prunes the picked keys and only then puts the cursor back. Picked
 * rows live as node IDs in m_selection, which exists only while multi-select is on and which
 * painting, mouse, keyboard and actions share. Find opens a TSelectForm and deletes from the data
 * set the rows that fail its conditions.
 */
#include "Base_ListFrame.h"

#include "BaseListFrame_Select.h"
#include "ColumnSpec.h"
#include "FindConditions.h"
#include "Psadodb.h"
#include "Qzdateutils.h"
#include "Qzwaitform.h"
#include "TVariantList.h"
#include "controls/TqzComboBoxValue.h"
#include "controls/TqzfDateTimePicker.h"
#include "data/ActiveRowScope.h"
#include "data/Recordset.h"
#include "data/TCustomADODataSet.h"
#include "data/TDataSet.h"
#include "data/TDataSource.h"
#include "data/TField.h"
#include "host/qzPubUtils.h"
#include "resources/ModuleImages.h"
#include "ui/TAlign.h"
#include "ui/TCursorGuard.h"
#include "ui/TForm.h"
#include "ui/controls/TCurrencyEdit.h"
#include "ui/controls/TEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QLocale>
#include <QScopeGuard>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace listframe {

namespace {

/// Notifications of the data set `dataSet` are held back for as long as it lives.
class ControlsDisabled {
public:
    // Null is accepted and makes the guard do nothing, which is how RefreshList passes a data set
    // that is absent or closed. The data set is borrowed and has to outlive the guard, because the
    // destructor calls it again.
    explicit ControlsDisabled(vcl::TDataSet* dataSet) : m_dataSet(dataSet) {
        if (m_dataSet)
            m_dataSet->DisableControls();
    }
    ~ControlsDisabled() {
        if (m_dataSet)
            m_dataSet->EnableControls();
    }
    // A copy would run the destructor a second time and call EnableControls more often than
    // DisableControls, so copying is ruled out.
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    vcl::TDataSet* m_dataSet;
};

bool isOpenWithRows(const vcl::TDataSet* dataSet) {
    // The order matters: a null pointer is never followed, and IsEmpty is asked only of an open
    // data set.
    return dataSet && dataSet->Active() && !dataSet->IsEmpty();
}

} // namespace

// --- construction ---

TBaseListFrame::TBaseListFrame(QObject* owner) : vcl::TFrame(owner) {
    // The components have to exist first, because the loop below walks the actions that newAction
    // put into ActionList1.
    createComponents();
    // Every action without a hint of its own shows its caption as hint.
    for (vcl::TAction* action : ActionList1->Actions())
        if (action->Hint().isEmpty())
            action->SetHint(action->Caption());
}

TBaseListFrame::~TBaseListFrame() = default;

int TBaseListFrame::SelectionCount() const {
    // m_selection doubles as the multi-select switch: it is null while the mode is off, which is a
    // different state from an empty list, and nodeIdForRuleB treats the two differently.
    return m_selection ? m_selection->Count() : 0;
}

void TBaseListFrame::createComponents() {
    resize(557, 343);
    QFont frameFont(QStringLiteral("宋体"));
    frameFont.setPixelSize(13);
    setFont(frameFont);

    dsData = new vcl::TDataSource(this);
    dsData->setObjectName(QStringLiteral("dsData"));
    ImageList = new vcl::TImageList(this);
    ImageList->setObjectName(QStringLiteral("ImageList"));
    tovrin::LoadToolImages(*ImageList);
    // Actions come before the popup menu because newItem ties menu items to them, and the menu
    // comes before the grid, which receives it below.
    createActions();
    createPopupMenu();

    DBGridEh1 = new vcl::TDBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    vcl::SetAlign(DBGridEh1, vcl::alClient);
    DBGridEh1->SetDataSource(dsData);
    DBGridEh1->SetPopupMenu(PopupMenu1);
    DBGridEh1->SetReadOnly(true);
    // Later code reads these flags back: GridListDblClick uses dgTitles to find the first data
    // row, and GridMouseDown uses dgIndicator to turn a cell position into a column index.
    DBGridEh1->SetOptions(vcl::dgTitles | vcl::dgIndicator | vcl::dgColumnResize | vcl::dgColLines |
                          vcl::dgRowLines | vcl::dgTabs | vcl::dgConfirmDelete |
                          vcl::dgCancelOnExit);
    DBGridEh1->SetOptionsEh(vcl::dghFixed3D | vcl::dghHighlightFocus | vcl::dghClearSelection |
                            vcl::dghRowHighlight);
    DBGridEh1->OnDblClick = vcl::TNotifyEvent(this, &TBaseListFrame::GridListDblClick);
    DBGridEh1->OnKeyDown = vcl::TKeyEvent(this, &TBaseListFrame::DBGridEh1KeyDown);
    DBGridEh1->OnGetCellParams =
        vcl::TGetCellEhParamsEvent(this, &TBaseListFrame::DBGridEh1GetCellParams);
    DBGridEh1->OnDrawColumnCell =
        vcl::TDrawColumnEhCellEvent(this, &TBaseListFrame::DBGridEh1DrawColumnCell);
}

vcl::TAction* TBaseListFrame::newAction(const char* name, const QString& caption, int imageIndex,
                                        const QKeySequence& shortCut,
                                        void (TBaseListFrame::*execute)(QObject*),
                                        void (TBaseListFrame::*updateHandler)(QObject*)) {
    auto* action = new vcl::TAction(this);
    action->setObjectName(QString::fromLatin1(name));
    action->SetCaption(caption);
    action->SetImageIndex(imageIndex);
    action->SetShortCut(shortCut);
    action->OnExecute = vcl::TNotifyEvent(this, execute);
    // An action without an update handler keeps the enabled state it was last given; those with
    // one have it worked out again from the data set and the picks.
    if (updateHandler)
        action->OnUpdate = vcl::TNotifyEvent(this, updateHandler);
    action->SetActionList(ActionList1);
    return action;
}

void TBaseListFrame::createActions() {
    ActionList1 = new vcl::TActionList(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    acAdd = newAction("acAdd", QStringLiteral("新建"), 15, Qt::Key_Insert,
                      &TBaseListFrame::acAddExecute);
    acOpen = newAction("acOpen", QStringLiteral("查看"), 17, Qt::Key_Return,
                       &TBaseListFrame::acOpenExecute, &TBaseListFrame::acSelectUpdate);
    // Opening stays hidden until SetOnOpenNode receives a handler, which also shows the separator
    // Nac_Sep1.
    acOpen->SetVisible(false);
    acEdit = newAction("acEdit", QStringLiteral("编辑"), 8, {}, &TBaseListFrame::acEditExecute,
                       &TBaseListFrame::acSelectUpdate);
    acDel = newAction("acDel", QStringLiteral("删除"), 0, Qt::Key_Delete,
                      &TBaseListFrame::acDelExecute, &TBaseListFrame::acSelectUpdate);
    acUndo = newAction("acUndo", QStringLiteral("撤销"), 0, {}, &TBaseListFrame::acUndoExecute);
    acVerify =
        newAction("acVerify", QStringLiteral("复核"), 1, {}, &TBaseListFrame::acVerifyExecute);
    acUnVerify = newAction("acUnVerify", QStringLiteral("取消复核"), 2, {},
                           &TBaseListFrame::acUnVerifyExecute);
    // The review actions start disabled and hidden. applyVerifyActions and SetVerifyModes later
    // change their visibility only, not their enabled state.
    for (vcl::TAction* review : {acUndo, acVerify, acUnVerify}) {
        review->SetEnabled(false);
        review->SetVisible(false);
    }
    acRefresh = newAction("acRefresh", QStringLiteral("刷新"), 20, Qt::Key_F5,
                          &TBaseListFrame::acRefreshExecute);
    acFind = newAction("acFind", QStringLiteral("查找"), 17, QKeySequence(Qt::CTRL | Qt::Key_F),
                       &TBaseListFrame::acFindExecute, &TBaseListFrame::acFindUpdate);
    acClose = newAction("acClose", QStringLiteral("关闭"), 3, {}, &TBaseListFrame::acCloseExecute);
}

vcl::TMenuItem* TBaseListFrame::newItem(const char* name, vcl::TAction* action,
                                        const QString& caption) {
    auto* item = new vcl::TMenuItem(PopupMenu1);
    item->setObjectName(QString::fromLatin1(name));
    if (action)
        item->SetAction(action);
    // The caption is set after the action so that it replaces the one the action brings: NacUndo
    // reads 撤回 although acUndo is captioned 撤销. A caption of "-" makes a separator line.
    if (!caption.isEmpty())
        item->SetCaption(caption);
    PopupMenu1->Items()->Add(item);
    return item;
}

void TBaseListFrame::createPopupMenu() {
    PopupMenu1 = new vcl::TPopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->SetImages(ImageList);
    // Items are appended as they are made, so the order of these calls is the order of the menu.
    NacOpen = newItem("NacOpen", acOpen);
    NacOpen->SetDefault(true);
    NacVerify = newItem("NacVerify", acVerify);
    Nac_Sep1 = newItem("Nac_Sep1", nullptr, QStringLiteral("-"));
    Nac_Sep1->SetVisible(false);
    NacAdd = newItem("NacAdd", acAdd);
    NacEdit = newItem("NacEdit", acEdit);
    // F2 belongs to the menu item alone; acEdit itself is created without a shortcut.
    NacEdit->SetShortCut(Qt::Key_F2);
    NacDel = newItem("NacDel", acDel);
    NacUndo = newItem("NacUndo", acUndo, QStringLiteral("撤回"));
    Nac_SepCheck = newItem("Nac_SepCheck", nullptr, QStringLiteral("-"));
    NacUnVerify = newItem("NacUnVerify", acUnVerify);
    Nac_Sep2 = newItem("Nac_Sep2", nullptr, QStringLiteral("-"));
    NacRefresh = newItem("NacRefresh", acRefresh);
    NacFind = newItem("NacFind", acFind);
}

// --- published properties ---

void TBaseListFrame::SetLookField(const QString& lookField) {
    if (lookField == m_lookField)
        return;
    m_lookField = lookField.trimmed();
    if (m_lookField.isEmpty())
        return; // the key fields stay as they were
    // Commas and bars become semicolons, and one separator is dropped at each end: ",ID|DATE;"
    // turns into "ID;DATE" with the key fields ID and DATE. The joined form goes to Locate, and
    // the split list gives the order of the values in a composite node ID.
    QString normalised = m_lookField;
    normalised.replace(u',', u';').replace(u'|', u';');
    if (normalised.startsWith(u';'))
        normalised.remove(0, 1);
    if (normalised.endsWith(u';'))
        normalised.chop(1);
    m_lookField = normalised;
    m_keyFields = normalised.isEmpty() ? QStringList() : normalised.split(u';');
}

bool TBaseListFrame::FindEnabled() const {
    // No separate flag is kept: find counts as enabled while acFind still carries a handler of
    // this frame. Clearing the handler therefore also makes acFindUpdate disable the action.
    return acFind->OnExecute.belongsTo(this);
}

void TBaseListFrame::SetFindEnabled(bool enabled) {
    if (enabled == FindEnabled())
        return;
    if (enabled)
        acFind->OnExecute = vcl::TNotifyEvent(this, &TBaseListFrame::acFindExecute);
    else
        acFind->OnExecute.clear();
}

void TBaseListFrame::SetOnOpenNode(const TEditNodeEvent& handler) {
    m_onOpenNode = handler;
    if (!handler)
        return;
    acOpen->SetVisible(true);
    Nac_Sep1->SetVisible(true);
    NacOpen->SetDefault(true);
}

// --- the node ID ---

QVariant TBaseListFrame::GetCurrentNodeID() const {
    vcl::TDataSet* dataSet = dsData->DataSet();
    // Null stands for "no row": no data set, a closed or empty one, or no look field yet. Callers
    // such as runNodeEvent and RefreshList test for it.
    if (!isOpenWithRows(dataSet) || m_lookField.isEmpty())
        return {};
    // chooseKeyPath sets the flag after a refresh. The cast is tested here because
    // keyValuesFromRecordset uses an unchecked static_cast and relies on it.
    if (m_keyViaRecordset && dynamic_cast<vcl::TCustomADODataSet*>(dataSet))
        return keyValuesFromRecordset(*dataSet);
    return keyValuesFromDataSet(*dataSet);
}

QVariant TBaseListFrame::keyValuesFromDataSet(vcl::TDataSet& dataSet) const {
    // A single key gives the bare value, several give a list in the order of m_keyFields. Locate
    // in the refresh and the comparisons in m_selection get the ID in that same shape, so both
    // readers must build it alike.
    if (m_keyFields.size() <= 1)
        return dataSet.FieldByName(m_lookField)->Value();
    QVariantList values;
    for (const QString& field : m_keyFields)
        values.append(dataSet.FieldByName(field)->Value());
    return values;
}

// Keys with many decimals or in hidden columns are read from the record set itself, which
// holds them exactly as the server sent them.
QVariant TBaseListFrame::keyValuesFromRecordset(vcl::TDataSet& dataSet) const {
    auto& adoDataSet = static_cast<vcl::TCustomADODataSet&>(dataSet);
    // A clone has a cursor of its own, so positioning it leaves the list's row alone. One is made
    // per call, and painting asks for keys too, which is why this path is taken only when
    // chooseKeyPath requires it.
    const ado::RecordsetPtr copy = adoDataSet.Recordset()->Clone(ado::adLockReadOnly);
    // An ADO clone does not take over the filter. Without it the record number below would count
    // rows that the list does not show and land on the wrong one.
    copy->SetFilter(adoDataSet.Recordset()->Filter());
    // The copy is ordered as the list is, so that the list's record number names the same
    // row in it: a copy in storage order would hand out another row's key.
    copy->SetSort(adoDataSet.Recordset()->Sort());
    copy->SetAbsolutePosition(dataSet.RecNo());
    if (m_keyFields.size() <= 1)
        return qz::TpsADOData::GetFieldValue(*copy, m_lookField);
    QVariantList values;
    for (const QString& field : m_keyFields)
        values.append(qz::TpsADOData::GetFieldValue(*copy, field));
    return values;
}

void TBaseListFrame::chooseKeyPath(vcl::TDataSet& dataSet) {
    // The flag is reset first, so a data set that is not ADO, or has no record set, falls back to
    // reading its fields.
    m_keyViaRecordset = false;
    auto* adoDataSet = dynamic_cast<vcl::TCustomADODataSet*>(&dataSet);
    if (!adoDataSet || !adoDataSet->Recordset())
        return;
    const ado::Recordset& recordset = *adoDataSet->Recordset();
    // The limit lets four decimals through: a numeric(18,4) key is read from the field, a
    // numeric(18,6) key from the record set. A name the record set lacks counts as no match.
    const auto scaleAbove4 = [&](const QString& name) {
        const int index = recordset.FieldIndex(name);
        return index >= 0 && recordset.Field(index).numericScale > 4;
    };
    const vcl::TFieldDefs& defs = dataSet.FieldDefs();
    // With no look field yet, the first field is examined, because positionAfterRefresh adopts
    // that very field as the look field later in the same refresh.
    if (m_lookField.isEmpty()) {
        m_keyViaRecordset =
            defs.Count() > 0 && defs[0].DataType() == vcl::ftBCD && scaleAbove4(defs[0].Name());
        return;
    }
    // One field that needs the record set is enough to send the whole key through it, so the
    // values of a composite key all come from one source. Fields without a definition are skipped.
    for (const QString& field : m_keyFields) {
        const int index = defs.IndexOf(field);
        if (index < 0)
            continue;
        const vcl::TFieldDef& def = defs[index];
        const bool exactWithManyPlaces = def.DataType() == vcl::ftBCD && scaleAbove4(field);
        const bool hidden =
            def.DataType() != vcl::ftBCD && def.Attributes().testFlag(vcl::faHiddenCol);
        if (exactWithManyPlaces || hidden) {
            m_keyViaRecordset = true;
            return;
        }
    }
}

// --- the refresh cycle ---

void TBaseListFrame::RefreshList(QVariant nodeId) {
    if (!OnRefresh)
        return;
    vcl::TDataSet* dataSet = dsData->DataSet();
    // Controls are enabled again and the cursor restored on every way out, errors included.
    const ControlsDisabled disabled(dataSet && dataSet->Active() ? dataSet : nullptr);
    const vcl::TCursorGuard hourGlass;

    // A position is remembered only when the caller names a node. After a delete that node is
    // gone, and the old record number keeps the cursor near the place; -1 means there is no such
    // position.
    int fallback = -1;
    if (nodeId.isNull())
        nodeId = GetCurrentNodeID();
    else if (dataSet && dataSet->Active())
        fallback = dataSet->RecNo();

    auto* adoBefore = dynamic_cast<vcl::TCustomADODataSet*>(dataSet);
    if (m_sortEnabled && adoBefore) {
        // The sort is read before the handler runs, since reloading may lose it, and set again
        // before the cursor is placed. The cast is repeated afterwards because dataSet may point
        // to a different object by then.
        const QString sort = adoBefore->Sort();
        OnRefresh(dataSet);
        if (auto* adoAfter = dynamic_cast<vcl::TCustomADODataSet*>(dataSet);
            adoAfter && !sort.isEmpty())
            adoAfter->SetSort(sort);
    } else {
        OnRefresh(dataSet);
    }

    if (dsData->DataSet() != dataSet)
        dsData->SetDataSet(dataSet);
    // The field definitions may have changed with the reload, so the way keys are read is settled
    // before anything below asks for a node ID.
    if (dataSet && dataSet->Active())
        chooseKeyPath(*dataSet);
    // Pruning looks up each picked key with Locate and so moves the cursor. It has to come before
    // positionAfterRefresh, or the row restored there would be lost again.
    PruneSelection();
    if (dataSet && dataSet->Active())
        positionAfterRefresh(*dataSet, nodeId, fallback);
}

void TBaseListFrame::positionAfterRefresh(vcl::TDataSet& dataSet, const QVariant& nodeId,
                                          int fallback) {
    // On a first load without a look field, the first column's field becomes the key and the
    // cursor stays where the reload left it; no earlier node ID could have been read.
    if (m_lookField.isEmpty()) {
        if (dataSet.FieldCount() > 0)
            SetLookField(dataSet.Fields(0)->FieldName());
        return;
    }
    if (!nodeId.isNull() && !dataSet.IsEmpty() &&
        dataSet.Locate(m_lookField, nodeId, vcl::loCaseInsensitive))
        return;
    // The remembered number is cut to the new row count: after deleting row 10 of 10, nine rows
    // remain and the cursor goes to row 9. With no rows left the result is 0, and the check below
    // skips the move.
    if (fallback > 0 && fallback > dataSet.RecordCount())
        fallback = dataSet.RecordCount();
    if (dataSet.Active() && fallback > 0)
        dataSet.SetRecNo(fallback);
}

// --- actions ---

QVariant TBaseListFrame::nodeIdForRuleA() const {
    // Rule A, used by open and edit: the first picked row, or the cursor's row when nothing is
    // picked.
    if (m_selection && m_selection->Count() > 0)
        return m_selection->Get(0);
    return GetCurrentNodeID();
}

QVariant TBaseListFrame::nodeIdForRuleB() const {
    // Rule B, used by delete and the review actions, is stricter: while multi-select is on only a
    // picked row counts, and with no picks the answer is null, so the cursor's row is not acted on
    // by accident.
    if (m_selection)
        return m_selection->Count() > 0 ? m_selection->Get(0) : QVariant();
    return GetCurrentNodeID();
}

void TBaseListFrame::runNodeEvent(const TEditNodeEvent& event, const QVariant& nodeId) {
    if (!event || nodeId.isNull())
        return;
    // A false answer from the handler means no reload. The same ID goes to RefreshList, which
    // returns to that row or, if it has gone, to its former position.
    if (event(nodeId))
        RefreshList(nodeId);
}

void TBaseListFrame::acAddExecute(QObject*) {
    if (!OnAddNode)
        return;
    QVariant nodeId;
    // The handler can hand back the new row's ID through nodeId so that the refreshed list stands
    // on it. If it stays null, RefreshList keeps the row that was current.
    if (OnAddNode(nodeId))
        RefreshList(nodeId);
}

void TBaseListFrame::acOpenExecute(QObject*) {
    const QVariant nodeId = nodeIdForRuleA();
    // Opening does not refresh the list, whatever the handler answers.
    if (m_onOpenNode && !nodeId.isNull())
        m_onOpenNode(nodeId);
}

void TBaseListFrame::acEditExecute(QObject*) {
    runNodeEvent(OnEditNode, nodeIdForRuleA());
}
void TBaseListFrame::acDelExecute(QObject*) {
    runNodeEvent(OnDelNode, nodeIdForRuleB());
}
void TBaseListFrame::acUndoExecute(QObject*) {
    runNodeEvent(OnUndoNode, nodeIdForRuleB());
}
void TBaseListFrame::acVerifyExecute(QObject*) {
    runNodeEvent(OnVerifyNode, nodeIdForRuleB());
}
void TBaseListFrame::acUnVerifyExecute(QObject*) {
    runNodeEvent(OnUnVerifyNode, nodeIdForRuleB());
}
void TBaseListFrame::acRefreshExecute(QObject*) {
    RefreshList();
}

void TBaseListFrame::acCloseExecute(QObject*) {
    // Without a parent, window() is the frame itself; the comparison keeps the action from closing
    // a frame that stands alone.
    if (QWidget* form = window(); form && form != this)
        form->close();
}

void TBaseListFrame::acSelectUpdate(QObject* sender) {
    auto* action = qobject_cast<vcl::TAction*>(sender);
    if (!action)
        return;
    // Enabled needs rows, an attached OnExecute and, in multi-select, at least one pick. The last
    // condition is also applied to open and edit, although rule A could fall back on the cursor's
    // row.
    action->SetEnabled(isOpenWithRows(dsData->DataSet()) && static_cast<bool>(action->OnExecute) &&
                       (!m_selection || m_selection->Count() > 0));
}

void TBaseListFrame::acFindUpdate(QObject* sender) {
    if (!qobject_cast<vcl::TAction*>(sender))
        return;
    acFind->SetEnabled(isOpenWithRows(dsData->DataSet()) && static_cast<bool>(acFind->OnExecute));
}

// --- the grid ---

void TBaseListFrame::triggerItem(vcl::TMenuItem* item, vcl::TAction* fallback) {
    // The menu item's own action or click handler goes first, so a double-click follows whatever
    // the item has been rewired to; the frame's action is used only when the item has neither.
    if (item->Action())
        item->Action()->Execute();
    else if (item->OnClick)
        item->OnClick(item);
    else
        fallback->Execute();
}

void TBaseListFrame::GridListDblClick(QObject*) {
    const QPoint at = DBGridEh1->mapFromGlobal(QCursor::pos());
    const vcl::TGridCoord cell = DBGridEh1->MouseCoord(at.x(), at.y());
    // With titles shown, row 0 is the title row and data starts at row 1, so double-clicks on
    // titles or outside the cells are ignored.
    const int firstDataRow = DBGridEh1->Options().testFlag(vcl::dgTitles) ? 1 : 0;
    if (cell.X < 0 || cell.Y < firstDataRow)
        return;
    if (NacEdit->Visible())
        triggerItem(NacEdit, acEdit);
    if (NacOpen->Visible())
        triggerItem(NacOpen, acOpen);
}

void TBaseListFrame::DBGridEh1KeyDown(QObject*, int& key, vcl::TShiftState shift) {
    if (key == Qt::Key_Space && m_selection) {
        pickBySpace(shift);
        // Setting the key to 0 consumes it, so the grid does not act on the space as well.
        key = 0;
        return;
    }
    if (!shift.testFlag(vcl::ssCtrl) || key != Qt::Key_C)
        return;
    const vcl::TField* field = DBGridEh1->SelectedField();
    if (!field)
        return;
    // What is copied is the column's display text, so a coded column gives what the user reads and
    // not the raw field value.
    if (const vcl::TColumnEh* column = FindColumn(field->FieldName(), true))
        QApplication::clipboard()->setText(column->DisplayText());
}

void TBaseListFrame::SetZOrder(bool topMost) {
    vcl::TFrame::SetZOrder(topMost);
    // Focus is taken only when the frame has come to the front and can actually receive it.
    if (topMost && isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus)
        setFocus();
}

// --- columns ---

vcl::TColumnEh* TBaseListFrame::FindColumn(const QString& fieldName, bool autoAdd) {
    vcl::TDBGridColumnsEh& columns = DBGridEh1->Columns();
    for (int i = 0; i < columns.Count(); ++i)
        if (columns[i]->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return columns[i];
    if (!autoAdd)
        return nullptr;
    // A column added on demand goes to the end; callers that need it elsewhere move it with
    // "Index=" in their column spec.
    vcl::TColumnEh* column = columns.Add();
    column->SetFieldName(fieldName);
    column->Title().SetAlignment(vcl::taCenter);
    return column;
}

void TBaseListFrame::ApplyColumnSpec(vcl::TColumnEh* column, const QString& spec) {
    // The qualification selects the free function. The bare name would find this method first.
    listframe::ApplyColumnSpec(column, spec);
}

// --- sorting by title ---

void TBaseListFrame::SetSortEnabled(bool enabled) {
    if (enabled == m_sortEnabled)
        return;
    m_sortEnabled = enabled;
    DBGridEh1->ColumnDefValues().Title.TitleButton = enabled;
    if (enabled)
        DBGridEh1->OnTitleBtnClick =
            vcl::TTitleEhClickEvent(this, &TBaseListFrame::GridTitleBtnClick);
    else
        DBGridEh1->OnTitleBtnClick.clear();
}

void TBaseListFrame::GridTitleBtnClick(QObject*, int, vcl::TColumnEh* column) {
    if (!column || !column->Field())
        return;
    // Sorting can move the cursor, so the node ID is read beforehand and looked up afterwards.
    // Columns without a field, such as _SerialNO and _Select, never get this far.
    const QVariant nodeId = GetCurrentNodeID();
    SortGridByField(DBGridEh1, column->FieldName());
    if (!nodeId.isNull())
        dsData->DataSet()->Locate(m_lookField, nodeId, vcl::loCaseInsensitive);
}

void SortGridByField(vcl::TDBGridEh* grid, const QString& fieldName) {
    if (!grid || fieldName.isEmpty())
        return;
    auto* source = grid->property("DataSource").value<vcl::TDataSource*>();
    auto* dataSet = dynamic_cast<vcl::TCustomADODataSet*>(source ? source->DataSet() : nullptr);
    if (!dataSet || !dataSet->Active())
        return;
    vcl::TDBGridColumnsEh& columns = grid->Columns();
    // The direction comes from the existing marks: none gives ASC, a mark on the clicked column is
    // flipped, and a mark on another column is carried over. Clicking A twice gives A ASC and then
    // A DESC; clicking B next gives B DESC.
    QString direction = QStringLiteral(" ASC");
    for (int i = 0; i < columns.Count(); ++i) {
        vcl::TSortMarkerEh marker = columns[i]->Title().SortMarker();
        if (marker == vcl::smNoneEh)
            continue;
        if (columns[i]->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            marker = marker == vcl::smUpEh ? vcl::smDownEh : vcl::smUpEh;
        direction = marker == vcl::smUpEh ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    }
    dataSet->SetSort(fieldName + direction);
    // The marks are rewritten on every column, so the next click finds only the field sorted now.
    for (int i = 0; i < columns.Count(); ++i) {
        const bool sorted = columns[i]->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0;
        columns[i]->Title().SetSortMarker(!sorted                 ? vcl::smNoneEh
                                          : direction == u" DESC" ? vcl::smDownEh
                                                                  : vcl::smUpEh);
    }
}

// --- the column menu ---

vcl::TMenuItem* FindMenuPath(vcl::TPopupMenu* menu, const QString& path, bool autoCreate,
                             const vcl::TNotifyEvent& onClick) {
    const QString trimmed = path.trimmed();
    if (!menu || trimmed.isEmpty())
        return nullptr;
    vcl::TMenuItem* item = menu->Items();
    // The path is followed one caption at a time: "显示|代码" leads to the item 代码 below 显示. An empty
    // part, as in "a||b", gives null, but items already created for the parts before it stay in
    // the menu.
    for (const QString& part : trimmed.split(u'|')) {
        if (part.isEmpty())
            return nullptr;
        vcl::TMenuItem* child = item->Find(part);
        if (!child && autoCreate) {
            child = new vcl::TMenuItem(menu);
            child->SetCaption(part);
            item->Add(child);
        }
        if (!child)
            return nullptr;
        item = child;
    }
    // The handler is assigned to the last item of the path even when that item already existed, so
    // passing an empty one clears it. Items on the way are left as they are.
    item->OnClick = onClick;
    return item;
}

void TBaseListFrame::SetColVisibility(bool visible) {
    if (visible == m_colVisibility)
        return;
    m_colVisibility = visible;
    vcl::TPopupMenu* menu = DBGridEh1->PopupMenu();
    const vcl::TNotifyEvent ours(this, &TBaseListFrame::GridPopupMenuPopup);
    if (visible) {
        // Saving our own handler as the previous one would make GridPopupMenuPopup call itself
        // without end, so a menu that is already hooked is left alone.
        if (!menu || menu->OnPopup == ours)
            return;
        m_savedOnPopup = menu->OnPopup;
        menu->OnPopup = ours;
        return;
    }
    if (menu)
        menu->OnPopup = m_savedOnPopup;
    // The submenu is hidden, not deleted, together with the separator line in front of it;
    // GridPopupMenuPopup shows both again when the feature returns.
    if (vcl::TMenuItem* show = FindMenuPath(menu, QStringLiteral("显示"), false, {})) {
        vcl::TMenuItem* parent = show->Parent();
        const int at = show->MenuIndex();
        if (parent && at > 0 && parent->Items(at - 1)->IsLine())
            parent->Items(at - 1)->SetVisible(false);
        show->SetVisible(false);
    }
}

void TBaseListFrame::GridPopupMenuPopup(QObject* sender) {
    // The menu's earlier popup handler runs first, so the column entries are built on the menu as
    // that handler leaves it.
    if (m_savedOnPopup)
        m_savedOnPopup(sender);
    if (!m_colVisibility)
        return;
    vcl::TPopupMenu* menu = DBGridEh1->PopupMenu();
    vcl::TMenuItem* show = FindMenuPath(menu, QStringLiteral("显示"), true, {});
    if (!show)
        return;
    show->SetVisible(true);
    vcl::TMenuItem* parent = show->Parent();
    const int at = show->MenuIndex();
    // A separator is needed only when something precedes the submenu. One already there is shown
    // again, so repeated openings do not pile up lines.
    if (parent && at > 0) {
        if (parent->Items(at - 1)->IsLine()) {
            parent->Items(at - 1)->SetVisible(true);
        } else {
            auto* separator = new vcl::TMenuItem(menu);
            separator->SetCaption(QStringLiteral("-"));
            menu->Items()->Insert(at, separator);
        }
    }
    const vcl::TNotifyEvent click(this, &TBaseListFrame::ColumnMenuItemClick);
    vcl::TDBGridColumnsEh& columns = DBGridEh1->Columns();
    for (int c = 0; c < columns.Count(); ++c) {
        // A bar in a column title acts as a path separator, so the title "金额|本币" appears as 本币 in
        // a submenu 金额.
        vcl::TMenuItem* item = FindMenuPath(
            menu, QStringLiteral("显示|") + columns[c]->Title().Caption(), true, click);
        if (!item)
            continue;
        // Tags and ticks are renewed at each opening because columns can be moved, added or hidden
        // in between. ColumnMenuItemClick still checks the range before using the tag as an index.
        item->SetTag(c);
        item->SetChecked(columns[c]->Visible());
    }
}

void TBaseListFrame::ColumnMenuItemClick(QObject* sender) {
    auto* item = qobject_cast<vcl::TMenuItem*>(sender);
    vcl::TDBGridColumnsEh& columns = DBGridEh1->Columns();
    if (!item || item->Tag() < 0 || item->Tag() >= columns.Count())
        return;
    const vcl::TPopupMenu* menu = item->GetParentMenu();
    // A popup menu can serve several controls, so the click counts only when the menu was opened
    // on this grid.
    if (!menu || menu->PopupComponent() != DBGridEh1)
        return;
    if (item->Checked()) {
        bool anotherVisible = false;
        for (int c = 0; c < columns.Count(); ++c)
            anotherVisible = anotherVisible || (c != item->Tag() && columns[c]->Visible());
        if (!anotherVisible)
            return; // the last visible column stays
    }
    columns[item->Tag()]->SetVisible(!item->Checked());
}

// --- selecting several rows ---

int TBaseListFrame::positionAfter(const QString& fieldName) const {
    // The answer is an insert position: with _SerialNO at index 0 the next column goes to 1. A
    // field that has no column gives 0, the front of the grid.
    const vcl::TDBGridColumnsEh& columns = DBGridEh1->Columns();
    for (int i = 0; i < columns.Count(); ++i)
        if (columns[i]->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

void TBaseListFrame::freeColumn(const QString& fieldName) {
    if (vcl::TColumnEh* column = FindColumn(fieldName, false))
        DBGridEh1->Columns().Delete(column->Index());
}

void TBaseListFrame::raiseFrozenCols() {
    // Each optional group of leading columns freezes one more column when it appears, and
    // lowerFrozenCols takes it back when it goes. The two calls have to stay paired, or the frozen
    // part drifts.
    if (DBGridEh1->FrozenCols() >= 0)
        DBGridEh1->SetFrozenCols(DBGridEh1->FrozenCols() + 1);
}

void TBaseListFrame::lowerFrozenCols() {
    if (DBGridEh1->FrozenCols() > 0)
        DBGridEh1->SetFrozenCols(DBGridEh1->FrozenCols() - 1);
}

void TBaseListFrame::SetMultiSelect(bool multiSelect) {
    if (multiSelect == MultiSelect())
        return;
    // Record numbers kept from the previous mode must not serve as the start of a range, so the
    // anchor is dropped in both directions.
    m_anchorRecNo = -1;
    if (multiSelect) {
        // From here on MultiSelect is on for the other methods. The list has to exist before the
        // current row is added at the end.
        m_selection = std::make_unique<qz::TVariantList>();
        vcl::TColumnEh* select = FindColumn(QStringLiteral("_Select"), true);
        ApplyColumnSpec(select, QStringLiteral("Width=30;Title=选择;Checkbox=true;Index=") +
                                    QString::number(positionAfter(QStringLiteral("_SerialNO"))));
        select->OnGetCellParams =
            vcl::TGetColCellParamsEventEh(this, &TBaseListFrame::SelectColumnGetCellParams);
        DBGridEh1->OnTitleClick = vcl::TDBGridEhClickEvent(this, &TBaseListFrame::GridTitleClick);
        DBGridEh1->OnMouseDown = vcl::TMouseEvent(this, &TBaseListFrame::GridMouseDown);
        DBGridEh1->OnKeyMove = vcl::TGridKeyMoveEvent(this, &TBaseListFrame::GridKeyMove);
        raiseFrozenCols();
        if (const QVariant current = GetCurrentNodeID(); !current.isNull())
            m_selection->Add(current);
        return;
    }
    m_selection.reset();
    // Only handlers that are still this frame's own are removed; one that somebody else attached
    // in the meantime stays.
    if (DBGridEh1->OnTitleClick.belongsTo(this))
        DBGridEh1->OnTitleClick.clear();
    if (DBGridEh1->OnMouseDown.belongsTo(this))
        DBGridEh1->OnMouseDown.clear();
    if (DBGridEh1->OnKeyMove.belongsTo(this))
        DBGridEh1->OnKeyMove.clear();
    freeColumn(QStringLiteral("_Select"));
    lowerFrozenCols();
}

void TBaseListFrame::SetbShowSerialNO(bool show) {
    if (show == m_showSerialNo)
        return;
    m_showSerialNo = show;
    m_anchorRecNo = -1;
    if (!show) {
        freeColumn(QStringLiteral("_SerialNO"));
        lowerFrozenCols();
        return;
    }
    vcl::TColumnEh* serial = FindColumn(QStringLiteral("_SerialNO"), true);
    ApplyColumnSpec(serial, QStringLiteral("Width=30;Title=序号;Index=0"));
    // Equal upper and lower limits keep the column at 30 whatever the user drags. It has no field
    // behind it: PlanColumnCell supplies the numbers.
    serial->SetMaxWidth(30);
    serial->SetMinWidth(30);
    raiseFrozenCols();
    // The row number takes the indicator's place. With the flag off, GridMouseDown no longer
    // subtracts an indicator cell when it works out the column.
    if (DBGridEh1->Options().testFlag(vcl::dgIndicator))
        DBGridEh1->SetOptions(DBGridEh1->Options() & ~vcl::TGridOptions(vcl::dgIndicator));
    serial->SetAlignment(vcl::taCenter);
    DBGridEh1->ColumnDefValues().Title.TitleButton = false;
    DBGridEh1->OnTitleBtnClick.clear();
}

void TBaseListFrame::SelectColumnGetCellParams(vcl::TColumnEh*, bool,
                                               vcl::TColCellParamsEh& params) {
    // The tick is not stored anywhere; it is worked out for the row being painted from whether its
    // node ID is among the picked ones.
    if (m_selection)
        params.Checked = m_selection->IndexOf(GetCurrentNodeID()) >= 0;
}

bool TBaseListFrame::canSelect(const QVariant& nodeId) const {
    // Permission is the default, so a row is refused only when a handler sets the flag to false.
    bool allowed = true;
    OnCanSelect(nodeId, allowed);
    return allowed;
}

void TBaseListFrame::toggle(const QVariant& nodeId) {
    // Refusal works both ways: a key that may not be picked is not removed here either.
    // PruneSelection is the place that drops picks that are no longer allowed.
    if (!canSelect(nodeId))
        return;
    if (const int at = m_selection->IndexOf(nodeId); at >= 0)
        m_selection->Delete(at);
    else
        m_selection->Add(nodeId);
}

void TBaseListFrame::GridMouseDown(QObject*, vcl::TMouseButton button, vcl::TShiftState shift,
                                   int x, int y) {
    vcl::TDataSet* dataSet = dsData->DataSet();
    if (!isOpenWithRows(dataSet) || !m_selection)
        return;
    const vcl::TGridCoord cell = DBGridEh1->MouseCoord(x, y);
    // Cell positions count the indicator, column indexes do not: with the indicator shown, X 1 is
    // column 0, and a click on X 0 is ignored. Row 0 holds the titles, which GridTitleClick
    // handles.
    const int offset = DBGridEh1->Options().testFlag(vcl::dgIndicator) ? 1 : 0;
    if (cell.X < offset || cell.Y <= 0)
        return;
    const vcl::TColumnEh* column = DBGridEh1->Columns()[cell.X - offset];
    if (!column)
        return;
    const bool onSelectColumn = column->FieldName() == u"_Select";
    // The comparison is exact, so Ctrl+Shift+click is not a toggle and falls through to the range
    // branch.
    const bool ctrlOnly = shift == (vcl::ssCtrl | vcl::ssLeft);
    if (onSelectColumn || (button == vcl::mbLeft && ctrlOnly)) {
        // A click in the _Select column toggles the row but leaves the anchor where it was; a
        // Ctrl+click elsewhere moves the anchor to the row.
        pickToggle(!onSelectColumn);
    } else if (button == vcl::mbLeft && shift.testFlag(vcl::ssShift)) {
        pickRange();
    } else if (button != vcl::mbLeft) {
        // Other buttons leave the picks alone, so a context menu acts on what was picked before.
        // Only the anchor is dropped.
        m_anchorRecNo = -1;
        return;
    } else {
        pickSingle();
    }
    DBGridEh1->viewport()->update();
}

// A key picks as the click it stands for: a plain move as a plain click on the row it lands
// on, a move with Shift as a Shift+click (Ctrl+Shift too, as with the mouse). Ctrl alone only
// moves the cursor, so that Space can pick rows here and there. Under MultiSelectEx a plain
// click toggles, which a plain move must not do to every row it passes: there it moves the
// cursor and the anchor only.
void TBaseListFrame::GridKeyMove(QObject*, int, vcl::TShiftState shift, int fromRecNo) {
    vcl::TDataSet* dataSet = dsData->DataSet();
    if (!isOpenWithRows(dataSet) || !m_selection)
        return;
    if (shift.testFlag(vcl::ssShift)) {
        // A range by keys starts where the move started when there is no anchor yet.
        if (m_anchorRecNo == -1)
            m_anchorRecNo = fromRecNo;
        // The cursor already stands on the new row. Shift+Down from row 4 picks 4 to 5, and a
        // second press picks 4 to 6, because the anchor stays at 4.
        pickRange();
    } else if (shift.testFlag(vcl::ssCtrl)) {
        return;
    } else if (m_multiSelectEx) {
        m_anchorRecNo = dataSet->RecNo();
    } else {
        pickSingle();
    }
    DBGridEh1->viewport()->update();
}

void TBaseListFrame::pickBySpace(vcl::TShiftState shift) {
    if (!isOpenWithRows(dsData->DataSet()))
        return;
    const vcl::TColumnEh* column = DBGridEh1->Columns()[DBGridEh1->SelectedIndex()];
    // Space follows the mouse rules: with Shift it picks a range, otherwise it toggles, and in the
    // _Select column the anchor stays.
    if (shift.testFlag(vcl::ssShift))
        pickRange();
    else
        pickToggle(!column || column->FieldName() != u"_Select");
    DBGridEh1->viewport()->update();
}

void TBaseListFrame::pickToggle(bool setAnchor) {
    if (setAnchor)
        m_anchorRecNo = dsData->DataSet()->RecNo();
    toggle(GetCurrentNodeID());
}

void TBaseListFrame::pickRange() {
    const int recNo = dsData->DataSet()->RecNo();
    // Without an anchor the first call only sets one and picks nothing; the next call picks from
    // there. The anchor is not moved by later ranges, so they can grow, shrink or turn round it.
    if (m_anchorRecNo == -1)
        m_anchorRecNo = recNo;
    else
        selectRange(m_anchorRecNo, recNo);
}

void TBaseListFrame::pickSingle() {
    m_anchorRecNo = dsData->DataSet()->RecNo();
    const QVariant nodeId = GetCurrentNodeID();
    if (m_multiSelectEx) {
        toggle(nodeId);
    } else if (canSelect(nodeId)) {
        // Earlier picks are cleared only after the new row has been allowed, so a click on a
        // refused row keeps the selection as it was.
        m_selection->Clear();
        m_selection->Add(nodeId);
    }
}

// Rows are read where they stand in the data set's order, through its scoped active row, so
// the walk never moves the cursor the user sees.
void TBaseListFrame::selectRows(vcl::TDataSet& dataSet, int from, int to) {
    // A negative end means through the last row; otherwise both ends are cut to the existing rows.
    // A call with 8 to 12 on ten rows visits 8, 9 and 10.
    const int last = to < 0 ? dataSet.RecordCount() : std::min(to, dataSet.RecordCount());
    for (int recNo = std::max(from, 1); recNo <= last; ++recNo) {
        // While this scope lives, GetCurrentNodeID reads row recNo, so the key must be taken
        // before the end of the loop body.
        const vcl::ActiveRowScope row(&dataSet, recNo);
        const QVariant nodeId = GetCurrentNodeID();
        if (canSelect(nodeId))
            m_selection->Add(nodeId);
    }
}

void TBaseListFrame::selectRange(int from, int to) {
    // A range replaces the former picks and does not add to them. Its ends may come in either
    // order: anchor 7 and row 3 give rows 3 to 7.
    m_selection->Clear();
    if (vcl::TDataSet* dataSet = dsData->DataSet())
        selectRows(*dataSet, std::min(from, to), std::max(from, to));
    DBGridEh1->viewport()->update();
}

void TBaseListFrame::selectAll() {
    if (vcl::TDataSet* dataSet = dsData->DataSet(); dataSet && dataSet->Active())
        selectRows(*dataSet, 1, -1);
}

void TBaseListFrame::GridTitleClick(vcl::TColumnEh* column) {
    if (!m_selection || !column || column->FieldName() != u"_Select")
        return;
    m_anchorRecNo = -1;
    // The title works as a switch: with a single pick or more it clears them, with none it picks
    // every row that is allowed.
    if (m_selection->Count() > 0)
        m_selection->Clear();
    else
        selectAll();
    DBGridEh1->viewport()->update();
}

void TBaseListFrame::PruneSelection() {
    if (!m_selection)
        return;
    vcl::TDataSet* dataSet = dsData->DataSet();
    // Without an open data set or a key the picks cannot be checked, so they are dropped;
    // otherwise an action could receive the ID of a row that no longer exists.
    if (!dataSet || !dataSet->Active() || m_lookField.isEmpty()) {
        m_selection->Clear();
        return;
    }
    // Going backwards keeps the remaining indexes valid: deleting entry 2 shifts 3 and 4, which
    // have been checked already, but not 0 and 1.
    for (int i = m_selection->Count() - 1; i >= 0; --i) {
        const QVariant nodeId = m_selection->Get(i);
        if (!dataSet->Locate(m_lookField, nodeId, vcl::loCaseInsensitive) || !canSelect(nodeId))
            m_selection->Delete(i);
    }
}

// --- review ---

void TBaseListFrame::applyVerifyActions() {
    // Reviewing is offered whenever review is on; undoing and cancelling a review also need their
    // own mode.
    acVerify->SetVisible(m_verifyEnabled);
    acUndo->SetVisible(m_verifyEnabled && m_verifyModes.testFlag(vmUndo));
    acUnVerify->SetVisible(m_verifyEnabled && m_verifyModes.testFlag(vmUnVerify));
}

void TBaseListFrame::addReviewColumns() {
    // The state column goes right of the tick boxes, or else right of the row numbers, or else to
    // the front. The two user columns have no index in their spec and join at the end.
    const int position = MultiSelect()    ? positionAfter(QStringLiteral("_Select"))
                         : m_showSerialNo ? positionAfter(QStringLiteral("_SerialNO"))
                                          : 0;
    vcl::TColumnEh* state = FindColumn(QStringLiteral("state"), true);
    ApplyColumnSpec(state, QStringLiteral("Width=30;Title=状态;align=center;Index=") +
                               QString::number(position));
    // The two lists are read in parallel, position by position: state 3 shows 修改 and state 1 shows
    // 复核. An entry added to one needs its partner in the other.
    state->KeyList().SetCommaText(QStringLiteral("0,1,2,3,4,5"));
    state->PickList().SetCommaText(QStringLiteral("未复核,复核,新增,修改,删除,作废"));
    const std::pair<const char*, const char*> users[] = {{"VC_LLR", "Width=60;Title=修改人"},
                                                         {"VC_FHR", "Width=60;Title=复核人"}};
    for (const auto& [field, spec] : users) {
        vcl::TColumnEh* column = FindColumn(QString::fromLatin1(field), true);
        ApplyColumnSpec(column, QString::fromUtf8(spec));
        // Without the host's dictionary function the lists stay unfilled, and nothing is reported.
        tovrin::FillDictionary("用户列表", &column->KeyList(), &column->PickList());
    }
}

void TBaseListFrame::SetVerifyEnabled(bool enabled) {
    if (enabled == m_verifyEnabled)
        return;
    // Review needs at least one mode. Switching it on with none gives false here, equals the
    // present state and changes nothing.
    const bool next = enabled && m_verifyModes != TVerifyModes();
    if (next == m_verifyEnabled)
        return;
    m_verifyEnabled = next;
    if (next) {
        addReviewColumns();
        // Three columns were added but only one is frozen, because only the state column stands
        // among the leading ones.
        raiseFrozenCols();
    } else {
        for (const char* field : {"state", "VC_LLR", "VC_FHR"})
            freeColumn(QString::fromLatin1(field));
        lowerFrozenCols();
    }
    applyVerifyActions();
}

void TBaseListFrame::SetVerifyModes(TVerifyModes modes) {
    if (!m_verifyEnabled || modes == m_verifyModes)
        return;
    // The modes are stored before the empty set is handled, which then switches review off
    // together with its columns. Otherwise only two actions need updating, since acVerify does not
    // depend on the modes.
    m_verifyModes = modes;
    if (modes == TVerifyModes()) {
        SetVerifyEnabled(false);
        return;
    }
    acUndo->SetVisible(modes.testFlag(vmUndo));
    acUnVerify->SetVisible(modes.testFlag(vmUnVerify));
}

bool TBaseListFrame::isRowSelected(vcl::TGridDrawState state) const {
    // The count is tested first to spare reading the row's key, which can mean cloning a record
    // set for each painted cell.
    if (m_selection)
        return m_selection->Count() > 0 && m_selection->IndexOf(GetCurrentNodeID()) >= 0;
    // A grid without rows can still paint a selected blank line, so rows are required as well.
    return state.testFlag(vcl::gdSelected) && isOpenWithRows(dsData->DataSet());
}

void TBaseListFrame::DBGridEh1GetCellParams(QObject*, vcl::TColumnEh* column, vcl::TFont& font,
                                            vcl::TColor& background, vcl::TGridDrawState state) {
    const auto colours = tovrin::GlobalMemory();
    vcl::TDataSet* dataSet = dsData->DataSet();
    // Without the host's settings block the background passed in is kept. With it a selected row
    // wins over the alternate colour, which goes to rows with an even record number.
    if (colours) {
        background = colours->RowColor();
        if (isRowSelected(state)) {
            background = colours->SelectedRowColor();
            if (column && column->FieldName().compare(u"_SerialNO", Qt::CaseInsensitive) == 0)
                font.SetStyle(font.Style() | vcl::fsBold);
        } else if (dataSet && dataSet->Active() && dataSet->RecNo() % 2 == 0) {
            background = colours->AltRowColor();
        }
    }
    // Black is set before the review state is looked at, so the early returns below leave a
    // defined colour.
    font.SetColor(vcl::clBlack);
    if (!m_verifyEnabled || !dataSet || !dataSet->Active())
        return;
    const vcl::TField* stateField = dataSet->FindField(QStringLiteral("state"));
    if (!stateField)
        return;
    // A Null state counts as 0, not reviewed. States 0 and 2 to 5 get the host's colour for such
    // rows; 1 and values outside the range stay black.
    const int reviewState = stateField->IsNull() ? 0 : stateField->AsInteger();
    const bool unreviewed = reviewState == 0 || (reviewState >= 2 && reviewState <= 5);
    if (unreviewed && colours)
        font.SetColor(colours->UnreviewedFontColor());
}

TCellDrawing TBaseListFrame::PlanColumnCell(const QRect& rect, vcl::TColumnEh& column) {
    // Geometry and content are worked out here without painting, and DBGridEh1DrawColumnCell
    // carries out the result.
    TCellDrawing plan;
    QRect cell = rect;
    int horizontal = 2;
    if (DBGridEh1->OptionsEh().testFlag(vcl::dghData3D)) {
        cell.adjust(1, 1, -1, -1);
        horizontal = 1;
    }
    // The text margin is 2 on each side, or 1 in a flat grid above and below. With 3D data cells
    // the cell has already lost a pixel on each side, so the margins become 1 and, when flat, 0.
    const int vertical = DBGridEh1->Flat() ? horizontal - 1 : horizontal;
    plan.fill = cell;
    if (!column.Checkboxes()) {
        column.GetColCellParams(false, m_cellParams);
        plan.text = m_cellParams.Text;
        if (column.FieldName().compare(u"_SerialNO", Qt::CaseInsensitive) == 0) {
            const int recNo = DBGridEh1->DrawnRecNo();
            // The row number comes from the record being drawn, not from the cursor; -1 means
            // there is none and leaves the cell blank.
            plan.text = recNo == -1 ? QString() : QString::number(recNo);
        }
        plan.alignment = column.Alignment();
        plan.wordWrap = column.WordWrap();
        plan.textRect = cell.adjusted(horizontal, vertical, -horizontal, -vertical);
        return plan;
    }
    plan.kind = TCellDrawing::CheckBox;
    const auto side = [](int low, int high) {
        const int size = high - low; // the classic toolkit's right/bottom lie past the cell
        // A 13-pixel box is centred: a cell 30 wide from 0 gives 0 + 15 - 6 = 9 and ends before
        // 22, so pixels 9 to 21. A cell narrower than 13 is filled from edge to edge.
        const int start = low + (size < 13 ? 0 : size / 2 - 6);
        return std::pair(start, size < 13 ? high : start + 13);
    };
    const auto [left, right] = side(cell.left(), cell.right() + 1);
    const auto [top, bottom] = side(cell.top(), cell.bottom() + 1);
    // The ends from side lie one past the box, while a QRect built from two points includes its
    // second one, hence the subtraction.
    plan.box = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    bool refused = false;
    // The row's key is read only when somebody can refuse it, which keeps painting cheap without a
    // handler. A refused row gets a disabled box without a tick.
    if (m_selection && OnCanSelect && column.FieldName() == u"_Select")
        refused = !canSelect(GetCurrentNodeID());
    plan.enabled = !refused;
    if (!refused) {
        vcl::TColCellParamsEh params;
        column.GetColCellParams(false, params);
        plan.checked = params.Checked;
    }
    return plan;
}

void TBaseListFrame::DBGridEh1DrawColumnCell(QObject*, const QRect& rect, int,
                                             vcl::TColumnEh* column, vcl::TGridDrawState) {
    vcl::TCanvas* canvas = DBGridEh1->Canvas();
    if (!canvas || !column)
        return;
    const TCellDrawing plan = PlanColumnCell(rect, *column);
    canvas->FillRect(plan.fill);
    if (plan.kind == TCellDrawing::CheckBox)
        canvas->DrawCheckBox(plan.box, plan.checked, plan.enabled);
    else
        canvas->TextRect(plan.textRect, plan.text, plan.alignment, plan.wordWrap);
}

// --- find ---

namespace {

/// One condition row of the filter dialog, read once after OK.
struct Condition {
    // Borrowed from the grid: the columns must not be added or removed while conditions are in
    // use.
    const vcl::TColumnEh* column;
    QString code;
    QString value;
    bool isDate;
    /// For a coded column: the codes whose names pass, worked out once.
    std::optional<QString> pickCodes;
};

std::vector<Condition> conditionsOf(const TSelectForm& dialog, const vcl::TDBGridColumnsEh& columns,
                                    const std::vector<int>& columnOfItem) {
    std::vector<Condition> conditions;
    for (int n = 1; n <= dialog.ConditionCount; ++n) {
        const int item = dialog.zd[size_t(n - 1)]->ItemIndex();
        // A row whose field box has no selected item is left out and so restricts nothing.
        if (item < 0 || item >= int(columnOfItem.size()))
            continue;
        // Box items are not column indexes: columnOfItem leads from the item to its grid column,
        // and FieldTypes runs parallel to the items.
        const vcl::TColumnEh* column = columns[columnOfItem[size_t(item)]];
        const QString type = dialog.FieldTypes.value(item);
        Condition condition{column, dialog.tj[size_t(n - 1)]->GetValue(), {}, type == u"date", {}};
        if (type == u"number") {
            // The number as its digits: the editor groups thousands, which no number reads with.
            condition.value =
                dialog.cEdit[size_t(n - 1)]->text().remove(QLocale().groupSeparator());
        } else if (type == u"date") {
            const qz::TqzfDateTimePicker* date = dialog.dEdit[size_t(n - 1)];
            // A date whose box is not ticked gives an empty value.
            condition.value = date->Checked() ? qz::qzDateToStr(date->DateTime()) : QString();
        } else {
            condition.value = dialog.Edit[size_t(n - 1)]->Text();
        }
        // A column with a pick list is always compared by the text typed, whatever its type. The
        // matching codes are found once here, so passes only has to look up each row's code.
        if (column->PickList().Count() > 0) {
            condition.value = dialog.Edit[size_t(n - 1)]->Text();
            condition.isDate = false;
            condition.pickCodes = MatchingPickCodes(*column, condition.code, condition.value);
        }
        conditions.push_back(condition);
    }
    return conditions;
}

bool passes(const Condition& condition) {
    // The field is read from the data set's current row, so the caller has to position the data
    // set before each call.
    const QString text = condition.column->Field()->AsString();
    if (condition.pickCodes)
        return IsAmongPickCodes(*condition.pickCodes, text);
    return MatchCondition(condition.value, text, condition.isDate, condition.code);
}

} // namespace

void TBaseListFrame::acFindExecute(QObject*) {
    vcl::TDataSet* dataSet = dsData->DataSet();
    const vcl::TDBGridColumnsEh& columns = DBGridEh1->Columns();
    if (!isOpenWithRows(dataSet) || columns.Count() == 0)
        return;
    const std::unique_ptr<TSelectForm> dialog(vcl::CreateForm<TSelectForm>());
    std::vector<int> columnOfItem;
    for (int c = 0; c < columns.Count(); ++c) {
        const vcl::TColumnEh* column = columns[c];
        // Hidden, tick-box and field-less columns cannot be filtered on. With _Select at 0, a
        // hidden column at 2 and fields at 1 and 3, columnOfItem is 1, 3, so item 1 means column
        // 3.
        if (!column->Visible() || column->Checkboxes() || !column->Field())
            continue;
        columnOfItem.push_back(c);
        dialog->FieldTypes << ConditionFieldType(*column);
        for (qz::TqzComboBoxValue* field : dialog->zd)
            field->AddItemValue(column->Title().Caption(), column->FieldName());
    }
    for (qz::TqzComboBoxValue* field : dialog->zd)
        field->SetItemIndex(0);
    // Row 1 is prepared by calling its change handler directly, so that its comparisons and value
    // editor fit the field just selected.
    dialog->zd1Change(dialog.get());
    if (dialog->ShowModal() != vcl::mrOk)
        return;
    // The conditions are copied out of the dialog before any row is touched, so the loop does not
    // read the dialog's controls again.
    const std::vector<Condition> conditions = conditionsOf(*dialog, columns, columnOfItem);

    dataSet->Last();
    {
        const ControlsDisabled disabled(dataSet);
        const qz::WaitFormScope wait(QStringLiteral("正在努力为您筛选数据，请稍候..."));
        while (!dataSet->Bof()) {
            // The conditions are joined by "and"; with none, every row is kept. After Delete there
            // is no Prior, since deleting already puts a neighbouring row under the cursor; if
            // that row was kept before, it merely passes a second time.
            const bool kept = std::all_of(conditions.begin(), conditions.end(), passes);
            if (kept)
                dataSet->Prior();
            else
                dataSet->Delete();
        }
    }
    const qz::WaitFormScope done(QStringLiteral("筛选数据成功"));
}

} // namespace listframe
