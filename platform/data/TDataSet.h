#pragma once
// TDataSet: the data-aware side of a set of rows, as data sources and the controls behind them
// see it: opening and closing, a cursor over the rows with record numbers and Bof/Eof, field
// objects that read the current row, multi-field look-up, bookmarks, filtering, deleting,
// writing values, and the notifications a data source passes on. TCustomADODataSet implements it
// over a record set.
//
// The cursor is a record number in the rows the data set sees (its filter and order applied),
// always on a real row while there are rows. Bof and Eof are flags beside it, as the toolkit's
// data sets keep them: Bof is true after First and after a Prior that could not move, Eof after
// Last and after a Next that could not move; both are true while there are no rows. Every other
// move clears them.
//
// Notifications are what data sources pass on to the views, in the manner of a data link's
// events; a view that follows them never needs to poll:
//   activeChanged         the data set opened or closed (opening: dataSetChanged follows)
//   layoutChanged         the field objects were made again, or a field's display settings
//                         (label, visibility, display format) changed: columns and every cell
//                         are to be shown again; rows and cursor are as they were
//   dataSetChanged        rows, their order or their number changed (opening, filter, sort,
//                         delete): everything shown is to be read again, the cursor included
//   recordChanged         the values of one row changed
//   currentRecordChanged  the cursor moved to another row
//   controlsDisabled      the first DisableControls; controlsEnabled: the last EnableControls
// While DisableControls is in force nothing else is sent. The EnableControls that ends it
// announces what changed meanwhile, each thing once, and nothing when nothing did: activeChanged
// when the data set opened or closed (then dataSetChanged when it is open); otherwise
// layoutChanged and dataSetChanged when they happened, recordChanged for each row written
// unless one of those covers it (beyond 64 rows, dataSetChanged instead), and
// currentRecordChanged when the cursor stands on another row than before unless dataSetChanged
// covers it; controlsEnabled comes last.
//
// Implementations keep their own cursor, where they have one, on the active row (see below):
// InternalSetToRecord follows every move, so that code reaching past the data set to what it
// wraps sees the row the data set shows.
//
// Reads see the active row: the cursor's row, or, while an ActiveRowScope is alive, the row the
// scope names (the grid paints each row that way without moving the cursor). ValueAt reads any
// row without a scope. Writes (TField::SetValue) go to the cursor's row.

#include "TField.h" // complete for the signals that carry a field
#include "TFieldDef.h"

#include <QFlags>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>
#include <span>
#include <vector>

namespace vcl {

enum TDataSetState : int { dsInactive, dsBrowse };

enum TLocateOption : int {
    loCaseInsensitive = 0x1, ///< text key values compare without regard to case
    loPartialKey = 0x2       ///< a text key value matches the texts that begin with it
};
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)

/// A row's identity in the data set that gave it, unchanged by sorting and filtering. The
/// default value is the null bookmark (no row).
class TBookmark {
public:
    TBookmark() = default;
    explicit TBookmark(qint64 row) : m_row(row) {}

    bool IsNull() const { return m_row < 0; }
    /// The implementation's identity of the row; negative for the null bookmark.
    qint64 Row() const { return m_row; }
    friend bool operator==(TBookmark, TBookmark) = default;

private:
    qint64 m_row = -1;
};

