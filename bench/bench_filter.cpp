// Filtering the record list's data set, against a hand loop over the same rows that collects
// the matching row numbers: a number comparison ("state > 1", the pending rows) and the search
// box's like-filter on two text columns. Each side starts every round unfiltered, set up
// outside the timing; ours includes parsing the filter text.
//
// The storage keeps the rows of the last few filter texts it applied, so that switching back to
// a filter is free. To measure filtering rather than that memory, every round spells its filter
// differently with the same meaning: the number filter compares with 1.000000001, 1.000000002,
// ... (state holds whole numbers), the like-filter varies the case of its names and keywords.

#include "ListData.h"
#include "SideBySide.h"

#include <map>
#include <vector>

namespace {

using FilterSpelling = QString (*)(quint64 round);

QString numberFilter(quint64 round) {
    return QStringLiteral("state > 1.%1").arg(round % 1'000'000'000, 9, 10, QLatin1Char('0'));
}

/// The like-filter with the case of each letter outside quotes flipped where `round` has a bit.
QString likeFilter(quint64 round) {
    QString text = QStringLiteral("(vc_fundname like '%成长%') or (vc_llr like '%成长%')");
    bool quoted = false;
    int letter = 0;
    for (QChar& c : text) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && c.isLetter() && ((round >> letter++) & 1) != 0)
            c = c.toUpper();
    }
    return text;
}

/// Never the same round twice in a run, so that no spelling comes back.
quint64 nextRound() {
    static quint64 round = 0;
    return ++round;
}

struct FilterFixture {
    std::unique_ptr<vcl::TADODataSet> dataSet;
    std::vector<qlonglong> states;
    std::vector<QString> fundNames;
    std::vector<QString> makers;
};

FilterFixture& fixture(int rows) {
    static std::map<int, FilterFixture> fixtures;
    auto found = fixtures.find(rows);
    if (found != fixtures.end())
        return found->second;
    FilterFixture& made = fixtures[rows];
    const ado::RecordsetPtr recordset = qzbench::listRecordset(rows);
    for (const QVariant& state : qzbench::columnValues(*recordset, qzbench::colState))
        made.states.push_back(state.toLongLong());
    for (const QVariant& name : qzbench::columnValues(*recordset, qzbench::colFundName))
        made.fundNames.push_back(name.toString());
    for (const QVariant& maker : qzbench::columnValues(*recordset, qzbench::colMaker))
        made.makers.push_back(maker.toString());
    made.dataSet = qzbench::openDataSet(recordset);
    made.dataSet->SetFiltered(true);
    return made;
}

qzbench::Measure filterDataSet(FilterSpelling spelling) {
    return [spelling](benchmark::State& state) {
        const int rows = static_cast<int>(state.range(0));
        vcl::TADODataSet& dataSet = *fixture(rows).dataSet;
        for (auto _ : state) {
            state.PauseTiming();
            dataSet.SetFilter(QString());
            const QString filter = spelling(nextRound());
            state.ResumeTiming();
            dataSet.SetFilter(filter);
            benchmark::DoNotOptimize(dataSet.RecordCount());
        }
        dataSet.SetFilter(QString());
        state.SetItemsProcessed(state.iterations() * rows);
    };
}

void loopOverStates(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const FilterFixture& data = fixture(rows);
    std::vector<int> matching;
    for (auto _ : state) {
        matching.clear();
        for (int row = 0; row < rows; ++row) {
            if (data.states[static_cast<size_t>(row)] > 1)
                matching.push_back(row);
        }
        benchmark::DoNotOptimize(matching.data());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void loopOverTexts(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const FilterFixture& data = fixture(rows);
    const QString part = QStringLiteral("成长");
    std::vector<int> matching;
    for (auto _ : state) {
        matching.clear();
        for (int row = 0; row < rows; ++row) {
            const auto at = static_cast<size_t>(row);
            if (data.fundNames[at].contains(part, Qt::CaseInsensitive) ||
                data.makers[at].contains(part, Qt::CaseInsensitive))
                matching.push_back(row);
        }
        benchmark::DoNotOptimize(matching.data());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<int> sizes = {10'000, 100'000, 1'000'000};
    qzbench::registerPair("filter_number", sizes, filterDataSet(numberFilter), loopOverStates);
    qzbench::registerPair("filter_like", sizes, filterDataSet(likeFilter), loopOverTexts);
    return qzbench::runSideBySide(argc, argv,
                                  {{"filter_number", 2.0, 100'000}, {"filter_like", 2.0, 100'000}});
}
