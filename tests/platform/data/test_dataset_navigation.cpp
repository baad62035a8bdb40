// The data set's cursor: opening, moves with Bof/Eof, record numbers, look-up, bookmarks,
// filtering, sorting and deleting.

#include "ParamName.h"
#include "QtPrinters.h"
#include "data/DataErrors.h"
#include "test_dataset_fixture.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

using namespace dataset_test;
using vcl::TADODataSet;

namespace {

// --- moves: a script of moves and the cursor after each one ---

struct MoveCase {
    std::string name;
    int rows;
    // Moves are separated by spaces, and a number follows its letter directly, sign included, as
    // in "M-10".
    QString script;   // F First, L Last, N Next, P Prior, R<n> RecNo := n, M<n> MoveBy(n)
    // One state per move, in script order and joined by single spaces, so "F N" over three rows
    // expects "1B 2".
    QString expected; // cursorState after each move
};

class DataSetMoves : public testing::TestWithParam<MoveCase> {};

// Runs the whole script on one data set and compares all the states at once, so a failure shows
// the full path of the cursor. In "F P N L N P" over three rows, the Prior at the start stays at
// 1B, Next gives 2 without the B, Last gives 3E, Next stays there, and the closing Prior gives 2
// without the E.
TEST_P(DataSetMoves, CursorFollowsTheToolkitsRules) {
    const MoveCase& row = GetParam();
    TADODataSet dataSet;
    dataSet.SetRecordset(numberedRows(row.rows));
    QStringList states;
    // Empty parts must be skipped, because front() below needs at least one character.
    for (const QString& move : row.script.split(u' ', Qt::SkipEmptyParts)) {
        switch (move.front().unicode()) {
        case 'F':
            dataSet.First();
            break;
        case 'L':
            dataSet.Last();
            break;
        case 'N':
            dataSet.Next();
            break;
        case 'P':
            dataSet.Prior();
            break;
        case 'R':
            // mid(1) drops the letter, so "R4" becomes 4; for the MoveBy case toInt also reads the
            // sign, so "M-2" becomes -2.
            dataSet.SetRecNo(move.mid(1).toInt());
            break;
        case 'M':
            dataSet.MoveBy(move.mid(1).toInt());
            break;
        default:
            // FAIL returns from the test body, so a mistyped script stops here and its states are
            // not compared.
            FAIL() << "unknown move " << move.toStdString();
        }
        states << cursorState(dataSet);
    }
    EXPECT_EQ(states.join(u' '), row.expected);
}

// Reaching an end row by Next or Prior does not set its flag; only the step beyond does, hence "3
// 3E" and "1 1B". First and Last set it at once. Setting RecNo never raises a flag here: R5 gives
// a plain 5, and the out-of-range R0 and R6 leave the cursor there. MoveBy sets the flag when it
// is cut short: from 4, M10 gives 5E. The huge distances would overflow an int if simply added to
// the record number.
INSTANTIATE_TEST_SUITE_P(
    Table, DataSetMoves,
    testing::Values(MoveCase{"ForwardPastTheEnd", 3, "F N N N N", "1B 2 3 3E 3E"},
                    MoveCase{"BackPastTheStart", 3, "L P P P P", "3E 2 1 1B 1B"},
                    MoveCase{"TurningAtTheEndsClearsTheFlag", 3, "F P N L N P", "1B 1B 2 3E 3E 2"},
                    MoveCase{"OneRowIsBothEnds", 1, "F N P L P", "1B 1E 1B 1E 1B"},
                    MoveCase{"NoRowsAreAlwaysBothEnds", 0, "F N P L R1 M2",
                             "-1BE -1BE -1BE -1BE -1BE -1BE"},
                    MoveCase{"RecNoJumpsAndClearsTheFlags", 5, "F R4 R5 R0 R6 R1", "1B 4 5 5 5 1"},
                    MoveCase{"MoveByStopsAtTheEnds", 5, "F M3 M10 M-2 M-10 M0", "1B 4 5E 3 1B 1B"},
                    MoveCase{"MoveByHugeDistances", 5, "F M2147483647 M-2147483647", "1B 5E 1B"}),
    qztest::ParamName());

// The answer is signed and counts the rows really crossed: from row 1 the first call reaches row
// 4, the second has one row left, and -9 from row 5 gets back to row 1, which is -4.
TEST(DataSetCursor, MoveByAnswersHowFarItMoved) {
    TADODataSet dataSet;
    dataSet.SetRecordset(numberedRows(5));
    EXPECT_EQ(dataSet.MoveBy(3), 3);
    EXPECT_EQ(dataSet.MoveBy(3), 1);
    EXPECT_EQ(dataSet.MoveBy(1), 0); // at Eof
    EXPECT_EQ(dataSet.MoveBy(-9), -4);
}

TEST(DataSetCursor, OpensOnTheFirstRowAndClosesToNothing) {
    TADODataSet dataSet;
    EXPECT_FALSE(dataSet.Active());
    EXPECT_EQ(dataSet.State(), vcl::dsInactive);
    EXPECT_THROW(dataSet.Open(), vcl::EDatabaseError); // nothing to open on
    EXPECT_THROW(dataSet.Next(), vcl::EDatabaseError);

    dataSet.SetRecordset(fundRows());
    EXPECT_TRUE(dataSet.Active());
    EXPECT_EQ(dataSet.State(), vcl::dsBrowse);
    EXPECT_EQ(cursorState(dataSet), "1B");
    EXPECT_EQ(dataSet.RecordCount(), 5);
    EXPECT_FALSE(dataSet.IsEmpty());

    // Leaves the first row before closing, so that the "1B" after reopening shows the cursor
    // starting afresh, not resuming at row 2.
    dataSet.Next();
    dataSet.Close();
    EXPECT_EQ(dataSet.RecordCount(), 0);
    EXPECT_TRUE(dataSet.IsEmpty());
    // A closed data set reads like an empty one: no record number and both flags set.
    EXPECT_EQ(cursorState(dataSet), "-1BE");
    EXPECT_EQ(dataSet.FieldCount(), 0);
    EXPECT_EQ(dataSet.FieldDefs().Count(), 0);
    EXPECT_NE(dataSet.Recordset(), nullptr); // still installed: Open reopens on it

    dataSet.SetActive(true);
    EXPECT_EQ(cursorState(dataSet), "1B");
    // The fixture has six columns, but the hidden vc_secret is not counted among the fields.
    EXPECT_EQ(dataSet.FieldCount(), 5);
}

TEST(DataSetCursor, RowsAppendedOrDeletedElsewhereKeepTheCursorWithinTheRows) {
    TADODataSet dataSet;
    const ado::RecordsetPtr rows = numberedRows(3);
    dataSet.SetRecordset(rows);
    dataSet.Last();
    // The clone works on the same rows with a cursor of its own, so it can delete a row without
    // going through the data set.
    const ado::RecordsetPtr other = rows->Clone();
    other->MoveLast();
    other->Delete(); // the row under the data set's cursor
    // Row 3 is gone and nothing follows it, so the cursor falls back to the new last row.
    EXPECT_EQ(dataSet.RecNo(), 2);
    EXPECT_EQ(currentId(dataSet), 2);
    dataSet.Prior();
    EXPECT_EQ(currentId(dataSet), 1);

    // Two rows were left, so this makes three. The key 9, not 3, lets the check below tell the new
    // row from the deleted one.
    rows->AppendRow({9});
    EXPECT_EQ(dataSet.RecordCount(), 3);
    dataSet.Last();
    EXPECT_EQ(currentId(dataSet), 9);
}

// --- look-up ---

struct LocateCase {
    std::string name;
    // Column names separated by semicolons.
    QString fields;
    // A single value for one field, or a QVariantList with one value per field in the order of the
    // names.
    QVariant values;
    vcl::TLocateOptions options;
    int expectedRecNo; // -1: not found
};

class DataSetLocate : public testing::TestWithParam<LocateCase> {};

// The cursor starts on row 5, which no case in the table finds. A hit must therefore look at rows
// before the cursor and move it, and a miss shows as the cursor still standing on 5.
TEST_P(DataSetLocate, FindsTheFirstMatchingRowOrLeavesTheCursor) {
    const LocateCase& row = GetParam();
    TADODataSet dataSet;
    dataSet.SetRecordset(fundRows());
    dataSet.SetRecNo(5);
    const bool found = dataSet.Locate(row.fields, row.values, row.options);
    EXPECT_EQ(found, row.expectedRecNo > 0);
    EXPECT_EQ(dataSet.RecNo(), found ? row.expectedRecNo : 5);
    if (found) {
        // A hit lands on a real row, so neither end flag may be set.
        EXPECT_FALSE(dataSet.Bof() || dataSet.Eof());
    }
}

// Several keys match more than one row in part, and the rest of the key or the row order decides.
// "BE" without case fits Beta in row 2 and beta in row 3, so the first wins, while a
// case-sensitive "be" fits only row 3. "beta" with a Null date skips row 2, which has a date. With
// "B" and 4, the text may match by its start, which fits rows 3 and 4, but the number must match
// in full, which leaves row 4. The hidden column can be searched although it is not among the
// fields.
INSTANTIATE_TEST_SUITE_P(
    Table, DataSetLocate,
    testing::Values(
        LocateCase{"OneField", "L_ID", 3, {}, 3},
        LocateCase{"OneFieldAsAOneValueList", "L_ID", QVariantList{4}, {}, 4},
        LocateCase{"TwoFieldsCaseInsensitive", "vc_code;vc_name", QVariantList{"b01", "BETA"},
                   vcl::loCaseInsensitive, 3},
        LocateCase{"NullKeyValueBesideAText", "vc_name;d_djrq", QVariantList{"beta", QVariant()},
                   vcl::loCaseInsensitive, 3},
        LocateCase{
            "TwoFieldsCaseSensitiveMisses", "vc_code;vc_name", QVariantList{"B01", "BETA"}, {}, -1},
        LocateCase{"NamesAreTrimmedAndCaseFree", " vc_CODE ; l_id ", QVariantList{"A02", 2}, {}, 2},
        LocateCase{"NullMatchesNull", "en_je", QVariant(), {}, 4},
        LocateCase{"DecimalKeyKeepsAllPlaces", "en_je", -1234.123456789, {}, 2},
        LocateCase{"HiddenColumn", "vc_secret", "s4", {}, 4},
        LocateCase{"PartialKeyCaseInsensitive", "vc_name", "BE",
                   vcl::loPartialKey | vcl::loCaseInsensitive, 2},
        LocateCase{"PartialKeyCaseSensitive", "vc_name", "be", vcl::loPartialKey, 3},
        LocateCase{"PartialKeyWithAnExactNumber", "vc_code;L_ID", QVariantList{"B", 4},
                   vcl::loPartialKey, 4},
        LocateCase{"PartialKeyMisses", "vc_name", "Zeta", vcl::loPartialKey, -1},
        LocateCase{"Missing", "L_ID", 42, {}, -1}),
    qztest::ParamName());

TEST(DataSetLocateErrors, UnknownFieldsAndMismatchedKeysRaise) {
    TADODataSet dataSet;
    EXPECT_THROW(dataSet.Locate("L_ID", 1, {}), vcl::EDatabaseError); // closed
    dataSet.SetRecordset(fundRows());
    // Caught by hand because the message is checked too: L_ID exists, so the error must name the
    // second field.
    try {
        dataSet.Locate("L_ID;nope", QVariantList{1, 2}, {});
        FAIL() << "no error for an unknown field";
    } catch (const vcl::EDatabaseError& error) {
        EXPECT_STREQ(error.what(), "Field 'nope' not found");
    }
    // The number of values must equal the number of fields: here two names with one value, then
    // one name with two values, then a list that holds no name at all.
    EXPECT_THROW(dataSet.Locate("L_ID;vc_code", 1, {}), vcl::EDatabaseError);
    EXPECT_THROW(dataSet.Locate("L_ID", QVariantList{1, 2}, {}), vcl::EDatabaseError);
    EXPECT_THROW(dataSet.Locate(";", 1, {}), vcl::EDatabaseError);

    // With a known field and no rows, a look-up is an ordinary miss and not an error, for exact
    // and partial keys alike.
    dataSet.SetRecordset(numberedRows(0));
    EXPECT_FALSE(dataSet.Locate("L_ID", 1, {}));
    EXPECT_FALSE(dataSet.Locate("L_ID", 1, vcl::loPartialKey));
}

// Changes the field list, the number of keys and the record set between calls on one data set, so
// anything kept from an earlier call would give a wrong row or a missing error.
TEST(DataSetLocateRepeated, FieldListsAndKeysOfEarlierCallsDoNotLinger) {
    TADODataSet dataSet;
    dataSet.SetRecordset(fundRows());
    // The same string object is used again for the later record sets, so an unchanged field list
    // has to be resolved anew against each of them.
    const QString byName = QStringLiteral("vc_name");
    ASSERT_TRUE(dataSet.Locate(byName, "Gamma", {}));
    EXPECT_EQ(dataSet.RecNo(), 4);
    ASSERT_TRUE(dataSet.Locate("vc_code;L_ID", QVariantList{"A02", 2}, {}));
    EXPECT_EQ(dataSet.RecNo(), 2);
    ASSERT_TRUE(dataSet.Locate("L_ID", 5, {}));
    EXPECT_EQ(dataSet.RecNo(), 5);
    // A refused call in between must not spoil the next one, which uses the same field with a list
    // of the right length.
    EXPECT_THROW(dataSet.Locate("L_ID", QVariantList{1, 2}, {}), vcl::EDatabaseError);
    ASSERT_TRUE(dataSet.Locate("L_ID", QVariantList{3}, {}));
    EXPECT_EQ(dataSet.RecNo(), 3);

    // The same field list over a record set whose columns lie elsewhere, then over one without it.
    ado::RecordsetPtr other =
        ado::Recordset::Create({column(QStringLiteral("vc_name"), ado::adVarWChar),
                                column(QStringLiteral("L_ID"), ado::adInteger)});
    // Here vc_name is column 0, whereas in fundRows it is column 2, a position this record set
    // does not have. Alpha is also in row 2 instead of row 1, so neither an old column nor an old
    // row can pass.
    other->AppendRow({"Gamma", 7});
    other->AppendRow({"Alpha", 8});
    dataSet.SetRecordset(other);
    ASSERT_TRUE(dataSet.Locate(byName, "Alpha", {}));
    EXPECT_EQ(dataSet.RecNo(), 2);
    EXPECT_EQ(currentId(dataSet), 8);
    dataSet.SetRecordset(numberedRows(3));
    EXPECT_THROW(dataSet.Locate(byName, "Alpha", {}), vcl::EDatabaseError);
}

// Looking a record key up again and again takes a shorter path than the first look-up; it
// must answer what a walk over the rows answers whatever happened to the rows in between. Each
// case locates by L_ID twice, changes the rows, then looks up every key (and keys of other
// types) and checks each answer against the first row with that L_ID, walking the data set.
struct RepeatedLocateCase {
    std::string name;
    // Runs between the two first look-ups and the checks, with the cursor on the row whose L_ID is
    // 6.
    std::function<void(TADODataSet&)> change;
};

class DataSetRepeatedLocate : public testing::TestWithParam<RepeatedLocateCase> {};

/// RecNo of the first row the data set shows whose L_ID is `id`; 0 when it shows none.
int firstRecNoOf(TADODataSet& dataSet, qlonglong id) {
    // Moves the cursor: it ends on the match, or at Eof when there is none, so the caller must
    // place it again before testing a look-up.
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        if (dataSet.FieldByName(QStringLiteral("L_ID"))->Value().toLongLong() == id)
            return dataSet.RecNo();
    }
    return 0;
}

