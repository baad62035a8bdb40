/*
 * Maps the values of one or more columns to the rows that hold them. The constructor puts the live
 * rows of each distinct key on an ascending chain through m_next, and find returns a chain's first
 * row. One integer-like column whose values lie close together gets an array indexed by value;
 * otherwise a hash table with linear probing holds the chain heads. A single column of a 64-bit
 * kind uses its value as the slot key, while other keys are hashed and then compared with the
 * stored rows. Building and finding must therefore hash and compare alike.
 */
#include "data/KeyIndex.h"

#include "data/RecordStorage.h"

#include <QHash>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>

namespace ado::detail {

namespace {

// Marks a null inside a hashed key. A value may hash to the same number, because storedEqual and
// storedEqualsCell settle the match.
constexpr quint64 nullHash = 0x6e756c6c6e756c6cULL;

// Indexes are numbered across all storages (each storage belongs to one thread, but storages
// live on several), so that a number names one index for the life of the process.
std::atomic<quint64> lastSerial{0};

// Slots are picked by the low bits, so the mixing has to carry the high bits down into them.
quint64 spread(quint64 x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

// Depends on order, so find must combine its cells in the field order that rowKey uses, also
// starting from 0.
quint64 combine(quint64 seed, quint64 value) {
    return spread(seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)));
}

// Apart from zero, the bit pattern itself is the key, so different numbers never share one and
// probeExact needs no look at the column.
quint64 realHash(double value) {
    if (value == 0)
        return 0; // 0.0 and -0.0 are one number
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Walks a string by code points, case-folded.
class FoldedCodePoints {
public:
    explicit FoldedCodePoints(QStringView text) : m_text(text) {}
    bool atEnd() const { return m_at >= m_text.size(); }
    // Must not be called at the end. A surrogate pair is consumed as one code point; an unpaired
    // surrogate is returned by itself.
    char32_t next() {
        char32_t c = m_text[m_at++].unicode();
        if (QChar::isHighSurrogate(c) && m_at < m_text.size() && m_text[m_at].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), m_text[m_at++].unicode());
        return QChar::toCaseFolded(c);
    }

private:
    QStringView m_text;
    qsizetype m_at = 0;
};

quint64 foldedHash(QStringView text) {
    quint64 h = 0xcbf29ce484222325ULL;
    for (FoldedCodePoints points(text); !points.atEnd();) {
        h ^= points.next();
        h *= 0x100000001b3ULL;
    }
    return h;
}

// Folding is one code point to one, so no folded copies are needed. Both texts must end together:
// "ab" against "ABC" leaves the loop after two matches and fails because only one is at its end.
bool foldedEqual(QStringView a, QStringView b) {
    if (a == b)
        return true;
    FoldedCodePoints pa(a), pb(b);
    while (!pa.atEnd() && !pb.atEnd()) {
        if (pa.next() != pb.next())
            return false;
    }
    return pa.atEnd() && pb.atEnd();
}

quint64 textHash(QStringView text, bool caseInsensitive) {
    return caseInsensitive ? foldedHash(text) : qHash(text);
}

bool textEqual(QStringView a, QStringView b, bool caseInsensitive) {
    return caseInsensitive ? foldedEqual(a, b) : a == b;
}

// Must give the same number as cellHash for the same value, or find would probe from the wrong
// slot.
quint64 storedHash(const Column& column, int row, bool caseInsensitive) {
    const size_t r = size_t(row);
    if (column.nulls[r])
        return nullHash;
    switch (column.kind) {
    case ValueKind::Real:
        return realHash(column.reals[r]);
    case ValueKind::Decimal:
        return column.decimals[r].hash();
    case ValueKind::Text:
        return textHash(column.texts[r], caseInsensitive);
    case ValueKind::Binary:
        return qHash(column.binaries[r]);
    default:
        return quint64(column.integers[r]);
    }
}

// The kind is the column's, so the cell must already hold its value in the member for that kind.
quint64 cellHash(ValueKind kind, const Cell& cell, bool caseInsensitive) {
    if (cell.null)
        return nullHash;
    switch (kind) {
    case ValueKind::Real:
        return realHash(cell.real);
    case ValueKind::Decimal:
        return cell.decimal.hash();
    case ValueKind::Text:
        return textHash(cell.text, caseInsensitive);
    case ValueKind::Binary:
        return qHash(cell.binary);
    default:
        return quint64(cell.integer);
    }
}

// Two nulls are equal here, so rows with null fields can be found by key. The value stored beneath
// a null is never compared.
bool storedEqualsCell(const Column& column, int row, const Cell& cell, bool caseInsensitive) {
    const size_t r = size_t(row);
    if (column.nulls[r] || cell.null)
        return column.nulls[r] && cell.null;
    switch (column.kind) {
    case ValueKind::Real:
        return column.reals[r] == cell.real;
    case ValueKind::Decimal:
        return column.decimals[r] == cell.decimal;
    case ValueKind::Text:
        return textEqual(column.texts[r], cell.text, caseInsensitive);
    case ValueKind::Binary:
        return column.binaries[r] == cell.binary;
    default:
        return column.integers[r] == cell.integer;
    }
}

bool storedEqual(const Column& column, int a, int b, bool caseInsensitive) {
    const size_t ra = size_t(a), rb = size_t(b);
    if (column.nulls[ra] || column.nulls[rb])
        return column.nulls[ra] && column.nulls[rb];
    switch (column.kind) {
    case ValueKind::Real:
        return column.reals[ra] == column.reals[rb];
    case ValueKind::Decimal:
        return column.decimals[ra] == column.decimals[rb];
    case ValueKind::Text:
        return textEqual(column.texts[ra], column.texts[rb], caseInsensitive);
    case ValueKind::Binary:
        return column.binaries[ra] == column.binaries[rb];
    default:
        return column.integers[ra] == column.integers[rb];
    }
}

// For these kinds the hash is the value itself, so equal keys mean equal values; the other kinds
// need a comparison after the hash.
bool holdsSixtyFourBits(ValueKind kind) {
    return kind != ValueKind::Text && kind != ValueKind::Binary && kind != ValueKind::Decimal;
}

} // namespace

