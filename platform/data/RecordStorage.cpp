/*
 * Holds a table's cells column by column, turns incoming values into them and keeps reusable
 * results beside them. A value passes through cellFor into a Cell, which Column::set puts into the
 * vector its kind selects; Column::value makes a QVariant of it again on reading. Two numbers tell
 * whether a kept result still fits: the row count and the length of the deletion log, which only
 * grow. Writing a value alters neither, so writing, like appending, empties the result lists
 * through dropDerived, while a deletion leaves them standing.
 */
#include "data/RecordStorage.h"

#include "data/FilterExpression.h"
#include "data/KeyIndex.h"
#include "data/ParallelRanges.h"

#include <algorithm>

namespace ado::detail {

namespace {

// Limits of the lists kept most recently used first; a new entry goes to the front and the one at
// the back drops out, so a ninth compiled filter pushes out the one unused for longest.
constexpr size_t keptCompiledFilters = 8;
constexpr size_t keptFilterResults = 4;
constexpr size_t keptOrders = 4;

// The order of the keys counts: sorting by field 1 then 2 is not the same as 2 then 1. Passing
// both ends makes lists of different length unequal instead of reading past the shorter one.
bool sameSort(const std::vector<SortKey>& a, const std::vector<SortKey>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const SortKey& x, const SortKey& y) {
                          return x.field == y.field && x.descending == y.descending;
                      });
}

bool isTextOrBinary(ValueKind kind) {
    return kind == ValueKind::Text || kind == ValueKind::Binary;
}

// Text and binary types say themselves whether they are fixed or long; the bits follow them.
int normalisedAttributes(const FieldInfo& field, ValueKind kind) {
    // A GUID keeps the attributes it came with, whatever kind it is stored as.
    if (!isTextOrBinary(kind) || field.type == adGUID)
        return field.attributes;
    // Both bits are cleared before one is set, so contradicting input cannot survive: adWChar
    // handed in with adFldLong comes out with adFldFixed alone.
    int attributes = field.attributes & ~(adFldFixed | adFldLong);
    if (field.type == adChar || field.type == adWChar || field.type == adBinary)
        attributes |= adFldFixed;
    if (field.type == adLongVarChar || field.type == adLongVarWChar ||
        field.type == adLongVarBinary)
        attributes |= adFldLong;
    return attributes;
}

} // namespace

QVariant Column::value(int row) const {
    const size_t r = size_t(row);
    // The null flag must be looked at first, since the value vector still has an entry for a Null
    // row, either a default or what the row held before.
    if (nulls[r])
        return {};
    switch (kind) {
    case ValueKind::Integer:
        return QVariant(qlonglong(integers[r]));
    case ValueKind::Unsigned:
        // Unsigned values share the signed vector and the cast brings them back modulo 2^64: a
        // stored -1 reads as 18446744073709551615.
        return QVariant(qulonglong(integers[r]));
    case ValueKind::Boolean:
        return QVariant(integers[r] != 0);
    case ValueKind::Real:
        return QVariant(reals[r]);
    case ValueKind::Decimal:
        return QVariant::fromValue(decimals[r]);
    case ValueKind::Text:
        return QVariant(texts[r]);
    case ValueKind::Binary:
        return QVariant(binaries[r]);
    case ValueKind::DateTime: {
        // Bounds the memory of the cache by starting afresh once it has grown past 65536 distinct
        // values. The map is changed although the method is const, so two threads must not read
        // DateTime values of one column at the same time.
        if (madeDateTimes.size() > 65536)
            madeDateTimes.clear();
        auto [made, isNew] = madeDateTimes.try_emplace(integers[r]);
        if (isNew)
            made->second = dateTimeFromNaive(integers[r]);
        return QVariant(made->second);
    }
    case ValueKind::Date:
        return QVariant(QDate::fromJulianDay(integers[r]));
    case ValueKind::Time:
        return QVariant(QTime::fromMSecsSinceStartOfDay(int(integers[r])));
    }
    return {};
}