// The expected answers come from a fresh walk after the change, not from numbers in the table, so
// a new case needs only its change.
TEST_P(DataSetRepeatedLocate, AnswersWhatAWalkOverTheRowsFinds) {
    TADODataSet dataSet;
    dataSet.SetRecordset(numberedRows(8));
    ASSERT_TRUE(dataSet.Locate("L_ID", 3, {}));
    // The second look-up of the same field; it also leaves the cursor on row 6, the row that
    // TheFoundRowDeleted removes.
    ASSERT_TRUE(dataSet.Locate("L_ID", 6, {}));
    GetParam().change(dataSet);

    const QString byId = QStringLiteral("L_ID");
    // The range covers keys that are present, deleted, appended or filtered out, and 0, which no
    // case contains.
    for (qlonglong id = 0; id <= 10; ++id) {
        const int expected = firstRecNoOf(dataSet, id);
        // The same number as an int, a 64-bit integer, a double and a text must find the same row.
        for (const QVariant& key : {QVariant(int(id)), QVariant(id), QVariant(double(id)),
                                    QVariant(QString::number(id))}) {
            // Puts the cursor on row 1, so that a miss leaves RecNo at 1. That is why the check
            // below expects max(expected, 1): 0 from the walk becomes 1.
            dataSet.First();
            EXPECT_EQ(dataSet.Locate(byId, key, {}), expected > 0)
                << "L_ID " << id << " as " << key.typeName();
            EXPECT_EQ(dataSet.RecNo(), std::max(expected, 1))
                << "L_ID " << id << " as " << key.typeName();
        }
    }
    // Beyond what the field holds, and an integer that is no record key.
    EXPECT_FALSE(dataSet.Locate(byId, QVariant(qlonglong(1) << 40), {}));
    EXPECT_FALSE(dataSet.Locate(byId, QVariant(-1), {}));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DataSetRepeatedLocate,
    testing::Values(RepeatedLocateCase{"Nothing",
                                       [](TADODataSet&) {
                                       }},
                    RepeatedLocateCase{"TheFoundRowDeleted",
                                       [](TADODataSet& dataSet) {
                                           // Removes L_ID 6, so key 6 must now miss and key 7
                                           // moves up from RecNo 7 to 6.
                                           dataSet.Delete();
                                       }},
                    RepeatedLocateCase{"ARowDeletedThroughAnotherRecordSet",
                                       [](TADODataSet& dataSet) {
                                           ado::RecordsetPtr other = dataSet.Recordset()->Clone();
                                           // A failed ASSERT leaves only this lambda, not the test
                                           // that called it; it also requires the lambda to return
                                           // void.
                                           ASSERT_TRUE(other->Locate({0}, {2}, false));
                                           // Removes L_ID 2 without the data set taking part. The
                                           // rows behind it move up by one, so key 3 must now
                                           // answer RecNo 2.
                                           other->Delete();
                                       }},
                    RepeatedLocateCase{"RowsAppendedWithAKeySeenBefore",
                                       [](TADODataSet& dataSet) {
                                           dataSet.Recordset()->AppendRow({9});
                                           // A second row with L_ID 4, at the end. Key 4 must
                                           // still answer RecNo 4, the first of the two, while the
                                           // new key 9 is found at RecNo 9.
                                           dataSet.Recordset()->AppendRow({4});
                                       }},
                    RepeatedLocateCase{"Filtered",
                                       [](TADODataSet& dataSet) {
                                           // Leaves 2, 5, 6, 7 and 8 visible. Record numbers count
                                           // visible rows only, so key 5 is at RecNo 2, and key 3
                                           // must miss although its row still exists.
                                           dataSet.SetFilter(
                                               QStringLiteral("L_ID > 4 or L_ID = 2"));
                                           dataSet.SetFiltered(true);
                                       }},
                    RepeatedLocateCase{"SortedDescending",
                                       [](TADODataSet& dataSet) {
                                           // Turns the record numbers round: 8 is now at RecNo 1
                                           // and 3 at RecNo 6.
                                           dataSet.SetSort(QStringLiteral("L_ID DESC"));
                                       }},
                    RepeatedLocateCase{"SortedAndBackToStorageOrder",
                                       [](TADODataSet& dataSet) {
                                           dataSet.SetSort(QStringLiteral("L_ID DESC"));
                                           // Looks a key up while the rows are sorted, where 7 is
                                           // at RecNo 2, so that an answer from this order would
                                           // show after the sort is removed and 7 is back at RecNo
                                           // 7.
                                           ASSERT_TRUE(dataSet.Locate("L_ID", 7, {}));
                                           dataSet.SetSort(QString());
                                       }},
                    RepeatedLocateCase{"AnotherRecordSetInstalled",
                                       [](TADODataSet& dataSet) {
                                           ado::RecordsetPtr rows = numberedRows(0);
                                           // Keys out of order and with a duplicate: 5 must answer
                                           // RecNo 1 and not 3, 1 is at RecNo 2, and 10 at RecNo
                                           // 4.
                                           for (const int id : {5, 1, 5, 10})
                                               rows->AppendRow({id});
                                           dataSet.SetRecordset(rows);
                                       }}),
    qztest::ParamName());

