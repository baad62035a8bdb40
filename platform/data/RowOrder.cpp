#include "data/RowOrder.h"

namespace ado::detail {

// Nothing is ever written to an order of no rows (it has no slot to kill and no row to map), so
// every record set starts on this one instead of allocating its own.
const std::shared_ptr<RowOrder::Order>& RowOrder::noRows() {
    static const auto order = std::make_shared<Order>();
    return order;
}

RowOrder::RowOrder() : m_order(noRows()) {}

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
    return m_order->liveSlots.liveBefore(slot + 1);
}

int RowOrder::slotAt(int position) const {
    const Order& order = *m_order;
    return order.dead.empty() ? position - 1 : order.liveSlots.liveSlotAt(position - 1);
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
        order.dead.assign(order.rows.size(), 0);
        order.liveSlots.assignLive(int(order.rows.size()));
    }
    order.dead[size_t(slot)] = 1;
    --order.live;
    order.liveSlots.kill(slot);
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
