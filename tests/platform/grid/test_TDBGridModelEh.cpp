// The grid's table model over a data source: what it answers (checked by Qt's model tester
// throughout), that reading never moves the cursor, and which model signals each data-set
// operation gives.

#include "../data/test_dataset_fixture.h"
#include "QtPrinters.h"
#include "data/Recordset.h"
#include "data/TCustomADODataSet.h"
#include "data/TDataSource.h"
#include "data/TField.h"
#include "grid/TColumnEh.h"
#include "grid/TDBGridColumnsEh.h"
#include "grid/TDBGridModelEh.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using vcl::TDBGridModelEh;

/// L_ID 1..5, state 0 1 0 4 1, en_je 10 20 30 40 50, flag 1 0 1 0 1.
class GridModel : public ::testing::Test {
protected:
    // Sets up from the data outwards: rows go into the data set, the data set into the source, the
    // source into the columns, and the model is made last over columns that are already bound. The
    // tester comes after the model because it needs a live one to watch.
    GridModel() {
        ado::RecordsetPtr rows = ado::Recordset::Create({
            dataset_test::column(QStringLiteral("L_ID"), ado::adInteger),
            dataset_test::column(QStringLiteral("state"), ado::adInteger),
            dataset_test::column(QStringLiteral("en_je"), ado::adDouble),
            dataset_test::column(QStringLiteral("flag"), ado::adInteger),
        });
        // State is 4 for L_ID 4, 1 for the other even number and 0 for odd ones, so L_ID 1, 3 and
        // 5 have state 0. Those are the three rows the Filter case below expects. The flag is 1
        // for odd numbers, which ticks rows 0, 2 and 4.
        for (int id = 1; id <= 5; ++id)
            rows->AppendRow({id, id == 4 ? 4 : id % 2 == 0 ? 1 : 0, id * 10, id % 2});
        dataSet.SetRecordset(rows);
        source.SetDataSet(&dataSet);
        columns.SetDataSource(&source);
        columns.Add()->SetFieldName(QStringLiteral("L_ID"));
        vcl::TColumnEh* state = columns.Add();
        state->SetFieldName(QStringLiteral("state"));
        // Keys and pick texts pair up by position: the stored 4 is the third key, so the cell
        // shows the third text. Both lists must keep the same order and length.
        state->KeyList().Assign({"0", "1", "4"});
        state->PickList().Assign({"未复核", "复核", "删除"});
        columns.Add()->SetFieldName(QStringLiteral("en_je"));
        vcl::TColumnEh* flag = columns.Add();
        flag->SetFieldName(QStringLiteral("flag"));
        flag->SetCheckboxes(true);
        model = std::make_unique<TDBGridModelEh>(columns);
        // In Fatal mode a broken model rule ends the program at the signal or call that broke it,
        // so tests need no checks of their own for index and signal consistency.
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Takes model positions, which count from 0, while record numbers count from 1: cell(3, 1) is
    // the state of record 4.
    QVariant cell(int row, int col, int role = Qt::DisplayRole) const {
        return model->data(model->index(row, col), role);
    }

    // The order of these members matters: destruction runs from the bottom up, so the tester goes
    // before the model, and the model before the columns, source and data set it reads through.
    vcl::TADODataSet dataSet;
    vcl::TDataSource source;
    vcl::TDBGridColumnsEh columns;
    std::unique_ptr<TDBGridModelEh> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(GridModel, AnswersEveryRowThroughTheColumnsWithoutMovingTheCursor) {
    // Starts away from the first record, so that a read which moved the cursor, or reset it to the
    // start, would show in the checks at the end.
    dataSet.SetRecNo(3);
    ASSERT_EQ(model->rowCount(), 5);
    ASSERT_EQ(model->columnCount(), 4);
    // Row 3 is L_ID 4, whose state 4 is answered as its pick text rather than as the number.
    EXPECT_EQ(cell(3, 1).toString(), QStringLiteral("删除"));
    EXPECT_EQ(cell(4, 2).toString(), QStringLiteral("50"));
    EXPECT_EQ(cell(0, 3, Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_EQ(cell(1, 3, Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    EXPECT_FALSE(cell(0, 3).isValid()) << "a check-box cell shows no text";
    // The reverse of the check above: a column without check boxes must give no check state, or a
    // view would draw a box beside its text.
    EXPECT_FALSE(cell(0, 2, Qt::CheckStateRole).isValid());
    EXPECT_EQ(cell(0, 2, Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
    // Reads the whole grid, 5 rows by 4 columns, so that records before and after the current one
    // are visited as well.
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 4; ++col)
            cell(row, col);
    // The position is checked in the data set and again in the recordset beneath it, since a read
    // could disturb one and leave the other. Record 3 is row 2 of the model.
    EXPECT_EQ(dataSet.RecNo(), 3);
    EXPECT_EQ(dataSet.Recordset()->AbsolutePosition(), 3);
    EXPECT_EQ(model->CurrentRow(), 2);
    // The column was given no title text, so its header falls back to the field name.
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("state"));
}

/// The model signals one operation gives, as a short text: "reset", "cells" (every cell),
/// "row N", "titles", "current N", in order.
struct OperationCase {
    const char* name;
    // Gets the fixture's own data set and columns, so a case can act on either side of the model.
    std::function<void(vcl::TADODataSet&, vcl::TDBGridColumnsEh&)> operation;
    const char* heard;
    // Checked apart from the signals, because a right signal with a stale row count would still
    // mislead a view.
    int rowsAfter;
};

// GridModel already derives from the test base class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second base.
class GridModelSignals : public GridModel, public ::testing::WithParamInterface<OperationCase> {};

TEST_P(GridModelSignals, AreTheOnesTheOperationCallsFor) {
    // Listening starts after the fixture is complete, so signals from building the columns and
    // model are not in the list. The lambdas hold references to this local, which is why nothing
    // may fire them after the test body has ended.
    QStringList seen;
    QObject::connect(model.get(), &QAbstractItemModel::modelReset, [&] { seen << "reset"; });
    QObject::connect(model.get(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         // A change counts as "cells" when it spans the first row to the last;
                         // otherwise just its first row is noted. Columns are not looked at, and
                         // with a single row both forms would read "cells".
                         seen << (from.row() == 0 && to.row() == model->rowCount() - 1
                                      ? QStringLiteral("cells")
                                      : QStringLiteral("row %1").arg(from.row()));
                     });
    QObject::connect(model.get(), &QAbstractItemModel::headerDataChanged,
                     [&] { seen << "titles"; });
    QObject::connect(model.get(), &TDBGridModelEh::currentRowChanged,
                     [&](int row) { seen << QStringLiteral("current %1").arg(row); });
    // Signals must arrive during this call: no event loop runs before the list is compared, so a
    // queued signal would be missed.
    GetParam().operation(dataSet, columns);
    EXPECT_EQ(seen.join(u", "), QString::fromLatin1(GetParam().heard));
    EXPECT_EQ(model->rowCount(), GetParam().rowsAfter);
}

using DataSet = vcl::TADODataSet;
using Columns = vcl::TDBGridColumnsEh;

// Unless a case moves it, the cursor is on the first record, which is why the column changes
// report "current 0". A reset is followed by the current row because a view loses its current
// index on a reset.
INSTANTIATE_TEST_SUITE_P(
    Table, GridModelSignals,
    ::testing::Values(
        OperationCase{"CursorMove", [](DataSet& d, Columns&) { d.SetRecNo(4); }, "current 3", 5},
        OperationCase{"Filter",
                      [](DataSet& d, Columns&) {
                          // Setting the text while the filter is off gives no signal; switching it
                          // on gives the one reset. L_ID 1, 3 and 5 remain.
                          d.SetFilter(QStringLiteral("state = 0"));
                          d.SetFiltered(true);
                      },
                      "reset, current 0", 3},
        // The cursor stays on its record, now the last.
        OperationCase{"Sort", [](DataSet& d, Columns&) { d.SetSort(QStringLiteral("L_ID DESC")); },
                      "reset, current 4", 5},
        OperationCase{"Delete",
                      [](DataSet& d, Columns&) {
                          // The move is heard first as "current 1". After the delete L_ID 3 has
                          // taken row 1, so the same number is given again although the record is
                          // another one.
                          d.SetRecNo(2);
                          d.Delete();
                      },
                      "current 1, reset, current 1", 4},
        OperationCase{"Close", [](DataSet& d, Columns&) { d.Close(); }, "reset, current -1", 0},
        OperationCase{"EditOneRow",
                      [](DataSet& d, Columns&) {
                          // Record 2 is row 1. The assignment alone is enough for the signal, and
                          // it names that row without a reset.
                          d.SetRecNo(2);
                          d.FieldByName(QStringLiteral("en_je"))->SetValue(99);
                      },
                      "current 1, row 1", 5},
        OperationCase{"DisplayFormat",
                      [](DataSet& d, Columns&) {
                          // The cast relies on en_je being a numeric field, which its adDouble
                          // column provides. A new format alters the text of each row but not the
                          // rows themselves, hence no reset.
                          static_cast<vcl::TNumericField*>(d.FieldByName(QStringLiteral("en_je")))
                              ->SetDisplayFormat(QStringLiteral("0.00"));
                      },
                      "cells, titles", 5},
        // The filter puts the cursor on its first row (L_ID 2), which the sort then makes the
        // last; the model hears one reset for all of it.
        OperationCase{"ChangesWhileDisabledComeOnce",
                      [](DataSet& d, Columns&) {
                          d.DisableControls();
                          // This move leaves no trace: the filter repositions the cursor
                          // afterwards. Rows then run 5, 4, 3, 2, which puts L_ID 2 at row 3 and
                          // gives "current 3".
                          d.SetRecNo(5);
                          d.SetFilter(QStringLiteral("L_ID > 1"));
                          d.SetFiltered(true);
                          d.SetSort(QStringLiteral("L_ID DESC"));
                          d.EnableControls();
                      },
                      "reset, current 3", 4},
        OperationCase{"NothingWhileDisabledNothingAfter",
                      [](DataSet& d, Columns&) {
                          // A disable and enable pair with no change between them must stay
                          // silent, or views would lose their selection for nothing.
                          d.DisableControls();
                          d.EnableControls();
                      },
                      "", 5},
        OperationCase{"ColumnWidthIsTheViewsBusiness",
                      [](DataSet&, Columns& c) { c[0]->SetWidth(120); }, "", 5},
        OperationCase{
            "ColumnTitle",
            [](DataSet&, Columns& c) { c[0]->Title().SetCaption(QStringLiteral("编号")); },
            "cells, titles", 5},
        OperationCase{"ColumnAdded", [](DataSet&, Columns& c) { c.Add(); }, "reset, current 0", 5},
        OperationCase{"ColumnMoved", [](DataSet&, Columns& c) { c[3]->SetIndex(0); },
                      "reset, current 0", 5}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(GridModel, FollowsTheDataSourceItIsGivenLater) {
    vcl::TDataSource other;
    // The model was built while the columns used the first source. Switching them to a source
    // without a data set must empty it at once.
    columns.SetDataSource(&other);
    EXPECT_EQ(model->rowCount(), 0);
    other.SetDataSet(&dataSet);
    EXPECT_EQ(model->rowCount(), 5);
    // The data set now hangs on the new source, so detaching the old one must not empty the model.
    // The filter that follows proves that changes still arrive by the new path.
    source.SetDataSet(nullptr);
    dataSet.SetFilter(QStringLiteral("L_ID = 1"));
    dataSet.SetFiltered(true);
    EXPECT_EQ(model->rowCount(), 1) << "the old data source is no longer followed";
}

} // namespace