// A data set nobody watches skips telling where its cursor went; whoever connects later, and
// whoever stays after another leaves, hears every move from then on.
TEST(DataSetLocateNotifications, ListenersConnectedLaterHearEveryMove) {
    TADODataSet dataSet;
    dataSet.SetRecordset(numberedRows(5));
    // Moves to row 4 before anyone listens; the count below must start from this position.
    ASSERT_TRUE(dataSet.Locate("L_ID", 4, {}));
    int moves = 0;
    // Connected without a receiver object, so the connection lasts until it is cut by hand; the
    // handle is kept for that.
    const QMetaObject::Connection counting =
        QObject::connect(&dataSet, &vcl::TDataSet::currentRecordChanged, [&] { ++moves; });
    ASSERT_TRUE(dataSet.Locate("L_ID", 4, {})); // already there: no move
    EXPECT_EQ(moves, 0);
    ASSERT_TRUE(dataSet.Locate("L_ID", 2, {}));
    EXPECT_EQ(moves, 1);
    {
        // Passed as the receiver, so Qt drops this connection when the object is destroyed at the
        // end of the block.
        QObject other;
        QObject::connect(&dataSet, &vcl::TDataSet::currentRecordChanged, &other, [] {});
    } // its receiver is gone; the counting one still listens
    ASSERT_TRUE(dataSet.Locate("L_ID", 5, {}));
    EXPECT_EQ(moves, 2);
    QObject::disconnect(counting);
    ASSERT_TRUE(dataSet.Locate("L_ID", 1, {}));
    // The look-up did move the cursor to row 1, but the counter is no longer connected.
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(dataSet.RecNo(), 1);
}

