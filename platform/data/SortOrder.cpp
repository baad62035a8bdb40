/*
 * Turns a sort text such as "[Order Date] DESC, Name" into sort keys and reorders a list of
 * storage rows by them. Parsing splits the text at commas, then resolves each item to a field
 * index and a direction, throwing an Error with a 1-based position at the first item it cannot
 * read. Sorting copies the key values out of the storage columns first, so the storage is only
 * read and just the row list changes. One key takes a path specialised by value kind, several keys
 * compare column after column. Both paths are stable and must agree on Nulls, text case and
 * unsigned values.
 */
#include "data/SortOrder.h"

#include "data/RecordStorage.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace ado::detail {

namespace {

// The reason goes in last, so a '%1' inside a field name quoted in it is not taken for a
// placeholder.
[[noreturn]] void fail(int position, const QString& reason) {
    throw Error(
        QStringLiteral("The sort cannot be read at position %1: %2.").arg(position).arg(reason));
}

// Splits at commas outside brackets; each item with the 1-based position of its first
// character.
std::vector<std::pair<QString, int>> items(const QString& text) {
    std::vector<std::pair<QString, int>> result;
    qsizetype start = 0;
    bool inBrackets = false;
    // Runs one step past the end so that the last item is stored like the others. "a, b" gives
    // ("a", 1) and (" b", 3). A trailing comma gives an empty last item, which parseItem rejects.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size()) {
            const QChar c = text[i];
            if (c == QLatin1Char('['))
                inBrackets = true;
            else if (c == QLatin1Char(']'))
                inBrackets = false;
            if (inBrackets || c != QLatin1Char(','))
                continue;
        }
        result.emplace_back(text.mid(start, i - start), int(start) + 1);
        start = i + 1;
    }
    return result;
}

SortKey parseItem(const QString& item, int position, const RecordStorage& storage) {
    const QString trimmed = item.trimmed();
    qsizetype leading = 0;
    while (leading < item.size() && item[leading].isSpace())
        ++leading;
    // Errors point at the first visible character: for " b" at position 3 this is 4. An item of
    // blanks only has no such character, so it is reported at its own start.
    const int at = position + int(leading);
    if (trimmed.isEmpty())
        fail(position, QStringLiteral("an item names no field"));

    QString name;
    QString rest;
    if (trimmed.startsWith(QLatin1Char('['))) {
        // An unclosed bracket has kept the later commas inside this item, so "[a, b" arrives whole
        // and fails here instead of as two odd names.
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        if (close < 0)
            fail(at, QStringLiteral("the field name has no closing ']'"));
        name = trimmed.mid(1, close - 1).trimmed();
        rest = trimmed.mid(close + 1).trimmed();
    } else {
        // The last word is the direction when it is one; the words before it are the name.
        qsizetype space = trimmed.size() - 1;
        while (space >= 0 && !trimmed[space].isSpace())
            --space;
        // A single word is always a name, so a field called "desc" can be sorted by without
        // brackets. In "Order Date desc" the last blank is at index 10, which leaves "Order Date"
        // as the name.
        const QString last = space < 0 ? QString() : trimmed.mid(space + 1);
        if (last.compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0 ||
            last.compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0) {
            name = trimmed.left(space).trimmed();
            rest = last;
        } else {
            name = trimmed;
        }
    }

    SortKey key;
    // Without brackets rest is empty, ASC or DESC by now, so the error below can only come from
    // text after a closing bracket.
    if (rest.compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0)
        key.descending = true;
    else if (!rest.isEmpty() && rest.compare(QLatin1String("asc"), Qt::CaseInsensitive) != 0)
        fail(at, QStringLiteral("expected ASC or DESC after the field '%1', found '%2'")
                     .arg(name, rest));
    key.field = storage.fieldIndex(name);
    if (key.field < 0)
        fail(at, QStringLiteral("there is no field '%1'").arg(name));
    return key;
}

