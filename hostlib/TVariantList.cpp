#include "TVariantList.h"

#include <QDate>
#include <QDateTime>
#include <QVariantList>
#include <algorithm>
#include <bit>
#include <cmath>

namespace qz {

namespace {

QString numberKey(double value) {
    // -0 and 0 are one value.
    return QStringLiteral("n") + QString::number(value == 0 ? 0.0 : value, 'g', 17);
}

} // namespace

QString TVariantList::ComparisonKey(const QVariant& value) {
    if (value.isNull())
        return QStringLiteral("N");
    switch (value.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QString key = QStringLiteral("a%1[").arg(value.toList().size());
        for (const QVariant& element : value.toList()) {
            const QString elementKey = ComparisonKey(element);
            key += QString::number(elementKey.size()) + u':' + elementKey;
        }
        return key + u']';
    }
    case QMetaType::Bool:
        return numberKey(value.toBool() ? 1 : 0);
    case QMetaType::QString: {
        bool isNumber = false;
        const double number = value.toString().trimmed().toDouble(&isNumber);
        return isNumber && std::isfinite(number) ? numberKey(number)
                                                 : QStringLiteral("s") + value.toString();
    }
    case QMetaType::QDate:
        return QStringLiteral("d") + value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return QStringLiteral("d") + value.toDateTime().toString(Qt::ISODateWithMs);
    default:
        break;
    }
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    if (isNumber)
        return numberKey(number);
    return QStringLiteral("s") + value.toString();
}

int TVariantList::Add(const QVariant& value) {
    const int id = static_cast<int>(m_values.size());
    m_values.push_back(value);
    m_alive.push_back(true);
    // Grow the Fenwick tree by one slot: its node for `id` covers the ids below it that its
    // low bit spans, all already counted.
    const int node = id + 1;
    const int span = node & -node;
    m_fenwick.push_back(livingBefore(id) - livingBefore(id + 1 - span) + 1);
    m_idsByKey[ComparisonKey(value)].push_back(id);
    ++m_liveCount;
    return m_liveCount - 1;
}

void TVariantList::Delete(int index) {
    if (index < 0 || index >= m_liveCount)
        return;
    const int id = idAt(index);
    auto found = m_idsByKey.find(ComparisonKey(m_values[static_cast<size_t>(id)]));
    std::vector<int>& ids = found->second;
    ids.erase(std::lower_bound(ids.begin(), ids.end(), id));
    if (ids.empty())
        m_idsByKey.erase(found);
    m_alive[static_cast<size_t>(id)] = false;
    m_values[static_cast<size_t>(id)] = QVariant();
    fenwickAdd(id, -1);
    --m_liveCount;
}

QVariant TVariantList::Get(int index) const {
    if (index < 0 || index >= m_liveCount)
        return {};
    return m_values[static_cast<size_t>(idAt(index))];
}

int TVariantList::IndexOf(const QVariant& value) const {
    const auto found = m_idsByKey.find(ComparisonKey(value));
    return found == m_idsByKey.end() ? -1 : indexOf(found->second.front());
}

void TVariantList::Clear() {
    m_values.clear();
    m_alive.clear();
    m_fenwick.clear();
    m_idsByKey.clear();
    m_liveCount = 0;
}

int TVariantList::indexOf(int id) const {
    return livingBefore(id);
}

int TVariantList::idAt(int index) const {
    // Descends the Fenwick tree to the smallest id with index + 1 living ids up to it.
    const int size = static_cast<int>(m_fenwick.size());
    int position = 0;
    int remaining = index + 1;
    for (int step = static_cast<int>(std::bit_floor(static_cast<unsigned>(size))); step > 0;
         step >>= 1) {
        const int next = position + step;
        if (next <= size && m_fenwick[static_cast<size_t>(next - 1)] < remaining) {
            position = next;
            remaining -= m_fenwick[static_cast<size_t>(next - 1)];
        }
    }
    return position; // the 0-based id is the 1-based node after `position`
}

void TVariantList::fenwickAdd(int id, int delta) {
    const int size = static_cast<int>(m_fenwick.size());
    for (int node = id + 1; node <= size; node += node & -node)
        m_fenwick[static_cast<size_t>(node - 1)] += delta;
}

int TVariantList::livingBefore(int id) const {
    int count = 0;
    for (int node = id; node > 0; node -= node & -node)
        count += m_fenwick[static_cast<size_t>(node - 1)];
    return count;
}

} // namespace qz
