#pragma once
// TBaseListFrame: a frame that shows one data set in a data grid and turns what the user does
// with it into node events its owner answers. The owner supplies the data set (OnRefresh),
// names the key field or fields (LookField) and does the real work in the node handlers; the
// frame works out the node ID of the row an action concerns, hands it over, and afterwards
// reads the list again and puts the cursor back on the right row.
//
// A node ID is a QVariant: Null (invalid) for no row, the key value for one key field, a
// QVariantList of the values in LookField order for several.
//
// Its components carry the names screens and owners reach them by: DBGridEh1 (the grid),
// dsData (its data source), PopupMenu1 (the grid's menu), ActionList1 with acAdd, acOpen,
// acEdit, acDel, acUndo, acVerify, acUnVerify, acRefresh, acFind and acClose, and ImageList.

#include "grid/TDBGridEh.h"
#include "ui/TAction.h"
#include "ui/TActionList.h"
#include "ui/TEvent.h"
#include "ui/TFrame.h"
#include "ui/TImageList.h"
#include "ui/menu/TMenuItem.h"
#include "ui/menu/TPopupMenu.h"

#include <QStringList>
#include <QVariant>
#include <memory>

namespace vcl {
class TColumnEh;
class TDataSet;
class TDataSource;
} // namespace vcl

namespace qz {
class TVariantList;
}

namespace listframe {

class TBaseListFrame;

/// OnRefresh(ADataSet): enters with the data set shown (may be null), leaves the one to show.
using TRefreshEvent = vcl::TEvent<void(vcl::TDataSet*&)>;
/// OnAddNode(NodeID): NodeID enters Null; the handler may set it to the new record's ID.
/// Answers true when the list is to be read again.
using TAddNodeEvent = vcl::TEvent<bool(QVariant&)>;
/// OnEditNode and the other node events: the ID of the row concerned. Answers true when the
/// list is to be read again and positioned on that ID.
using TEditNodeEvent = vcl::TEvent<bool(const QVariant&)>;
/// OnCanSelect(NodeID, CanSelect): CanSelect enters true; false keeps the row unselected.
using TCanSelectEvent = vcl::TEvent<void(const QVariant&, bool&)>;
/// MultiSelectAction(Sender, ASelects, act): the owner's batch query; the frame only keeps it.
using TMultiSelectAction = vcl::TEvent<void(TBaseListFrame*, QVariant&, const QString&)>;

/// Which reverse actions review offers: withdraw (acUndo) and un-review (acUnVerify).
enum TVerifyMode : unsigned { vmUndo = 0x1, vmUnVerify = 0x2 };
Q_DECLARE_FLAGS(TVerifyModes, TVerifyMode)
Q_DECLARE_OPERATORS_FOR_FLAGS(TVerifyModes)

/// What one cell of the frame's grid is drawn as: worked out from the cell, its column and
/// the row being drawn, then painted. Text cells fill and write their text; check-box cells
/// fill and paint a 13 x 13 box centred in the cell (or as large as a smaller cell).
struct TCellDrawing {
    enum Kind { Text, CheckBox };
    Kind kind = Text;
    QRect fill;
    QString text;
    QRect textRect;
    vcl::TAlignment alignment = vcl::taLeftJustify;
    bool wordWrap = false;
    QRect box;
    bool checked = false;
    bool enabled = true;
};

class TBaseListFrame : public vcl::TFrame {
    Q_OBJECT
    Q_PROPERTY(QString ID READ ID WRITE SetID)
    Q_PROPERTY(bool SortEnabled READ SortEnabled WRITE SetSortEnabled)
    Q_PROPERTY(bool FindEnabled READ FindEnabled WRITE SetFindEnabled)
    Q_PROPERTY(bool ColVisibility READ ColVisibility WRITE SetColVisibility)
    Q_PROPERTY(QString LookField READ LookField WRITE SetLookField)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE SetMultiSelect)
    Q_PROPERTY(bool MultiSelectEx READ MultiSelectEx WRITE SetMultiSelectEx)
    Q_PROPERTY(bool bShowSerialNO READ bShowSerialNO WRITE SetbShowSerialNO)
    Q_PROPERTY(bool VerifyEnabled READ VerifyEnabled WRITE SetVerifyEnabled)
public:
    explicit TBaseListFrame(QObject* owner = nullptr);
    ~TBaseListFrame() override;