class TDataSet : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive NOTIFY activeChanged)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(bool Filtered READ Filtered WRITE SetFiltered)
public:
    ~TDataSet() override;

    // --- opening ---

    bool Active() const { return m_active; }
    /// Open (true) or Close (false).
    void SetActive(bool active);
    /// Reads the field definitions, makes a field object for each column that is not hidden,
    /// applies Filter while Filtered is on and puts the cursor on the first row (Bof true).
    /// Does nothing while open. Raises EDatabaseError, and stays closed, when the implementation
    /// has nothing to open or the filter is refused.
    void Open();
    /// Drops the field objects and definitions. Does nothing while closed.
    void Close();
    /// dsBrowse while open, dsInactive while closed.
    TDataSetState State() const { return m_active ? dsBrowse : dsInactive; }

    // --- the cursor ---

    /// The active row's number counting from 1; -1 while closed or empty.
    int RecNo() const;
    /// Moves the cursor to row `recNo`; a number outside 1..RecordCount leaves it where it is.
    /// Raises EDatabaseError while closed.
    void SetRecNo(int recNo);
    /// The number of rows the data set sees; 0 while closed.
    int RecordCount() const;
    /// True while closed or without rows.
    bool IsEmpty() const;
    /// True while closed or without rows, and as described above.
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    // The moves raise EDatabaseError while closed.
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    /// Moves `distance` rows forward (negative: back), stopping at the first or last row, which
    /// sets Bof or Eof. Does nothing forward while Eof, or back while Bof. Answers how many rows
    /// it moved (negative backwards).
    int MoveBy(int distance);

    // --- fields ---

    /// The value of `field` (one of this data set's fields) in row `recNo`, moving nothing and
    /// sending nothing: what a view reads to show a row. Null while closed, outside the rows
    /// and for a field of another data set.
    QVariant ValueAt(int recNo, const TField* field) const;
    /// The field objects, one per column that is not hidden, in column order.
    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    /// The i-th field; null when `index` is out of range.
    TField* Fields(int index) const;
    /// The field named `name` without regard to case; null when there is none.
    TField* FindField(const QString& name) const;
    /// As FindField, but raises EDatabaseError "Field 'X' not found" when there is none.
    TField* FieldByName(const QString& name) const;
    /// The definitions of every column, hidden ones included; empty while closed.
    const TFieldDefs& FieldDefs() const { return m_fieldDefs; }

    // --- look-up ---

    /// Moves the cursor to the first row, in the data set's order, whose columns `keyFields`
    /// ("A" or "A;B") hold `keyValues` (one value, or a QVariantList with one value per field;
    /// Null matches Null). Hidden columns may be named. Answers false, leaving the cursor, when
    /// no row matches or there are no rows. Raises EDatabaseError while closed, for an unknown
    /// field, or when the number of values differs from the number of fields.
    bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options);

    // --- bookmarks ---

    /// The active row's bookmark; the null bookmark while closed or empty.
    TBookmark GetBookmark() const;
    /// Moves the cursor to the bookmark's row. Answers false, leaving the cursor, for the null
    /// bookmark or a row that is deleted or not seen through the filter.
    bool GotoBookmark(const TBookmark& bookmark);
    /// Whether GotoBookmark would find the row.
    bool BookmarkValid(const TBookmark& bookmark) const;

    // --- filter ---

    /// The filter text (the record set's filter language). It narrows the rows only while
    /// Filtered is on.
    QString Filter() const { return m_filter; }
    /// While open and Filtered, applies `text` at once and puts the cursor on the first row;
    /// a text the rows refuse raises EDatabaseError and the previous filter stays in force.
    void SetFilter(const QString& text);
    bool Filtered() const { return m_filtered; }
    /// Switches the filter on or off; while open as SetFilter does, raising and staying
    /// unfiltered when the text is refused.
    void SetFiltered(bool filtered);

    // --- changes ---

    /// Deletes the cursor's row (never a scoped row). The cursor lands on the row that moved
    /// into its place, or on the new last row. Raises EDatabaseError while closed, without
    /// rows, or when the rows refuse deletion.
    void Delete();

    // --- controls ---

    /// Holds back notifications until the matching EnableControls; calls nest. The first sends
    /// controlsDisabled.
    void DisableControls();
    /// Ends one DisableControls; the last one announces what changed meanwhile, as described
    /// above, and sends controlsEnabled. Does nothing without a DisableControls in force.
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

signals:
    /// The data set opened or closed.
    void activeChanged();
    /// The fields, or how they are shown, changed; the rows did not.
    void layoutChanged();
    /// Rows, their order or their number changed: everything shown is to be read again.
    void dataSetChanged();
    /// The values of row `recNo` changed; `field` is the field written, or null when several
    /// may have been (announced by EnableControls).
    void recordChanged(int recNo, vcl::TField* field);
    /// The cursor moved to another row.
    void currentRecordChanged();
    /// The first DisableControls: notifications are held back from now on.
    void controlsDisabled();
    /// The last EnableControls, after what it announces.
    void controlsEnabled();

