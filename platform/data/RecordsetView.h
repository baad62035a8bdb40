#pragma once
// RecordsetView: the state of one record set over a shared storage (its order of rows, cursor,
// filter and sort), and RecordsetAccess, the engine's own door into a record set for the XML
// reader and writer.

#include "data/FilterExpression.h"
#include "data/RecordStorage.h"
#include "data/Recordset.h"
#include "data/RowOrder.h"
#include "data/SortOrder.h"

#include <memory>
#include <vector>

namespace ado::detail {

class KeyIndex;

// What the latest Locate found out about its fields, kept for the next one by the same fields:
// most callers look up by one field list over and over.
struct LocatePlan {
    QList<int> fields; // checked to exist; empty: no plan
    bool caseInsensitive = false;
    const KeyIndex* index = nullptr;
    // The storage's changeCount() when the plan was made. Until it changes, `index` is alive
    // and the record set is in step with the storage (Locate brings it in step right after
    // making a plan, and only a change to the storage puts it out of step).
    quint64 madeAt = 0;
    bool integerField = false; // one field of ValueKind::Integer, whose values lie in `range`
    IntegerRange range{0, 0};

    /// Whether this plan serves a look-up by `lookupFields` with `keyValues` values while the
    /// storage's change count is `changeCount`. A caller that keeps its field list passes the
    /// list this plan copied, which shares its data: no element is compared.
    bool serves(const QList<int>& lookupFields, size_t keyValues, bool lookupCaseInsensitive,
                quint64 changeCount) const {
        return madeAt == changeCount && caseInsensitive == lookupCaseInsensitive &&
               size_t(fields.size()) == keyValues &&
               (fields.constData() == lookupFields.constData() || fields == lookupFields);
    }
};

struct RecordsetView {
    RowOrder order;
    // -1: BOF; order.slotCount(): EOF; otherwise a live slot.
    int slot = -1;
    // False until the order is first computed (a new record set or clone computes it on first
    // use, so that a clone given a filter at once never computes the unfiltered order).
    bool built = false;
    // What of the storage the order has caught up with.
    int seenRowCount = 0;
    size_t seenDeletions = 0;

    QString filterText;
    std::shared_ptr<const FilterExpression> filter; // null: no filter
    QString sortText;
    std::vector<SortKey> sort; // empty: storage order

    LocatePlan locatePlan;

    /// Whether the order has caught up with everything `storage` was told since.
    bool inStepWith(const RecordStorage& storage) const {
        return built && seenRowCount == storage.rowCount() &&
               seenDeletions == storage.deletionLog().size();
    }
};

struct RecordsetAccess {
    static RecordStorage& storage(const Recordset& recordset) { return *recordset.m_storage; }
    /// A record set over `storage`, which the caller has filled.
    static RecordsetPtr create(std::shared_ptr<RecordStorage> storage);
    /// The storage rows `recordset` shows, in its order.
    static std::vector<int> visibleRows(const Recordset& recordset);
};

} // namespace ado::detail
