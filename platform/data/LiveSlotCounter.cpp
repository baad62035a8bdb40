#include "data/LiveSlotCounter.h"

#include <bit>
#include <cstddef>

namespace ado {

namespace {

int lowBit(int node) {
    return node & -node;
}

} // namespace

void LiveSlotCounter::assignLive(int slots) {
    m_tree.assign(size_t(slots), 0);
    for (int node = 1; node <= slots; ++node) {
        m_tree[size_t(node - 1)] += 1;
        const int parent = node + lowBit(node);
        if (parent <= slots)
            m_tree[size_t(parent - 1)] += m_tree[size_t(node - 1)];
    }
}

void LiveSlotCounter::appendLive() {
    // The new node covers the slots below it that its low bit spans, all counted already.
    const int node = slotCount() + 1;
    m_tree.push_back(liveBefore(node - 1) - liveBefore(node - lowBit(node)) + 1);
}

void LiveSlotCounter::kill(int slot) {
    for (int node = slot + 1; node <= slotCount(); node += lowBit(node))
        m_tree[size_t(node - 1)] -= 1;
}

int LiveSlotCounter::liveBefore(int slot) const {
    int count = 0;
    for (int node = slot; node > 0; node -= lowBit(node))
        count += m_tree[size_t(node - 1)];
    return count;
}

int LiveSlotCounter::liveSlotAt(int rank) const {
    // Descends the tree to the longest prefix with no more than `rank` live slots; the slot
    // after it is the one asked for.
    int prefix = 0;
    int remaining = rank + 1;
    for (int step = int(std::bit_floor(unsigned(slotCount()))); step > 0; step >>= 1) {
        const int next = prefix + step;
        if (next <= slotCount() && m_tree[size_t(next - 1)] < remaining) {
            prefix = next;
            remaining -= m_tree[size_t(next - 1)];
        }
    }
    return prefix;
}

} // namespace ado