void Column::append(Column&& block) {
    nulls.insert(nulls.end(), block.nulls.begin(), block.nulls.end());
    switch (kind) {
    case ValueKind::Real:
        reals.insert(reals.end(), block.reals.begin(), block.reals.end());
        break;
    case ValueKind::Decimal:
        decimals.insert(decimals.end(), block.decimals.begin(), block.decimals.end());
        break;
    case ValueKind::Text:
        texts.append(std::move(block.texts));
        break;
    case ValueKind::Binary:
        binaries.insert(binaries.end(), std::make_move_iterator(block.binaries.begin()),
                        std::make_move_iterator(block.binaries.end()));
        break;
    // Every kind without a vector of its own, dates and times included, lives in integers; append,
    // reserve, resize and set all rely on this same default.
    default:
        integers.insert(integers.end(), block.integers.begin(), block.integers.end());
        break;
    }
    // Replacing the block frees its buffers at once and also resets its kind to Text, so it cannot
    // be appended to again as a column of the old kind.
    block = Column();
}

void Column::reserve(size_t rows) {
    nulls.reserve(rows);
    switch (kind) {
    case ValueKind::Real:
        reals.reserve(rows);
        break;
    case ValueKind::Decimal:
        decimals.reserve(rows);
        break;
    case ValueKind::Text:
        texts.reserve(rows);
        break;
    case ValueKind::Binary:
        binaries.reserve(rows);
        break;
    default:
        integers.reserve(rows);
        break;
    }
}

void Column::resize(size_t rows) {
    // The 1 marks added rows as Null; the value vector below grows by the same number, because
    // both are indexed by row.
    nulls.resize(rows, 1);
    switch (kind) {
    case ValueKind::Real:
        reals.resize(rows);
        break;
    case ValueKind::Decimal:
        decimals.resize(rows);
        break;
    case ValueKind::Text:
        texts.resize(rows);
        break;
    case ValueKind::Binary:
        binaries.resize(rows);
        break;
    default:
        integers.resize(rows);
        break;
    }
}

void Column::set(int row, Cell&& cell) {
    const size_t r = size_t(row);
    nulls[r] = cell.null ? 1 : 0;
    // A Null leaves the old value in its vector, where the flag hides it.
    if (cell.null)
        return;
    switch (kind) {
    case ValueKind::Real:
        reals[r] = cell.real;
        break;
    case ValueKind::Decimal:
        decimals[r] = cell.decimal;
        break;
    case ValueKind::Text:
        texts.set(r, std::move(cell.text));
        break;
    case ValueKind::Binary:
        binaries[r] = std::move(cell.binary);
        break;
    default:
        integers[r] = cell.integer;
        break;
    }
}

RecordStorage::RecordStorage(QList<FieldInfo> fields) : m_fields(std::move(fields)) {
    m_columns.resize(size_t(m_fields.size()));
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        FieldInfo& field = m_fields[i];
        if (field.name.isEmpty())
            throw Error(QStringLiteral("Field %1 has no name.").arg(i + 1));
        const std::optional<ValueKind> kind = kindOfType(field.type);
        if (!kind)
            throw Error(QStringLiteral("Field '%1' has the type %2, which is not supported.")
                            .arg(field.name)
                            .arg(int(field.type)));
        // Names that differ only in case clash, so "Id" after "ID" is refused; otherwise a look-up
        // without regard to case would have two answers.
        const QString folded = field.name.toCaseFolded();
        if (m_fieldByFoldedName.contains(folded))
            throw Error(QStringLiteral("The field name '%1' occurs twice.").arg(field.name));
        m_fieldByFoldedName.insert(folded, int(i));
        m_fieldByName.insert(field.name, int(i));
        field.attributes = normalisedAttributes(field, *kind);
        m_columns[size_t(i)].kind = *kind;
    }
}

// Defined here, where KeyIndex is a complete type, since the header only declares it and
// destroying the unique_ptrs needs its definition.
RecordStorage::~RecordStorage() = default;

int RecordStorage::fieldIndex(const QString& name) const {
    // For a field "L_ID", "L_ID" is found here, while "l_id" misses and is found by its folded
    // form below.
    const auto exact = m_fieldByName.constFind(name);
    if (exact != m_fieldByName.constEnd())
        return *exact;
    return m_fieldByFoldedName.value(name.toCaseFolded(), -1);
}