// One field: (key, row) pairs sorted together, Nulls set apart, so that the sort moves
// nothing but keys and rows.
template <typename Key, typename Extract>
void sortByOne(std::vector<int>& rows, const Column& column, bool descending, Extract extract) {
    // Nulls come first when ascending and last when descending, in their incoming order. For rows
    // 0 to 3 holding 5, Null, 5, 7 the result is 1, 0, 2, 3 ascending and 3, 0, 2, 1 descending.
    std::vector<int> nullRows;
    std::vector<std::pair<Key, int>> keyed;
    keyed.reserve(rows.size());
    for (const int row : rows) {
        if (column.nulls[size_t(row)])
            nullRows.push_back(row);
        else
            keyed.emplace_back(extract(size_t(row)), row);
    }
    // Descending swaps the operands instead of reversing an ascending result, which would also
    // reverse rows with equal keys.
    if (descending)
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return b.first < a.first; });
    else
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    rows.clear();
    if (!descending)
        rows.insert(rows.end(), nullRows.begin(), nullRows.end());
    for (auto& entry : keyed)
        rows.push_back(entry.second);
    if (descending)
        rows.insert(rows.end(), nullRows.begin(), nullRows.end());
}

// Decimals of the rows as whole numbers of units of one scale, when every one fits in 64 bits
// that way (amounts usually do): such keys sort as fast as integers. Empty otherwise.
std::optional<int> commonScale(const Column& column, const std::vector<int>& rows) {
    // The largest scale among the values that are not Null: 1.5 and 2.25 give scale 2 and the keys
    // 150 and 225. The second pass is needed because a value that fits at its own scale may
    // overflow at this one.
    int scale = 0;
    for (const int row : rows) {
        if (!column.nulls[size_t(row)])
            scale = std::max(scale, column.decimals[size_t(row)].scale());
    }
    for (const int row : rows) {
        if (!column.nulls[size_t(row)] && !column.decimals[size_t(row)].scaledTo(scale))
            return std::nullopt;
    }
    return scale;
}

void sortDecimals(const Column& column, bool descending, std::vector<int>& rows) {
    if (const std::optional<int> scale = commonScale(column, rows)) {
        // Dereferencing scaledTo() relies on commonScale having tried this scale on the same rows;
        // Nulls, which it skipped, are never extracted.
        sortByOne<qint64>(rows, column, descending,
                          [&](size_t row) { return *column.decimals[row].scaledTo(*scale); });
        return;
    }
    sortByOne<Decimal>(rows, column, descending, [&](size_t row) { return column.decimals[row]; });
}

void sortBySingleKey(const SortKey& key, const RecordStorage& storage, std::vector<int>& rows) {
    const Column& column = storage.column(key.field);
    // A kind without a case is read from the integers. One whose values lie elsewhere needs a case
    // here, in KeyColumn's constructor and in KeyColumn::compare.
    switch (column.kind) {
    case ValueKind::Real:
        sortByOne<double>(rows, column, key.descending,
                          [&](size_t row) { return column.reals[row]; });
        break;
    case ValueKind::Decimal:
        sortDecimals(column, key.descending, rows);
        break;
    case ValueKind::Unsigned:
        // Unsigned values share the signed integer column, where those from 2^63 up read as
        // negative; the cast puts them back above the smaller ones.
        sortByOne<quint64>(rows, column, key.descending,
                           [&](size_t row) { return quint64(column.integers[row]); });
        break;
    case ValueKind::Text:
        // Folding once per row, not per comparison, makes the order ignore case; "B" and "b" tie
        // and keep their incoming order.
        sortByOne<QString>(rows, column, key.descending,
                           [&](size_t row) { return column.texts[row].toCaseFolded(); });
        break;
    case ValueKind::Binary:
        sortByOne<QByteArray>(rows, column, key.descending,
                              [&](size_t row) { return column.binaries[row]; });
        break;
    default:
        sortByOne<qint64>(rows, column, key.descending,
                          [&](size_t row) { return column.integers[row]; });
        break;
    }
}

// The keys of one field for the rows being sorted, by position.
struct KeyColumn {
    // Only the vector that belongs to kind is filled; the others stay empty.
    ValueKind kind;
    bool descending;
    std::vector<quint8> nulls;
    std::vector<qint64> integers;
    std::vector<double> reals;
    std::vector<Decimal> decimals;
    std::vector<QString> texts;
    std::vector<QByteArray> binaries;

