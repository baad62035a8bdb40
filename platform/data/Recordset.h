#pragma once
// Recordset: the record-set engine under the data sets, the grid, the review rules' read-only
// copies and the search combo box. Rows live in a storage shared by a record set and all its
// clones; each record set has its own cursor, filter, sort and order of visible rows, and a row
// deleted through any of them is gone for all of them.
//
// Values are typed by their field (see AppendRow). "Without regard to case" means: equal after
// simple Unicode case folding of every character. Text orders by its case-folded UTF-16 code
// units, which is deterministic on every machine (no locale collation); Chinese text therefore
// sorts by code point, not by pinyin.
//
// Not thread-safe: a storage and its record sets belong to one thread.
//
// The ends of the rows are tested with Bof() and Eof(), as the data sets over this engine name
// them (the C library's EOF macro rules that name out for a member).

#include "data/Decimal.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <span>
#include <stdexcept>

namespace ado {

// ADO DataTypeEnum values (these numbers).
enum DataTypeEnum : int {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBoolean = 11,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adUnsignedInt = 19,
    adBigInt = 20,
    adUnsignedBigInt = 21,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205
};

// ADO FieldAttributeEnum bits.
enum FieldAttributeEnum : int {
    adFldUpdatable = 0x4,
    adFldFixed = 0x10,
    adFldIsNullable = 0x20,
    adFldMayBeNull = 0x40,
    adFldLong = 0x80,
    adFldRowID = 0x100,
    adFldKeyColumn = 0x8000
};

enum LockTypeEnum : int {
    adLockUnspecified = -1,
    adLockReadOnly = 1,
    adLockPessimistic = 2,
    adLockOptimistic = 3,
    adLockBatchOptimistic = 4
};

enum PositionEnum : int { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };

struct FieldInfo {
    QString name; // the field's name (rs:name when the schema gives one)
    DataTypeEnum type = adVarWChar;
    int definedSize = 0; // characters or bytes; 0 = not given
    int precision = 0;
    int numericScale = 0;
    int attributes = 0;  // FieldAttributeEnum bits
    bool hidden = false; // rs:hidden: travels with the rows, not meant for display

    friend bool operator==(const FieldInfo&, const FieldInfo&) = default;
};

/// Every refused operation: what() is a clear, user-facing reason (UTF-8).
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit Error(const QString& reason) : std::runtime_error(reason.toStdString()) {}
};

class Recordset;
using RecordsetPtr = std::shared_ptr<Recordset>;
/// A row's identity in its storage: stable across sorts, filters and clones; -1 = none.
using Bookmark = qint64;

namespace detail {
class KeyIndex;
class RecordStorage;
struct LocatePlan;
struct RecordsetView;
struct RecordsetAccess;
} // namespace detail

class Recordset {
    struct ConstructionKey {};

public:
    // --- building (the XML reader, the server, tests) ---

    /// A record set over a new, empty storage with these fields, lock type
    /// adLockBatchOptimistic. Throws Error for an empty or duplicate name (duplicates compare
    /// without regard to case) or a type that is not one of DataTypeEnum's values other than
    /// adEmpty. For text and binary types the adFldFixed and adFldLong bits are set from the
    /// type (adChar, adWChar and adBinary are fixed; the adLongVar… types are long) and
    /// cleared otherwise, so that the bits and the type never disagree.
    static RecordsetPtr Create(QList<FieldInfo> fields);
    /// Appends one row: one value per field (missing trailing values and invalid QVariants are
    /// Null), converted to the field's type: integer types -> qlonglong (adUnsignedBigInt ->
    /// qulonglong), adBoolean -> bool, adSingle/adDouble -> double, adCurrency/adDecimal/
    /// adNumeric -> ado::Decimal (exact; a double gives the shortest decimal that reads back as
    /// it), adDate/adDBTimeStamp -> QDateTime (local time, to the millisecond), adDBDate ->
    /// QDate, adDBTime -> QTime, text and GUID types -> QString, binary -> QByteArray.
    /// Accepted sources: numbers of any C++ type and ado::Decimal (to an integer type only when
    /// whole and in range; to a decimal type up to 38 digits; never infinite or NaN), bool (1/0 as
    /// a number, "true"/"false" as text), text (numbers with '.', "true"/"false"/"1"/"0" in any
    /// case, dates "yyyy-MM-dd", date-times "yyyy-MM-ddTHH:mm:ss[.fff]" or with a space for the T,
    /// with an optional "Z" or "+hh:mm" that is converted to local time, times "HH:mm[:ss[.fff]]";
    /// an empty or blank text is Null for every type but text), QDate/QDateTime/QTime, and
    /// QByteArray (binary, or UTF-8 for text). Years run from 1 to 9999. A value that cannot be
    /// converted throws Error naming field and value; so do more values than fields and a read-only
    /// record set. Every record set over the storage sees the new row at its next use: it
    /// re-applies filter and sort, and its cursor stays on its row (or at BOF or EOF; on the first
    /// row when there were no rows).
    void AppendRow(const QVariantList& values);

