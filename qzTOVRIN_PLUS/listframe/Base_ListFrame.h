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

namespace vcl {
class TColumnEh;
class TDataSet;
class TDataSource;
} // namespace vcl

namespace listframe {

/// OnRefresh(ADataSet): enters with the data set shown (may be null), leaves the one to show.
using TRefreshEvent = vcl::TEvent<void(vcl::TDataSet*&)>;
/// OnAddNode(NodeID): NodeID enters Null; the handler may set it to the new record's ID.
/// Answers true when the list is to be read again.
using TAddNodeEvent = vcl::TEvent<bool(QVariant&)>;
/// OnEditNode and the other node events: the ID of the row concerned. Answers true when the
/// list is to be read again and positioned on that ID.
using TEditNodeEvent = vcl::TEvent<bool(const QVariant&)>;

class TBaseListFrame : public vcl::TFrame {
    Q_OBJECT
    Q_PROPERTY(QString ID READ ID WRITE SetID)
    Q_PROPERTY(bool SortEnabled READ SortEnabled WRITE SetSortEnabled)
    Q_PROPERTY(bool FindEnabled READ FindEnabled WRITE SetFindEnabled)
    Q_PROPERTY(bool ColVisibility READ ColVisibility WRITE SetColVisibility)
    Q_PROPERTY(QString LookField READ LookField WRITE SetLookField)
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
    /// Applies a column specification string (see ColumnSpec.h).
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
    /// The find action; find itself is the business of the find dialog's unit.
    virtual void acFindExecute(QObject* sender);
    void acCloseExecute(QObject* sender);
    void acSelectUpdate(QObject* sender);
    void acFindUpdate(QObject* sender);
    void GridListDblClick(QObject* sender);
    void DBGridEh1KeyDown(QObject* sender, int& key, vcl::TShiftState shift);
    void GridTitleBtnClick(QObject* sender, int column, vcl::TColumnEh* gridColumn);
    void GridPopupMenuPopup(QObject* sender);
    void ColumnMenuItemClick(QObject* sender);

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
    /// The node ID an action concerns: the current row's (one row at a time).
    QVariant actionNodeId() const;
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
