#include "data/RowOrder.h"

#include <bit>

namespace ado::detail {

void RowOrder::assign(std::vector<int> rows, int storageRows) {
    m_rows = std::move(rows);
    m_storageRows = storageRows;
    m_live = int(m_rows.size());
    m_slotOfRow.clear();
    m_dead.clear();
    m_tree.clear();
    // Unfiltered and unsorted over a storage without deletions: slots are rows, and stay so
    // (slots never move), so no map from rows to slots is needed.
    m_identity = int(m_rows.size()) == storageRows;
    for (size_t slot = 0; m_identity && slot < m_rows.size(); ++slot)
        m_identity = m_rows[slot] == int(slot);
}

int RowOrder::mappedSlotOf(int row) const {
    if (m_slotOfRow.empty()) {
        m_slotOfRow.assign(size_t(m_storageRows), -1);
        for (size_t slot = 0; slot < m_rows.size(); ++slot)
            m_slotOfRow[size_t(m_rows[slot])] = int(slot);
    }
    return m_slotOfRow[size_t(row)];
}

int RowOrder::liveUpTo(int slot) const {
    int count = 0;
    for (int i = slot + 1; i > 0; i -= i & -i)
        count += m_tree[size_t(i)];
    return count;
}

int RowOrder::slotAt(int position) const {
    if (m_dead.empty())
        return position - 1;
    // Descend the tree for the smallest prefix that holds `position` live slots.
    int at = 0;
    int remaining = position;
    for (int step = int(std::bit_floor(m_rows.size())); step > 0; step >>= 1) {
        const int next = at + step;
        if (next <= int(m_rows.size()) && m_tree[size_t(next)] < remaining) {
            at = next;
            remaining -= m_tree[size_t(next)];
        }
    }
    return at; // the 1-based index at + 1 is the slot at
}

int RowOrder::nextLive(int slot) const {
    if (m_dead.empty())
        return slot + 1;
    const int before = slot < 0 ? 0 : liveUpTo(slot);
    return before >= m_live ? slotCount() : slotAt(before + 1);
}

int RowOrder::previousLive(int slot) const {
    if (m_dead.empty())
        return slot - 1;
    const int before = slot <= 0 ? 0 : liveUpTo(slot - 1);
    return before == 0 ? -1 : slotAt(before);
}

void RowOrder::kill(int slot) {
    if (m_dead.empty()) {
        // The first death: build the tree of live slots in O(n).
        const size_t n = m_rows.size();
        m_dead.assign(n, 0);
        m_tree.assign(n + 1, 0);
        for (size_t i = 1; i <= n; ++i) {
            m_tree[i] += 1;
            const size_t parent = i + (i & (~i + 1));
            if (parent <= n)
                m_tree[parent] += m_tree[i];
        }
    }
    m_dead[size_t(slot)] = 1;
    --m_live;
    for (size_t i = size_t(slot) + 1; i < m_tree.size(); i += i & (~i + 1))
        m_tree[i] -= 1;
}

std::vector<int> RowOrder::liveRows() const {
    if (m_dead.empty())
        return m_rows;
    std::vector<int> rows;
    rows.reserve(size_t(m_live));
    for (size_t slot = 0; slot < m_rows.size(); ++slot) {
        if (!m_dead[slot])
            rows.push_back(m_rows[slot]);
    }
    return rows;
}

} // namespace ado::detail