    // --- fields ---

    int FieldCount() const;
    const FieldInfo& Field(int index) const;   // index checked by the caller
    int FieldIndex(const QString& name) const; // without regard to case; -1 when absent

    // --- rows and cursor (positions are 1-based in this recordset's order) ---

    int RecordCount() const; // rows seen through this recordset's filter
    /// Before the first row; true, as Eof is, when there are no rows.
    bool Bof() const;
    /// After the last row; true, as Bof is, when there are no rows.
    bool Eof() const;
    void MoveFirst();
    void MoveLast();
    /// From BOF to the first row; at EOF nothing happens (no error).
    void MoveNext();
    /// From EOF to the last row; at BOF nothing happens (no error).
    void MovePrevious();
    int AbsolutePosition() const;           // adPosBOF / adPosEOF / adPosUnknown (no rows)
    void SetAbsolutePosition(int position); // < 1 -> BOF, > RecordCount -> EOF
    QVariant Value(int field) const;        // current row; Null at BOF/EOF or bad index
    QVariant Value(const QString& name) const;
    Bookmark CurrentBookmark() const; // -1 at BOF/EOF
    /// The value of `field` in the row at `position` (1-based, in this record set's order), as
    /// Value reads it, without moving the cursor: a grid reads every row it paints this way.
    /// Null for a position outside 1..RecordCount or a bad index.
    QVariant ValueAt(int position, int field) const;
    /// The bookmark of the row at `position`, without moving the cursor; -1 outside the rows.
    Bookmark BookmarkAt(int position) const;
    /// The position of `bookmark`'s row, without moving the cursor; 0 when the row is deleted,
    /// not seen through the filter, or no row of this storage.
    int PositionOf(Bookmark bookmark) const;
    /// Moves to the row of `bookmark` (a bookmark of this storage). Answers false, cursor
    /// unchanged, when the row is deleted, not seen through the filter, or no row of it.
    bool GotoBookmark(Bookmark bookmark);

    // --- filter and sort ---

    QString Filter() const;
    /// Comparisons (=, <>, <, >, <=, >=, like), and, or, parentheses. A comparison is a field
    /// (a name, or [a name] in brackets) on the left and a value on the right: a number
    /// (-12, 3.5, 1e3), a quoted text with doubled quotes ('O''Brien'), a date #2024-03-01# or
    /// #2024-03-01 10:00:00#, True, False, or Null. "and" binds tighter than "or"; keywords in
    /// any case; parentheses nest up to 32 deep.
    /// The value is read as the field's type, as a user of these filters expects: for a number
    /// field a number or a text that reads as one (l_xgbz > '1'); for a date field a date or a
    /// text "yyyy-MM-dd[ HH:mm:ss]"; for a Boolean field True/False, a number (0 is false) or
    /// 'true'/'false'; for a text field a text, or a number taken as the text it is written as
    /// (vc_code = 001 matches "001", not "1"). Numbers compare by value (integers and decimals
    /// exactly, never through a double: a bigint is never 2^63), dates by date and time,
    /// text without regard to case. like (text fields only) takes a quoted pattern in which %
    /// and * match any run of characters and _ matches one character, anywhere in the pattern,
    /// without regard to case. `F = Null` holds for Null, `F <> Null` for every other value; a
    /// Null field fails every comparison with a value (<> and like included). Binary fields
    /// cannot be filtered.
    /// Empty or blank = no filter. A text that does not parse, names an unknown field or gives
    /// a value the field's type cannot take throws Error with the reason and its 1-based
    /// character position, and leaves the previous filter in force. Otherwise the filter is
    /// applied (again, when the text is unchanged) and the cursor goes to the first row.
    void SetFilter(const QString& text);
    QString Sort() const;
    /// "F1 [ASC|DESC], F2 ..." (names as in filters, brackets optional), stable: rows with
    /// equal keys keep their storage order. Null sorts first ascending, last descending; text
    /// without regard to case. Empty = storage order. Unknown field or a malformed item ->
    /// Error, previous sort stays. The cursor stays on its row (or at BOF/EOF).
    void SetSort(const QString& text);

