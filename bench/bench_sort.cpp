// Sorting the record list's data set by a text, a date and a decimal column, against
// std::stable_sort of the same column's keys, extracted beforehand in the form that compares
// fastest (text case-folded, as the sort compares it; dates as milliseconds; decimals as
// doubles). Each side starts every round from storage order, set up outside the timing. The
// storage keeps the orders of the sorts it has made until its rows change, so before each
// round a row is appended and deleted again, also outside the timing: every round sorts.

#include "ListData.h"
#include "SideBySide.h"

#include <QDateTime>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace {

template <typename Key> using KeyedRows = std::vector<std::pair<Key, int>>;

struct SortFixture {
    std::unique_ptr<vcl::TADODataSet> dataSet;
    ado::RecordsetPtr changer; // a clone over the same storage, for the row that changes it
    KeyedRows<QString> names;
    KeyedRows<qint64> dates;
    KeyedRows<double> amounts;
};

template <typename Key, typename Extract>
KeyedRows<Key> keyedRows(const ado::Recordset& recordset, int column, Extract extract) {
    const QVariantList values = qzbench::columnValues(recordset, column);
    KeyedRows<Key> keys;
    keys.reserve(static_cast<size_t>(values.size()));
    for (qsizetype row = 0; row < values.size(); ++row)
        keys.emplace_back(extract(values.at(row)), static_cast<int>(row));
    return keys;
}

SortFixture& fixture(int rows) {
    static std::map<int, SortFixture> fixtures;
    auto found = fixtures.find(rows);
    if (found != fixtures.end())
        return found->second;
    SortFixture& made = fixtures[rows];
    const ado::RecordsetPtr recordset = qzbench::listRecordset(rows);
    made.names = keyedRows<QString>(*recordset, qzbench::colFundName,
                                    [](const QVariant& v) { return v.toString().toCaseFolded(); });
    made.dates = keyedRows<qint64>(*recordset, qzbench::colRegistered, [](const QVariant& v) {
        return v.toDateTime().toMSecsSinceEpoch();
    });
    made.amounts = keyedRows<double>(*recordset, qzbench::colAmount,
                                     [](const QVariant& v) { return v.toDouble(); });
    made.dataSet = qzbench::openDataSet(recordset);
    made.changer = recordset->Clone();
    return made;
}

qzbench::Measure sortDataSet(const QString& sort) {
    return [sort](benchmark::State& state) {
        const int rows = static_cast<int>(state.range(0));
        SortFixture& data = fixture(rows);
        vcl::TADODataSet& dataSet = *data.dataSet;
        for (auto _ : state) {
            state.PauseTiming();
            dataSet.SetSort(QString());
            data.changer->AppendRow({});
            data.changer->MoveLast();
            data.changer->Delete();
            benchmark::DoNotOptimize(dataSet.RecordCount()); // catches up with the change
            state.ResumeTiming();
            dataSet.SetSort(sort);
        }
        dataSet.SetSort(QString());
        state.SetItemsProcessed(state.iterations() * rows);
    };
}

template <typename Key> qzbench::Measure stableSortKeys(KeyedRows<Key> SortFixture::*keys) {
    return [keys](benchmark::State& state) {
        const int rows = static_cast<int>(state.range(0));
        const KeyedRows<Key>& extracted = fixture(rows).*keys;
        for (auto _ : state) {
            state.PauseTiming();
            KeyedRows<Key> sorted = extracted;
            state.ResumeTiming();
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            benchmark::DoNotOptimize(sorted.data());
        }
        state.SetItemsProcessed(state.iterations() * rows);
    };
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<int> sizes = {10'000, 100'000, 1'000'000};
    qzbench::registerPair("sort_text", sizes, sortDataSet(QStringLiteral("vc_fundname")),
                          stableSortKeys(&SortFixture::names));
    qzbench::registerPair("sort_date", sizes, sortDataSet(QStringLiteral("D_DJRQ")),
                          stableSortKeys(&SortFixture::dates));
    qzbench::registerPair("sort_decimal", sizes, sortDataSet(QStringLiteral("EN_DWSQJE")),
                          stableSortKeys(&SortFixture::amounts));
    return qzbench::runSideBySide(
        argc, argv,
        {{"sort_text", 1.5, 100'000}, {"sort_date", 1.5, 100'000}, {"sort_decimal", 1.5, 100'000}});
}
