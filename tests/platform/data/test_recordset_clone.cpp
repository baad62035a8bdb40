/*
 * Checks record sets that share one storage through Clone: rows and deletions are common to them,
 * while cursor, filter, sort and lock belong to each. Most tests take the seven fund rows, clone
 * them, change one record set and then read the others, with ids listing the rows a set shows. Two
 * larger tests build their own rows with a single id field: one walks backwards deleting rows, the
 * other drives two sets at random and compares both with plain vectors after each step. Positions
 * count from 1 over the rows a set shows, so a deletion through one set can shift the position of
 * another.
 */
#include "ParamName.h"
#include "QtPrinters.h"
#include "test_recordset_fixture.h"

#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>

using namespace recordset_test;

namespace {

TEST(CloneTest, HasItsOwnCursorFilterAndSort) {
    ado::RecordsetPtr records = makeFundRecords();
    records->SetFilter(QStringLiteral("l_xgbz = 1"));
    records->SetSort(QStringLiteral("L_ID DESC"));
    // Leaves the original on L_ID 1 at position 4 of 7, 6, 4, 1, so that a cursor position copied
    // into the clone would show as 4 instead of 1.
    records->MoveLast();

    ado::RecordsetPtr clone = records->Clone(ado::adLockReadOnly);
    EXPECT_EQ(clone->Filter(), QString());
    EXPECT_EQ(clone->Sort(), QString());
    EXPECT_EQ(clone->AbsolutePosition(), 1);
    EXPECT_EQ(clone->RecordCount(), 7);

    // Row 5 fails the original's filter, which lets through 1, 4, 6 and 7. Its presence in the
    // result shows that the clone's filter stands alone and is not combined with the original's.
    clone->SetFilter(QStringLiteral("L_ZTBH = 3"));
    EXPECT_EQ(ids(*clone), (std::vector<qlonglong>{5, 6}));
    EXPECT_EQ(records->Filter(), QStringLiteral("l_xgbz = 1"));
    EXPECT_EQ(records->Value(L_ID), QVariant(1LL)) << "the original's cursor did not move";
    EXPECT_EQ(ids(*records), (std::vector<qlonglong>{7, 6, 4, 1}));
}

// The list frame reads a row's key through a read-only copy: same filter, position = RecNo.
TEST(CloneTest, ReadsTheRowAtTheOriginalsPositionThroughTheSameFilter) {
    ado::RecordsetPtr records = makeFundRecords();
    // Leaves L_ID 2 first and 3 second. Without the filter position 2 would be L_ID 2, so the
    // final check fails if the copy ignores the filter.
    records->SetFilter(QStringLiteral("l_xgbz > 1"));
    records->SetAbsolutePosition(2);
    ado::RecordsetPtr copy = records->Clone(ado::adLockReadOnly);
    // The filter has to come before the position, since a position counts only the rows that the
    // filter lets through.
    copy->SetFilter(records->Filter());
    copy->SetAbsolutePosition(records->AbsolutePosition());
    EXPECT_EQ(copy->Value(QStringLiteral("l_id")), QVariant(3LL));
}

// A clone starts on the original's order of rows; from then on each has its own cursor,
// filter and sort, whichever of them changes first.
TEST(CloneTest, FilterAndSortAfterCloningChangeOnlyTheOneTheyAreGiven) {
    ado::RecordsetPtr records = makeFundRecords();
    records->SetAbsolutePosition(3);
    ado::RecordsetPtr clone = records->Clone(ado::adLockReadOnly);
    EXPECT_EQ(clone->AbsolutePosition(), 1);
    clone->MoveLast();
    EXPECT_EQ(records->AbsolutePosition(), 3) << "cursors of their own";

    // Sorting the original after cloning must build it an order of its own; reordering a shared
    // one in place would turn the clone's rows round as well.
    records->SetSort(QStringLiteral("L_ID DESC"));
    EXPECT_EQ(ids(*clone), (std::vector<qlonglong>{1, 2, 3, 4, 5, 6, 7}));
    clone->SetFilter(QStringLiteral("L_ZTBH = 1"));
    EXPECT_EQ(ids(*clone), (std::vector<qlonglong>{1, 2, 7}));
    EXPECT_EQ(ids(*records), (std::vector<qlonglong>{7, 6, 5, 4, 3, 2, 1}));

    // Taken from a clone that is filtered to three rows at this point, yet it must show all seven.
    ado::RecordsetPtr second = clone->Clone();
    clone->SetSort(QStringLiteral("vc_fundcode DESC"));
    EXPECT_EQ(ids(*clone), (std::vector<qlonglong>{7, 2, 1}));
    EXPECT_EQ(ids(*second), (std::vector<qlonglong>{1, 2, 3, 4, 5, 6, 7}))
        << "a clone has no filter or sort, whatever its original has";
    // Here the sort is set before the filter, and on another field than the clone's, which was
    // filtered first; both arrive at 7, 2, 1.
    second->SetSort(QStringLiteral("L_ID DESC"));
    second->SetFilter(QStringLiteral("L_ZTBH = 1"));
    EXPECT_EQ(ids(*second), (std::vector<qlonglong>{7, 2, 1}))
        << "the same filter and sort as another record set: the same rows";
    EXPECT_EQ(ids(*clone), (std::vector<qlonglong>{7, 2, 1}));
}

// Clones made from one original and never changed share one order: a deletion through any of
// them is seen by all, each cursor on the deleted row moving to the row after it.
TEST(CloneTest, ClonesSharingAnOrderSeeEachOthersDeletions) {
    ado::RecordsetPtr records = makeFundRecords();
    ado::RecordsetPtr first = records->Clone();
    ado::RecordsetPtr second = records->Clone(ado::adLockReadOnly);
    // All three cursors are put on L_ID 4, so the one deletion below has to move the cursor of the
    // set that deletes and those of the two that do not.
    ASSERT_TRUE(second->Locate({L_ID}, {4}, false));
    ASSERT_TRUE(records->Locate({L_ID}, {4}, false));
    ASSERT_TRUE(first->Locate({L_ID}, {4}, false));
    first->Delete();
    EXPECT_EQ(first->Value(L_ID), QVariant(5LL));
    EXPECT_EQ(second->Value(L_ID), QVariant(5LL));
    // Position 4 is unchanged although the row is another: 1, 2, 3, 5, 6, 7 now has L_ID 5 in
    // fourth place.
    EXPECT_EQ(records->AbsolutePosition(), 4);
    EXPECT_EQ(records->Value(L_ID), QVariant(5LL));

    // Deletes L_ID 1, which lies before the row the second set is on. That cursor stays on L_ID 5,
    // whose position drops from 4 to 3.
    records->MoveFirst();
    records->Delete();
    EXPECT_EQ(second->AbsolutePosition(), 3) << "a row before it went";
    EXPECT_EQ(ids(*first), (std::vector<qlonglong>{2, 3, 5, 6, 7}));
    EXPECT_EQ(ids(*second), (std::vector<qlonglong>{2, 3, 5, 6, 7}));

    // Cloned from a set whose order has already lost two rows, so the new one must start on L_ID 2
    // and not on the deleted first slot.
    ado::RecordsetPtr late = second->Clone();
    EXPECT_EQ(late->RecordCount(), 5) << "a clone made after deletions";
    EXPECT_EQ(late->Value(L_ID), QVariant(2LL));
    // One value is enough for a row; the other fields are Null. No set here has a filter, so the
    // row appears at the end of each.
    records->AppendRow({8});
    EXPECT_EQ(ids(*late), (std::vector<qlonglong>{2, 3, 5, 6, 7, 8}));
    EXPECT_EQ(ids(*first), (std::vector<qlonglong>{2, 3, 5, 6, 7, 8}));
}

TEST(CloneTest, SeesDeletionsMadeThroughAnyOfThem) {
    ado::RecordsetPtr records = makeFundRecords();
    ado::RecordsetPtr clone = records->Clone();
    // Gives the two sets different orders, so a deletion has to be found at a different place in
    // each.
    clone->SetSort(QStringLiteral("L_ID DESC"));

    ASSERT_TRUE(records->Locate({L_ID}, {3}, false));
    records->Delete();
    EXPECT_EQ(records->Value(L_ID), QVariant(4LL)) << "the row that took its place";
    EXPECT_EQ(ids(*clone), (std::vector<qlonglong>{7, 6, 5, 4, 2, 1}));

    // The row that takes the place of a deleted one follows the order of the set looking at it.
    // Deleting 3 in ascending order led to 4 above; deleting 5 in descending order leads to 4
    // here.
    ASSERT_TRUE(clone->Locate({L_ID}, {5}, false));
    clone->Delete();
    EXPECT_EQ(clone->Value(L_ID), QVariant(4LL));
    EXPECT_EQ(records->RecordCount(), 5);
    EXPECT_EQ(ids(*records), (std::vector<qlonglong>{1, 2, 4, 6, 7}));
}

TEST(CloneTest, ACursorOnARowDeletedElsewhereMovesToTheRowThatTookItsPlace) {
    ado::RecordsetPtr records = makeFundRecords();
    ado::RecordsetPtr clone = records->Clone();
    ASSERT_TRUE(records->Locate({L_ID}, {4}, false));
    ASSERT_TRUE(clone->Locate({L_ID}, {4}, false));
    clone->Delete();
    EXPECT_EQ(records->Value(L_ID), QVariant(5LL));
    EXPECT_EQ(records->AbsolutePosition(), 4);

    // Both cursors go to L_ID 7, the last row. With no row after it to move to, the deletion
    // leaves both at EOF.
    clone->MoveLast();
    records->MoveLast();
    clone->Delete();
    EXPECT_TRUE(clone->Eof());
    EXPECT_TRUE(records->Eof());
}

TEST(CloneTest, LockTypes) {
    ado::RecordsetPtr records = makeFundRecords();
    EXPECT_EQ(records->LockType(), ado::adLockBatchOptimistic);
    ado::RecordsetPtr readOnly = records->Clone(ado::adLockReadOnly);
    EXPECT_EQ(readOnly->LockType(), ado::adLockReadOnly);
    // Locking is checked per record set, not per storage: the original could still delete and
    // append. A refused call must leave the rows as they were, hence the count below.
    EXPECT_THROW(readOnly->Delete(), ado::Error);
    EXPECT_THROW(readOnly->AppendRow({8}), ado::Error);
    EXPECT_EQ(readOnly->RecordCount(), 7);
    EXPECT_EQ(readOnly->Clone()->LockType(), ado::adLockReadOnly) << "unspecified copies the lock";
    EXPECT_EQ(records->Clone(ado::adLockOptimistic)->LockType(), ado::adLockOptimistic);
    EXPECT_THROW(records->Clone(static_cast<ado::LockTypeEnum>(7)), ado::Error);
}

TEST(CloneTest, RowsAppendedThroughOneAreSeenByTheOthersUnderTheirFilter) {
    ado::RecordsetPtr records = makeFundRecords();
    ado::RecordsetPtr clone = records->Clone();
    clone->SetFilter(QStringLiteral("l_xgbz = 1"));
    clone->SetSort(QStringLiteral("L_ID DESC"));
    // L_ID 4 is at position 3 of 7, 6, 4, 1. Row 8 passes the filter and sorts to the front, which
    // pushes the cursor's row to position 4; row 9 fails the filter and must not appear.
    ASSERT_TRUE(clone->Locate({L_ID}, {4}, false));
    records->AppendRow({8, 1, QVariant(), "000008", "新增", 1, 1, "5", 1});
    records->AppendRow({9, 1, QVariant(), "000009", "待审", 1, 2, "5", 2});
    EXPECT_EQ(clone->Value(L_ID), QVariant(4LL)) << "the cursor stays on its row";
    EXPECT_EQ(ids(*clone), (std::vector<qlonglong>{8, 7, 6, 4, 1}));
}

// Appending moves the cursor only when there was no row to be on. After the second append it is
// still on the first row.
TEST(CloneTest, AppendedRowsKeepACursorAtTheEndAndStartAnEmptyOneAtTheFirstRow) {
    ado::FieldInfo id;
    id.name = QStringLiteral("id");
    id.type = ado::adInteger;
    ado::RecordsetPtr records = ado::Recordset::Create({id});
    EXPECT_TRUE(records->Eof());
    records->AppendRow({1});
    records->AppendRow({2});
    EXPECT_EQ(records->Value(0), QVariant(1LL)) << "there were no rows: first row";
    // Steps past the last row before appending. The cursor must stay after the new row too, so
    // that one step back lands on 3 and not on 2.
    records->MoveLast();
    records->MoveNext();
    records->AppendRow({3});
    EXPECT_TRUE(records->Eof());
    records->MovePrevious();
    EXPECT_EQ(records->Value(0), QVariant(3LL));
}

// The find walk: from the last row to the first, deleting every row that fails, then a fresh
// copy of what is left. Checked against a plain list, in a size where the walk crosses many
// deleted slots.
TEST(CloneTest, DeletingFromTheLastToTheFirstLeavesExactlyTheRowsThatPass) {
    ado::FieldInfo id;
    id.name = QStringLiteral("id");
    id.type = ado::adInteger;
    ado::RecordsetPtr records = ado::Recordset::Create({id});
    for (int i = 0; i < 5000; ++i)
        records->AppendRow({i});
    // Sorted descending, the last row is id 0, so the backward walk visits the ids from 0 up to
    // 4999.
    records->SetSort(QStringLiteral("id DESC"));
    // The clone takes no sort along, so it shows ids ascending while the walk deletes in
    // descending order.
    ado::RecordsetPtr watcher = records->Clone(ado::adLockReadOnly);
    watcher->SetFilter(QStringLiteral("id >= 2500"));

    auto passes = [](int value) {
        return value % 7 == 0 || value % 11 == 0;
    };
    records->MoveLast();
    // Ends when a step back from the first row reaches BOF. Id 4999 fails the test and is deleted,
    // which puts the cursor on 4998; the step back from there is the one that ends the walk.
    while (!records->Bof()) {
        if (passes(records->Value(0).toInt())) {
            records->MovePrevious();
        } else {
            // Deleting moves the cursor to the row after, which the walk has already dealt with,
            // so one step back gives the next row to test. Deleting 1 puts it on 0, and
            // MovePrevious goes to 2. If there is no row after, the cursor is at EOF and MoveLast
            // reaches that same next row.
            records->Delete();
            if (records->Eof())
                records->MoveLast();
            else
                records->MovePrevious();
        }
    }

    std::vector<qlonglong> expected;
    // Counts down to match the descending sort, because the comparison below is by order as well
    // as content.
    for (int i = 4999; i >= 0; --i) {
        if (passes(i))
            expected.push_back(i);
    }
    std::vector<qlonglong> seen;
    for (records->MoveFirst(); !records->Eof(); records->MoveNext())
        seen.push_back(records->Value(0).toLongLong());
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(records->RecordCount(), int(expected.size()));
    records->MoveLast();
    // The last position equals the count, so deleted slots are not counted as positions.
    EXPECT_EQ(records->AbsolutePosition(), int(expected.size()));

    const auto atLeastHalf =
        std::count_if(expected.begin(), expected.end(), [](qlonglong v) { return v >= 2500; });
    EXPECT_EQ(watcher->RecordCount(), int(atLeastHalf));
    // The watcher ascends, so its last position holds its largest id, 4998, which is the first
    // entry of the descending list.
    watcher->SetAbsolutePosition(int(atLeastHalf));
    EXPECT_EQ(watcher->Value(0).toLongLong(), expected.front()) << "the largest that passed";
}

// Two record sets over one storage, driven at random, against a plain model of each: positions,
// moves, bookmarks and deletions through either must agree with the model at every step, whether
// they show different orders or share one.
struct RandomCase {
    std::string name;
    // Empty means no filter or no sort. modelRows understands only what the cases use, so a case
    // with another expression needs a change there too.
    QString firstFilter, firstSort, secondFilter, secondSort;
    bool cloneSecondFirst = false; // the second is cloned before the first is given its order
};

// Shows the case's name in test output in place of its raw bytes.
void PrintTo(const RandomCase& row, std::ostream* out) {
    *out << row.name;
}

class CloneRandomTest : public testing::TestWithParam<RandomCase> {};

/// The ids 0..299 that `filter` ("" or "id > 40") lets through, in `sort`'s order.
std::vector<int> modelRows(const QString& filter, const QString& sort) {
    // Any non-empty filter is treated as id > 40, leaving 41 to 299, which is 259 rows, and any
    // non-empty sort as descending. The texts themselves are not parsed.
    std::vector<int> rows;
    for (int i = 0; i < 300; ++i) {
        if (filter.isEmpty() || i > 40)
            rows.push_back(i);
    }
    if (!sort.isEmpty())
        std::reverse(rows.begin(), rows.end());
    return rows;
}

TEST_P(CloneRandomTest, RandomDeletionsAndMovesAgreeWithAModel) {
    const RandomCase& row = GetParam();
    ado::FieldInfo id;
    id.name = QStringLiteral("id");
    id.type = ado::adInteger;
    ado::RecordsetPtr first = ado::Recordset::Create({id});
    for (int i = 0; i < 300; ++i)
        first->AppendRow({i});
    ado::RecordsetPtr second;
    // Cloned while the original is still in storage order, so the sort below has to part the two
    // orders without disturbing this one.
    if (row.cloneSecondFirst)
        second = first->Clone();
    first->SetSort(row.firstSort);
    first->SetFilter(row.firstFilter);
    if (!second)
        second = first->Clone();
    second->SetSort(row.secondSort);
    second->SetFilter(row.secondFilter);

    struct Model {
        std::vector<int> rows;
        // Starts at 1 because SetFilter, called last on each set, is expected to leave the cursor
        // on the first row, even where a descending sort has just moved id 0 to the end.
        int position = 1; // 0 = BOF, rows.size() + 1 = EOF
    };
    Model models[2];
    models[0].rows = modelRows(row.firstFilter, row.firstSort);
    models[1].rows = modelRows(row.secondFilter, row.secondSort);
    ado::Recordset* sets[2] = {first.get(), second.get()};

    // Removes an id from both models, as a deletion in the shared storage does. A position past
    // the removed row steps back by one; a position on it stays and so names the next row, or EOF
    // if it was the last. With the cursor at 5, removing position 3 gives 4, and removing position
    // 5 leaves 5. The id is taken by value because the element it comes from is erased here.
    auto forget = [&](int value) {
        for (Model& model : models) {
            const auto found = std::find(model.rows.begin(), model.rows.end(), value);
            if (found == model.rows.end())
                continue;
            const int at = int(found - model.rows.begin()) + 1;
            model.rows.erase(found);
            if (model.position > at)
                --model.position;
        }
    };

    // The fixed seed repeats the same steps in each run, so the step number in a failure message
    // can be reached again.
    QRandomGenerator random(11);
    for (int step = 0; step < 4000 && !models[0].rows.empty(); ++step) {
        const int which = random.bounded(2);
        ado::Recordset& set = *sets[which];
        Model& model = models[which];
        const int count = int(model.rows.size());
        switch (random.bounded(5)) {
        case 0:
            // Draws from 0 to count + 1, so both ends are tried as well as the rows.
            model.position = random.bounded(count + 2);
            set.SetAbsolutePosition(model.position);
            break;
        case 1:
            model.position = std::min(model.position + 1, count + 1);
            set.MoveNext();
            break;
        case 2:
            model.position = std::max(model.position - 1, 0);
            set.MovePrevious();
            break;
        // Covers the draws 3 and 4, so about two steps in five try to delete. At an end there is
        // no row to remove, and the step changes nothing.
        default:
            if (model.position >= 1 && model.position <= count) {
                forget(model.rows[size_t(model.position - 1)]);
                set.Delete();
            }
            break;
        }
        // Both sets are compared, not just the one that moved, so a cursor misplaced by the other
        // set's deletion shows at the step that caused it.
        for (int i = 0; i < 2; ++i) {
            const Model& m = models[i];
            const int n = int(m.rows.size());
            ASSERT_EQ(sets[i]->RecordCount(), n) << "step " << step;
            // An empty set is at BOF and EOF at once, which the model's single position cannot
            // express. The second set can run empty before the first, as its filter may hide rows
            // 0 to 40.
            if (n == 0)
                continue;
            const int position = std::clamp(m.position, 0, n + 1);
            if (position == 0) {
                ASSERT_TRUE(sets[i]->Bof()) << "step " << step;
            } else if (position == n + 1) {
                ASSERT_TRUE(sets[i]->Eof()) << "step " << step;
            } else {
                ASSERT_EQ(sets[i]->AbsolutePosition(), position) << "step " << step;
                ASSERT_EQ(sets[i]->Value(0).toInt(), m.rows[size_t(position - 1)])
                    << "step " << step;
            }
        }
    }
}

// The cases differ in how the two orders relate: unlike from the start, both in plain storage
// order, equal after the same filter and sort, and equal until the original is sorted after
// cloning.
INSTANTIATE_TEST_SUITE_P(Orders, CloneRandomTest,
                         testing::Values(RandomCase{"Different", "", "", "id > 40", "id DESC"},
                                         RandomCase{"SharedPlain", "", "", "", ""},
                                         RandomCase{"SharedFilteredAndSorted", "id > 40", "id DESC",
                                                    "id > 40", "id DESC"},
                                         RandomCase{"SharedUntilTheOriginalSorts", "", "id DESC",
                                                    "", "", true}),
                         qztest::ParamName());

} // namespace
