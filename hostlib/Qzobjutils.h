#pragma once
// Object-list utilities of the host: sorting a list of objects by a caller's comparison.

#include <QList>
#include <QObject>

namespace qz {

/// Compares two list entries: negative when `a` goes first, positive when `b` does, 0 when
/// they are equal. Either may be null.
using TListSortCompare = int (*)(QObject* a, QObject* b);

/// Sorts `list` by `compare`. Entries that compare equal keep their order.
void doListSort(QList<QObject*>& list, TListSortCompare compare);

} // namespace qz