KeyIndex::KeyIndex(const RecordStorage& storage, QList<int> fields, bool caseInsensitive)
    : m_fields(std::move(fields)), m_caseInsensitive(caseInsensitive),
      m_serial(lastSerial.fetch_add(1, std::memory_order_relaxed) + 1) {
    m_exact = m_fields.size() == 1 && holdsSixtyFourBits(storage.column(m_fields[0]).kind);
    const std::vector<int> rows = storage.liveRows();
    m_next.assign(size_t(storage.rowCount()), -1);
    const Column* exactColumn = m_exact ? &storage.column(m_fields[0]) : nullptr;
    if (exactColumn && exactColumn->kind != ValueKind::Real && buildDense(*exactColumn, rows))
        return;

    // At most half full, so that probes stay short.
    const size_t capacity = std::bit_ceil(std::max<size_t>(16, rows.size() * 2));
    // The capacity is a power of two, so the mask replaces a modulo: 100 rows give 200, rounded up
    // to 256, with mask 255. The empty slots left over are also what ends an unsuccessful probe.
    m_slots.resize(capacity);
    m_mask = capacity - 1;

    // Rows go in from the last to the first and each is put at the head of its chain, so that
    // chains ascend.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int row = *it;
        // Nulls stay out of the slots because an exact match compares keys alone, and an integer
        // could equal nullHash.
        if (exactColumn && exactColumn->isNull(row)) {
            chain(row, m_nullHead);
            continue;
        }
        const quint64 key = rowKey(storage, row);
        for (size_t at = spread(key) & m_mask;; at = (at + 1) & m_mask) {
            Slot& slot = m_slots[at];
            if (slot.head < 0) {
                slot = Slot{key, row};
                break;
            }
            // The head stands for its whole chain, so one comparison is enough. A different key
            // with the same hash moves on to the next slot.
            if (slot.key == key && (m_exact || rowsEqual(storage, slot.head, row))) {
                chain(row, slot.head);
                break;
            }
        }
    }
}