    // --- components ---

    vcl::TDBGridEh* DBGridEh1;
    vcl::TDataSource* dsData;
    vcl::TPopupMenu* PopupMenu1;
    vcl::TActionList* ActionList1;
    vcl::TImageList* ImageList;
    vcl::TAction* acAdd;
    vcl::TAction* acOpen;
    vcl::TAction* acEdit;
    vcl::TAction* acDel;
    vcl::TAction* acUndo;
    vcl::TAction* acVerify;
    vcl::TAction* acUnVerify;
    vcl::TAction* acRefresh;
    vcl::TAction* acFind;
    vcl::TAction* acClose;
    vcl::TMenuItem* NacOpen;
    vcl::TMenuItem* NacVerify;
    vcl::TMenuItem* Nac_Sep1;
    vcl::TMenuItem* NacAdd;
    vcl::TMenuItem* NacEdit;
    vcl::TMenuItem* NacDel;
    vcl::TMenuItem* NacUndo;
    vcl::TMenuItem* Nac_SepCheck;
    vcl::TMenuItem* NacUnVerify;
    vcl::TMenuItem* Nac_Sep2;
    vcl::TMenuItem* NacRefresh;
    vcl::TMenuItem* NacFind;

    // --- published properties ---

    QString ID() const { return m_id; }
    void SetID(const QString& id) { m_id = id; }
    bool SortEnabled() const { return m_sortEnabled; }
    void SetSortEnabled(bool enabled);
    /// Whether acFind has its execute handler.
    bool FindEnabled() const;
    void SetFindEnabled(bool enabled);
    bool ColVisibility() const { return m_colVisibility; }
    void SetColVisibility(bool visible);
    /// The key field names separated by ";" ("L_ID", "L_ZTBH;L_ID"); written with ",", "|" or
    /// ";" between them and with or without one at either end.
    QString LookField() const { return m_lookField; }
    void SetLookField(const QString& lookField);

    TRefreshEvent OnRefresh;
    TAddNodeEvent OnAddNode;
    TEditNodeEvent OnEditNode;
    TEditNodeEvent OnDelNode;
    /// Writing it with a handler also shows acOpen, Nac_Sep1 and makes NacOpen the default item.
    const TEditNodeEvent& OnOpenNode() const { return m_onOpenNode; }
    void SetOnOpenNode(const TEditNodeEvent& handler);
    TEditNodeEvent OnVerifyNode;
    TEditNodeEvent OnUndoNode;
    TEditNodeEvent OnUnVerifyNode;

    // --- selecting several rows ---

    /// Whether several rows may be selected: a "_Select" check-box column, clicks and keys
    /// that pick rows, and the selected node IDs kept across refreshes. Keys pick as the
    /// clicks they stand for (GridKeyMove; Space, Shift+Space in DBGridEh1KeyDown).
    bool MultiSelect() const { return m_selection != nullptr; }
    virtual void SetMultiSelect(bool multiSelect);
    /// Under multi-selection, a plain click toggles the row instead of selecting only it.
    bool MultiSelectEx() const { return m_multiSelectEx; }
    void SetMultiSelectEx(bool toggles) { m_multiSelectEx = toggles; }
    /// A serial-number column "序号" at the far left.
    bool bShowSerialNO() const { return m_showSerialNo; }
    void SetbShowSerialNO(bool show);
    /// The selected node IDs in the order picked; null while MultiSelect is off.
    qz::TVariantList* Selection() const { return m_selection.get(); }
    /// The number of selected rows; 0 while MultiSelect is off.
    int SelectionCount() const;

    TCanSelectEvent OnCanSelect;
    TMultiSelectAction MultiSelectAction;

    // --- review ---