protected:
    explicit TDataSet(QObject* owner);

    // --- implementation (called only while it makes sense: rows are asked for while open) ---

    /// Checks that there are rows to open on, before anything changes; raises EDatabaseError
    /// when there are none.
    virtual void InternalOpen() = 0;
    /// Fills `defs` (empty on entry) with one definition per column, in column order.
    virtual void InternalInitFieldDefs(TFieldDefs& defs) const = 0;
    virtual int InternalRecordCount() const = 0;
    /// The value of column `column` (a field definition's index) in row `recNo`; Null when the
    /// row does not exist.
    virtual QVariant InternalValue(int recNo, int column) const = 0;
    /// Narrows the rows to `text` ("": all rows); raises EDatabaseError, keeping the previous
    /// filter, for a text it refuses.
    virtual void InternalApplyFilter(const QString& text) = 0;
    /// Deletes row `recNo` (an existing row); raises EDatabaseError when refused.
    virtual void InternalDelete(int recNo) = 0;
    /// Writes `value` into column `column` of row `recNo` (an existing row); raises
    /// EDatabaseError when refused.
    virtual void InternalSetValue(int recNo, int column, const QVariant& value) = 0;
    /// The active row is now `recNo` (0 without rows): an implementation with a cursor of its
    /// own puts it there. Called after every move, change and scope.
    virtual void InternalSetToRecord(int recNo) = 0;
    /// The first row, counting from 1, whose `columns` match `key` (one value per column); 0
    /// when none does. An implementation with a cursor of its own leaves it on the row found,
    /// and where it was when none is.
    virtual int InternalLocate(const QList<int>& columns, std::span<const QVariant> key,
                               TLocateOptions options) = 0;
    virtual TBookmark InternalBookmark(int recNo) const = 0;
    /// The row number of `bookmark` (not null); 0 when the row is not seen.
    virtual int InternalBookmarkRow(const TBookmark& bookmark) const = 0;

    // --- services for implementations ---

    /// The cursor's row, kept within the rows that exist now; 0 without rows.
    int CursorRow() const;
    /// After the implementation changed or reordered the rows: the cursor goes to `recNo`
    /// (kept within the rows), Bof and Eof are cleared (set while there are no rows), and
    /// dataSetChanged is sent.
    void RowsChanged(int recNo);
    /// Reads the definitions again and remakes the field objects (an option that decides field
    /// kinds changed); sends layoutChanged. Only while open.
    void RebuildFields();
    /// Raises EDatabaseError with `message`, prefixed by the data set's name when it has one.
    [[noreturn]] void DatabaseError(const QString& message) const;
    /// Raises EDatabaseError while closed.
    void CheckActive() const {
        if (!m_active)
            refuseWhileClosed();
    }

private:
    friend class TField;
    friend class ActiveRowScope;

    /// The value of `column` in the active row, as fields read it.
    QVariant activeValue(int column) const;
    /// A field's display settings changed: the columns are to be shown again.
    void fieldDisplayChanged() { notify(&TDataSet::layoutChanged); }
    /// TField::SetValue: writes the cursor's row and sends recordChanged.
    void writeValue(TField* field, const QVariant& value);
    /// The active row: the scoped one while a scope is alive, else the cursor's; 0 without.
    int activeRow() const { return m_scoped ? m_scopeRecNo : CursorRow(); }
    /// Tells the implementation where the active row is now.
    void followCursor() { InternalSetToRecord(m_active ? activeRow() : 0); }

    void createFields();
    void toFirstRow();
    /// Puts the cursor on `recNo` (an existing row), clears Bof and Eof, and sends
    /// currentRecordChanged when the row is another. `followed` says that the implementation's
    /// own cursor is there already (a look-up left it on the row it found), which spares a
    /// search loop the call that follows it.
    void moveTo(int recNo, bool followed = false);
    [[noreturn]] void refuseWhileClosed() const;
    void applyFilter(const QString& text);
    /// The columns of a ';'-separated field list; raises EDatabaseError for an unknown name
    /// or an empty list.
    const QList<int>& keyColumns(const QString& keyFields);
    const QList<int>& parseKeyColumns(const QString& keyFields);
    /// Drops the columns kept for the last field list (the field definitions changed).
    void forgetKeyFields();
    /// `keyValues` as one value per key field (a list, or the value itself for one field);
    /// raises EDatabaseError when the count differs.
    std::span<const QVariant> keyList(int fieldCount, const QVariant& keyValues);
    std::span<const QVariant> listedKeys(int fieldCount, const QVariant& keyValues);
    /// Sends `signal` (one without arguments), or notes it while controls are disabled.
    void notify(void (TDataSet::*signal)());
    void notifyRecord(int recNo, TField* field);
    /// What the last EnableControls announces.
    void announceHeld();

    bool m_active = false;
    int m_recNo = 0;
    bool m_bof = true;
    bool m_eof = true;
    bool m_scoped = false;
    int m_scopeRecNo = 0;
    QString m_filter;
    bool m_filtered = false;
    int m_disableCount = 0;
    // What happened while controls were disabled.
    bool m_activeWhenDisabled = false;
    int m_cursorWhenDisabled = 0;
    bool m_heldLayout = false;
    bool m_heldDataSet = false;
    QList<int> m_heldRecords; // rows written, each once
    TFieldDefs m_fieldDefs;
    std::vector<std::unique_ptr<TField>> m_fields;
    struct LocateCache;
    std::unique_ptr<LocateCache> m_locateCache; // what Locate keeps for the next call
};

} // namespace vcl

Q_DECLARE_OPERATORS_FOR_FLAGS(vcl::TLocateOptions)
