#include "data/Recordset.h"

#include "data/KeyIndex.h"
#include "data/RecordsetView.h"

#include <QVarLengthArray>
#include <optional>

namespace ado {

using detail::RecordsetView;
using detail::RecordStorage;

namespace {

// The lowest live slot of `view` (with a sort) showing a row of the chain of equal keys that
// starts at storage row `row`; -1 when it shows none of them.
int lowestShownSlot(const RecordsetView& view, const detail::KeyIndex& index, int row) {
    int lowest = -1;
    for (; row >= 0; row = index.next(row)) {
        const int slot = view.order.liveSlotOf(row);
        if (slot >= 0 && (lowest < 0 || slot < lowest))
            lowest = slot;
    }
    return lowest;
}

// The slot, in `view`'s order, of the first shown row of the chain of equal keys that starts
// at storage row `row`; -1 when the view shows none of them. The view must be in step with its
// storage, so that deleted rows have dead slots.
int firstShownSlot(const RecordsetView& view, const detail::KeyIndex& index, int row) {
    if (!view.sort.empty())
        return lowestShownSlot(view, index, row);
    // Without a sort, slots ascend with rows (rows ascend along a chain): the first shown row
    // is the answer.
    for (; row >= 0; row = index.next(row)) {
        if (const int slot = view.order.liveSlotOf(row); slot >= 0)
            return slot;
    }
    return -1;
}

// The value of an int or long long variant; nothing for any other type, whatever it would
// convert to.
std::optional<qint64> heldInteger(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
        return *static_cast<const int*>(value.constData());
    case QMetaType::LongLong:
        return *static_cast<const qlonglong*>(value.constData());
    default:
        return std::nullopt;
    }
}

// The lowest storage row whose fields of `plan` equal `key`, for a key that needs the general
// conversion to the fields' kinds; -1 when none does.
int firstConvertedKeyRow(const detail::LocatePlan& plan, std::span<const QVariant> key,
                         const RecordStorage& storage) {
    QVarLengthArray<detail::Cell, 4> cells(plan.fields.size());
    for (qsizetype i = 0; i < plan.fields.size(); ++i) {
        const int field = plan.fields[i];
        QString why;
        if (!detail::toCell(key[size_t(i)], storage.fields()[field].type,
                            storage.column(field).kind, cells[i], why))
            return -1; // a value the field cannot hold equals none of its values
    }
    return plan.index->find(storage, cells.constData());
}

// The slot of the first row `view` shows of the chain of equal keys that starts at storage row
// `row` (-1: none, or no row); the view must be in step with its storage.
int shownSlotOfChain(const RecordsetView& view, const detail::KeyIndex& index, int row) {
    if (row < 0)
        return -1;
    // A record set showing its storage as loaded (no sort, nothing deleted or filtered out) has
    // every row in the slot of its number, and the head of a chain is the first match: the
    // common case of a grid finding its row again needs no walk along the chain.
    return view.sort.empty() && view.order.isPlain() ? row : firstShownSlot(view, index, row);
}

// The slot of the first row `view` shows whose value of `plan`'s one integer field is `value`;
// -1 when it shows none. The view must be in step with its storage.
int shownSlotOfInteger(const RecordsetView& view, const detail::LocatePlan& plan, qint64 value,
                       const RecordStorage& storage) {
    // A value the field cannot hold equals none of its values.
    if (value < plan.range.min || value > plan.range.max)
        return -1;
    const detail::KeyIndex& index = *plan.index;
    // Storage order as loaded (see shownSlotOfChain), answered here without a call.
    if (view.sort.empty() && view.order.isPlain())
        return index.findInteger(value);
    // An order of its own (sorted, filtered, or made after deletions) maps a dense index's keys
    // to its slots itself: one read instead of the index's row and then the order's slot of it.
    // Storage order needs no map, deletions or not: there the row the index names is its slot.
    if (!index.isDense() || view.order.isIdentity() || view.order.slotCount() == 0)
        return shownSlotOfChain(view, index, index.findInteger(value));
    const int position = index.densePosition(value);
    if (position < 0)
        return -1;
    const int slot =
        view.order.keySlots().slotOf(index, position, view.order, storage.column(plan.fields[0]));
    if (slot == -1 || (slot >= 0 && view.order.isLive(slot)))
        return slot;
    // The map cannot tell, or its slot has died since: the rows of the key tell.
    return shownSlotOfChain(view, index, index.denseHead(position));
}

// The slot of the first row `view` shows whose fields of `plan` equal `key`; -1 when it shows
// none. The view must be in step with its storage.
int shownSlotOfKey(const RecordsetView& view, const detail::LocatePlan& plan,
                   std::span<const QVariant> key, const RecordStorage& storage) {
    // Record keys are looked up by the million as ints or long longs: those are read straight
    // as an integer field's value, past the general conversion and its type look-ups.
    if (plan.integerField) {
        if (const std::optional<qint64> value = heldInteger(key[0]))
            return shownSlotOfInteger(view, plan, *value, storage);
    }
    return shownSlotOfChain(view, *plan.index, firstConvertedKeyRow(plan, key, storage));
}

} // namespace

