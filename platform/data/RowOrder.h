#pragma once
// RowOrder: the rows one record set shows, in its order, as slots. A row deleted from the
// storage leaves a dead slot behind instead of being erased, so that deleting costs
// O(log n) however many rows are deleted and wherever they are: positions (the 1-based rank of
// a live slot) come from a Fenwick tree of live slots, built when the first slot dies. Until
// then slots and positions coincide and cost nothing.

#include <cstddef>
#include <vector>

namespace ado::detail {

class RowOrder {
public:
    /// Shows `rows` (storage rows, each once) in this order; `storageRows` bounds their numbers.
    void assign(std::vector<int> rows, int storageRows);

    int slotCount() const { return int(m_rows.size()); }
    int liveCount() const { return m_live; }
    int row(int slot) const { return m_rows[size_t(slot)]; }
    bool isLive(int slot) const { return m_dead.empty() || !m_dead[size_t(slot)]; }
    /// The slot that shows storage row `row`, live or dead; -1 when this order never showed it.
    int slotOf(int row) const {
        if (row < 0 || row >= m_storageRows)
            return -1;
        return m_identity ? row : mappedSlotOf(row);
    }

    /// The slot that shows storage row `row` when it is live; -1 otherwise.
    int liveSlotOf(int row) const {
        const int slot = slotOf(row);
        return slot >= 0 && isLive(slot) ? slot : -1;
    }

    /// Whether every row of the storage is shown, in storage order, and live: slot, row and
    /// position - 1 are then one number.
    bool isPlain() const { return m_identity && m_dead.empty(); }

    /// The 1-based position of the live slot `slot`.
    int positionOf(int slot) const { return m_dead.empty() ? slot + 1 : liveUpTo(slot); }
    /// The slot at 1-based `position` (1 to liveCount()).
    int slotAt(int position) const;
    /// The first live slot after `slot`, or slotCount() when there is none.
    int nextLive(int slot) const;
    /// The last live slot before `slot`, or -1 when there is none.
    int previousLive(int slot) const;

    /// Marks a live slot dead.
    void kill(int slot);

    /// The rows of the live slots, in order.
    std::vector<int> liveRows() const;

private:
    int liveUpTo(int slot) const; // live slots among 0..slot
    int mappedSlotOf(int row) const;

    std::vector<int> m_rows;
    mutable std::vector<int> m_slotOfRow; // built on first use, unless m_identity
    bool m_identity = false;              // slot == row for every row of the storage
    int m_storageRows = 0;
    int m_live = 0;
    std::vector<char> m_dead; // empty while no slot is dead
    std::vector<int> m_tree;  // Fenwick tree of live slots, 1-based
};

} // namespace ado::detail
