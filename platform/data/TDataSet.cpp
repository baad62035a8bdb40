/*
 * Keeps a cursor, field objects, a filter and held-back notifications over rows that a derived
 * class supplies through the Internal methods. Moves set m_recNo and the Bof and Eof flags, tell
 * the implementation through followCursor, and only then notify, so that listeners find both
 * cursors in step. Rows can vanish without notice, so m_recNo is read through CursorRow, which
 * clamps it to the present count. Notifications for row, field and cursor changes pass through
 * notify or notifyRecord, which send them at once or, between DisableControls and EnableControls,
 * record what announceHeld needs.
 */
#include "TDataSet.h"

#include "DataErrors.h"
#include "TField.h"
#include "ui/TComponent.h"

#include <algorithm>

namespace vcl {

// Callers locate by the same fields again and again: the last field list's columns are kept
// until the field definitions change (a shared text needs no comparison), and the values of a
// look-up by several fields live here while the implementation reads them.
struct TDataSet::LocateCache {
    QString keyFieldText;       // the last field list Locate was given
    QList<int> keyFieldColumns; // its columns; empty when none is kept
    QVariantList key;           // the values of the latest Locate by several fields
};

TDataSet::TDataSet(QObject* owner)
    : QObject(owner), m_locateCache(std::make_unique<LocateCache>()) {
    SetOwner(this, owner);
}

// Defined here, where LocateCache is complete: the header only declares it, and unique_ptr needs
// the full type to delete it.
TDataSet::~TDataSet() = default;

// --- opening ---

void TDataSet::SetActive(bool active) {
    if (active)
        Open();
    else
        Close();
}

void TDataSet::Open() {
    if (m_active)
        return;
    // Runs before anything is touched, so a refusal leaves the closed data set as it was. A later
    // failure, in the definitions or the filter, has to clear the definitions again, since a
    // closed data set has none.
    InternalOpen();
    forgetKeyFields();
    try {
        InternalInitFieldDefs(m_fieldDefs);
        if (m_filtered)
            applyFilter(m_filter);
    } catch (...) {
        m_fieldDefs.Clear();
        throw;
    }
    createFields();
    // Must come before toFirstRow: followCursor reports row 0 while the data set is inactive, and
    // the implementation's cursor would not be put on the first row.
    m_active = true;
    toFirstRow();
    notify(&TDataSet::activeChanged);
    notify(&TDataSet::dataSetChanged);
}

void TDataSet::Close() {
    if (!m_active)
        return;
    // Listeners hear activeChanged after the field objects are destroyed, so a TField pointer
    // obtained while the data set was open must not be used from then on.
    m_active = false;
    m_fields.clear();
    m_fieldDefs.Clear();
    forgetKeyFields();
    m_recNo = 0;
    m_bof = m_eof = true;
    notify(&TDataSet::activeChanged);
}

// --- the cursor ---

int TDataSet::RecNo() const {
    // IsEmpty is also true while closed, so the implementation's rows are not asked for then. A
    // scoped row is returned as the scope named it, without clamping.
    if (IsEmpty())
        return -1;
    return m_scoped ? m_scopeRecNo : CursorRow();
}

void TDataSet::SetRecNo(int recNo) {
    CheckActive();
    // Moving to the row the cursor is already on is still a move: moveTo clears Bof and Eof but
    // sends nothing.
    if (recNo < 1 || recNo > InternalRecordCount())
        return;
    moveTo(recNo);
}

int TDataSet::RecordCount() const {
    return m_active ? InternalRecordCount() : 0;
}

bool TDataSet::IsEmpty() const {
    return RecordCount() == 0;
}

void TDataSet::First() {
    CheckActive();
    // Taken before the move, so that currentRecordChanged is sent only if the row differs; Bof is
    // set even when the cursor was on row 1 already.
    const int before = CursorRow();
    toFirstRow();
    if (m_recNo != before)
        notify(&TDataSet::currentRecordChanged);
}

void TDataSet::Last() {
    CheckActive();
    const int before = CursorRow();
    const int count = InternalRecordCount();
    // Without rows this gives row 0 with both flags set, the same state Close leaves.
    m_recNo = count;
    m_eof = true;
    m_bof = count == 0;
    followCursor();
    if (m_recNo != before)
        notify(&TDataSet::currentRecordChanged);
}

int TDataSet::MoveBy(int distance) {
    CheckActive();
    const int count = InternalRecordCount();
    if (count == 0) {
        m_recNo = 0;
        m_bof = m_eof = true;
        return 0;
    }
    // Once a flag is set, further moves in that direction do nothing, which is what ends a loop
    // over Next until Eof.
    if ((distance > 0 && m_eof) || (distance < 0 && m_bof) || distance == 0)
        return 0;
    const int from = CursorRow();
    // Compared in 64 bits: a distance of INT_MAX must not wrap around.
    const qint64 wanted = qint64(from) + distance;
    // The flags tell of an attempt to pass the end, not of standing on it. With 10 rows and the
    // cursor on 8, a distance of 2 lands on 10 with Eof false; a distance of 5 wants 13, so Eof is
    // set, the cursor is clamped to 10 and the answer is 2.
    m_bof = wanted < 1;
    m_eof = wanted > count;
    m_recNo = static_cast<int>(std::clamp<qint64>(wanted, 1, count));
    followCursor();
    if (m_recNo != from)
        notify(&TDataSet::currentRecordChanged);
    return m_recNo - from;
}

// --- fields ---

QVariant TDataSet::ValueAt(int recNo, const TField* field) const {
    if (!m_active || !field || field->DataSet() != this || recNo < 1 ||
        recNo > InternalRecordCount())
        return {};
    QVariant value = InternalValue(recNo, field->FieldNo() - 1);
    // A typed null becomes a plain empty QVariant, so callers meet a single form of Null.
    return value.isNull() ? QVariant() : value;
}

// `index` counts field objects, not columns. If the first column is hidden, index 0 gives the
// field of the second column, which is why ValueAt takes its column from FieldNo.
TField* TDataSet::Fields(int index) const {
    if (index < 0 || index >= FieldCount())
        return nullptr;
    return m_fields[static_cast<size_t>(index)].get();
}

// The data set owns the field returned; the pointer holds until the data set closes or
// RebuildFields makes the fields anew.
TField* TDataSet::FindField(const QString& name) const {
    for (const auto& field : m_fields)
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const {
    TField* field = FindField(name);
    if (!field)
        DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return field;
}

// --- look-up ---

// Defined before their one caller so that it inlines them: look-ups come by the hundred
// thousand.

inline const QList<int>& TDataSet::keyColumns(const QString& keyFields) {
    const LocateCache& cache = *m_locateCache;
    // Cheapest test first: the lengths, then whether both strings share one buffer, then the
    // characters. The cache holds its own reference to the text, so a shared buffer cannot be
    // freed and reused for another text meanwhile.
    const bool sameText = keyFields.size() == cache.keyFieldText.size() &&
                          (keyFields.constData() == cache.keyFieldText.constData() ||
                           keyFields == cache.keyFieldText);
    // The test for kept columns matters for an empty field list: after forgetKeyFields the kept
    // text is empty as well and would match it, but the call must reach parseKeyColumns, which
    // raises the error.
    return !cache.keyFieldColumns.isEmpty() && sameText ? cache.keyFieldColumns
                                                        : parseKeyColumns(keyFields);
}

inline std::span<const QVariant> TDataSet::keyList(int fieldCount, const QVariant& keyValues) {
    // One value for one field is read where it stands, not copied.
    if (fieldCount == 1) {
        // A list is unpacked even for a single field, so a list holding just 5 is looked up as 5.
        // In the other case the span points at the caller's own value and is good only while that
        // value lives.
        const int type = keyValues.typeId();
        if (type != QMetaType::QVariantList && type != QMetaType::QStringList)
            return {&keyValues, 1};
    }
    return listedKeys(fieldCount, keyValues);
}

bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options) {
    CheckActive();
    const QList<int>& columns = keyColumns(keyFields);
    // An empty data set finds nothing: the implementations answer 0 for it.
    const int found =
        InternalLocate(columns, keyList(static_cast<int>(columns.size()), keyValues), options);
    // No match returns before moveTo, so the cursor, Bof and Eof stay as they were.
    if (found < 1)
        return false;
    // `followed` is true because InternalLocate has already left the implementation's cursor on
    // the row found.
    moveTo(found, true);
    return true;
}

// Blank items are skipped and names are trimmed, so "A; B;" gives the columns of A and B. The
// columns are gathered in a local list and stored only at the end, so an unknown name raises
// without damaging what is kept for the previous list. They index the field definitions, which is
// how hidden columns can be named.
const QList<int>& TDataSet::parseKeyColumns(const QString& keyFields) {
    QList<int> columns;
    const QStringList names = keyFields.split(u';', Qt::SkipEmptyParts);
    for (const QString& name : names) {
        const QString trimmed = name.trimmed();
        if (trimmed.isEmpty())
            continue;
        const int column = m_fieldDefs.IndexOf(trimmed);
        if (column < 0)
            DatabaseError(QStringLiteral("Field '%1' not found").arg(trimmed));
        columns.append(column);
    }
    if (columns.isEmpty())
        DatabaseError(QStringLiteral("No key fields to locate by"));
    m_locateCache->keyFieldText = keyFields;
    m_locateCache->keyFieldColumns = std::move(columns);
    return m_locateCache->keyFieldColumns;
}

// Needed whenever the definitions change, since the kept columns are indexes into them and could
// point at other columns afterwards.
void TDataSet::forgetKeyFields() {
    m_locateCache->keyFieldText.clear();
    m_locateCache->keyFieldColumns.clear();
}

std::span<const QVariant> TDataSet::listedKeys(int fieldCount, const QVariant& keyValues) {
    const int type = keyValues.typeId();
    const bool isList = type == QMetaType::QVariantList || type == QMetaType::QStringList;
    QVariantList values = isList ? keyValues.toList() : QVariantList{keyValues};
    // A single value counts as a list of one, so two fields with the value 7 raise "2 key fields
    // to locate by, but 1 values". The check comes before the kept values are replaced.
    if (values.size() != fieldCount)
        DatabaseError(QStringLiteral("%1 key fields to locate by, but %2 values")
                          .arg(fieldCount)
                          .arg(values.size()));
    QVariantList& kept = m_locateCache->key;
    // The span returned points into the cache rather than into a local list that would die here;
    // the next look-up that comes this way overwrites it.
    kept = std::move(values);
    return {kept.constData(), size_t(kept.size())};
}

// --- bookmarks ---

TBookmark TDataSet::GetBookmark() const {
    const int row = RecNo();
    // RecNo may name a scoped row beyond the last one, hence the upper bound. While closed it is
    // -1, and the first test ends the check before the implementation is asked.
    if (row < 1 || row > InternalRecordCount())
        return {};
    return InternalBookmark(row);
}

bool TDataSet::GotoBookmark(const TBookmark& bookmark) {
    CheckActive();
    if (bookmark.IsNull())
        return false;
    const int row = InternalBookmarkRow(bookmark);
    if (row < 1)
        return false;
    // InternalBookmarkRow only answers a number, so moveTo is left to bring the implementation's
    // cursor along.
    moveTo(row);
    return true;
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const {
    // m_active is tested first because the implementation may have no rows to search while closed.
    return m_active && !bookmark.IsNull() && InternalBookmarkRow(bookmark) > 0;
}

// --- filter ---

void TDataSet::SetFilter(const QString& text) {
    if (text == m_filter)
        return;
    if (m_active && m_filtered) {
        // Applied before it is stored: if the text is refused, the exception leaves m_filter, the
        // cursor and the listeners untouched. While closed or not Filtered the text is merely
        // stored, and a bad one is refused only when it is put to use.
        applyFilter(text);
        m_filter = text;
        toFirstRow();
        notify(&TDataSet::dataSetChanged);
        return;
    }
    m_filter = text;
}

void TDataSet::SetFiltered(bool filtered) {
    if (filtered == m_filtered)
        return;
    if (m_active) {
        // Switching off applies the empty text, which shows all rows. m_filtered changes only
        // after this succeeds.
        applyFilter(filtered ? m_filter : QString());
        m_filtered = filtered;
        toFirstRow();
        notify(&TDataSet::dataSetChanged);
        return;
    }
    m_filtered = filtered;
}

void TDataSet::applyFilter(const QString& text) {
    // Trimming makes a blank filter the same as none, while Filter() still returns the text as it
    // was given.
    InternalApplyFilter(text.trimmed());
}

// --- changes ---

void TDataSet::Delete() {
    CheckActive();
    if (IsEmpty())
        DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const int row = CursorRow();
    InternalDelete(row);
    // The same number now names the row that followed the deleted one: deleting row 3 of 5 leaves
    // the cursor on 3. Deleting row 5 of 5 asks for 5, which RowsChanged clamps to 4.
    RowsChanged(row);
}

// --- controls ---

void TDataSet::DisableControls() {
    // Only the outermost call records the starting state; a nested one would overwrite it and lose
    // the changes made so far.
    if (m_disableCount++ > 0)
        return;
    m_activeWhenDisabled = m_active;
    m_cursorWhenDisabled = m_active ? CursorRow() : 0;
    m_heldLayout = m_heldDataSet = false;
    m_heldRecords.clear();
    emit controlsDisabled();
}

void TDataSet::EnableControls() {
    // A call without a matching DisableControls is ignored, so the count cannot go below zero. It
    // reaches zero before announceHeld runs, so changes made by listeners during the announcement
    // are sent at once.
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    announceHeld();
    emit controlsEnabled();
}

void TDataSet::announceHeld() {
    // Compares the end states, so opening and then closing again counts as no change here. When
    // the state differs, activeChanged, with dataSetChanged if now open, covers everything else
    // that was held.
    if (m_active != m_activeWhenDisabled) {
        emit activeChanged();
        if (m_active)
            emit dataSetChanged();
        return;
    }
    if (!m_active)
        return;
    if (m_heldLayout)
        emit layoutChanged();
    if (m_heldDataSet) {
        emit dataSetChanged();
        return;
    }
    // A held layoutChanged already has every cell shown again, so the single rows are left out.
    // The field is null because several writes to a row are kept as one entry.
    if (!m_heldLayout) {
        for (const int recNo : std::as_const(m_heldRecords))
            emit recordChanged(recNo, nullptr);
    }
    // Compared with the row at the first DisableControls, so a search that goes from row 3 to 7
    // and back to 3 announces nothing.
    if (CursorRow() != m_cursorWhenDisabled)
        emit currentRecordChanged();
}

// --- services for implementations ---

int TDataSet::CursorRow() const {
    // If m_recNo is 9 and only 6 rows remain, the answer is 6, though m_recNo itself is not
    // changed. Zero rows are handled apart because std::clamp needs its lower bound not to exceed
    // the upper.
    const int count = InternalRecordCount();
    return count == 0 ? 0 : std::clamp(m_recNo, 1, count);
}

void TDataSet::RowsChanged(int recNo) {
    const int count = InternalRecordCount();
    m_recNo = count == 0 ? 0 : std::clamp(recNo, 1, count);
    m_bof = m_eof = count == 0;
    followCursor();
    notify(&TDataSet::dataSetChanged);
}

void TDataSet::RebuildFields() {
    CheckActive();
    // Built in a local object, so the current definitions and fields survive if the implementation
    // raises. The old field objects are destroyed in createFields, before layoutChanged is sent.
    TFieldDefs defs;
    InternalInitFieldDefs(defs);
    m_fieldDefs = std::move(defs);
    forgetKeyFields();
    createFields();
    notify(&TDataSet::layoutChanged);
}

// For a data set named Orders the text becomes "Orders: Field 'X' not found".
void TDataSet::DatabaseError(const QString& message) const {
    const QString name = objectName();
    throw EDatabaseError(
        (name.isEmpty() ? message : name + QStringLiteral(": ") + message).toStdString());
}

void TDataSet::refuseWhileClosed() const {
    DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// --- private ---

QVariant TDataSet::activeValue(int column) const {
    if (!m_active)
        return {};
    const int row = m_scoped ? m_scopeRecNo : CursorRow();
    return row < 1 ? QVariant() : InternalValue(row, column);
}

void TDataSet::writeValue(TField* field, const QVariant& value) {
    CheckActive();
    if (IsEmpty())
        DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    // The cursor's row even while a scope is alive, so a write can go to another row than the one
    // fields are reading. If the implementation refuses the value, the exception skips the
    // notification.
    const int row = CursorRow();
    InternalSetValue(row, field->FieldNo() - 1, value);
    notifyRecord(row, field);
}

void TDataSet::createFields() {
    m_fields.clear();
    for (const TFieldDef& def : m_fieldDefs) {
        if (def.Attributes().testFlag(faHiddenCol))
            continue;
        // FieldCount() is the number of fields made so far and so the new field's index among
        // them. A definition for which CreateField returns null gets no field object, and later
        // fields close the gap.
        std::unique_ptr<TField> field = CreateField(this, def, FieldCount());
        if (field)
            m_fields.push_back(std::move(field));
    }
}

// Sends nothing itself; First, Open and the filter setters each decide what to announce.
void TDataSet::toFirstRow() {
    const int count = InternalRecordCount();
    m_recNo = count == 0 ? 0 : 1;
    m_bof = true;
    m_eof = count == 0;
    followCursor();
}

void TDataSet::moveTo(int recNo, bool followed) {
    const int before = CursorRow();
    m_recNo = recNo;
    m_bof = m_eof = false;
    // While a scope is alive the implementation's cursor belongs on the scoped row, but a look-up
    // has just left it on the row found. It must then be told again even if `followed` is true.
    if (!followed || m_scoped)
        followCursor();
    if (recNo != before)
        notify(&TDataSet::currentRecordChanged);
}

// While held, currentRecordChanged matches none of the branches below and leaves no mark.
void TDataSet::notify(void (TDataSet::*signal)()) {
    if (m_disableCount == 0) {
        emit(this->*signal)();
        return;
    }
    // Held back. Opening or closing is told by comparing the state at the end; a close and a
    // reopen in between leave new fields and rows behind. Cursor moves are told by comparing
    // the cursor at the end.
    if (signal == &TDataSet::activeChanged)
        m_heldLayout = m_heldDataSet = true;
    else if (signal == &TDataSet::layoutChanged)
        m_heldLayout = true;
    else if (signal == &TDataSet::dataSetChanged)
        m_heldDataSet = true;
}

void TDataSet::notifyRecord(int recNo, TField* field) {
    if (m_disableCount == 0) {
        emit recordChanged(recNo, field);
        return;
    }
    // Rows are not reordered without dataSetChanged, so the numbers stay good. Beyond a few
    // rows, reading everything again is what a view does anyway.
    constexpr qsizetype kHeldRecords = 64;
    // Tested before the limit, so writing again to a row already kept does not count. With 64
    // different rows kept, a write to one more sets m_heldDataSet, and announceHeld then sends a
    // single dataSetChanged in place of the list.
    if (m_heldRecords.contains(recNo))
        return;
    if (m_heldRecords.size() < kHeldRecords)
        m_heldRecords.append(recNo);
    else
        m_heldDataSet = true;
}

} // namespace vcl