// --- bookmarks ---

TEST(DataSetBookmarks, ABookmarkFindsItsRowAfterSortingButNotWhenFilteredOutOrDeleted) {
    TADODataSet dataSet;
    dataSet.SetRecordset(fundRows());
    // On an open data set with rows, the bookmark differs from a default one, even on the first
    // row.
    EXPECT_TRUE(dataSet.GetBookmark() != vcl::TBookmark());
    dataSet.SetRecNo(2);
    const vcl::TBookmark beta = dataSet.GetBookmark();
    EXPECT_FALSE(beta.IsNull());

    // The order becomes 5, 4, 3, 2, 1, so the marked row goes from RecNo 2 to RecNo 4. First then
    // moves the cursor away, so GotoBookmark has to bring it back.
    dataSet.SetSort("L_ID DESC");
    dataSet.First();
    ASSERT_TRUE(dataSet.BookmarkValid(beta));
    ASSERT_TRUE(dataSet.GotoBookmark(beta));
    EXPECT_EQ(dataSet.RecNo(), 4);
    EXPECT_EQ(currentId(dataSet), 2);
    // A bookmark taken anew on the same row equals the old one, although the record number has
    // changed.
    EXPECT_EQ(dataSet.GetBookmark(), beta);

    // The marked row still exists but is not visible. The bookmark is refused, and the failed
    // GotoBookmark leaves the cursor on row 3.
    dataSet.SetFilter("L_ID <> 2");
    dataSet.SetFiltered(true);
    dataSet.SetRecNo(3);
    EXPECT_FALSE(dataSet.BookmarkValid(beta));
    EXPECT_FALSE(dataSet.GotoBookmark(beta));
    EXPECT_EQ(dataSet.RecNo(), 3);

    // With the filter off the same bookmark works again; only deleting the row ends it for good.
    dataSet.SetFiltered(false);
    ASSERT_TRUE(dataSet.GotoBookmark(beta));
    dataSet.Delete();
    EXPECT_FALSE(dataSet.BookmarkValid(beta));
    EXPECT_FALSE(dataSet.GotoBookmark(vcl::TBookmark()));

    dataSet.Close();
    EXPECT_TRUE(dataSet.GetBookmark().IsNull());
    EXPECT_FALSE(dataSet.BookmarkValid(beta));
}

