#include "data/RowOrder.h"

#include <bit>

namespace ado::detail {

RowOrder::RowOrder() : m_order(std::make_shared<Order>()) {}

void RowOrder::assign(std::vector<int> rows, int storageRows) {
    auto order = std::make_shared<Order>();
    order->rows = std::move(rows);
    order->storageRows = storageRows;
    order->live = int(order->rows.size());
    // Unfiltered and unsorted over a storage without deletions: slots are rows, and stay so
    // (slots never move), so no map from rows to slots is needed.
    order->identity = int(order->rows.size()) == storageRows;
    for (size_t slot = 0; order->identity && slot < order->rows.size(); ++slot)
        order->identity = order->rows[slot] == int(slot);
    m_order = std::move(order);
}

int RowOrder::mappedSlotOf(int row) const {
    Order& order = *m_order;
    if (order.slotOfRow.empty()) {
        order.slotOfRow.assign(size_t(order.storageRows), -1);
        for (size_t slot = 0; slot < order.rows.size(); ++slot)
            order.slotOfRow[size_t(order.rows[slot])] = int(slot);
    }
    return order.slotOfRow[size_t(row)];
}

int RowOrder::liveUpTo(int slot) const {
    const std::vector<int>& tree = m_order->tree;
    int count = 0;
    for (int i = slot + 1; i > 0; i -= i & -i)
        count += tree[size_t(i)];
    return count;
}

int RowOrder::slotAt(int position) const {
    const Order& order = *m_order;
    if (order.dead.empty())
        return position - 1;
    // Descend the tree for the smallest prefix that holds `position` live slots.
    int at = 0;
    int remaining = position;
    for (int step = int(std::bit_floor(order.rows.size())); step > 0; step >>= 1) {
        const int next = at + step;
        if (next <= int(order.rows.size()) && order.tree[size_t(next)] < remaining) {
            at = next;
            remaining -= order.tree[size_t(next)];
        }
    }
    return at; // the 1-based index at + 1 is the slot at
}

int RowOrder::nextLive(int slot) const {
    if (m_order->dead.empty())
        return slot + 1;
    const int before = slot < 0 ? 0 : liveUpTo(slot);
    return before >= m_order->live ? slotCount() : slotAt(before + 1);
}

int RowOrder::previousLive(int slot) const {
    if (m_order->dead.empty())
        return slot - 1;
    const int before = slot <= 0 ? 0 : liveUpTo(slot - 1);
    return before == 0 ? -1 : slotAt(before);
}

void RowOrder::kill(int slot) {
    Order& order = *m_order;
    if (order.dead.empty()) {
        // The first death: build the tree of live slots in O(n).
        const size_t n = order.rows.size();
        order.dead.assign(n, 0);
        order.tree.assign(n + 1, 0);
        for (size_t i = 1; i <= n; ++i) {
            order.tree[i] += 1;
            const size_t parent = i + (i & (~i + 1));
            if (parent <= n)
                order.tree[parent] += order.tree[i];
        }
    }
    order.dead[size_t(slot)] = 1;
    --order.live;
    for (size_t i = size_t(slot) + 1; i < order.tree.size(); i += i & (~i + 1))
        order.tree[i] -= 1;
}

std::vector<int> RowOrder::liveRows() const {
    const Order& order = *m_order;
    if (order.dead.empty())
        return order.rows;
    std::vector<int> rows;
    rows.reserve(size_t(order.live));
    for (size_t slot = 0; slot < order.rows.size(); ++slot) {
        if (!order.dead[slot])
            rows.push_back(order.rows[slot]);
    }
    return rows;
}

} // namespace ado::detail
