#pragma once
// KeyIndex: a hash index from the values of some fields to the rows that hold them, for
// Recordset::Locate. Built over the storage's live rows; rows with equal keys are chained in
// ascending row order, so that a record set without a sort finds its first match at the head.
//
// Numbers, dates and Booleans hash and compare by value, Null equals Null; text compares
// exactly, or, with the case option, after simple case folding of each character (hash and
// equality fold the same way, so they always agree).
//
// An index over one field whose values are held in 64 bits (numbers, dates, Booleans) keeps the
// value itself in its slots, so that a look-up touches the slot and nothing else; when those
// values are integers spanning little more than their number (record keys), it is a plain
// array by value (a dense index), whose position of a key an order of rows can map to the slot
// that shows it (KeySlotMap). Other indexes keep a hash and compare the candidate row's values.

#include "data/FieldValues.h"

#include <QList>
#include <vector>

namespace ado::detail {

class RecordStorage;
struct Column;

class KeyIndex {
public:
    KeyIndex(const RecordStorage& storage, QList<int> fields, bool caseInsensitive);

    const QList<int>& fields() const { return m_fields; }
    bool caseInsensitive() const { return m_caseInsensitive; }
    /// A number no other index of any storage has, not even one built later at this address.
    quint64 serial() const { return m_serial; }

    /// The lowest row whose key equals `key` (one cell per field, converted to the fields'
    /// kinds); -1 when there is none. The rows may since have been deleted.
    int find(const RecordStorage& storage, const Cell* key) const;
    /// find for an index over one integer field (ValueKind::Integer), by the value itself.
    int findInteger(qint64 value) const {
        if (m_dense.empty())
            return probeExact(quint64(value));
        const int position = densePosition(value);
        return position < 0 ? -1 : m_dense[size_t(position)];
    }

    /// Whether this is an index over one integer field by value (a dense index).
    bool isDense() const { return !m_dense.empty(); }
    /// Dense index: the number of key positions, 0 to denseSpan() - 1.
    size_t denseSpan() const { return m_dense.size(); }
    /// Dense index: the position of `value`, or -1 when no row of the index holds it.
    int densePosition(qint64 value) const {
        const quint64 offset = quint64(value) - quint64(m_denseLow);
        return offset < m_dense.size() ? int(offset) : -1;
    }
    /// Dense index: the lowest row of the key at `position` (-1: none).
    int denseHead(int position) const { return m_dense[size_t(position)]; }
    /// The next row with the same key as `row`, ascending; -1 after the last. Keys that are
    /// all distinct (record keys) answer without reading the chains, one memory read less for a
    /// record set that walks them.
    int next(int row) const { return m_unique ? -1 : m_next[size_t(row)]; }

private:
    struct Slot {
        quint64 key = 0; // the value itself (exact index) or the hash of the values
        int head = -1;   // the lowest row of the chain; -1: empty slot
    };

    /// One integer-held field whose values are dense: heads by value, no hashing. False (and
    /// nothing built) when the values are too sparse for that.
    bool buildDense(const Column& column, const std::vector<int>& rows);
    /// Puts `row` at the head of the chain whose head is `head`.
    void chain(int row, int& head);
    /// Exact index: the head of the chain whose slot holds `wanted` itself, or -1.
    int probeExact(quint64 wanted) const;
    quint64 rowKey(const RecordStorage& storage, int row) const;
    bool rowsEqual(const RecordStorage& storage, int a, int b) const;

    QList<int> m_fields;
    bool m_caseInsensitive;
    quint64 m_serial;
    bool m_exact = false;
    int m_nullHead = -1;      // exact index: the rows whose value is Null
    std::vector<int> m_dense; // dense index: the head of each value's chain, from m_denseLow
    qint64 m_denseLow = 0;
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    std::vector<int> m_next;
    bool m_unique = true; // no chain holds a second row
};

} // namespace ado::detail
