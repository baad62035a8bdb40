/*
 * Shows an ado::Recordset as the rows and fields of a TDataSet. SetRecordset installs a record set
 * and opens on it; the base class then asks the Internal methods for definitions, values,
 * filtering and look-up, each answered from m_recordset. Changes go first through position,
 * because the record set deletes, writes and sorts relative to its own cursor, and then through
 * changeRecordset, which turns ado::Error into EDatabaseError. Values are read by row number and
 * leave that cursor alone. While the data set is active m_recordset is not null: InternalOpen
 * refuses a null one, and SetRecordset closes before it replaces it.
 */
#include "TCustomADODataSet.h"

#include "DataErrors.h"

#include <optional>
#include <utility>

namespace vcl {
namespace {

TFieldType fieldTypeOf(ado::DataTypeEnum type, bool enableBCD) {
    switch (type) {
    case ado::adEmpty:
        return ftUnknown;
    case ado::adTinyInt:
    case ado::adSmallInt:
        return ftSmallint;
    case ado::adInteger:
        return ftInteger;
    case ado::adUnsignedTinyInt:
    case ado::adUnsignedSmallInt:
        return ftWord;
    case ado::adUnsignedInt:
    case ado::adBigInt:
    case ado::adUnsignedBigInt:
        return ftLargeint;
    case ado::adSingle:
    case ado::adDouble:
        return ftFloat;
    case ado::adCurrency:
    case ado::adDecimal:
    case ado::adNumeric:
        return enableBCD ? ftBCD : ftFloat;
    case ado::adBoolean:
        return ftBoolean;
    case ado::adDate:
    case ado::adDBTimeStamp:
        return ftDateTime;
    case ado::adDBDate:
        return ftDate;
    case ado::adDBTime:
        return ftTime;
    case ado::adChar:
    case ado::adVarChar:
    case ado::adLongVarChar:
        return ftString;
    case ado::adWChar:
    case ado::adVarWChar:
    case ado::adLongVarWChar:
        return ftWideString;
    case ado::adGUID:
        return ftGuid;
    case ado::adBinary:
        return ftBytes;
    case ado::adVarBinary:
        return ftVarBytes;
    case ado::adLongVarBinary:
        return ftBlob;
    }
    // Reached for a type the switch does not list, so an unmapped column still gets a definition,
    // of kind ftUnknown.
    return ftUnknown;
}

// The meaning of the size depends on the field type: the defined size for text, GUID and binary
// columns, the number of decimals for ftBCD, 0 for the rest. A decimal column read as ftFloat,
// with BCD off, therefore has size 0.
int sizeOf(const ado::FieldInfo& info, TFieldType type) {
    switch (type) {
    case ftString:
    case ftWideString:
    case ftGuid:
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
        return info.definedSize;
    case ftBCD:
        return info.numericScale;
    default:
        return 0;
    }
}

TFieldAttributes attributesOf(const ado::FieldInfo& info) {
    TFieldAttributes attributes;
    if (info.hidden)
        attributes |= faHiddenCol;
    // Either flag alone is enough to make the column optional; faRequired is set only when both
    // are absent.
    if (!(info.attributes & (ado::adFldIsNullable | ado::adFldMayBeNull)))
        attributes |= faRequired;
    if (!(info.attributes & ado::adFldUpdatable))
        attributes |= faReadonly;
    if (info.attributes & ado::adFldFixed)
        attributes |= faFixed;
    return attributes;
}

/// `key` as an exact decimal (a number, or a text that reads as one); nothing otherwise.
std::optional<ado::Decimal> exactKey(const QVariant& key) {
    // Integers and unsigned integers take separate routes so that a value above the signed 64-bit
    // range is not turned negative on the way. A key of a kind not listed, such as a bool, gives
    // nothing and so matches no decimal value.
    switch (key.typeId()) {
    case QMetaType::QString:
        return ado::Decimal::fromString(key.toString().trimmed());
    case QMetaType::Double:
    case QMetaType::Float:
        return ado::Decimal::fromDouble(key.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
        return ado::Decimal::fromInteger(key.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return ado::Decimal::fromUnsigned(key.toULongLong());
    default:
        if (key.metaType() == QMetaType::fromType<ado::Decimal>())
            return key.value<ado::Decimal>();
        return std::nullopt;
    }
}

/// One key value against one row value, for the partial-key walk: text begins with the key
/// text; every other value equals the key, a text key read as the value's type.
bool keyMatches(const QVariant& value, const QVariant& key, TLocateOptions options) {
    // Null equals Null and nothing else. Settling this first means that the comparisons below see
    // two real values.
    if (key.isNull() || value.isNull())
        return key.isNull() && value.isNull();
    // Decimals are compared exactly, not as doubles, and the partial-key option has no effect on
    // them. A text that does not read as a number matches no row.
    if (value.metaType() == QMetaType::fromType<ado::Decimal>()) {
        const std::optional<ado::Decimal> wanted = exactKey(key);
        return wanted && *wanted == value.value<ado::Decimal>();
    }
    if (value.typeId() == QMetaType::QString) {
        const Qt::CaseSensitivity sensitivity =
            options.testFlag(loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        const QString text = value.toString();
        const QString wanted = key.toString();
        // With loPartialKey an empty key text matches every text that is not Null, since each text
        // begins with it.
        return options.testFlag(loPartialKey) ? text.startsWith(wanted, sensitivity)
                                              : text.compare(wanted, sensitivity) == 0;
    }
    if (QVariant::compare(value, key) == QPartialOrdering::Equivalent)
        return true;
    // A text key and, say, an integer value do not compare as equal directly, so the key is
    // converted to the value's type: "5" becomes 5 and matches 5, while "abc" fails to convert and
    // does not match. The conversion must stand before the comparison in this chain, because it
    // changes `converted` in place.
    QVariant converted = key;
    return key.typeId() == QMetaType::QString && converted.convert(value.metaType()) &&
           QVariant::compare(value, converted) == QPartialOrdering::Equivalent;
}

} // namespace

TCustomADODataSet::TCustomADODataSet(QObject* owner) : TDataSet(owner) {}

// Only ado::Error is translated; any other exception passes through unchanged. Because
// DatabaseError throws, statements after a changeRecordset call run only when the change
// succeeded.
template <typename Change> void TCustomADODataSet::changeRecordset(Change&& change) {
    try {
        change();
    } catch (const ado::Error& error) {
        DatabaseError(QString::fromStdString(error.what()));
    }
}

TCustomADODataSet::~TCustomADODataSet() {
    // Closing here, while the record-set side still exists, tells data sources the rows are gone.
    Close();
}

// --- its record set ---

ado::RecordsetPtr TCustomADODataSet::Recordset() const {
    // Rows deleted through another record set move the record set's cursor with its row, while
    // RecNo keeps its number: back on RecNo, as the data set shows it.
    if (m_recordset && Active() && RecNo() >= 1)
        position(RecNo());
    return m_recordset;
}

void TCustomADODataSet::SetRecordset(ado::RecordsetPtr recordset) {
    // The installed record set is opened again if the data set was closed meanwhile; only an open
    // one, or null over null, is left alone.
    if (recordset == m_recordset && (Active() || !recordset))
        return;
    Close();
    m_recordset = std::move(recordset);
    if (m_recordset)
        Open();
}

// --- order ---

QString TCustomADODataSet::Sort() const {
    return m_recordset ? m_recordset->Sort() : QString();
}

void TCustomADODataSet::SetSort(const QString& sort) {
    CheckActive();
    if (sort == m_recordset->Sort())
        return;
    // The record set's cursor is put on the cursor's row before sorting, so that its position
    // afterwards tells where that row went: if row 5 sorts to second place, AbsolutePosition gives
    // 2 and RowsChanged(2) keeps the same row current. CursorRow is used rather than RecNo, which
    // could name a scoped row.
    const int row = CursorRow();
    if (row > 0)
        position(row);
    changeRecordset([&] { m_recordset->SetSort(sort); });
    RowsChanged(row > 0 ? m_recordset->AbsolutePosition() : 0);
}

// --- field kinds ---

void TCustomADODataSet::SetEnableBCD(bool enable) {
    if (enable == m_enableBCD)
        return;
    // The flag must change before the rebuild, since InternalInitFieldDefs reads it to choose the
    // field types. InternalValue reads it at each call, so the values switch together with the
    // fields.
    m_enableBCD = enable;
    if (Active())
        RebuildFields();
}

// --- TDataSet implementation ---

void TCustomADODataSet::InternalOpen() {
    if (!m_recordset)
        DatabaseError(QStringLiteral("No record set to open"));
}

// Hidden columns are defined too, so that Locate can name them; the base class only makes no field
// object for them. The last argument is the field number counting from 1, while values are read by
// column counting from 0.
void TCustomADODataSet::InternalInitFieldDefs(TFieldDefs& defs) const {
    for (int i = 0; i < m_recordset->FieldCount(); ++i) {
        const ado::FieldInfo& info = m_recordset->Field(i);
        const TFieldType type = fieldTypeOf(info.type, m_enableBCD);
        defs.Add(TFieldDef(info.name, type, sizeOf(info, type), info.precision, attributesOf(info),
                           i + 1));
    }
}

int TCustomADODataSet::InternalRecordCount() const {
    return m_recordset ? m_recordset->RecordCount() : 0;
}

QVariant TCustomADODataSet::InternalValue(int recNo, int column) const {
    QVariant value = m_recordset ? m_recordset->ValueAt(recNo, column) : QVariant();
    // With BCD off a decimal column is a float field, which reads the nearest double.
    if (!m_enableBCD && value.metaType() == QMetaType::fromType<ado::Decimal>())
        return value.value<ado::Decimal>().toDouble();
    return value;
}

// Open also calls this, before the data set is active; a refusal raised here is what makes Open
// give up and stay closed.
void TCustomADODataSet::InternalApplyFilter(const QString& text) {
    changeRecordset([&] { m_recordset->SetFilter(text); });
}

void TCustomADODataSet::InternalDelete(int recNo) {
    // Delete takes no row number and removes the record set's current row, so the cursor has to
    // stand on `recNo` first.
    position(recNo);
    changeRecordset([&] { m_recordset->Delete(); });
}

void TCustomADODataSet::InternalSetValue(int recNo, int column, const QVariant& value) {
    position(recNo);
    changeRecordset([&] { m_recordset->SetValue(column, value); });
}

// Row 0, which the base class passes when there are no rows, leaves the record set's cursor
// untouched.
void TCustomADODataSet::InternalSetToRecord(int recNo) {
    // A scope may name a row beyond the last: the record set then stands at its end.
    if (m_recordset && recNo >= 1)
        position(recNo);
}

int TCustomADODataSet::InternalLocate(const QList<int>& columns, std::span<const QVariant> key,
                                      TLocateOptions options) {
    if (!m_recordset)
        return 0;
    if (options.testFlag(loPartialKey)) {
        // The walk does not move the record set's cursor, but Locate skips its usual
        // InternalSetToRecord call for a found row and relies on the cursor being there already.
        // Without position(found) the record set would stay on the old row.
        const int found = locateByWalking(columns, key, options);
        if (found > 0)
            position(found);
        return found;
    }
    try {
        return m_recordset->LocatePosition(columns, key, options.testFlag(loCaseInsensitive));
    } catch (const ado::Error& error) {
        DatabaseError(QString::fromStdString(error.what()));
    }
}

TBookmark TCustomADODataSet::InternalBookmark(int recNo) const {
    return TBookmark(m_recordset->BookmarkAt(recNo));
}

// The bookmark holds the record set's identity of the row, not a row number, so its present
// position is looked up anew each time.
int TCustomADODataSet::InternalBookmarkRow(const TBookmark& bookmark) const {
    return m_recordset->PositionOf(bookmark.Row());
}

// --- private ---

void TCustomADODataSet::position(int recNo) const {
    // Const although the cursor moves: the cursor belongs to the record set behind the pointer,
    // and no member of the data set changes.
    if (m_recordset->AbsolutePosition() != recNo)
        m_recordset->SetAbsolutePosition(recNo);
}

// Rows are tried in their current filtered and sorted order, so the first match is the first one
// the user sees. `key` must hold a value for each entry of `columns`, which the base class checks
// before the call. A row is given up at its first column that differs; without a match the cost is
// a pass over all rows.
int TCustomADODataSet::locateByWalking(const QList<int>& columns, std::span<const QVariant> key,
                                       TLocateOptions options) const {
    const int count = m_recordset->RecordCount();
    for (int row = 1; row <= count; ++row) {
        bool all = true;
        for (qsizetype i = 0; all && i < columns.size(); ++i)
            all = keyMatches(m_recordset->ValueAt(row, columns[i]), key[i], options);
        if (all)
            return row;
    }
    return 0;
}

// --- TADODataSet ---

TADODataSet::TADODataSet(QObject* owner) : TCustomADODataSet(owner) {}

} // namespace vcl
