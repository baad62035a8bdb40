/*
 * Checks the cursor of a record set: where moves stop, and how positions, bookmarks, reads and
 * writes by field behave when rows are filtered, sorted or deleted. A position counts from 1 over
 * the rows shown and changes with filter, sort and deletions, while a bookmark names the row in
 * storage and is shared by clones. Most tests start from the seven fund rows, and several use a
 * clone to delete or look up rows so that the cursor under test is left alone. Reads off the rows
 * answer Null, but writes and deletions there throw.
 */
#include "QtPrinters.h"
#include "test_recordset_fixture.h"

#include <gtest/gtest.h>

using namespace recordset_test;

namespace {

TEST(CursorTest, AnEmptyRecordSetIsAtBothEnds) {
    ado::FieldInfo field;
    field.name = QStringLiteral("x");
    ado::RecordsetPtr records = ado::Recordset::Create({field});
    EXPECT_EQ(records->RecordCount(), 0);
    EXPECT_TRUE(records->Bof());
    EXPECT_TRUE(records->Eof());
    // With no rows the cursor is at both ends, so neither adPosBOF nor adPosEOF would be the whole
    // answer.
    EXPECT_EQ(records->AbsolutePosition(), ado::adPosUnknown);
    records->MoveFirst();
    records->MoveLast();
    records->MoveNext();
    records->MovePrevious();
    EXPECT_TRUE(records->Bof() && records->Eof());
    // -1 stands for no row, and GotoBookmark refuses it.
    EXPECT_EQ(records->CurrentBookmark(), -1);
    EXPECT_THROW(records->Delete(), ado::Error);
}

TEST(CursorTest, MovesStopAtTheEnds) {
    ado::RecordsetPtr records = makeFundRecords();
    EXPECT_EQ(records->AbsolutePosition(), 1) << "a new record set starts on its first row";
    records->MovePrevious();
    EXPECT_TRUE(records->Bof());
    EXPECT_FALSE(records->Eof());
    EXPECT_EQ(records->AbsolutePosition(), ado::adPosBOF);
    EXPECT_FALSE(records->Value(L_ID).isValid());
    records->MovePrevious(); // stays
    EXPECT_EQ(records->AbsolutePosition(), ado::adPosBOF);
    // BOF lies before the first row, so one step forward reaches L_ID 1. The second MovePrevious
    // must not have gone further back, or this step would still be short of it.
    records->MoveNext();
    EXPECT_EQ(records->Value(L_ID), QVariant(1LL));
    records->MoveLast();
    EXPECT_EQ(records->AbsolutePosition(), 7);
    records->MoveNext();
    EXPECT_TRUE(records->Eof());
    EXPECT_EQ(records->AbsolutePosition(), ado::adPosEOF);
    records->MoveNext(); // stays
    // One step back from EOF is enough, however many times MoveNext was called there.
    records->MovePrevious();
    EXPECT_EQ(records->Value(L_ID), QVariant(7LL));
}

TEST(CursorTest, AbsolutePositionOutsideTheRowsGoesToAnEnd) {
    ado::RecordsetPtr records = makeFundRecords();
    records->SetAbsolutePosition(0);
    EXPECT_TRUE(records->Bof());
    // One more than the seven rows is EOF; numbers below 1 are BOF, however far below.
    records->SetAbsolutePosition(8);
    EXPECT_TRUE(records->Eof());
    records->SetAbsolutePosition(-5);
    EXPECT_TRUE(records->Bof());
}

// Positions and bookmarks agree in every state a list frame produces: filtered, sorted, and
// after deletions.
TEST(CursorTest, PositionsAndBookmarksRoundTrip) {
    ado::RecordsetPtr records = makeFundRecords();
    // Cloned before the filter and given none, so it can find and delete L_ID 4 without moving the
    // cursor being tested.
    ado::RecordsetPtr deleter = records->Clone();
    records->SetFilter(QStringLiteral("L_ID <> 2"));
    records->SetSort(QStringLiteral("EN_DWSQJE DESC"));
    ASSERT_TRUE(deleter->Locate({L_ID}, {4}, false));
    deleter->Delete();
    // L_ID 2 is filtered out and 4 deleted; the five left are far from storage order, so a
    // position mistaken for a storage row would not pass.
    ASSERT_EQ(ids(*records), (std::vector<qlonglong>{5, 1, 7, 6, 3}));

    for (int position = 1; position <= records->RecordCount(); ++position) {
        records->SetAbsolutePosition(position);
        ASSERT_EQ(records->AbsolutePosition(), position);
        const ado::Bookmark bookmark = records->CurrentBookmark();
        const QVariant id = records->Value(L_ID);
        // Moves away first, so that from position 2 on GotoBookmark has to bring the cursor back
        // itself.
        records->MoveFirst();
        ASSERT_TRUE(records->GotoBookmark(bookmark));
        EXPECT_EQ(records->AbsolutePosition(), position);
        EXPECT_EQ(records->Value(L_ID), id);
    }
}

TEST(CursorTest, BookmarksAreStableAcrossSortsAndClones) {
    ado::RecordsetPtr records = makeFundRecords();
    records->SetAbsolutePosition(3);
    const ado::Bookmark bookmark = records->CurrentBookmark();
    // The cursor follows its row through the sort: L_ID 3 goes from position 3 to 5, and its
    // bookmark is unchanged.
    records->SetSort(QStringLiteral("L_ID DESC"));
    EXPECT_EQ(records->CurrentBookmark(), bookmark);
    ado::RecordsetPtr clone = records->Clone();
    ASSERT_TRUE(clone->GotoBookmark(bookmark));
    EXPECT_EQ(clone->Value(L_ID), QVariant(3LL));
}

TEST(CursorTest, GotoBookmarkRefusesRowsItDoesNotSee) {
    ado::RecordsetPtr records = makeFundRecords();
    ado::RecordsetPtr clone = records->Clone();
    // The bookmarks are collected through the unfiltered clone, because the other set will not be
    // able to reach these rows.
    ASSERT_TRUE(clone->Locate({L_ID}, {2}, false));
    const ado::Bookmark filteredOut = clone->CurrentBookmark();
    ASSERT_TRUE(clone->Locate({L_ID}, {3}, false));
    const ado::Bookmark deleted = clone->CurrentBookmark();
    clone->Delete();

    // Lets L_ID 3 through on purpose, so that only its deletion can be the reason for refusing its
    // bookmark. L_ID 2 is still in storage and is refused by the filter alone.
    records->SetFilter(QStringLiteral("l_xgbz = 1 or L_ID = 3"));
    // Parks the cursor on L_ID 7, so a refused bookmark that moved it to the first row or to an
    // end would be noticed.
    records->MoveLast();
    for (const ado::Bookmark bookmark :
         {filteredOut, deleted, ado::Bookmark(-1), ado::Bookmark(99)}) {
        EXPECT_FALSE(records->GotoBookmark(bookmark)) << bookmark;
        EXPECT_EQ(records->Value(L_ID), QVariant(7LL)) << "the cursor stays";
    }
}

TEST(CursorTest, ValueByNameIgnoresCaseAndAnswersNullForUnknownFields) {
    ado::RecordsetPtr records = makeFundRecords();
    EXPECT_EQ(records->FieldIndex(QStringLiteral("VC_FUNDNAME")), VC_FUNDNAME);
    EXPECT_EQ(records->FieldIndex(QStringLiteral("nosuch")), -1);
    EXPECT_EQ(records->Value(QStringLiteral("Vc_FundName")),
              QVariant(QStringLiteral("华夏成长混合")));
    // An unknown name or an index past the fields reads as an invalid QVariant, the same as a
    // Null, and does not throw. Callers who must tell the two apart can ask FieldIndex for -1.
    EXPECT_FALSE(records->Value(QStringLiteral("nosuch")).isValid());
    EXPECT_FALSE(records->Value(99).isValid());
    EXPECT_EQ(records->Value(D_DJRQ), at(2024, 3, 1));
}

// Reads by position, as a grid paints: any row, in the record set's order through its filter
// and past deleted rows, and the cursor stays where it was, at an end included.
TEST(CursorTest, PositionalReadsLeaveTheCursorWhereItWas) {
    ado::RecordsetPtr records = makeFundRecords();
    records->SetSort(QStringLiteral("L_ID DESC"));
    records->SetFilter(QStringLiteral("L_ID <> 5"));
    ado::RecordsetPtr deleter = records->Clone();
    ASSERT_TRUE(deleter->Locate({L_ID}, {3}, false));
    deleter->Delete();
    // Puts the cursor on L_ID 6, the second of 7, 6, 4, 2, 1, before the reads that must not move
    // it.
    records->SetAbsolutePosition(2);

    std::vector<qlonglong> painted;
    for (int position = 1; position <= records->RecordCount(); ++position)
        painted.push_back(records->ValueAt(position, L_ID).toLongLong());
    EXPECT_EQ(painted, (std::vector<qlonglong>{7, 6, 4, 2, 1}));
    EXPECT_EQ(records->AbsolutePosition(), 2);
    EXPECT_EQ(records->Value(L_ID), QVariant(6LL));

    EXPECT_EQ(records->ValueAt(3, VC_FUNDNAME), QVariant(QStringLiteral("O'Brien Fund")));
    EXPECT_EQ(records->BookmarkAt(3), 3) << "L_ID 4 is storage row 3";
    // PositionOf undoes BookmarkAt: it takes a storage row, counted from 0, and gives the
    // position, counted from 1, or 0 if the row is not shown. Storage rows 4 and 2 are L_ID 5 and
    // 3.
    EXPECT_EQ(records->PositionOf(3), 3);
    EXPECT_EQ(records->PositionOf(4), 0) << "filtered out";
    EXPECT_EQ(records->PositionOf(2), 0) << "deleted";
    // Five rows are shown, so 6 is the first position past them.
    for (const int outside : {0, -1, 6})
        EXPECT_FALSE(records->ValueAt(outside, L_ID).isValid()) << outside;
    EXPECT_FALSE(records->ValueAt(1, 99).isValid());
    EXPECT_EQ(records->BookmarkAt(6), -1);

    records->MoveLast();
    records->MoveNext();
    EXPECT_EQ(records->ValueAt(1, L_ID), QVariant(7LL));
    EXPECT_TRUE(records->Eof()) << "still after the last row";
}

TEST(CursorTest, AValueWrittenIsSeenByEveryRecordSetAndByLookUpsAndFilters) {
    ado::RecordsetPtr records = makeFundRecords();
    ado::RecordsetPtr sorted = records->Clone(ado::adLockReadOnly);
    // Puts L_ID 2 second, after 1 and before 7, the three rows with L_ZTBH 1.
    sorted->SetSort(QStringLiteral("L_ZTBH, L_ID"));
    ASSERT_TRUE(records->Locate({L_ID}, {2}, false)); // builds the index
    records->SetValue(L_ID, QStringLiteral("20"));
    // Changes a field the other set is sorted by. Writing does not sort again, so the row keeps
    // second place there until SetSort is called.
    records->SetValue(L_ZTBH, 9);
    EXPECT_EQ(records->Value(L_ID), QVariant(20LL)) << "converted as appended values are";
    EXPECT_EQ(sorted->ValueAt(2, L_ID), QVariant(20LL)) << "shown where it was until sorted again";
    // The index built by the earlier Locate must follow the write: the old key is gone and the new
    // one is found.
    EXPECT_FALSE(records->Locate({L_ID}, {2}, false));
    EXPECT_TRUE(records->Locate({L_ID}, {20}, false));
    // The same sort text as before must still sort afresh, so SetSort cannot skip a text that has
    // not changed. L_ZTBH 9 then takes the row from position 2 to 7.
    sorted->SetSort(QStringLiteral("L_ZTBH, L_ID"));
    EXPECT_EQ(sorted->ValueAt(7, L_ID), QVariant(20LL));
    records->SetFilter(QStringLiteral("L_ZTBH = 9"));
    EXPECT_EQ(ids(*records), (std::vector<qlonglong>{20}));

    // The filter leaves one row. The cursor has to be on it for the writes below to fail because
    // of their value or field, not for want of a row.
    records->MoveFirst();
    EXPECT_THROW(records->SetValue(L_ID, QStringLiteral("two")), ado::Error);
    EXPECT_EQ(records->Value(L_ID), QVariant(20LL)) << "a refused value writes nothing";
    EXPECT_THROW(records->SetValue(99, 1), ado::Error);
    EXPECT_THROW(sorted->SetValue(L_ID, 1), ado::Error) << "read-only";
    // Steps off the only row to EOF, where there is nothing to write to.
    records->MoveNext();
    EXPECT_THROW(records->SetValue(L_ID, 1), ado::Error) << "at EOF";
}

} // namespace
