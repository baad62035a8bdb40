// The ADO data set's record set as code reaching past the data set sees it: its cursor on RecNo
// after every move and change, and reads of any row (a grid painting) that leave both cursors
// where they were.

#include "ParamName.h"
#include "QtPrinters.h"
#include "data/ActiveRowScope.h"
#include "test_dataset_fixture.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

using namespace dataset_test;
using vcl::TADODataSet;

namespace {

/// Rows with L_ID 1..count and a name "n<L_ID>" each.
ado::RecordsetPtr namedRows(int count) {
    // Column 0 is the number and column 1 the name; the tests below also read the record set by
    // these indexes.
    ado::RecordsetPtr rows = ado::Recordset::Create(
        {column(QStringLiteral("L_ID"), ado::adInteger), column("vc_name", ado::adVarWChar)});
    // Numbering from 1 makes L_ID equal to the row's position as long as nothing is sorted,
    // filtered or deleted.
    for (int id = 1; id <= count; ++id)
        rows->AppendRow({id, QStringLiteral("n%1").arg(id)});
    return rows;
}

/// `watched` enters as the installed record set, held before the act; an act that installs
/// another one watches that instead.
using FollowAct = std::function<void(TADODataSet&, ado::RecordsetPtr& watched)>;

// One row of the table: an act on a fresh data set and the RecNo expected after it.
struct FollowCase {
    std::string name;
    FollowAct act; // on 60 named rows, cursor on row 1
    int recNo;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in a failure message,
// instead of the raw bytes of the struct.
void PrintTo(const FollowCase& row, std::ostream* out) {
    *out << row.name;
}

/// An act that leaves `watched` alone.
FollowAct on(std::function<void(TADODataSet&)> act) {
    // Captures act by value, since the returned function is stored in the table and outlives this
    // call.
    return [act](TADODataSet& d, ado::RecordsetPtr&) {
        act(d);
    };
}

class RecordsetFollowsRecNo : public testing::TestWithParam<FollowCase> {};

// After the act, the data set's RecNo, the record set's own position and the L_ID seen on both
// sides must agree. Code that goes to the record set directly would otherwise work on a different
// row than the data set shows.
TEST_P(RecordsetFollowsRecNo, AfterEveryMoveAndChange) {
    const FollowCase& row = GetParam();
    TADODataSet dataSet;
    dataSet.SetRecordset(namedRows(60));
    // Taken before the act, so the check also covers code that has held on to the record set for a
    // while.
    ado::RecordsetPtr watched = dataSet.Recordset();
    row.act(dataSet, watched);
    EXPECT_EQ(dataSet.RecNo(), row.recNo);
    EXPECT_EQ(watched->AbsolutePosition(), row.recNo);
    EXPECT_EQ(watched->Value(0).toInt(), currentId(dataSet)) << "the same row";
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecordsetFollowsRecNo,
    testing::Values(FollowCase{"Open",
                               [](TADODataSet& d, ado::RecordsetPtr& watched) {
                                   // Installs a new record set, so watched has to follow it; the
                                   // old one is no longer the data set's.
                                   watched = namedRows(3);
                                   d.SetRecordset(watched);
                               },
                               1},
                    FollowCase{"OpenOnAMovedRecordset",
                               [](TADODataSet& d, ado::RecordsetPtr& watched) {
                                   watched = namedRows(5);
                                   // Leaves the cursor on row 5 before installing, to show that
                                   // opening brings both cursors to row 1.
                                   watched->MoveLast();
                                   d.SetRecordset(watched);
                               },
                               1},
                    FollowCase{"Next", on([](TADODataSet& d) { d.Next(); }), 2},
                    FollowCase{"Last", on([](TADODataSet& d) { d.Last(); }), 60},
                    FollowCase{"MoveBy", on([](TADODataSet& d) { d.MoveBy(7); }), 8},
                    FollowCase{"RecNo", on([](TADODataSet& d) { d.SetRecNo(42); }), 42},
                    FollowCase{"LocateByIndex",
                               on([](TADODataSet& d) { d.Locate("L_ID", 17, {}); }), 17},
                    FollowCase{"LocatePartialKey", on([](TADODataSet& d) {
                                   // Starts in front of the match. The key n5 also fits n50 to
                                   // n59, but row 5 is the first that matches.
                                   d.SetRecNo(3);
                                   d.Locate("vc_name", "n5", vcl::loPartialKey);
                               }),
                               5},
                    FollowCase{"LocateMissingByWalking", on([](TADODataSet& d) {
                                   // A search without a match must leave both cursors on row 9,
                                   // where it began.
                                   d.SetRecNo(9);
                                   d.Locate("vc_name", "zz", vcl::loPartialKey);
                               }),
                               9},
                    FollowCase{"LocateInAScope", on([](TADODataSet& d) {
                                   // Locate makes a real move, so the end of the scope must not
                                   // undo it: the result is 33, neither the scoped row 20 nor the
                                   // starting row 1.
                                   const vcl::ActiveRowScope scope(&d, 20);
                                   d.Locate("L_ID", 33, {});
                               }),
                               33},
                    FollowCase{"Bookmark", on([](TADODataSet& d) {
                                   d.SetRecNo(30);
                                   const vcl::TBookmark mark = d.GetBookmark();
                                   // Moves away first, so that the return to 30 can only come from
                                   // the bookmark.
                                   d.First();
                                   EXPECT_TRUE(d.BookmarkValid(mark));
                                   d.GotoBookmark(mark);
                               }),
                               30},
                    FollowCase{"Sort", on([](TADODataSet& d) {
                                   // The current row stays current through the sort and only its
                                   // position changes: L_ID 2 of 60 in descending order stands at
                                   // 60 - 2 + 1 = 59.
                                   d.SetRecNo(2);
                                   d.SetSort("L_ID DESC");
                               }),
                               59},
                    FollowCase{"Filter", on([](TADODataSet& d) {
                                   // The filter leaves ten rows, L_ID 51 to 60, and row 20 is not
                                   // among them. The expected 2 after Next means that the cursor
                                   // stood on the first remaining row.
                                   d.SetRecNo(20);
                                   d.SetFilter("L_ID > 50");
                                   d.SetFiltered(true);
                                   d.Next();
                               }),
                               2},
                    FollowCase{"Delete", on([](TADODataSet& d) {
                                   // The following row moves up into the gap, so RecNo stays 10
                                   // while the L_ID there becomes 11.
                                   d.SetRecNo(10);
                                   d.Delete();
                               }),
                               10},
                    FollowCase{"Write", on([](TADODataSet& d) {
                                   // Writing a field must not move either cursor.
                                   d.SetRecNo(12);
                                   d.FieldByName("vc_name")->SetValue("twelve");
                               }),
                               12},
                    FollowCase{"ScopeEnded", on([](TADODataSet& d) {
                                   d.SetRecNo(4);
                                   // The scope has to be a named variable: it lasts until the
                                   // lambda returns, and its end brings RecNo back from 50 to 4.
                                   const vcl::ActiveRowScope scope(&d, 50);
                                   EXPECT_FALSE(d.GetBookmark().IsNull());
                               }),
                               4},
                    FollowCase{"RowsDeletedElsewhere",
                               [](TADODataSet& d, ado::RecordsetPtr& watched) {
                                   d.SetRecNo(6);
                                   // The clone has a cursor of its own, so moving it to the first
                                   // row does not move the data set's.
                                   const ado::RecordsetPtr other = d.Recordset()->Clone();
                                   other->MoveFirst();
                                   other->Delete(); // the record set's own cursor goes with its row
                                   watched = d.Recordset(); // and is put back on RecNo
                               },
                               6}),
    qztest::ParamName());

// A grid paints 50 rows, reading each by position and each through a scope for the handlers it
// calls: neither cursor moves, nothing is sent, and during a scope the record set shows the
// scoped row as RecNo does.
TEST(PaintWalk, ReadingFiftyRowsLeavesRecNoAndTheRecordsetsCursorWhereTheyWere) {
    TADODataSet dataSet;
    dataSet.SetRecordset(namedRows(80));
    // With 80 rows in descending order, position p shows L_ID 81 - p: position 7 is n74, 11 is n70
    // and 60 is n21.
    dataSet.SetSort("L_ID DESC");
    dataSet.SetRecNo(7);
    const ado::RecordsetPtr recordset = dataSet.Recordset();
    vcl::TField* name = dataSet.FieldByName("vc_name");
    // The spies are connected after opening, sorting and positioning, so they count only signals
    // sent while painting.
    QSignalSpy moved(&dataSet, &vcl::TDataSet::currentRecordChanged);
    QSignalSpy changed(&dataSet, &vcl::TDataSet::dataSetChanged);

    QStringList byPosition;
    QStringList byScope;
    for (int recNo = 11; recNo <= 60; ++recNo) {
        // Read before the scope opens, while RecNo is still 7, so this value cannot come from the
        // scoped row.
        byPosition << dataSet.ValueAt(recNo, name).toString();
        // Ends with each turn of the loop, so every row starts again from RecNo 7.
        const vcl::ActiveRowScope scope(&dataSet, recNo);
        byScope << name->AsString();
        // The scope must show in the record set as well, for handlers that read it directly and
        // not through a field.
        EXPECT_EQ(recordset->AbsolutePosition(), recNo);
        EXPECT_EQ(recordset->Value(1).toString(), name->AsString());
    }
    EXPECT_EQ(byPosition.size(), 50);
    EXPECT_EQ(byPosition.first(), "n70");
    EXPECT_EQ(byPosition.last(), "n21");
    EXPECT_EQ(byScope, byPosition);
    EXPECT_EQ(dataSet.RecNo(), 7);
    EXPECT_EQ(recordset->AbsolutePosition(), 7);
    EXPECT_EQ(name->AsString(), "n74");
    // Not even a move there and back may be signalled, since a grid that repaints on such a signal
    // would paint without end.
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(changed.count(), 0);
}

TEST(PositionalRead, AnswersNullOutsideTheRowsAndForAnotherDataSetsField) {
    TADODataSet dataSet;
    dataSet.SetRecordset(namedRows(3));
    TADODataSet other;
    // Has the same columns and rows, so the refusal below is due to the field's owner and not to a
    // missing name.
    other.SetRecordset(namedRows(3));
    vcl::TField* name = dataSet.FieldByName("vc_name");
    EXPECT_EQ(dataSet.ValueAt(3, name), QVariant("n3"));
    // Positions count from 1, so 0 and 4 are the nearest ones outside these three rows.
    EXPECT_FALSE(dataSet.ValueAt(0, name).isValid());
    EXPECT_FALSE(dataSet.ValueAt(4, name).isValid());
    EXPECT_FALSE(dataSet.ValueAt(1, nullptr).isValid());
    EXPECT_FALSE(dataSet.ValueAt(1, other.FieldByName("vc_name")).isValid());
    // Empties L_ID in row 1, where the data set stands after opening. The read below then gives an
    // invalid variant for a valid row and field, so a caller cannot tell Null from a refused read
    // by the value alone.
    dataSet.FieldByName("L_ID")->SetValue(QVariant());
    EXPECT_FALSE(dataSet.ValueAt(1, dataSet.FieldByName("L_ID")).isValid()) << "Null";
}

} // namespace