// --- filter ---

TEST(DataSetFilter, FilterAppliesWhileFilteredAndARefusedTextKeepsTheOldOne) {
    TADODataSet dataSet;
    dataSet.SetRecordset(fundRows());
    // The text alone hides nothing; it takes effect once Filtered is switched on.
    dataSet.SetFilter("L_ID > 2");
    EXPECT_EQ(dataSet.RecordCount(), 5) << "not filtered yet";

    dataSet.Last();
    dataSet.SetFiltered(true);
    EXPECT_EQ(ids(dataSet), "3,4,5");
    EXPECT_EQ(cursorState(dataSet), "1B");
    // The data set passes its text on to the record set.
    EXPECT_EQ(dataSet.Recordset()->Filter(), "L_ID > 2");

    // While filtered, a broken expression and an unknown field both raise at once, and the text
    // and the visible rows stay as they were.
    EXPECT_THROW(dataSet.SetFilter("L_ID >"), vcl::EDatabaseError);
    EXPECT_THROW(dataSet.SetFilter("nope = 1"), vcl::EDatabaseError);
    EXPECT_EQ(dataSet.Filter(), "L_ID > 2");
    EXPECT_EQ(ids(dataSet), "3,4,5");

    // Finds Beta and beta, as the filter compares texts without regard to case.
    dataSet.SetFilter("vc_name = 'BETA'");
    EXPECT_EQ(ids(dataSet), "2,3");

    // Switching off shows all rows again but keeps the text for the next time.
    dataSet.SetFiltered(false);
    EXPECT_EQ(ids(dataSet), "1,2,3,4,5");
    EXPECT_EQ(dataSet.Filter(), "vc_name = 'BETA'");

    // A refused text waits while unfiltered, and refuses to switch on.
    dataSet.SetFilter("L_ID >");
    EXPECT_THROW(dataSet.SetFiltered(true), vcl::EDatabaseError);
    EXPECT_FALSE(dataSet.Filtered());
    EXPECT_EQ(dataSet.RecordCount(), 5);
}