    /// Review columns ("state", "VC_LLR", "VC_FHR") and the review actions; never on while
    /// VerifyModes is empty.
    bool VerifyEnabled() const { return m_verifyEnabled; }
    virtual void SetVerifyEnabled(bool enabled);
    /// Written only while review is on; the empty set switches review off for good.
    TVerifyModes VerifyModes() const { return m_verifyModes; }
    virtual void SetVerifyModes(TVerifyModes modes);

    // --- the list ---

    /// Reads the data set again through OnRefresh and positions on `nodeId` (Null: stay on the
    /// current row; a row that is gone: the row now in its place).
    virtual void RefreshList(QVariant nodeId);
    void RefreshList() { RefreshList(QVariant()); }
    /// The node ID of the data set's current row; Null without an open, non-empty data set or
    /// without LookField.
    QVariant GetCurrentNodeID() const;

    // --- columns ---

    /// The first grid column whose FieldName is `fieldName` (ignoring case); with `autoAdd` a
    /// new one (title centred) when there is none; else null.
    vcl::TColumnEh* FindColumn(const QString& fieldName, bool autoAdd);
    /// Applies a column settings text (see ColumnSpec.h).
    void ApplyColumnSpec(vcl::TColumnEh* column, const QString& spec);

    // --- handlers the form wires ---

    void acAddExecute(QObject* sender);
    void acOpenExecute(QObject* sender);
    void acEditExecute(QObject* sender);
    void acDelExecute(QObject* sender);
    void acUndoExecute(QObject* sender);
    void acVerifyExecute(QObject* sender);
    void acUnVerifyExecute(QObject* sender);
    void acRefreshExecute(QObject* sender);
    /// Find: asks for up to ten conditions in the filter condition dialog, then deletes from
    /// the data set, last record first, every record that fails one (the next refresh brings
    /// them back).
    void acFindExecute(QObject* sender);
    void acCloseExecute(QObject* sender);
    void acSelectUpdate(QObject* sender);
    void acFindUpdate(QObject* sender);
    void GridListDblClick(QObject* sender);
    /// Ctrl+C copies the current cell's shown text. Under multi-selection Space picks the
    /// current row as a click on its check box (on "_Select") or a Ctrl+click (elsewhere)
    /// does, and Shift+Space as a Shift+click; the grid never sees it.
    void DBGridEh1KeyDown(QObject* sender, int& key, vcl::TShiftState shift);
    void GridTitleBtnClick(QObject* sender, int column, vcl::TColumnEh* gridColumn);
    void GridPopupMenuPopup(QObject* sender);
    void ColumnMenuItemClick(QObject* sender);
    void SelectColumnGetCellParams(vcl::TColumnEh* sender, bool editMode,
                                   vcl::TColCellParamsEh& params);
    void GridMouseDown(QObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x,
                       int y);
    /// The grid's OnKeyMove under multi-selection: a plain move picks as a plain click (under
    /// MultiSelectEx it only moves the anchor), Shift+move as a Shift+click with the row the
    /// move left as anchor when there is none, Ctrl+move only moves the cursor.
    void GridKeyMove(QObject* sender, int key, vcl::TShiftState shift, int fromRecNo);
    void GridTitleClick(vcl::TColumnEh* column);
    /// Row colours from the host's settings block, the selected row's bold serial number and
    /// the unreviewed rows' text colour.
    void DBGridEh1GetCellParams(QObject* sender, vcl::TColumnEh* column, vcl::TFont& font,
                                vcl::TColor& background, vcl::TGridDrawState state);
    /// Draws the cell as PlanColumnCell says, on the grid's canvas.
    void DBGridEh1DrawColumnCell(QObject* sender, const QRect& rect, int dataCol,
                                 vcl::TColumnEh* column, vcl::TGridDrawState state);
    /// What DBGridEh1DrawColumnCell draws for the cell `rect` of `column` on the row being
    /// drawn.
    TCellDrawing PlanColumnCell(const QRect& rect, vcl::TColumnEh& column);

