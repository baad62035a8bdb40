#pragma once
// The look-up a data set makes most often, inline: a record key (an int or long long) found
// again by the same integer field, the way a grid finds its row by L_ID after every change or
// a batch walks its selected ids. Recordset::LocatePosition answers every look-up; this path
// answers the frequent one in a few dozen instructions and leaves every other request to it.

#include "data/KeyIndex.h"
#include "data/RecordsetView.h"
#include "data/VariantType.h"

namespace ado::detail {

/// The lowest storage row, live or not, whose value of `plan`'s one integer field is `value`;
/// -1 when none is.
inline int firstRowOfInteger(const LocatePlan& plan, qint64 value) {
    // A value the field cannot hold equals none of its values.
    if (value < plan.range.min || value > plan.range.max)
        return -1;
    return plan.index->findInteger(value);
}

/// What locateRecordKey answers for a request it leaves to Recordset::LocatePosition.
constexpr int kLookupNotServed = -1;

/// Recordset::LocatePosition(fields, {&key, 1}, caseInsensitive) (the found row's position,
/// the cursor moved there; 0 for none, the cursor left) when the record set keeps a plan for
/// `fields` over one integer field made since the storage last changed, `key` is an int or
/// long long, and the record set shows every row of its storage in storage order, none deleted
/// (a list as it was loaded); otherwise kLookupNotServed, with nothing changed.
/// It calls nothing, so that the caller's own path stays as short; always inlined, since a call
/// of its own would cost as much as what it does.
[[gnu::always_inline]] inline int locateRecordKey(Recordset& recordset, const QList<int>& fields,
                                                  const QVariant& key, bool caseInsensitive) {
    const RecordStorage& storage = RecordsetAccess::storage(recordset);
    RecordsetView& view = RecordsetAccess::view(recordset);
    const LocatePlan& plan = view.locatePlan;
    if (!plan.integerField || !plan.serves(fields, 1, caseInsensitive, storage.changeCount()) ||
        !view.sort.empty() || !view.order.isPlain())
        return kLookupNotServed;
    const std::optional<qint64> value = heldInteger(key);
    if (!value)
        return kLookupNotServed;
    // The plan is current, so the record set is in step: slot and row are one number.
    const int row = firstRowOfInteger(plan, *value);
    if (row < 0)
        return 0;
    view.slot = row;
    return row + 1;
}

} // namespace ado::detail