TEST(DataSetFilter, AFilteredDataSetFiltersEveryRecordSetItIsGiven) {
    TADODataSet dataSet;
    // Both settings are made before there is a record set, so they have to be applied when one is
    // installed.
    dataSet.SetFilter("L_ID <= 2");
    dataSet.SetFiltered(true);
    dataSet.SetRecordset(fundRows());
    EXPECT_EQ(ids(dataSet), "1,2");
    dataSet.SetRecordset(numberedRows(4));
    EXPECT_EQ(ids(dataSet), "1,2");

    // A record set the filter cannot apply to is installed, and the data set stays closed.
    dataSet.SetRecordset(fundRows());
    dataSet.SetFilter("vc_code = 'A02'");
    EXPECT_EQ(ids(dataSet), "2");
    // These rows have no vc_code, so the current filter cannot apply to them. The pointer is kept
    // to check that the set is installed all the same.
    const ado::RecordsetPtr numbers = numberedRows(3);
    EXPECT_THROW(dataSet.SetRecordset(numbers), vcl::EDatabaseError);
    EXPECT_FALSE(dataSet.Active());
    EXPECT_EQ(dataSet.Recordset(), numbers);
    // The filter has to go off first, or opening would meet the same unknown field again.
    dataSet.SetFiltered(false);
    dataSet.Open();
    EXPECT_EQ(ids(dataSet), "1,2,3");
}

