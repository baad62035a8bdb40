#include "TVariantList.h"

#include <QDate>
#include <QDateTime>
#include <QVariantList>
#include <algorithm>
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
    m_living.appendLive();
    m_idsByKey[ComparisonKey(value)].push_back(id);
    ++m_liveCount;
    return m_liveCount - 1;
}

void TVariantList::Delete(int index) {
    if (index < 0 || index >= m_liveCount)
        return;
    const int id = m_living.liveSlotAt(index);
    auto found = m_idsByKey.find(ComparisonKey(m_values[static_cast<size_t>(id)]));
    std::vector<int>& ids = found->second;
    ids.erase(std::lower_bound(ids.begin(), ids.end(), id));
    if (ids.empty())
        m_idsByKey.erase(found);
    m_values[static_cast<size_t>(id)] = QVariant();
    m_living.kill(id);
    --m_liveCount;
}

QVariant TVariantList::Get(int index) const {
    if (index < 0 || index >= m_liveCount)
        return {};
    return m_values[static_cast<size_t>(m_living.liveSlotAt(index))];
}

int TVariantList::IndexOf(const QVariant& value) const {
    const auto found = m_idsByKey.find(ComparisonKey(value));
    return found == m_idsByKey.end() ? -1 : m_living.liveBefore(found->second.front());
}

void TVariantList::Clear() {
    m_values.clear();
    m_living.clear();
    m_idsByKey.clear();
    m_liveCount = 0;
}

} // namespace qz