// Returns false before changing any member, so the constructor can go on to the hash table. Values
// 5, 7, 7 give low 5 and three entries, with 7 at index 2; values 1, 2, 5000 span 4999, above the
// limit of 1030, and are refused.
bool KeyIndex::buildDense(const Column& column, const std::vector<int>& rows) {
    qint64 low = std::numeric_limits<qint64>::max();
    qint64 high = std::numeric_limits<qint64>::min();
    size_t values = 0;
    for (const int row : rows) {
        if (column.isNull(row))
            continue;
        low = std::min(low, column.integers[size_t(row)]);
        high = std::max(high, column.integers[size_t(row)]);
        ++values;
    }
    // Dense: the values span little more than their number (record keys usually do).
    if (values == 0 || quint64(high) - quint64(low) > 2 * values + 1024)
        return false;
    m_denseLow = low;
    m_dense.assign(size_t(quint64(high) - quint64(low)) + 1, -1);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int row = *it;
        chain(row, column.isNull(row) ? m_nullHead
                                      : m_dense[size_t(column.integers[size_t(row)] - low)]);
    }
    return true;
}

// The head is a reference to a slot, an array entry or m_nullHead, so all three are chained alike.
// Adding rows 9, 5, 2 in turn gives 2, 5, 9, then -1. A second null also clears m_unique.
void KeyIndex::chain(int row, int& head) {
    if (head >= 0)
        m_unique = false;
    m_next[size_t(row)] = head;
    head = row;
}

// Expects one cell per field, in the order of m_fields. The result is the lowest row with that
// key, or negative if there is none.
int KeyIndex::find(const RecordStorage& storage, const Cell* key) const {
    if (m_exact) {
        if (key[0].null)
            return m_nullHead;
        if (storage.column(m_fields[0]).kind == ValueKind::Real)
            return probeExact(realHash(key[0].real));
        return findInteger(key[0].integer);
    }
    quint64 wanted = 0;
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        wanted =
            combine(wanted, cellHash(storage.column(m_fields[i]).kind, key[i], m_caseInsensitive));
    for (size_t at = spread(wanted) & m_mask;; at = (at + 1) & m_mask) {
        const Slot& slot = m_slots[at];
        if (slot.head < 0)
            return -1;
        if (slot.key != wanted)
            continue;
        bool equal = true;
        for (qsizetype i = 0; i < m_fields.size() && equal; ++i)
            equal =
                storedEqualsCell(storage.column(m_fields[i]), slot.head, key[i], m_caseInsensitive);
        if (equal)
            return slot.head;
    }
}

// One return serves both outcomes, since the head of an empty slot is negative.
int KeyIndex::probeExact(quint64 wanted) const {
    for (size_t at = spread(wanted) & m_mask;; at = (at + 1) & m_mask) {
        const Slot& slot = m_slots[at];
        if (slot.head < 0 || slot.key == wanted)
            return slot.head;
    }
}

// A single exact column skips combine, so that the slot key stays the plain value that probeExact
// looks for.
quint64 KeyIndex::rowKey(const RecordStorage& storage, int row) const {
    if (m_exact)
        return storedHash(storage.column(m_fields[0]), row, m_caseInsensitive);
    quint64 hash = 0;
    for (const int field : m_fields)
        hash = combine(hash, storedHash(storage.column(field), row, m_caseInsensitive));
    return hash;
}

bool KeyIndex::rowsEqual(const RecordStorage& storage, int a, int b) const {
    for (const int field : m_fields) {
        if (!storedEqual(storage.column(field), a, b, m_caseInsensitive))
            return false;
    }
    return true;
}

} // namespace ado::detail