    // --- changes ---

    /// Writes `value` into `field` of the current row, converted as AppendRow converts it; every
    /// record set over the storage reads the new value at once. Filters and sorts are not
    /// applied again: the row stays where it is shown until they are set again. Throws Error,
    /// writing nothing, at BOF/EOF, for a bad index, a value the field cannot take, or on a
    /// read-only clone.
    void SetValue(int field, const QVariant& value);

    /// Deletes the current row from the shared storage: every recordset over it stops seeing
    /// it (a recordset whose cursor stood on it moves to the row that took its place). The
    /// cursor moves to the row that took its place (EOF when it was the last). Throws Error at
    /// BOF/EOF or on a read-only clone. Cheap for this recordset however many rows it deletes.
    void Delete();

    // --- clones ---

    /// A recordset over the same storage with its own cursor (at the first row), no filter and
    /// no sort. It costs the same however many rows there are: while this record set shows
    /// every row unsorted, the clone shares its order of rows, and a clone given a filter and
    /// sort that another record set of the storage shows already shares that one's order; a
    /// record set's order becomes its own when its filter or sort changes or rows are appended.
    /// adLockReadOnly makes a clone that refuses Delete, SetValue and AppendRow;
    /// adLockUnspecified gives the clone this recordset's lock type. A value outside
    /// LockTypeEnum throws Error.
    RecordsetPtr Clone(LockTypeEnum lock = adLockUnspecified) const;
    LockTypeEnum LockType() const;

    // --- look-up ---

    /// Moves to the first row, in this recordset's order and through its filter, whose `fields`
    /// equal `key` (one value per field; Null equals Null; numbers compare by value whatever
    /// their type; text exact, or without regard to case when `caseInsensitive`). A key value
    /// is read as AppendRow reads it; one that the field's type cannot hold matches nothing.
    /// Answers false and leaves the cursor when there is none. Throws Error when `fields` is
    /// empty, names a field that does not exist, or differs in length from `key`.
    /// Served by a hash index over the storage, built on first use per (fields, case option)
    /// and shared by every recordset of that storage; deletions keep it (deleted rows are
    /// skipped), appended rows drop it.
    bool Locate(const QList<int>& fields, const QVariantList& key, bool caseInsensitive);
    /// Locate, answering the found row's AbsolutePosition, or 0 (cursor left) when there is
    /// none; for callers that want the position anyway, in one step.
    int LocatePosition(const QList<int>& fields, std::span<const QVariant> key,
                       bool caseInsensitive);

    // --- implementation ---

    /// Made by Create and Clone only (the key type is private).
    Recordset(ConstructionKey, std::shared_ptr<detail::RecordStorage> storage, LockTypeEnum lock);
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

private:
    friend struct detail::RecordsetAccess;

    /// Catches up with changes made to the storage through other recordsets.
    void sync() const;
    void catchUp() const; // sync's work once the storage has moved on
    /// Kills the slots of the rows deleted since the view last looked (those not dead already:
    /// the order may be shared with a record set that killed them), and moves a cursor that
    /// stood on one of them to the row that took its place.
    void applyDeletions() const;
    /// The slot at `position`; -1 outside 1..RecordCount. Brings the view in step.
    int slotAtPosition(int position) const;
    /// Recomputes the visible rows from filter and sort. With `keepCursor` the cursor stays on
    /// its row, or at BOF or EOF (on the first row when its row is no longer seen or there were
    /// no rows); otherwise it goes to the first row.
    void rebuild(bool keepCursor) const;
    int currentRow() const; // storage row under the cursor or -1
    /// Checks the fields of a look-up and keeps them with their index, for this and the next
    /// look-ups by the same fields. Throws Error for a malformed request.
    const detail::LocatePlan& makeLocatePlan(const QList<int>& fields, size_t keyValues,
                                             bool caseInsensitive) const;
    void requireWritable(const char* operation) const;

    std::shared_ptr<detail::RecordStorage> m_storage;
    // Order, cursor, filter and sort; changed by const readers when they catch up with the
    // storage, which is why it is reached through a pointer.
    std::unique_ptr<detail::RecordsetView> m_view;
    LockTypeEnum m_lock;
};

} // namespace ado
