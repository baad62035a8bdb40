// Looking up 10^5 keys in the record list's data set with Locate, against the same look-ups in
// a std::unordered_map built beforehand: by the integer key L_ID as the list holds it (dense:
// the ids are a shuffled run), by L_ID in a data set sorted by fund name, by sparse 64-bit ids
// (each id times a large odd number, so that no array by value serves them), and by fund name
// without regard to case (the peer folds each key as it looks it up, as Locate must). Both
// sides find the first row of a key in storage order. The data set's index is built and the
// sort applied before the timing, as the map is built.

#include "ListData.h"
#include "SideBySide.h"

#include <QHash>
#include <map>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kLookups = 100'000;

constexpr qlonglong kSparseFactor = 0x9E37'79B9'7F4A'7C15 >> 8; // odd, well above any id

struct LocateFixture {
    std::unique_ptr<vcl::TADODataSet> dataSet;
    std::unique_ptr<vcl::TADODataSet> sortedDataSet; // the same rows sorted by vc_fundname
    std::unique_ptr<vcl::TADODataSet> sparseDataSet; // L_ID (sparse), vc_fundname
    std::vector<QVariant> idKeys;                    // as Locate takes them
    std::vector<QVariant> sparseIdKeys;              // the same ids times kSparseFactor
    std::vector<QVariant> nameKeys; // in lower case, found by a case-insensitive look-up
    std::unordered_map<qlonglong, int> rowById;
    std::unordered_map<qlonglong, int> rowBySparseId;
    std::unordered_map<QString, int> rowByFoldedName;
};

ado::RecordsetPtr sparseRecordset(const QVariantList& ids, const QVariantList& names) {
    ado::RecordsetPtr recordset =
        ado::Recordset::Create({{QStringLiteral("L_ID"), ado::adBigInt},
                                {QStringLiteral("vc_fundname"), ado::adVarWChar}});
    for (qsizetype row = 0; row < ids.size(); ++row)
        recordset->AppendRow({ids.at(row).toLongLong() * kSparseFactor, names.at(row)});
    return recordset;
}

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
        made.rowBySparseId.emplace(ids.at(row).toLongLong() * kSparseFactor, row);
        made.rowByFoldedName.emplace(names.at(row).toString().toCaseFolded(), row);
    }
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int> anyRow(0, rows - 1);
    for (int i = 0; i < kLookups; ++i) {
        const int row = anyRow(random);
        made.idKeys.push_back(ids.at(row));
        made.sparseIdKeys.push_back(ids.at(row).toLongLong() * kSparseFactor);
        made.nameKeys.push_back(names.at(row).toString().toLower());
    }
    made.dataSet = qzbench::openDataSet(recordset);
    made.sortedDataSet = qzbench::openDataSet(recordset->Clone());
    made.sortedDataSet->SetSort(QStringLiteral("vc_fundname"));
    made.sparseDataSet = qzbench::openDataSet(sparseRecordset(ids, names));
    return made;
}

using DataSetOf = std::unique_ptr<vcl::TADODataSet> LocateFixture::*;
using KeysOf = std::vector<QVariant> LocateFixture::*;

qzbench::Measure locateInDataSet(DataSetOf which, const QString& field, KeysOf keys,
                                 vcl::TLocateOptions options) {
    return [=](benchmark::State& state) {
        LocateFixture& data = fixture(static_cast<int>(state.range(0)));
        vcl::TADODataSet& dataSet = *(data.*which);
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

qzbench::Measure findIdInMap(std::unordered_map<qlonglong, int> LocateFixture::*map, KeysOf keys) {
    return [=](benchmark::State& state) {
        LocateFixture& data = fixture(static_cast<int>(state.range(0)));
        std::vector<qlonglong> lookups;
        for (const QVariant& key : data.*keys)
            lookups.push_back(key.toLongLong());
        const std::unordered_map<qlonglong, int>& rowById = data.*map;
        for (auto _ : state) {
            long long rows = 0;
            for (const qlonglong key : lookups)
                rows += rowById.find(key)->second;
            benchmark::DoNotOptimize(rows);
        }
        state.SetItemsProcessed(state.iterations() * kLookups);
    };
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
    const QString id = QStringLiteral("L_ID");
    const auto idPeer = findIdInMap(&LocateFixture::rowById, &LocateFixture::idKeys);
    qzbench::registerPair("locate_id", sizes,
                          locateInDataSet(&LocateFixture::dataSet, id, &LocateFixture::idKeys, {}),
                          idPeer);
    qzbench::registerPair(
        "locate_id_sorted", sizes,
        locateInDataSet(&LocateFixture::sortedDataSet, id, &LocateFixture::idKeys, {}), idPeer);
    qzbench::registerPair(
        "locate_id_sparse", sizes,
        locateInDataSet(&LocateFixture::sparseDataSet, id, &LocateFixture::sparseIdKeys, {}),
        findIdInMap(&LocateFixture::rowBySparseId, &LocateFixture::sparseIdKeys));
    qzbench::registerPair("locate_name_ci", sizes,
                          locateInDataSet(&LocateFixture::dataSet, QStringLiteral("vc_fundname"),
                                          &LocateFixture::nameKeys, vcl::loCaseInsensitive),
                          findFoldedNameInMap);
    return qzbench::runSideBySide(argc, argv,
                                  {{"locate_id", 5.0, 100'000},
                                   {"locate_id_sorted", 5.0, 100'000},
                                   {"locate_id_sparse", 5.0, 100'000},
                                   {"locate_name_ci", 5.0, 100'000}});
}