    /// Raised, the frame takes the focus and its action list goes to the front of its form's.
    void SetZOrder(bool topMost) override;

protected:
    /// Whether key values are read through a copy of the ADO record set (decided after every
    /// refresh: a key field with more than four decimals or a hidden one).
    bool KeyViaRecordset() const { return m_keyViaRecordset; }

private:
    void createComponents();
    void createActions();
    void createPopupMenu();
    vcl::TAction* newAction(const char* name, const QString& caption, int imageIndex,
                            const QKeySequence& shortCut, void (TBaseListFrame::*execute)(QObject*),
                            void (TBaseListFrame::*updateHandler)(QObject*) = nullptr);
    vcl::TMenuItem* newItem(const char* name, vcl::TAction* action, const QString& caption = {});

    QVariant keyValuesFromDataSet(vcl::TDataSet& dataSet) const;
    QVariant keyValuesFromRecordset(vcl::TDataSet& dataSet) const;
    void chooseKeyPath(vcl::TDataSet& dataSet);
    void positionAfterRefresh(vcl::TDataSet& dataSet, const QVariant& nodeId, int fallback);
    /// The node ID for open and edit: the first selected, else the current row's.
    QVariant nodeIdForRuleA() const;
    /// The node ID for delete, review and withdrawal: the first selected (none when nothing is
    /// selected) under multi-selection, else the current row's.
    QVariant nodeIdForRuleB() const;
    bool canSelect(const QVariant& nodeId) const;
    void toggle(const QVariant& nodeId);
    // What a click does to the selection, for the current row, shared by mouse and keys:
    /// Toggles the row when allowed; with `setAnchor` it becomes the anchor first.
    void pickToggle(bool setAnchor);
    /// Without an anchor the row becomes it; else the rows from the anchor to it are selected.
    void pickRange();
    /// The row becomes the anchor and, when allowed, the only selected row (toggled under
    /// MultiSelectEx).
    void pickSingle();
    void pickBySpace(vcl::TShiftState shift);
    void selectRange(int from, int to);
    void selectAll();
    /// Walks rows [from, to] of the data set (to -1: to the end) in its order without moving
    /// its cursor, adding each allowed node ID to the selection.
    void selectRows(vcl::TDataSet& dataSet, int from, int to);
    void PruneSelection();
    /// The position after the left-edge frame columns: after "_SerialNO", or 0.
    int positionAfter(const QString& fieldName) const;
    void freeColumn(const QString& fieldName);
    void raiseFrozenCols();
    void applyVerifyActions();
    void addReviewColumns();
    bool isRowSelected(vcl::TGridDrawState state) const;
    void lowerFrozenCols();
    void runNodeEvent(const TEditNodeEvent& event, const QVariant& nodeId);
    static void triggerItem(vcl::TMenuItem* item, vcl::TAction* fallback);

    QString m_id;
    bool m_sortEnabled = false;
    bool m_colVisibility = false;
    QString m_lookField;
    QStringList m_keyFields;
    TEditNodeEvent m_onOpenNode;
    vcl::TNotifyEvent m_savedOnPopup;
    bool m_keyViaRecordset = false;
    std::unique_ptr<qz::TVariantList> m_selection;
    int m_anchorRecNo = -1;
    bool m_multiSelectEx = false;
    bool m_showSerialNo = false;
    bool m_verifyEnabled = false;
    TVerifyModes m_verifyModes = vmUnVerify;
    vcl::TColCellParamsEh m_cellParams;
};

/// The menu item at the end of `path` ("显示|状态": captions separated by "|", matched ignoring
/// "&" marks and case) under `menu`'s root items, creating missing ones with `autoCreate`; its
/// OnClick becomes `onClick` (even an empty one). Null for a null menu, an empty path, an empty
/// part or a missing item.
vcl::TMenuItem* FindMenuPath(vcl::TPopupMenu* menu, const QString& path, bool autoCreate,
                             const vcl::TNotifyEvent& onClick);

/// Sorts the grid's data set by `fieldName` (the direction follows the sort markers: the sorted
/// column reverses, another sorts in the current direction, the first sort ascends) and moves
/// the markers. Does nothing for an empty name or a data set that is not an open ADO data set.
void SortGridByField(vcl::TDBGridEh* grid, const QString& fieldName);

} // namespace listframe
