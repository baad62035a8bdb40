// Cloning the record list's record set and reading one row through the clone, 1000 times per
// round, as the review rules copy the frame's record set several times per idle moment and the
// list frame reads a row's key through a copy. Two cases:
//   clone_plain  the data set shows every row unsorted: Clone(adLockReadOnly), then
//                SetAbsolutePosition and Value of L_ID at the data set's RecNo;
//   clone_view   the data set is filtered ("state > 1") and sorted (vc_fundname): the clone is
//                given the same filter and sort before it is read, as a range selection does.
// The peer is the least an independent cursor over shared rows can cost: one allocation of a
// cursor that shares the row order by pointer, and the read of one value from a plain column.
// Both read the same row. Outside the timing: the data, the data sets, their filter and sort,
// and one clone of each kind (so that the orders a clone shares have been computed once, as
// they are by the time a screen's first idle update runs).

#include "ListData.h"
#include "SideBySide.h"
#include "data/TField.h"

#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kClones = 1000;

struct CloneFixture {
    ado::RecordsetPtr rows;
    std::unique_ptr<vcl::TADODataSet> plain; // unfiltered, unsorted
    std::unique_ptr<vcl::TADODataSet> view;  // filtered and sorted
    // The peer's side: the visible rows of each data set, and the L_ID column.
    std::shared_ptr<const std::vector<int>> plainOrder;
    std::shared_ptr<const std::vector<int>> viewOrder;
    std::vector<qlonglong> ids;
};

CloneFixture& fixture(int rows) {
    static std::map<int, CloneFixture> fixtures;
    auto found = fixtures.find(rows);
    if (found != fixtures.end())
        return found->second;
    CloneFixture& made = fixtures[rows];
    made.rows = qzbench::listRecordset(rows);
    made.plain = qzbench::openDataSet(made.rows);
    made.plain->SetRecNo(rows / 2);
    made.view = qzbench::openDataSet(made.rows->Clone());
    made.view->SetFilter(QStringLiteral("state > 1"));
    made.view->SetFiltered(true);
    made.view->SetSort(QStringLiteral("vc_fundname"));
    made.view->SetRecNo(made.view->RecordCount() / 2);

    for (const QVariant& id : qzbench::columnValues(*made.rows, qzbench::colId))
        made.ids.push_back(id.toLongLong());
    auto visibleRows = [](vcl::TADODataSet& dataSet) {
        auto order = std::make_shared<std::vector<int>>();
        const ado::RecordsetPtr recordset = dataSet.Recordset();
        for (int position = 1; position <= recordset->RecordCount(); ++position)
            order->push_back(int(recordset->BookmarkAt(position)));
        return order;
    };
    made.plainOrder = visibleRows(*made.plain);
    made.viewOrder = visibleRows(*made.view);
    return made;
}

/// One clone of `dataSet`'s record set, given its filter and sort when `sameView`, read at RecNo.
qlonglong cloneAndRead(vcl::TADODataSet& dataSet, bool sameView) {
    const ado::RecordsetPtr source = dataSet.Recordset();
    const ado::RecordsetPtr clone = source->Clone(ado::adLockReadOnly);
    if (sameView) {
        clone->SetFilter(source->Filter());
        clone->SetSort(source->Sort());
    }
    clone->SetAbsolutePosition(dataSet.RecNo());
    return clone->Value(qzbench::colId).toLongLong();
}

qzbench::Measure cloneOurs(std::unique_ptr<vcl::TADODataSet> CloneFixture::*dataSet,
                           bool sameView) {
    return [=](benchmark::State& state) {
        CloneFixture& data = fixture(static_cast<int>(state.range(0)));
        vcl::TADODataSet& shown = *(data.*dataSet);
        const qlonglong expected = shown.FieldByName(QStringLiteral("L_ID"))->Value().toLongLong();
        if (cloneAndRead(shown, sameView) != expected)
            state.SkipWithError("the clone read another row");
        for (auto _ : state) {
            qlonglong sum = 0;
            for (int i = 0; i < kClones; ++i)
                sum += cloneAndRead(shown, sameView);
            benchmark::DoNotOptimize(sum);
        }
        state.SetItemsProcessed(state.iterations() * kClones);
    };
}

/// The peer's cursor: the rows it walks, shared, and where it stands.
struct SharedCursor {
    std::shared_ptr<const std::vector<int>> order;
    int position = 1;
};

qzbench::Measure clonePeer(std::shared_ptr<const std::vector<int>> CloneFixture::*order,
                           std::unique_ptr<vcl::TADODataSet> CloneFixture::*dataSet) {
    return [=](benchmark::State& state) {
        CloneFixture& data = fixture(static_cast<int>(state.range(0)));
        const int recNo = (data.*dataSet)->RecNo();
        for (auto _ : state) {
            qlonglong sum = 0;
            for (int i = 0; i < kClones; ++i) {
                auto cursor = std::make_shared<SharedCursor>(SharedCursor{data.*order, 1});
                benchmark::DoNotOptimize(cursor.get());
                cursor->position = recNo;
                sum += data.ids[size_t((*cursor->order)[size_t(cursor->position - 1)])];
            }
            benchmark::DoNotOptimize(sum);
        }
        state.SetItemsProcessed(state.iterations() * kClones);
    };
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<int> sizes = {1'000, 10'000, 100'000, 1'000'000};
    qzbench::registerPair("clone_plain", sizes, cloneOurs(&CloneFixture::plain, false),
                          clonePeer(&CloneFixture::plainOrder, &CloneFixture::plain));
    qzbench::registerPair("clone_view", sizes, cloneOurs(&CloneFixture::view, true),
                          clonePeer(&CloneFixture::viewOrder, &CloneFixture::view));
    // What matters is that the cost stays flat from 10^3 rows to 10^6; the bounds say how far
    // above the least an independent cursor costs a record set may stand (its objects, and the
    // filter and sort texts read and matched to the order kept for them).
    return qzbench::runSideBySide(
        argc, argv, {{"clone_plain", 10.0, 1'000'000}, {"clone_view", 25.0, 1'000'000}});
}