std::vector<int> RecordStorage::liveRows() const {
    std::vector<int> rows;
    rows.reserve(size_t(liveRowCount()));
    for (int row = 0; row < m_rowCount; ++row) {
        if (!m_deleted[size_t(row)])
            rows.push_back(row);
    }
    return rows;
}

void RecordStorage::appendRow(const QVariantList& values) {
    if (values.size() > m_fields.size())
        throw Error(QStringLiteral("A row of %1 values does not fit %2 fields.")
                        .arg(values.size())
                        .arg(m_fields.size()));
    // Convert everything first, so that a refused value leaves no half row behind.
    std::vector<Cell> cells(size_t(m_fields.size()));
    for (qsizetype i = 0; i < values.size(); ++i)
        cells[size_t(i)] = cellFor(int(i), values[i]);
    const int row = appendNullRows(1);
    // Runs over all the fields, so one beyond the end of `values` is set from a default Cell.
    for (size_t i = 0; i < cells.size(); ++i)
        m_columns[i].set(row, std::move(cells[i]));
}

void RecordStorage::writeValue(int row, int field, const QVariant& value) {
    // cellFor runs before set is entered, so when it throws, the old value and the derived results
    // are untouched.
    m_columns[size_t(field)].set(row, cellFor(field, value));
    dropDerived();
}

Cell RecordStorage::cellFor(int field, const QVariant& value) const {
    Cell cell;
    QString why;
    const FieldInfo& info = m_fields[field];
    if (!toCell(value, info.type, m_columns[size_t(field)].kind, cell, why)) {
        QString shown = value.toString();
        // A text of 60 characters is shown whole; one of 200 is cut to 57 and the dots, again 60.
        if (shown.size() > 60)
            shown = shown.left(57) + QStringLiteral("...");
        throw Error(QStringLiteral("Field '%1' cannot hold the value '%2': %3.")
                        .arg(info.name, shown, why));
    }
    return cell;
}

// Compiled filters and the deletion log stay. Raising the count tells holders of a KeyIndex
// reference that it is gone.
void RecordStorage::dropDerived() {
    m_keyIndexes.clear();
    m_filterResults.clear();
    m_keptOrders.clear();
    ++m_changeCount;
}

int RecordStorage::appendNullRows(int count) {
    const int first = m_rowCount;
    m_rowCount += count;
    for (Column& column : m_columns)
        column.resize(size_t(m_rowCount));
    m_deleted.resize(size_t(m_rowCount), 0);
    dropDerived();
    return first;
}

void RecordStorage::appendBlocks(std::vector<std::vector<Column>>& blocks) {
    // Counted before the work starts, because the work empties the blocks.
    size_t added = 0;
    for (const std::vector<Column>& block : blocks)
        added += block.empty() ? 0 : block.front().nulls.size();
    const size_t rows = size_t(m_rowCount) + added;
    // Each call touches one field's column and that field's part of the blocks, so threads never
    // share a column. The row count and deletion marks belong to all fields and are set
    // afterwards.
    forEachRange(fieldCount(), [&]() -> RangeWork {
        return [&](int field) {
            Column& column = m_columns[size_t(field)];
            for (std::vector<Column>& block : blocks) {
                if (block.empty())
                    continue;
                // With blocks of 100, 100 and 50 rows and no rows yet, the first is moved in, then
                // room for 250 is reserved once and the others are appended.
                if (column.nulls.empty()) {
                    column = std::move(block[size_t(field)]); // the rows are taken, not copied
                } else {
                    column.reserve(rows);
                    column.append(std::move(block[size_t(field)]));
                }
            }
        };
    });
    m_rowCount = int(rows);
    m_deleted.resize(rows, 0);
    dropDerived();
}

// `row` must still be live: liveRowCount subtracts the length of the log, so a row logged twice
// would be counted off twice. Derived results are kept, as their users allow for deletions.
void RecordStorage::deleteRow(int row) {
    m_deleted[size_t(row)] = 1;
    m_deletionLog.push_back(row);
    ++m_changeCount;
}

