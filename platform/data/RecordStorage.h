#pragma once
// RecordStorage: the rows that a record set and its clones share, column by column, and what
// is worth keeping once for all of them: compiled filters with their results, and key indexes.
//
// Rows are numbered in the order they were appended; that number is a row's bookmark and never
// changes. Deleting a row marks it and writes it to the deletion log, from which every record
// set catches up at its next use; rows are never removed from the columns.

#include "data/FieldValues.h"
#include "data/Recordset.h"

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
    std::vector<qint64> integers; // Integer, Boolean, DateTime, Date, Time
    std::vector<double> reals;
    std::vector<QString> texts;
    std::vector<QByteArray> binaries;
    std::vector<quint8> nulls; // 1 = Null
    // DateTime: a local QDateTime costs microseconds to make (the C library's time-zone rules);
    // dates repeat, so each value is made once.
    mutable std::unordered_map<qint64, QDateTime> madeDateTimes;

    bool isNull(int row) const { return nulls[size_t(row)] != 0; }
    QVariant value(int row) const;
    void resize(size_t rows); // new rows are Null
    /// Moves every row of `block`, a column of the same kind, into the rows from `at` on.
    void moveRowsFrom(Column&& block, size_t at);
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
    /// Appends `count` rows of Nulls; answers the number of the first. The XML reader then
    /// writes their values into writableColumn().
    int appendNullRows(int count);
    Column& writableColumn(int field) { return m_columns[size_t(field)]; }
    std::vector<Column>& writableColumns() { return m_columns; }
    void deleteRow(int row);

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
    /// Changes whenever rows are appended or deleted. Appending drops the indexes, so an index
    /// kept from keyIndex() is alive while this is what it was then.
    quint64 changeCount() const { return m_changeCount; }

private:
    struct FilterResult {
        std::shared_ptr<const FilterExpression> filter;
        std::shared_ptr<const std::vector<int>> rows;
        int rowCount = -1;
        size_t deletions = 0;
    };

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
    std::vector<std::unique_ptr<KeyIndex>> m_keyIndexes;
    quint64 m_changeCount = 0;
};

} // namespace ado::detail
