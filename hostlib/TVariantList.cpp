/*
 * Keeps variants in insertion order with fast lookup by value. ComparisonKey turns a value into a
 * text whose first letter marks its kind, and equal keys mean equal values. Add gives an entry the
 * next id and records it in the value vector, the counter of living ids and the id list of its
 * key; Delete blanks the value and takes the id out of the other two. Get and IndexOf convert
 * between indexes and ids through the counter.
 */
#include "TVariantList.h"

#include "data/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QVariantList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace qz {

namespace {

// Numbers share a key when they are the same number: every integer and decimal by its exact
// value (2^53 + 1 is not 2^53, 1.50 is 1.5), a double by the shortest decimal that reads
// back as it (0.1 is 0.1), so that 12, 12.0, "12" and a decimal 12.00 are one value.
QString exactKey(const ado::Decimal& value) {
    return QStringLiteral("n") + value.trimmed().toString();
}

// A double goes through the decimal form where that exists, so 12.0 and the integer 12 both give
// n12.
QString realKey(double value) {
    if (const std::optional<ado::Decimal> exact = ado::Decimal::fromDouble(value))
        return exactKey(*exact);
    // Beyond what a decimal holds (1e300): the shortest text, which doubles alone reach.
    char text[32];
    const char* const end = std::to_chars(text, text + sizeof text, value).ptr;
    return QStringLiteral("n") + QString::fromLatin1(text, end - text);
}

// The key of a text that reads as a number; nothing for any other text.
std::optional<QString> numberTextKey(const QString& text) {
    const QString trimmed = text.trimmed();
    if (const std::optional<ado::Decimal> exact = ado::Decimal::fromString(trimmed))
        return exactKey(*exact);
    bool isNumber = false;
    const double number = trimmed.toDouble(&isNumber);
    // "nan" and "inf" also read as doubles; the finite test keeps them as ordinary texts.
    if (isNumber && std::isfinite(number))
        return realKey(number);
    return std::nullopt;
}

} // namespace

QString TVariantList::ComparisonKey(const QVariant& value) {
    if (value.isNull())
        return QStringLiteral("N");
    switch (value.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        // Each element key is preceded by its length, so that element borders cannot be confused:
        // the list of 12 and Null gives a2[3:n121:N].
        QString key = QStringLiteral("a%1[").arg(value.toList().size());
        for (const QVariant& element : value.toList()) {
            const QString elementKey = ComparisonKey(element);
            key += QString::number(elementKey.size()) + u':' + elementKey;
        }
        return key + u']';
    }
    case QMetaType::Bool:
        return exactKey(ado::Decimal::fromInteger(value.toBool() ? 1 : 0));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::SChar:
        return exactKey(ado::Decimal::fromInteger(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::UChar:
        return exactKey(ado::Decimal::fromUnsigned(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return realKey(value.toDouble());
    case QMetaType::QString:
        // The prefix keeps kinds apart: the text "n12" becomes sn12 and does not meet the number
        // 12. Blanks around a number are ignored, but other texts keep theirs.
        return numberTextKey(value.toString()).value_or(QStringLiteral("s") + value.toString());
    case QMetaType::QDate:
        return QStringLiteral("d") + value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return QStringLiteral("d") + value.toDateTime().toString(Qt::ISODateWithMs);
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<ado::Decimal>())
        return exactKey(value.value<ado::Decimal>());
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    if (isNumber)
        return realKey(number);
    return QStringLiteral("s") + value.toString();
}

int TVariantList::Add(const QVariant& value) {
    // Ids are not reused before Clear. The new id is the largest, so pushing it at the back keeps
    // its key's list ascending, as lower_bound in Delete and front() in IndexOf need.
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
    // The key is rebuilt from the stored value, so this must come before the value is blanked
    // below.
    auto found = m_idsByKey.find(ComparisonKey(m_values[static_cast<size_t>(id)]));
    std::vector<int>& ids = found->second;
    ids.erase(std::lower_bound(ids.begin(), ids.end(), id));
    // An emptied list must go together with its key, since IndexOf calls front() without a check.
    if (ids.empty())
        m_idsByKey.erase(found);
    m_values[static_cast<size_t>(id)] = QVariant();
    m_living.kill(id);
    --m_liveCount;
}

QVariant TVariantList::Get(int index) const {
    if (index < 0 || index >= m_liveCount)
        return {};
    // With no entry deleted, an entry's id is its index.
    if (m_liveCount == static_cast<int>(m_values.size()))
        return m_values[static_cast<size_t>(index)];
    return m_values[static_cast<size_t>(m_living.liveSlotAt(index))];
}

int TVariantList::IndexOf(const QVariant& value) const {
    const auto found = m_idsByKey.find(ComparisonKey(value));
    // After adding A, B, A (ids 0, 1, 2) and deleting index 0, A is found under id 2, which has
    // one living id before it, so the answer is 1.
    return found == m_idsByKey.end() ? -1 : m_living.liveBefore(found->second.front());
}

void TVariantList::Clear() {
    m_values.clear();
    m_living.clear();
    m_idsByKey.clear();
    m_liveCount = 0;
}

} // namespace qz