// --- sort ---

TEST(DataSetSort, SortingReordersAndKeepsTheCursorOnItsRow) {
    TADODataSet dataSet;
    EXPECT_EQ(dataSet.Sort(), "");
    // Without a record set there is nothing to sort, so setting an order raises, while reading it
    // gives an empty text.
    EXPECT_THROW(dataSet.SetSort("L_ID"), vcl::EDatabaseError);
    dataSet.SetRecordset(fundRows());
    dataSet.SetRecNo(2);

    // The amounts run 1234567.891, 1.5, 0, -1234.123456789 and then Null, which comes last here.
    // The row with L_ID 2 is therefore fourth, and the cursor goes there with it.
    dataSet.SetSort("en_je DESC");
    EXPECT_EQ(dataSet.Sort(), dataSet.Recordset()->Sort());
    // Checked before ids() is called, since ids() walks the cursor and leaves it on the first row.
    EXPECT_EQ(currentId(dataSet), 2);
    EXPECT_EQ(dataSet.RecNo(), 4);
    EXPECT_EQ(ids(dataSet), "5,1,3,2,4");

    // A refused sort leaves the earlier order in place.
    EXPECT_THROW(dataSet.SetSort("nope"), vcl::EDatabaseError);
    EXPECT_EQ(ids(dataSet), "5,1,3,2,4");

    dataSet.SetSort("");
    EXPECT_EQ(ids(dataSet), "1,2,3,4,5");
}

// --- deleting ---

struct DeleteCase {
    std::string name;
    int rows;
    // The row to delete, counted from 1; it equals the row's L_ID, as numberedRows numbers them
    // alike.
    int recNo;
    QString remaining;
    QString cursor; // cursorState afterwards
    int currentId;  // 0: none
};

class DataSetDelete : public testing::TestWithParam<DeleteCase> {};

TEST_P(DataSetDelete, TheCursorLandsOnTheRowThatTookThePlaceOrTheNewLast) {
    const DeleteCase& row = GetParam();
    TADODataSet dataSet;
    const ado::RecordsetPtr rows = numberedRows(row.rows);
    dataSet.SetRecordset(rows);
    dataSet.SetRecNo(row.recNo);
    dataSet.Delete();
    // The cursor checks must come before ids(), which moves the cursor to the first row.
    EXPECT_EQ(cursorState(dataSet), row.cursor);
    if (row.currentId > 0) {
        // Skipped when no row is left, because there is no current row to read the key from.
        EXPECT_EQ(currentId(dataSet), row.currentId);
    }
    // Counted through a clone, so the row must be gone from the shared rows and not just from the
    // data set's view.
    EXPECT_EQ(rows->Clone()->RecordCount(), row.rows - 1) << "gone from the storage";
    EXPECT_EQ(ids(dataSet), row.remaining);
}