    KeyColumn(const SortKey& key, const RecordStorage& storage, const std::vector<int>& rows)
        : kind(storage.column(key.field).kind), descending(key.descending) {
        const Column& column = storage.column(key.field);
        nulls.reserve(rows.size());
        for (const int row : rows)
            nulls.push_back(column.nulls[size_t(row)]);
        // A Null row adds its stored value too. Skipping it would shift every later value away
        // from its position.
        for (const int row : rows) {
            const size_t r = size_t(row);
            switch (kind) {
            case ValueKind::Real:
                reals.push_back(column.reals[r]);
                break;
            case ValueKind::Decimal:
                decimals.push_back(column.decimals[r]);
                break;
            case ValueKind::Text:
                texts.push_back(column.texts[r].toCaseFolded());
                break;
            case ValueKind::Binary:
                binaries.push_back(column.binaries[r]);
                break;
            default:
                integers.push_back(column.integers[r]);
                break;
            }
        }
    }

    // <0, 0, >0 as a's key sorts before, with or after b's in this key's direction.
    int compare(size_t a, size_t b) const {
        int result;
        if (nulls[a] || nulls[b]) {
            // With a Null and b not, this is 0 - 1 = -1, so a comes first; two Nulls tie. The
            // negation at the end then moves Nulls last for a descending key, as sortByOne does.
            result = int(nulls[b]) - int(nulls[a]);
        } else {
            switch (kind) {
            case ValueKind::Real:
                result = reals[a] < reals[b] ? -1 : reals[b] < reals[a] ? 1 : 0;
                break;
            case ValueKind::Decimal:
                result = Decimal::compare(decimals[a], decimals[b]);
                break;
            case ValueKind::Unsigned:
                result = quint64(integers[a]) < quint64(integers[b])   ? -1
                         : quint64(integers[b]) < quint64(integers[a]) ? 1
                                                                       : 0;
                break;
            case ValueKind::Text:
                // Both texts are already case folded, so an exact comparison is enough.
                result = QString::compare(texts[a], texts[b], Qt::CaseSensitive);
                break;
            case ValueKind::Binary:
                result = binaries[a] < binaries[b] ? -1 : binaries[b] < binaries[a] ? 1 : 0;
                break;
            default:
                result = integers[a] < integers[b] ? -1 : integers[b] < integers[a] ? 1 : 0;
                break;
            }
        }
        return descending ? -result : result;
    }
};

} // namespace

std::vector<SortKey> parseSort(const QString& text, const RecordStorage& storage) {
    std::vector<SortKey> keys;
    // Blank text means no sort. Without this check it would reach parseItem as one empty item and
    // throw.
    if (text.trimmed().isEmpty())
        return keys;
    for (const auto& [item, position] : items(text))
        keys.push_back(parseItem(item, position, storage));
    return keys;
}

// The incoming order of rows settles ties, so it has to be meaningful before the call. With no
// keys it is left as it is.
void sortRows(const std::vector<SortKey>& keys, const RecordStorage& storage,
              std::vector<int>& rows) {
    if (keys.empty() || rows.size() < 2)
        return;
    if (keys.size() == 1) {
        sortBySingleKey(keys.front(), storage, rows);
        return;
    }
    std::vector<KeyColumn> columns;
    columns.reserve(keys.size());
    for (const SortKey& key : keys)
        columns.emplace_back(key, storage, rows);
    // KeyColumn is indexed by place in rows, not by storage row, so places are sorted and turned
    // back into rows afterwards. Rows 4, 7, 9 with sorted places 2, 0, 1 become 9, 4, 7.
    std::vector<size_t> positions(rows.size());
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = i;
    std::stable_sort(positions.begin(), positions.end(), [&](size_t a, size_t b) {
        // The first key that tells the two rows apart decides; later keys are read only on a tie.
        for (const KeyColumn& column : columns) {
            const int result = column.compare(a, b);
            if (result != 0)
                return result < 0;
        }
        return false;
    });
    std::vector<int> sorted;
    sorted.reserve(rows.size());
    for (const size_t position : positions)
        sorted.push_back(rows[position]);
    rows.swap(sorted);
}

} // namespace ado::detail
