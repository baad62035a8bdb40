#pragma once
// LiveSlotCounter: which slots of a row of slots are still live, counted so that the number of
// live slots before any slot, and the slot that holds a given rank among the live ones, both
// cost O(log n) (a Fenwick tree over one count per slot). Slots are added at the end, live, and
// die one by one; they never come back or move, so a slot's number is stable.
//
// A record set's order of rows (deleted rows leave dead slots) and the host's variant list
// (deleted entries leave dead ids) turn positions into slots and back with it.

#include <cstddef>
#include <vector>

namespace ado {

class LiveSlotCounter {
public:
    /// `slots` slots, all live, in O(n).
    void assignLive(int slots);
    /// One more slot at the end, live.
    void appendLive();
    void clear() { m_tree.clear(); }

    int slotCount() const { return int(m_tree.size()); }
    /// Marks `slot`, which must be live, dead.
    void kill(int slot);

    /// The live slots among 0 .. `slot` - 1 (`slot` from 0 to slotCount()).
    int liveBefore(int slot) const;
    /// The live slot with `rank` live slots before it (`rank` from 0 to the live count - 1).
    int liveSlotAt(int rank) const;

private:
    // By 1-based node n at n - 1: the live slots among n - lowbit(n) .. n - 1.
    std::vector<int> m_tree;
};

} // namespace ado
