#pragma once
// RowOrder: the rows one record set shows, in its order, as slots. A row deleted from the
// storage leaves a dead slot behind instead of being erased, so that deleting costs
// O(log n) however many rows are deleted and wherever they are: positions (the 1-based rank of
// a live slot) come from a counter of live slots, built when the first slot dies. Until then
// slots and positions coincide and cost nothing.
//
// Copies share one order: copying costs a pointer, whatever the number of rows, which is what
// makes a clone cheap. A slot killed through one copy is dead in every copy, as a deleted row
// is gone for every record set of its storage; assign() gives this copy an order of its own and
// leaves the others as they were.
//
// An order that is not its storage's own (sorted, filtered, or made after deletions) also
// keeps, for its latest dense key index, the slot of each key (KeySlotMap), shared like the
// rest.

#include "data/KeySlotMap.h"
#include "data/LiveSlotCounter.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace ado::detail {

class RowOrder {
public:
    /// An order of no rows.
    RowOrder();

    /// Shows `rows` (storage rows, each once) in this order; `storageRows` bounds their numbers.
    void assign(std::vector<int> rows, int storageRows);

    int slotCount() const { return int(m_order->rows.size()); }
    int liveCount() const { return m_order->live; }
    int row(int slot) const { return m_order->rows[size_t(slot)]; }
    bool isLive(int slot) const { return m_order->dead.empty() || !m_order->dead[size_t(slot)]; }
    /// The slot that shows storage row `row`, live or dead; -1 when this order never showed it.
    int slotOf(int row) const {
        if (row < 0 || row >= m_order->storageRows)
            return -1;
        if (m_order->identity)
            return row;
        // The map from rows to slots is built once, on the first look-up; after that a look-up
        // is one read, which a look-up by a sparse or text key in a sorted record set makes
        // per key (a dense key has its own map, keySlots()).
        const std::vector<int>& slotOfRow = m_order->slotOfRow;
        return slotOfRow.empty() ? mappedSlotOf(row) : slotOfRow[size_t(row)];
    }

    /// The slot that shows storage row `row` when it is live; -1 otherwise.
    int liveSlotOf(int row) const {
        const int slot = slotOf(row);
        return slot >= 0 && isLive(slot) ? slot : -1;
    }

    /// Whether every row of the storage is shown, in storage order, and live: slot, row and
    /// position - 1 are then one number.
    bool isPlain() const { return m_order->identity && m_order->dead.empty(); }
    /// Whether slot and row are one number for every row of the storage, live or dead.
    bool isIdentity() const { return m_order->identity; }

    /// The slots of the keys of a dense index in this order, in every copy of it. Not for an
    /// order without slots (every record set starts on one shared empty order).
    KeySlotMap& keySlots() const { return m_order->keySlots; }

    /// The 1-based position of the live slot `slot`.
    int positionOf(int slot) const { return m_order->dead.empty() ? slot + 1 : liveUpTo(slot); }
    /// The slot at 1-based `position` (1 to liveCount()).
    int slotAt(int position) const;
    /// The first live slot after `slot`, or slotCount() when there is none.
    int nextLive(int slot) const;
    /// The last live slot before `slot`, or -1 when there is none.
    int previousLive(int slot) const;

    /// Marks a live slot dead, in every copy of this order.
    void kill(int slot);

    /// The rows of the live slots, in order.
    std::vector<int> liveRows() const;

private:
    struct Order {
        std::vector<int> rows;
        std::vector<int> slotOfRow; // built on first use, unless identity
        bool identity = false;      // slot == row for every row of the storage
        int storageRows = 0;
        int live = 0;
        std::vector<char> dead;    // empty while no slot is dead
        LiveSlotCounter liveSlots; // built with the first death
        KeySlotMap keySlots;       // built on the first look-up by a dense index
    };

    /// The order of no rows, shared by every record set until it has rows.
    static const std::shared_ptr<Order>& noRows();
    int liveUpTo(int slot) const; // live slots among 0..slot
    /// Builds the map from rows to slots and answers the slot of `row`.
    int mappedSlotOf(int row) const;

    // Shared by the copies; the maps from rows and keys to slots are filled in by const readers.
    std::shared_ptr<Order> m_order;
};

} // namespace ado::detail
