#pragma once
// KeySlotMap: for one order of rows and one dense key index (integer keys spanning little more
// than their number, as record keys do), the slot that shows the first row of each key. A
// look-up in a sorted or filtered record set then reads one array instead of two: without it,
// it reads the index's row of the key and then the order's slot of that row, each a random
// read into an array the size of the storage.
//
// It costs 4 bytes per key position of the index and lives in the order it serves (shared by
// the record sets that share that order), so it goes with that order: a new sort or filter and
// appended rows make a new order. It names the index it was built from, so that a new index
// (after rows were appended or a value written) is never answered from it.
//
// Slots it names may have died since it was built (rows deleted through any record set of the
// order): the caller checks and walks the key's rows as it would without the map. "No slot"
// stays true while its index lives: an order never gains slots and a dead slot never lives
// again.

#include "data/KeyIndex.h"

#include <cstddef>
#include <vector>

namespace ado::detail {

class RowOrder;
struct Column;

class KeySlotMap {
public:
    /// What slotOf answers when this map cannot tell.
    static constexpr int unknown = -2;

    /// The lowest slot of `order` that showed a row of `index`'s key at `position` (a dense
    /// index's position) when the map was built; -1 when no slot did. Builds the map for
    /// `index` (whose key field is `keyColumn`) when it serves no index yet. When it serves
    /// another index it is rebuilt only once look-ups by `index` have paid for it, so that
    /// record sets sharing an order and looking up by different keys in turn do not rebuild it
    /// every time; until then the answer is `unknown`. `order` must be in step with its
    /// storage.
    int slotOf(const KeyIndex& index, int position, const RowOrder& order,
               const Column& keyColumn) {
        if (m_serial == index.serial())
            return m_slots[size_t(position)];
        return slotAfterMiss(index, position, order, keyColumn);
    }

private:
    int slotAfterMiss(const KeyIndex& index, int position, const RowOrder& order,
                      const Column& keyColumn);
    void build(const KeyIndex& index, const RowOrder& order, const Column& keyColumn);

    quint64 m_serial = 0;     // the index served (KeyIndex::serial); 0: none yet
    std::vector<int> m_slots; // by key position
    size_t m_misses = 0;      // look-ups by another index since the last build
};

} // namespace ado::detail
