// Looking up 10^5 keys in the record list's data set with Locate, against the same look-ups in
// a std::unordered_map built beforehand: by the integer key L_ID, and by fund name without
// regard to case (the peer folds each key as it looks it up, as Locate must). Both sides find
// the first row of a key in storage order. The data set's index is built before the timing,
// as the map is.

#include "ListData.h"
#include "SideBySide.h"

#include <QHash>
#include <map>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kLookups = 100'000;

struct LocateFixture {
    std::unique_ptr<vcl::TADODataSet> dataSet;
    std::vector<QVariant> idKeys;   // as Locate takes them
    std::vector<QVariant> nameKeys; // in lower case, found by a case-insensitive look-up
    std::unordered_map<qlonglong, int> rowById;
    std::unordered_map<QString, int> rowByFoldedName;
};

LocateFixture& fixture(int rows) {
    static std::map<int, LocateFixture> fixtures;
    auto found = fixtures.find(rows);
    if (found != fixtures.end())
        return found->second;
    LocateFixture& made = fixtures[rows];
    const ado::RecordsetPtr recordset = qzbench::listRecordset(rows);
    const QVariantList ids = qzbench::columnValues(*recordset, qzbench::colId);
    const QVariantList names = qzbench::columnValues(*recordset, qzbench::colFundName);
    for (int row = 0; row < rows; ++row) {
        made.rowById.emplace(ids.at(row).toLongLong(), row);
        made.rowByFoldedName.emplace(names.at(row).toString().toCaseFolded(), row);
    }
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int> anyRow(0, rows - 1);
    for (int i = 0; i < kLookups; ++i) {
        const int row = anyRow(random);
        made.idKeys.push_back(ids.at(row));
        made.nameKeys.push_back(names.at(row).toString().toLower());
    }
    made.dataSet = qzbench::openDataSet(recordset);
    return made;
}

qzbench::Measure locateInDataSet(const QString& field, std::vector<QVariant> LocateFixture::*keys,
                                 vcl::TLocateOptions options) {
    return [=](benchmark::State& state) {
        LocateFixture& data = fixture(static_cast<int>(state.range(0)));
        vcl::TADODataSet& dataSet = *data.dataSet;
        const std::vector<QVariant>& lookups = data.*keys;
        dataSet.Locate(field, lookups.front(), options); // builds the index
        for (auto _ : state) {
            int found = 0;
            for (const QVariant& key : lookups)
                found += dataSet.Locate(field, key, options) ? 1 : 0;
            if (found != kLookups)
                state.SkipWithError("a key was not found");
            benchmark::DoNotOptimize(found);
        }
        state.SetItemsProcessed(state.iterations() * kLookups);
    };
}

void findIdInMap(benchmark::State& state) {
    LocateFixture& data = fixture(static_cast<int>(state.range(0)));
    std::vector<qlonglong> lookups;
    for (const QVariant& key : data.idKeys)
        lookups.push_back(key.toLongLong());
    for (auto _ : state) {
        long long rows = 0;
        for (const qlonglong key : lookups)
            rows += data.rowById.find(key)->second;
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}

void findFoldedNameInMap(benchmark::State& state) {
    LocateFixture& data = fixture(static_cast<int>(state.range(0)));
    std::vector<QString> lookups;
    for (const QVariant& key : data.nameKeys)
        lookups.push_back(key.toString());
    for (auto _ : state) {
        long long rows = 0;
        for (const QString& key : lookups)
            rows += data.rowByFoldedName.find(key.toCaseFolded())->second;
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<int> sizes = {10'000, 100'000, 1'000'000};
    qzbench::registerPair("locate_id", sizes,
                          locateInDataSet(QStringLiteral("L_ID"), &LocateFixture::idKeys, {}),
                          findIdInMap);
    qzbench::registerPair("locate_name_ci", sizes,
                          locateInDataSet(QStringLiteral("vc_fundname"), &LocateFixture::nameKeys,
                                          vcl::loCaseInsensitive),
                          findFoldedNameInMap);
    return qzbench::runSideBySide(argc, argv,
                                  {{"locate_id", 3.0, 100'000}, {"locate_name_ci", 3.0, 100'000}});
}