// Deleting row 5 of 10 leaves RecNo at 5, now holding L_ID 6. Deleting the last of three falls
// back to RecNo 2. Neither end flag is set while rows remain, not even on the first or last row;
// only the emptied set shows both.
INSTANTIATE_TEST_SUITE_P(Table, DataSetDelete,
                         testing::Values(DeleteCase{"Middle", 10, 5, "1,2,3,4,6,7,8,9,10", "5", 6},
                                         DeleteCase{"First", 3, 1, "2,3", "1", 2},
                                         DeleteCase{"Last", 3, 3, "1,2", "2", 2},
                                         DeleteCase{"OnlyRow", 1, 1, "", "-1BE", 0}),
                         qztest::ParamName());

// Covers a closed data set, an open one without rows, and a read-only clone, whose two rows must
// both survive the refused call.
TEST(DataSetDeleteErrors, NothingToDeleteRaises) {
    TADODataSet dataSet;
    EXPECT_THROW(dataSet.Delete(), vcl::EDatabaseError);
    dataSet.SetRecordset(numberedRows(0));
    EXPECT_THROW(dataSet.Delete(), vcl::EDatabaseError);
    dataSet.SetRecordset(numberedRows(2)->Clone(ado::adLockReadOnly));
    EXPECT_THROW(dataSet.Delete(), vcl::EDatabaseError);
    EXPECT_EQ(dataSet.RecordCount(), 2);
}

// The find walk: from the last row back to the first, deleting the rows that fail, moving to
// the prior row past those that pass, with the controls disabled throughout.
struct WalkCase {
    std::string name;
    // Gets the L_ID and says whether the row stays. It may be asked about the same row more than
    // once, so its answer must depend on the key alone.
    std::function<bool(int)> keep;
    QString remaining;
};

class DataSetDeleteWalk : public testing::TestWithParam<WalkCase> {};

// In KeepEven, 7 is deleted and the cursor falls back to 6; 6 is kept, and Prior leads to 5.
// Deleting 5 puts 6 under the cursor again, so it is tested a second time before the walk reaches
// 4. At the end 1 is deleted, 2 takes its place without Bof, and one more Prior sets Bof and ends
// the loop.
TEST_P(DataSetDeleteWalk, LeavesExactlyTheKeptRowsAndTheCursorOnTheFirst) {
    const WalkCase& row = GetParam();
    TADODataSet dataSet;
    dataSet.SetRecordset(numberedRows(7));
    dataSet.Last();
    int notifications = 0;
    // Connected after Last, so only the walk is counted; both signals add to one counter.
    QObject::connect(&dataSet, &vcl::TDataSet::dataSetChanged, [&] { ++notifications; });
    QObject::connect(&dataSet, &vcl::TDataSet::currentRecordChanged, [&] { ++notifications; });

    dataSet.DisableControls();
    int steps = 0;
    // Delete sets Bof only when it empties the set; otherwise the loop ends by a Prior on the
    // first row. The limit of 100 keeps a missing Bof from looping forever; the longest walk in
    // the table, KeepOnlyTheLast, takes 13 steps.
    while (!dataSet.Bof() && ++steps < 100) {
        if (row.keep(currentId(dataSet)))
            dataSet.Prior();
        else
            dataSet.Delete();
    }
    // Must come before the count is checked: the whole walk is announced by a single signal,
    // whether it deleted rows or only moved.
    dataSet.EnableControls();

    EXPECT_EQ(notifications, 1);
    EXPECT_TRUE(dataSet.Bof());
    EXPECT_EQ(dataSet.RecNo(), row.remaining.isEmpty() ? -1 : 1);
    EXPECT_EQ(ids(dataSet), row.remaining);
}

// KeepAll never deletes and KeepNone never calls Prior, so each way of reaching Bof is also tried
// alone. KeepOnlyTheLast returns to row 7 after every deletion, as each gap is filled by that row.
INSTANTIATE_TEST_SUITE_P(
    Table, DataSetDeleteWalk,
    testing::Values(WalkCase{"KeepEven", [](int id) { return id % 2 == 0; }, "2,4,6"},
                    WalkCase{"KeepOdd", [](int id) { return id % 2 == 1; }, "1,3,5,7"},
                    WalkCase{"KeepAll", [](int) { return true; }, "1,2,3,4,5,6,7"},
                    WalkCase{"KeepNone", [](int) { return false; }, ""},
                    WalkCase{"KeepOnlyTheFirst", [](int id) { return id == 1; }, "1"},
                    WalkCase{"KeepOnlyTheLast", [](int id) { return id == 7; }, "7"}),
    qztest::ParamName());

} // namespace