RecordsetPtr Recordset::Create(QList<FieldInfo> fields) {
    return detail::RecordsetAccess::create(std::make_shared<RecordStorage>(std::move(fields)));
}

Recordset::Recordset(ConstructionKey, std::shared_ptr<RecordStorage> storage, LockTypeEnum lock)
    : m_storage(std::move(storage)), m_view(std::make_unique<RecordsetView>()), m_lock(lock) {}

Recordset::~Recordset() = default;

void Recordset::AppendRow(const QVariantList& values) {
    requireWritable("take new rows");
    m_storage->appendRow(values);
}

// ---- fields ----

int Recordset::FieldCount() const {
    return m_storage->fieldCount();
}

const FieldInfo& Recordset::Field(int index) const {
    return m_storage->fields()[index];
}

int Recordset::FieldIndex(const QString& name) const {
    return m_storage->fieldIndex(name);
}

// ---- keeping up with the storage ----

inline void Recordset::sync() const {
    // Nearly always in step; this check is kept small so that the callers here inline it.
    if (!m_view->inStepWith(*m_storage))
        catchUp();
}

void Recordset::catchUp() const {
    const RecordsetView& view = *m_view;
    if (!view.built || view.seenRowCount != m_storage->rowCount())
        rebuild(view.built);
    else
        applyDeletions();
}

void Recordset::applyDeletions() const {
    RecordsetView& view = *m_view;
    // Each deletion made through another record set kills its slot here in O(log n).
    const std::vector<int>& log = m_storage->deletionLog();
    for (; view.seenDeletions < log.size(); ++view.seenDeletions) {
        const int slot = view.order.slotOf(log[view.seenDeletions]);
        if (slot >= 0 && view.order.isLive(slot))
            view.order.kill(slot);
    }
    if (view.slot >= 0 && view.slot < view.order.slotCount() && !view.order.isLive(view.slot))
        view.slot = view.order.nextLive(view.slot);
}

void Recordset::rebuild(bool keepCursor) const {
    RecordsetView& view = *m_view;
    RecordStorage& storage = *m_storage;
    // Where there were no rows the cursor was at both ends, which says nothing: first row.
    keepCursor = keepCursor && view.order.liveCount() > 0;
    const bool atBOF = keepCursor && view.slot < 0;
    const bool atEOF = keepCursor && view.slot >= view.order.slotCount();
    const int keptRow = keepCursor ? currentRow() : -1;

    view.built = true;
    view.seenRowCount = storage.rowCount();
    size_t keptDeletions = 0;
    if (const detail::RowOrder* kept =
            storage.keptOrder(view.filter.get(), view.sort, keptDeletions)) {
        // Another record set shows these rows so already: share its order.
        view.order = *kept;
        view.seenDeletions = keptDeletions;
        view.slot = -1;
        applyDeletions();
    } else {
        std::vector<int> rows =
            view.filter ? *storage.filteredRows(view.filter) : storage.liveRows();
        detail::sortRows(view.sort, storage, rows);
        view.order.assign(std::move(rows), storage.rowCount());
        view.seenDeletions = storage.deletionLog().size();
        storage.keepOrder(view.filter, view.sort, view.order);
    }

    const int kept = keptRow >= 0 ? view.order.liveSlotOf(keptRow) : -1;
    if (atBOF)
        view.slot = -1;
    else if (atEOF)
        view.slot = view.order.slotCount();
    else // the kept row, else the first row, or EOF when there is none
        view.slot = kept >= 0 ? kept : view.order.nextLive(-1);
}

int Recordset::currentRow() const {
    const RecordsetView& view = *m_view;
    if (view.slot < 0 || view.slot >= view.order.slotCount())
        return -1;
    return view.order.row(view.slot);
}

