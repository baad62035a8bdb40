#pragma once
// KeyIndex: a hash index from the values of some fields to the rows that hold them, for
// Recordset::Locate. Built over the storage's live rows; rows with equal keys are chained in
// ascending row order, so that a record set without a sort finds its first match at the head.
//
// Numbers, dates and Booleans hash and compare by value, Null equals Null; text compares
// exactly, or, with the case option, after simple case folding of each character (hash and
// equality fold the same way, so they always agree).

#include "data/FieldValues.h"

#include <QList>
#include <vector>

namespace ado::detail {

class RecordStorage;

class KeyIndex {
public:
    KeyIndex(const RecordStorage& storage, QList<int> fields, bool caseInsensitive);

    const QList<int>& fields() const { return m_fields; }
    bool caseInsensitive() const { return m_caseInsensitive; }

    /// The lowest row whose key equals `key` (one cell per field, converted to the fields'
    /// kinds); -1 when there is none. The rows may since have been deleted.
    int find(const RecordStorage& storage, const std::vector<Cell>& key) const;
    /// The next row with the same key as `row`, ascending; -1 after the last.
    int next(int row) const { return m_next[size_t(row)]; }

private:
    struct Slot {
        quint64 hash = 0;
        int head = -1; // -1: empty
        int tail = -1;
    };

    quint64 rowHash(const RecordStorage& storage, int row) const;
    bool rowsEqual(const RecordStorage& storage, int a, int b) const;

    QList<int> m_fields;
    bool m_caseInsensitive;
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    std::vector<int> m_next;
};

} // namespace ado::detail
