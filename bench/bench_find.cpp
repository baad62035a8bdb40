// Find on the list frame deleting nine rows of ten: the frame's acFindExecute with one
// condition, "L_ID 大于 0.9 × rows" (the ids are a shuffled 1..rows), entered through the filter
// dialog by a scripted modal run; every failing record is deleted from the data set, last
// first. Peer: a hand loop that applies the same comparison (MatchCondition on each row's
// L_ID text) to the extracted column and collects the rows that pass. What matters is that the
// cost per row stays flat from 10⁴ to 10⁵ rows. Outside the timing: a fresh copy of the rows
// before each round (find deletes them), and the frame.

#include "ListData.h"
#include "SideBySide.h"
#include "controls/TqzComboBoxValue.h"
#include "listframe/BaseListFrame_Select.h"
#include "listframe/Base_ListFrame.h"
#include "listframe/FindConditions.h"
#include "ui/ModalDriver.h"
#include "ui/controls/TCurrencyEdit.h"

#include <QApplication>
#include <memory>
#include <vector>

namespace {

void findOurs(benchmark::State& state) {
    const int rows = int(state.range(0));
    const double bound = 0.9 * rows;
    std::unique_ptr<vcl::TADODataSet> dataSet;
    listframe::TBaseListFrame frame;
    frame.OnRefresh =
        listframe::TRefreshEvent(&frame, [&](vcl::TDataSet*& shown) { shown = dataSet.get(); });
    frame.SetLookField(QStringLiteral("L_ID"));
    frame.FindColumn(QStringLiteral("L_ID"), true);
    const vcl::ScopedModalDriver driver([bound](QWidget* shown) {
        auto* dialog = qobject_cast<listframe::TSelectForm*>(shown);
        dialog->tj[0]->SetValue(QStringLiteral("6"));
        dialog->cEdit[0]->SetValue(bound);
        return vcl::mrOk;
    });
    for (auto _ : state) {
        state.PauseTiming();
        dataSet = qzbench::openDataSet(qzbench::listRecordset(rows));
        frame.RefreshList();
        state.ResumeTiming();
        frame.acFindExecute(&frame);
        if (dataSet->RecordCount() != rows - int(bound))
            state.SkipWithError("find kept other rows");
    }
}

void findPeer(benchmark::State& state) {
    const int rows = int(state.range(0));
    const QString bound = QString::number(0.9 * rows, 'f', 2);
    const ado::RecordsetPtr recordset = qzbench::listRecordset(rows);
    const QVariantList ids = qzbench::columnValues(*recordset, qzbench::colId);
    for (auto _ : state) {
        std::vector<int> kept;
        for (qsizetype row = ids.size() - 1; row >= 0; --row)
            if (listframe::MatchCondition(bound, ids[row].toString(), false, QStringLiteral("6")))
                kept.push_back(int(row));
        benchmark::DoNotOptimize(kept.data());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    qzbench::registerPair("find", {10'000, 100'000}, findOurs, findPeer);
    return qzbench::runSideBySide(argc, argv, {}, {{"find", 1.5}});
}