void Recordset::requireWritable(const char* operation) const {
    if (m_lock == adLockReadOnly)
        throw Error(QStringLiteral("The record set is read-only and cannot %1.")
                        .arg(QLatin1String(operation)));
}

// ---- rows and cursor ----

int Recordset::RecordCount() const {
    sync();
    return m_view->order.liveCount();
}

bool Recordset::Bof() const {
    sync();
    return m_view->order.liveCount() == 0 || m_view->slot < 0;
}

bool Recordset::Eof() const {
    sync();
    return m_view->order.liveCount() == 0 || m_view->slot >= m_view->order.slotCount();
}

void Recordset::MoveFirst() {
    sync();
    m_view->slot = m_view->order.nextLive(-1);
}

void Recordset::MoveLast() {
    sync();
    m_view->slot = m_view->order.previousLive(m_view->order.slotCount());
}

void Recordset::MoveNext() {
    sync();
    if (m_view->slot < m_view->order.slotCount())
        m_view->slot = m_view->order.nextLive(m_view->slot);
}

void Recordset::MovePrevious() {
    sync();
    if (m_view->slot >= 0)
        m_view->slot = m_view->order.previousLive(m_view->slot);
}

int Recordset::AbsolutePosition() const {
    sync();
    const RecordsetView& view = *m_view;
    if (view.order.liveCount() == 0)
        return adPosUnknown;
    if (view.slot < 0)
        return adPosBOF;
    if (view.slot >= view.order.slotCount())
        return adPosEOF;
    return view.order.positionOf(view.slot);
}

void Recordset::SetAbsolutePosition(int position) {
    sync();
    RecordsetView& view = *m_view;
    if (position < 1)
        view.slot = -1;
    else if (position > view.order.liveCount())
        view.slot = view.order.slotCount();
    else
        view.slot = view.order.slotAt(position);
}

QVariant Recordset::Value(int field) const {
    sync();
    const int row = currentRow();
    if (row < 0 || field < 0 || field >= m_storage->fieldCount())
        return {};
    return m_storage->column(field).value(row);
}

QVariant Recordset::Value(const QString& name) const {
    return Value(FieldIndex(name));
}

Bookmark Recordset::CurrentBookmark() const {
    sync();
    return currentRow();
}

int Recordset::slotAtPosition(int position) const {
    sync();
    const RecordsetView& view = *m_view;
    if (position < 1 || position > view.order.liveCount())
        return -1;
    return view.order.slotAt(position);
}

QVariant Recordset::ValueAt(int position, int field) const {
    const int slot = slotAtPosition(position);
    if (slot < 0 || field < 0 || field >= m_storage->fieldCount())
        return {};
    return m_storage->column(field).value(m_view->order.row(slot));
}

Bookmark Recordset::BookmarkAt(int position) const {
    const int slot = slotAtPosition(position);
    return slot < 0 ? -1 : m_view->order.row(slot);
}

int Recordset::PositionOf(Bookmark bookmark) const {
    sync();
    if (bookmark < 0 || bookmark >= m_storage->rowCount())
        return 0;
    const int slot = m_view->order.liveSlotOf(int(bookmark));
    return slot < 0 ? 0 : m_view->order.positionOf(slot);
}

bool Recordset::GotoBookmark(Bookmark bookmark) {
    sync();
    if (bookmark < 0 || bookmark >= m_storage->rowCount())
        return false;
    const int slot = m_view->order.liveSlotOf(int(bookmark));
    if (slot < 0)
        return false;
    m_view->slot = slot;
    return true;
}

// ---- filter and sort ----

QString Recordset::Filter() const {
    return m_view->filterText;
}

void Recordset::SetFilter(const QString& text) {
    std::shared_ptr<const detail::FilterExpression> filter;
    if (!text.trimmed().isEmpty())
        filter = m_storage->compileFilter(text); // throws before anything changes
    m_view->filterText = text;
    m_view->filter = std::move(filter);
    rebuild(false);
}

QString Recordset::Sort() const {
    return m_view->sortText;
}

void Recordset::SetSort(const QString& text) {
    std::vector<detail::SortKey> keys = detail::parseSort(text, *m_storage);
    sync();
    m_view->sortText = text;
    m_view->sort = std::move(keys);
    rebuild(true);
}

// ---- changes ----

