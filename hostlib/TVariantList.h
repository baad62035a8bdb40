#pragma once
// TVariantList: a list of variants in insertion order, such as the selected node IDs of a list
// frame (a key value, or a QVariantList for a key of several fields).
//
// Values compare as variants: Null equals Null; numbers (and texts that read as numbers, and
// Booleans as 0/1) compare by their exact value, so 12, 12.0, "12" and a decimal 12.00 are one
// value and 2^53 + 1 is not 2^53 (integers and decimals are never read through a double; a
// double is the shortest decimal that reads back as it); other texts compare exactly; lists
// compare element by element. A hash index beside the order answers IndexOf
// without walking the list, and every operation costs O(log n) at most, so that walking a large
// selection while removing entries stays cheap.

#include "data/LiveSlotCounter.h"

#include <QString>
#include <QVariant>
#include <unordered_map>
#include <vector>

namespace qz {

class TVariantList {
public:
    TVariantList() = default;

    int Count() const { return m_liveCount; }
    /// Appends `value` (duplicates allowed) and answers its index.
    int Add(const QVariant& value);
    /// Removes the entry at `index`; an index out of range does nothing.
    void Delete(int index);
    /// The entry at `index`; Null when the index is out of range.
    QVariant Get(int index) const;
    /// The index of the first entry equal to `value`; -1 when there is none.
    int IndexOf(const QVariant& value) const;
    void Clear();

    /// The text two values share exactly when they compare equal (the hash key).
    static QString ComparisonKey(const QVariant& value);

private:
    // Entries keep the id they got when added; ids grow with insertion, so the order of the
    // living ids is the list's order. A counter of the living ids turns an id into an index
    // (the living ids before it) and back in O(log n).
    std::vector<QVariant> m_values; // by id; deleted ids keep an invalid value
    ado::LiveSlotCounter m_living;  // by id
    std::unordered_map<QString, std::vector<int>> m_idsByKey; // ascending ids per key
    int m_liveCount = 0;
};

} // namespace qz
