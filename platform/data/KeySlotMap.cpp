#include "data/KeySlotMap.h"

#include "data/RecordStorage.h"
#include "data/RowOrder.h"

namespace ado::detail {

namespace {

// A map serving another index is rebuilt once look-ups by the new one number a sixteenth of
// what a build costs (one write per key position and one read per slot): the rebuilds then add
// at most some sixteen reads to each look-up, however the look-ups alternate.
constexpr size_t missesPerBuildCost = 16;

} // namespace

int KeySlotMap::slotAfterMiss(const KeyIndex& index, int position, const RowOrder& order,
                              const Column& keyColumn) {
    const size_t buildCost = index.denseSpan() + size_t(order.slotCount());
    if (m_serial != 0 && ++m_misses * missesPerBuildCost < buildCost)
        return unknown;
    build(index, order, keyColumn);
    return m_slots[size_t(position)];
}

void KeySlotMap::build(const KeyIndex& index, const RowOrder& order, const Column& keyColumn) {
    m_slots.assign(index.denseSpan(), -1);
    // From the last slot to the first, so that the lowest slot of a key is written last.
    for (int slot = order.slotCount() - 1; slot >= 0; --slot) {
        if (!order.isLive(slot))
            continue;
        const int row = order.row(slot);
        if (keyColumn.isNull(row))
            continue;
        // The index holds every live row, so the position is one of its own; checked all the
        // same, as a wrong one would write outside the map.
        const int position = index.densePosition(keyColumn.integers[size_t(row)]);
        if (position >= 0)
            m_slots[size_t(position)] = slot;
    }
    m_serial = index.serial();
    m_misses = 0;
}

} // namespace ado::detail