std::shared_ptr<const FilterExpression> RecordStorage::compileFilter(const QString& text) {
    const auto found = std::find_if(m_compiledFilters.begin(), m_compiledFilters.end(),
                                    [&](const auto& filter) { return filter->text() == text; });
    if (found != m_compiledFilters.end()) {
        std::rotate(m_compiledFilters.begin(), found, found + 1);
        return m_compiledFilters.front();
    }
    std::shared_ptr<const FilterExpression> filter = FilterExpression::parse(text, *this);
    m_compiledFilters.insert(m_compiledFilters.begin(), filter);
    if (m_compiledFilters.size() > keptCompiledFilters)
        m_compiledFilters.pop_back();
    return filter;
}

std::shared_ptr<const std::vector<int>>
RecordStorage::filteredRows(const std::shared_ptr<const FilterExpression>& filter) {
    // Filters are compared by address, which works because compileFilter hands out the same object
    // while it keeps it. A result made after 3 deletions no longer matches after a fourth; it
    // stays unused until newer ones push it out. `filter` must not be null.
    const auto found = std::find_if(
        m_filterResults.begin(), m_filterResults.end(), [&](const FilterResult& result) {
            return result.filter == filter && result.rowCount == m_rowCount &&
                   result.deletions == m_deletionLog.size();
        });
    if (found != m_filterResults.end()) {
        std::rotate(m_filterResults.begin(), found, found + 1);
        return m_filterResults.front().rows;
    }
    FilterResult result;
    result.filter = filter;
    result.rows = std::make_shared<const std::vector<int>>(filter->select(*this, liveRows()));
    result.rowCount = m_rowCount;
    result.deletions = m_deletionLog.size();
    m_filterResults.insert(m_filterResults.begin(), std::move(result));
    if (m_filterResults.size() > keptFilterResults)
        m_filterResults.pop_back();
    return m_filterResults.front().rows;
}

const RowOrder* RecordStorage::keptOrder(const FilterExpression* filter,
                                         const std::vector<SortKey>& sort, size_t& deletions) {
    // Unlike filteredRows, this accepts an order that lags behind deletions and reports by how
    // much. `deletions` is written only on a hit, and the pointer leads into m_keptOrders, so it
    // holds only until that list next changes.
    const auto found =
        std::find_if(m_keptOrders.begin(), m_keptOrders.end(), [&](const KeptOrder& kept) {
            return kept.filter.get() == filter && kept.rowCount == m_rowCount &&
                   sameSort(kept.sort, sort);
        });
    if (found == m_keptOrders.end())
        return nullptr;
    std::rotate(m_keptOrders.begin(), found, found + 1);
    deletions = m_keptOrders.front().deletions;
    return &m_keptOrders.front().order;
}

void RecordStorage::keepOrder(const std::shared_ptr<const FilterExpression>& filter,
                              const std::vector<SortKey>& sort, const RowOrder& order) {
    // Removes the entry this one replaces. `order` must not be a reference obtained from
    // keptOrder, since erasing could destroy it before it is copied.
    std::erase_if(m_keptOrders, [&](const KeptOrder& kept) {
        return kept.rowCount != m_rowCount || (kept.filter == filter && sameSort(kept.sort, sort));
    });
    m_keptOrders.insert(m_keptOrders.begin(),
                        KeptOrder{filter, sort, m_rowCount, m_deletionLog.size(), order});
    if (m_keptOrders.size() > keptOrders)
        m_keptOrders.pop_back();
}

const KeyIndex& RecordStorage::keyIndex(const QList<int>& fields, bool caseInsensitive) {
    // Field order matters here too: an index over fields 1, 2 does not serve a request for 2, 1.
    auto sameFields = [&](const QList<int>& other) {
        if (other.size() != fields.size())
            return false;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (other[i] != fields[i])
                return false;
        }
        return true;
    };
    for (const auto& index : m_keyIndexes) {
        if (index->caseInsensitive() == caseInsensitive && sameFields(index->fields()))
            return *index;
    }
    // Held by pointer, so references given out earlier stay valid when the vector grows. This list
    // has no limit; only dropDerived empties it.
    m_keyIndexes.push_back(std::make_unique<KeyIndex>(*this, fields, caseInsensitive));
    return *m_keyIndexes.back();
}

} // namespace ado::detail
