#pragma once
// SortOrder: a sort text (Recordset::SetSort) parsed into fields and directions, and the
// stable sort of rows by it. Each field's keys are read out of its column once per sort, so
// that comparisons are between plain numbers or strings; text keys are case-folded once.

#include <QString>
#include <vector>

namespace ado::detail {

class RecordStorage;

struct SortKey {
    int field = -1;
    bool descending = false;
};

/// "F1 [ASC|DESC], F2 ..." with names plain or in brackets; empty or blank gives no keys.
/// Throws Error for an unknown field, an empty item or a word after the direction.
std::vector<SortKey> parseSort(const QString& text, const RecordStorage& storage);

/// Sorts `rows` (ascending storage rows) by `keys`, stably, so that equal keys keep storage
/// order. Null is the smallest value: first ascending, last descending.
void sortRows(const std::vector<SortKey>& keys, const RecordStorage& storage,
              std::vector<int>& rows);

} // namespace ado::detail
