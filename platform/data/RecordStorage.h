#pragma once
// RecordStorage: the rows that a record set and its clones share, column by column, and what
// is worth keeping once for all of them: compiled filters with their results, orders of rows
// that record sets computed, and key indexes.
//
// Rows are numbered in the order they were appended; that number is a row's bookmark and never
// changes. Deleting a row marks it and writes it to the deletion log, from which every record
// set catches up at its next use; rows are never removed from the columns.

#include "data/FieldValues.h"
#include "data/Recordset.h"
#include "data/RowOrder.h"
#include "data/SortOrder.h"
#include "data/TextColumn.h"

#include <QHash>
#include <QList>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ado::detail {

class FilterExpression;
class KeyIndex;

/// The values of one field for every row; only the vector of the column's kind is used.
struct Column {
    ValueKind kind = ValueKind::Text;
    std::vector<qint64> integers; // Integer, Unsigned, Boolean, DateTime, Date, Time
    std::vector<double> reals;
    std::vector<Decimal> decimals;
    TextColumn texts;
    std::vector<QByteArray> binaries;
    std::vector<quint8> nulls; // 1 = Null
    // DateTime: a local QDateTime costs microseconds to make (the C library's time-zone rules);
    // dates repeat, so each value is made once.
    mutable std::unordered_map<qint64, QDateTime> madeDateTimes;

    bool isNull(int row) const { return nulls[size_t(row)] != 0; }
    QVariant value(int row) const;
    void resize(size_t rows); // new rows are Null
    void reserve(size_t rows);
    /// Appends every row of `block`, a column of the same kind, and empties `block`.
    void append(Column&& block);
    void set(int row, Cell&& cell);
};

class RecordStorage {
public:
    /// Checks and normalises the fields as Recordset::Create says; throws Error.
    explicit RecordStorage(QList<FieldInfo> fields);
    ~RecordStorage();
    RecordStorage(const RecordStorage&) = delete;
    RecordStorage& operator=(const RecordStorage&) = delete;

    // ---- fields ----
    const QList<FieldInfo>& fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    int fieldIndex(const QString& name) const; // without regard to case; -1 when absent
    const Column& column(int field) const { return m_columns[size_t(field)]; }

    // ---- rows ----
    /// Rows ever appended, deleted ones included; row numbers run from 0 to rowCount() - 1.
    int rowCount() const { return m_rowCount; }
    int liveRowCount() const { return m_rowCount - int(m_deletionLog.size()); }
    bool isDeleted(int row) const { return m_deleted[size_t(row)] != 0; }
    /// Every row not deleted, ascending.
    std::vector<int> liveRows() const;
    /// Deleted rows in the order of their deletion.
    const std::vector<int>& deletionLog() const { return m_deletionLog; }

    // ---- changes ----
    /// Converts and appends one row (Recordset::AppendRow); throws Error naming field and value.
    void appendRow(const QVariantList& values);
    /// Appends the rows of `blocks` in their order (each block a column per field, of the
    /// fields' kinds, as the XML reader reads them), column by column on several threads, each
    /// column grown once; each block's column is freed as soon as it is appended. The first
    /// block of a storage without rows becomes its columns as it stands, uncopied.
    void appendBlocks(std::vector<std::vector<Column>>& blocks);
    void deleteRow(int row);
    /// Converts `value` as appendRow does and writes it into `field` of `row`; throws Error
    /// naming field and value, writing nothing. Drops what was worked out from the values (key
    /// indexes, filter results, kept orders); record sets keep their orders.
    void writeValue(int row, int field, const QVariant& value);

    // ---- shared work ----
    /// The compiled filter of `text` (compiled once per text); throws Error when it does not
    /// parse.
    std::shared_ptr<const FilterExpression> compileFilter(const QString& text);
    /// The live rows, ascending, that pass `filter`; computed once per filter until the rows
    /// change.
    std::shared_ptr<const std::vector<int>>
    filteredRows(const std::shared_ptr<const FilterExpression>& filter);
    /// The index over `fields` with the case option, built on first use and rebuilt after rows
    /// were appended. Deleted rows stay in it; callers skip them.
    const KeyIndex& keyIndex(const QList<int>& fields, bool caseInsensitive);
    /// The order a record set computed for `filter` (null: none) and `sort` over the rows this
    /// storage has now, kept for the next record set that asks (a clone given the same filter
    /// and sort shares it instead of computing it again); null when none is kept. It may lag
    /// behind deletions: `deletions` tells how much of the deletion log it had seen when it was
    /// kept, and slots of rows deleted since may be dead or not.
    const RowOrder* keptOrder(const FilterExpression* filter, const std::vector<SortKey>& sort,
                              size_t& deletions);
    /// Keeps `order`, which shows the rows this storage has now through `filter` and `sort`
    /// with every deletion so far.
    void keepOrder(const std::shared_ptr<const FilterExpression>& filter,
                   const std::vector<SortKey>& sort, const RowOrder& order);
    /// Changes whenever rows are appended, deleted or written. Appending and writing drop the
    /// indexes, so an index kept from keyIndex() is alive while this is what it was then.
    quint64 changeCount() const { return m_changeCount; }

private:
    struct FilterResult {
        std::shared_ptr<const FilterExpression> filter;
        std::shared_ptr<const std::vector<int>> rows;
        int rowCount = -1;
        size_t deletions = 0;
    };
    struct KeptOrder {
        // Held, so that its address names no other filter while the order is kept.
        std::shared_ptr<const FilterExpression> filter;
        std::vector<SortKey> sort;
        int rowCount = 0;
        size_t deletions = 0;
        RowOrder order;
    };

    /// Converts `value` for `field`; throws Error naming field and value.
    Cell cellFor(int field, const QVariant& value) const;
    /// Forgets what was worked out from the values, after they changed.
    void dropDerived();
    /// Appends `count` rows of Nulls; answers the number of the first.
    int appendNullRows(int count);

    QList<FieldInfo> m_fields;
    QHash<QString, int> m_fieldByName; // as spelt, tried first: folding costs an allocation
    QHash<QString, int> m_fieldByFoldedName;
    std::vector<Column> m_columns;
    int m_rowCount = 0;
    std::vector<quint8> m_deleted;
    std::vector<int> m_deletionLog;

    // Most recently used first; short, since a record set has one filter at a time and its
    // clones mostly copy it.
    std::vector<std::shared_ptr<const FilterExpression>> m_compiledFilters;
    std::vector<FilterResult> m_filterResults;
    std::vector<KeptOrder> m_keptOrders; // most recently used first
    std::vector<std::unique_ptr<KeyIndex>> m_keyIndexes;
    quint64 m_changeCount = 0;
};

} // namespace ado::detail
