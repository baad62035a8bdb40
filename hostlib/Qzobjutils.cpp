/*
 * Turns a three-way comparison into the strict less-than that a stable sort needs.
 */
#include "Qzobjutils.h"

#include <algorithm>

namespace qz {

void doListSort(QList<QObject*>& list, TListSortCompare compare) {
    std::stable_sort(list.begin(), list.end(),
                     [compare](QObject* a, QObject* b) { return compare(a, b) < 0; });
}

} // namespace qz