void Recordset::SetValue(int field, const QVariant& value) {
    requireWritable("change values");
    sync();
    const int row = currentRow();
    if (row < 0)
        throw Error(QStringLiteral("There is no current row to change: the cursor is before the "
                                   "first or after the last row."));
    if (field < 0 || field >= m_storage->fieldCount())
        throw Error(QStringLiteral("There is no field %1 to change.").arg(field));
    m_storage->writeValue(row, field, value);
}

void Recordset::Delete() {
    requireWritable("delete rows");
    sync();
    const int row = currentRow();
    if (row < 0)
        throw Error(QStringLiteral("There is no current row to delete: the cursor is before the "
                                   "first or after the last row."));
    RecordsetView& view = *m_view;
    const int slot = view.slot;
    view.order.kill(slot);
    m_storage->deleteRow(row);
    view.seenDeletions = m_storage->deletionLog().size();
    view.slot = view.order.nextLive(slot);
}

// ---- clones ----

RecordsetPtr Recordset::Clone(LockTypeEnum lock) const {
    switch (lock) {
    case adLockUnspecified:
    case adLockReadOnly:
    case adLockPessimistic:
    case adLockOptimistic:
    case adLockBatchOptimistic:
        break;
    default:
        throw Error(QStringLiteral("%1 is no lock type.").arg(int(lock)));
    }
    auto clone = std::make_shared<Recordset>(ConstructionKey{}, m_storage,
                                             lock == adLockUnspecified ? m_lock : lock);
    // Without filter and sort this record set shows what the clone will: the clone shares its
    // order (catching up first, so that the shared order is in step).
    sync();
    const RecordsetView& view = *m_view;
    if (!view.filter && view.sort.empty()) {
        RecordsetView& cloned = *clone->m_view;
        cloned.order = view.order;
        cloned.built = true;
        cloned.seenRowCount = view.seenRowCount;
        cloned.seenDeletions = view.seenDeletions;
        cloned.slot = cloned.order.nextLive(-1);
    }
    return clone;
}

LockTypeEnum Recordset::LockType() const {
    return m_lock;
}

// ---- look-up ----

bool Recordset::Locate(const QList<int>& fields, const QVariantList& key, bool caseInsensitive) {
    return LocatePosition(fields, std::span(key.constData(), size_t(key.size())), caseInsensitive) >
           0;
}

int Recordset::LocatePosition(const QList<int>& fields, std::span<const QVariant> key,
                              bool caseInsensitive) {
    const detail::LocatePlan& kept = m_view->locatePlan;
    const detail::LocatePlan& plan =
        kept.serves(fields, key.size(), caseInsensitive, m_storage->changeCount())
            ? kept
            : makeLocatePlan(fields, key.size(), caseInsensitive);
    sync();
    RecordsetView& view = *m_view;
    const int slot = shownSlotOfKey(view, plan, key, *m_storage);
    if (slot < 0)
        return 0;
    view.slot = slot;
    return view.order.positionOf(slot);
}

const detail::LocatePlan& Recordset::makeLocatePlan(const QList<int>& fields, size_t keyValues,
                                                    bool caseInsensitive) const {
    detail::LocatePlan& plan = m_view->locatePlan;
    const RecordStorage& storage = *m_storage;
    if (fields.isEmpty())
        throw Error(QStringLiteral("A look-up needs at least one field."));
    if (size_t(fields.size()) != keyValues)
        throw Error(QStringLiteral("A look-up over %1 fields needs %1 values, not %2.")
                        .arg(fields.size())
                        .arg(keyValues));
    for (const int field : fields) {
        if (field < 0 || field >= storage.fieldCount())
            throw Error(
                QStringLiteral("A look-up names the field %1, which does not exist.").arg(field));
    }
    plan.fields = fields;
    plan.caseInsensitive = caseInsensitive;
    plan.index = &m_storage->keyIndex(fields, caseInsensitive);
    plan.madeAt = storage.changeCount();
    plan.integerField =
        fields.size() == 1 && storage.column(fields[0]).kind == detail::ValueKind::Integer;
    plan.range = detail::integerRange(storage.fields()[fields[0]].type);
    return plan;
}

} // namespace ado

namespace ado::detail {

RecordsetPtr RecordsetAccess::create(std::shared_ptr<RecordStorage> storage) {
    return std::make_shared<Recordset>(Recordset::ConstructionKey{}, std::move(storage),
                                       adLockBatchOptimistic);
}

std::vector<int> RecordsetAccess::visibleRows(const Recordset& recordset) {
    recordset.sync();
    return recordset.m_view->order.liveRows();
}

} // namespace ado::detail
