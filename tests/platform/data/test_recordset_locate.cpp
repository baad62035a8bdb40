/*
 * Checks that Locate and LocatePosition answer with the first matching row in the record set's own
 * order, that is after its sort, filter and deletions, and wherever the cursor stood before. The
 * first part asks the fund records for keys of many types and looks at misses, clones and refused
 * requests. The second part takes a record set and a clone over one storage, changes them, and
 * compares each look-up with a plain walk over the rows. Many of the changes look up a key first,
 * so that a map exists which the change could leave stale.
 */
#include "ParamName.h"
#include "QtPrinters.h"
#include "test_recordset_fixture.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <span>
#include <string>

using namespace recordset_test;

namespace {

// `fields` and `key` pair up by index. The fixture's L_ID values run from 1 to 7, which leaves 0
// free to mean that nothing matches.
struct LocateCase {
    std::string name;
    QList<int> fields;
    QVariantList key;
    bool caseInsensitive;
    qlonglong expectedId; // 0: not found

    friend void PrintTo(const LocateCase& c, std::ostream* out) { *out << c.name; }
};

class LocateTest : public ::testing::TestWithParam<LocateCase> {};

TEST_P(LocateTest, FindsTheFirstMatchingRow) {
    const LocateCase& c = GetParam();
    ado::RecordsetPtr records = makeFundRecords();
    // Starting on row 2 tests two things: 0.0123 is held by rows 1 and 7 and must give 1, so the
    // search may not begin at the cursor, and a miss must leave the cursor on row 2.
    records->SetAbsolutePosition(2);
    const bool found = records->Locate(c.fields, c.key, c.caseInsensitive);
    EXPECT_EQ(found, c.expectedId != 0);
    EXPECT_EQ(records->Value(L_ID), QVariant(found ? c.expectedId : 2LL));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keys, LocateTest, ::testing::Values(
    LocateCase{"Integer",                  {L_ID}, {4}, false, 4},
    LocateCase{"IntegerFromLongLong",      {L_ID}, {qlonglong(4)}, false, 4},
    LocateCase{"BeyondTheFieldsRange",     {L_ID}, {qlonglong(4) + (qlonglong(1) << 32)}, false, 0},
    LocateCase{"IntegerFromDouble",        {L_ID}, {4.0}, false, 4},
    LocateCase{"IntegerFromText",          {L_ID}, {QStringLiteral("4")}, false, 4},
    LocateCase{"FractionMatchesNoInteger", {L_ID}, {4.5}, false, 0},
    LocateCase{"TextThatIsNoNumber",       {L_ID}, {QStringLiteral("four")}, false, 0},
    LocateCase{"DecimalFromInteger",       {EN_DWSQJE}, {100}, false, 5},
    LocateCase{"FirstOfEqualKeys",         {EN_DWSQJE}, {0.0123}, false, 1},
    LocateCase{"TwoFields",                {L_ZTBH, VC_FUNDCODE}, {2, QStringLiteral("000004")}, false, 4},
    LocateCase{"TwoFieldsOneDiffers",      {L_ZTBH, VC_FUNDCODE}, {1, QStringLiteral("000004")}, false, 0},
    LocateCase{"TextIsExact",              {VC_FUNDNAME}, {QStringLiteral("o'brien fund")}, false, 0},
    LocateCase{"TextIgnoringCase",         {VC_FUNDNAME}, {QStringLiteral("o'brien FUND")}, true, 4},
    LocateCase{"TwoFieldsIgnoringCase",    {VC_FUNDCODE, L_XGBZ}, {QStringLiteral("cz0005"), 4}, true, 5},
    LocateCase{"NullEqualsNull",           {VC_FUNDNAME}, {QVariant()}, false, 7},
    LocateCase{"NullAmongOtherFields",     {L_ZTBH, D_DJRQ}, {2, QVariant()}, true, 4},
    LocateCase{"DateFromText",             {D_DJRQ}, {QStringLiteral("2024-02-28T10:30:00")}, false, 5},
    LocateCase{"DateFromQDate",            {D_DJRQ, L_ZTBH}, {QDate(2024, 3, 1), 3}, false, 6},
    LocateCase{"EmptyTextIsNotNull",       {VC_LLR}, {QString()}, false, 6},
    // 64-bit integers and decimals, exactly.
    LocateCase{"BigIntTwoPow53PlusOne",    {L_BIG}, {qlonglong(9007199254740993)}, false, 2},
    LocateCase{"BigIntTwoPow53FromDouble", {L_BIG}, {9007199254740992.0}, false, 1},
    LocateCase{"BigIntFromItsText",        {L_BIG}, {QStringLiteral("9007199254740993")}, false, 2},
    LocateCase{"BigIntTwoPow63IsNoValue",  {L_BIG}, {qulonglong(1) << 63}, false, 0},
    LocateCase{"BigIntLargest",            {L_BIG}, {std::numeric_limits<qlonglong>::max()}, false, 3},
    LocateCase{"UnsignedLargest",          {L_U8}, {std::numeric_limits<qulonglong>::max()}, false, 2},
    LocateCase{"UnsignedFromItsText",      {L_U8}, {QStringLiteral("9223372036854775809")}, false, 7},
    LocateCase{"UnsignedFromLongLong",     {L_U8}, {qlonglong(1)}, false, 5},
    LocateCase{"UnsignedIsNeverNegative",  {L_U8}, {qlonglong(-1)}, false, 0},
    LocateCase{"Numeric19Digits",          {EN_EXACT}, {exact("1234567890.123456788")}, false, 2},
    LocateCase{"NumericEqualWithZeros",    {EN_EXACT}, {QStringLiteral("19.50")}, false, 6},
    LocateCase{"NumericFromDouble",        {EN_EXACT}, {19.5}, false, 6}),
    qztest::ParamName());
// clang-format on

TEST(LocateBehaviour, AnswersTheFirstRowInThisRecordSetsOrderAndFilter) {
    // L_XGBZ is 1 in rows 1, 4, 6 and 7, so the same key gives another row when the order changes:
    // 1 in storage order, 7 when L_ID descends.
    ado::RecordsetPtr records = makeFundRecords();
    const QList<int> flag{L_XGBZ};
    ASSERT_TRUE(records->Locate(flag, {1}, false));
    EXPECT_EQ(records->Value(L_ID), QVariant(1LL));

    records->SetSort(QStringLiteral("L_ID DESC"));
    ASSERT_TRUE(records->Locate(flag, {1}, false));
    EXPECT_EQ(records->Value(L_ID), QVariant(7LL));

    records->SetFilter(QStringLiteral("L_ZTBH = 2"));
    ASSERT_TRUE(records->Locate(flag, {1}, false));
    EXPECT_EQ(records->Value(L_ID), QVariant(4LL));
    EXPECT_FALSE(records->Locate({L_ID}, {1}, false)) << "row 1 is filtered out";
}

TEST(LocateBehaviour, SkipsDeletedRowsAndSeesAppendedOnes) {
    ado::RecordsetPtr records = makeFundRecords();
    ado::RecordsetPtr clone = records->Clone();
    const QList<int> key{L_ZTBH, VC_LLR};
    // Rows 1 and 7 hold this key, so deleting row 1 through the clone has to turn the other record
    // set's answer to row 7.
    ASSERT_TRUE(clone->Locate(key, {1, QStringLiteral("5")}, true)); // builds the shared index
    EXPECT_EQ(clone->Value(L_ID), QVariant(1LL));
    clone->Delete();

    ASSERT_TRUE(records->Locate(key, {1, QStringLiteral("5")}, true));
    EXPECT_EQ(records->Value(L_ID), QVariant(7LL));
    records->SetAbsolutePosition(3);
    EXPECT_FALSE(records->Locate({L_ID}, {1}, false));
    EXPECT_EQ(records->AbsolutePosition(), 3);

    records->AppendRow({8, 4, QVariant(), "000008", "新", 1, 1, "9", 1});
    ASSERT_TRUE(clone->Locate(key, {4, QStringLiteral("9")}, true));
    EXPECT_EQ(clone->Value(L_ID), QVariant(8LL));
    ASSERT_TRUE(records->Locate({L_ID}, {8}, false)); // by the fields of an earlier look-up
    EXPECT_EQ(records->Value(L_ZTBH), QVariant(4LL));
}

// The three refusals are an empty key, two fields with one value, and a field number past the
// twelve columns; each is an ado::Error and not a plain miss.
TEST(LocateBehaviour, RefusesMalformedRequests) {
    ado::RecordsetPtr records = makeFundRecords();
    EXPECT_THROW(records->Locate({}, {}, false), ado::Error);
    EXPECT_THROW(records->Locate({L_ID, L_ZTBH}, {1}, false), ado::Error);
    EXPECT_THROW(records->Locate({42}, {1}, false), ado::Error);
}

// Integer keys are indexed by value when they are dense and hashed when they are sparse; both
// must find every key, Null and duplicates included, and nothing else.
TEST(LocateBehaviour, DenseAndSparseIntegerKeys) {
    for (const qlonglong step : {1LL, 1000000007LL}) {
        ado::FieldInfo key;
        key.name = QStringLiteral("k");
        // The key has to be 64 bits wide: with the larger step, 7 * step is 7,000,000,049, past
        // the range of a 32-bit integer.
        key.type = ado::adBigInt;
        ado::RecordsetPtr records = ado::Recordset::Create({key});
        const std::vector<QVariant> values{-5 * step, QVariant(), 0, 7 * step, 3 * step, 7 * step};
        for (const QVariant& value : values)
            records->AppendRow({value});
        for (size_t i = 0; i < values.size(); ++i) {
            ASSERT_TRUE(records->Locate({0}, {values[i]}, false)) << step << " " << i;
            // A duplicate must give its first holder: 7 * step sits at indexes 3 and 5, so for i =
            // 5 the expected position is 4. Null is found the same way, at position 2.
            const size_t first =
                size_t(std::find(values.begin(), values.end(), values[i]) - values.begin());
            EXPECT_EQ(records->AbsolutePosition(), int(first) + 1) << step << " " << i;
        }
        EXPECT_FALSE(records->Locate({0}, {8 * step}, false)) << step;
        EXPECT_FALSE(records->Locate({0}, {-6 * step}, false)) << step;
    }
}

// Many keys over a larger storage: every row is found by its own key, in both case modes.
TEST(LocateBehaviour, FindsEveryRowOfALargerSet) {
    ado::FieldInfo code, seq;
    code.name = QStringLiteral("code");
    seq.name = QStringLiteral("seq");
    seq.type = ado::adInteger;
    ado::RecordsetPtr records = ado::Recordset::Create({code, seq});
    // Each code occurs three times, with seq 0, 1 and 2, so only both fields together name a row:
    // row index 1507 holds "Code-507" and 1.
    for (int i = 0; i < 3000; ++i)
        records->AppendRow({QStringLiteral("Code-%1").arg(i % 1000), i / 1000});
    for (int i = 0; i < 3000; i += 7) {
        // The stored codes begin with a capital, so this key must miss when case counts and hit
        // when it does not.
        const QVariantList key{QStringLiteral("code-%1").arg(i % 1000), i / 1000};
        ASSERT_FALSE(records->Locate({0, 1}, key, false)) << i;
        ASSERT_TRUE(records->Locate({0, 1}, key, true)) << i;
        ASSERT_EQ(records->AbsolutePosition(), i + 1);
    }
}

} // namespace

// ---- look-ups by a record key while the order and the rows change ----
//
// A sorted, filtered or thinned record set answers look-ups by a dense integer key from a map
// of its order's slots; each row below changes the record sets in some way and then checks
// every key (and some that no row holds) against a walk over the rows in the record set's
// order, for both record sets, by both dense keys and with both integer variant types.

namespace {

enum KeyedField { K_ID, K_GROUP, K_NAME };

struct KeyedRecords {
    ado::RecordsetPtr records;
    ado::RecordsetPtr clone; // over the same storage
};

KeyedRecords makeKeyedRecords() {
    ado::FieldInfo id, group, name;
    id.name = QStringLiteral("id");
    id.type = ado::adInteger;
    group.name = QStringLiteral("grp");
    group.type = ado::adInteger;
    name.name = QStringLiteral("name");
    KeyedRecords made;
    made.records = ado::Recordset::Create({id, group, name});
    // Ids 0..39 with 5, 17 and 30 held twice and 12 never; groups 0..4; names in another order.
    for (int row = 0; row < 43; ++row) {
        // Rows 40, 41 and 42 repeat the ids 5, 17 and 30. The row whose id is Null still has group
        // 12 % 5 = 2.
        const int value = row < 40 ? row : (row == 40 ? 5 : row == 41 ? 17 : 30);
        // 17 and 43 have no common factor, so the 43 names are all different, and the two-digit
        // padding makes text order follow the number. The second holder of each repeated id sorts
        // first: id 5 is n42 in row 5 but n35 in row 40, so the sorted answer differs from the
        // storage one.
        made.records->AppendRow(
            {value == 12 ? QVariant() : QVariant(value), value % 5,
             QStringLiteral("n%1").arg((row * 17) % 43, 2, 10, QLatin1Char('0'))});
    }
    made.clone = made.records->Clone();
    return made;
}

// The first position of `records`' order whose `field` is `value`; 0 when none is.
int walkedPosition(ado::Recordset& records, int field, qlonglong value) {
    for (int position = 1; position <= records.RecordCount(); ++position) {
        if (records.ValueAt(position, field) == QVariant(value))
            return position;
    }
    return 0;
}

void expectEveryKeyFound(ado::Recordset& records, const std::string& which) {
    for (const int field : {K_ID, K_GROUP}) {
        // The range goes past both ends of the ids 0 to 39 and takes in the 50 and 60 that some
        // changes add, as well as the unheld 12.
        for (qlonglong value = -2; value <= 62; ++value) {
            const int expected = walkedPosition(records, field, value);
            const QVariant asInt = int(value);
            const QVariant asLongLong = value;
            EXPECT_EQ(records.LocatePosition({field}, std::span(&asInt, 1), false), expected)
                << which << " field " << field << " value " << value;
            EXPECT_EQ(records.LocatePosition({field}, std::span(&asLongLong, 1), false), expected)
                << which << " field " << field << " value " << value << " (long long)";
            if (expected > 0) {
                // A look-up that finds a row must also have made it current.
                EXPECT_EQ(records.Value(field), QVariant(value)) << which;
            }
        }
    }
}

// The first row of `records` whose `field` is `value`, made current.
void goTo(ado::Recordset& records, int field, int value) {
    ASSERT_TRUE(records.Locate({field}, {value}, false)) << value;
}

struct ChangeCase {
    std::string name;
    std::function<void(KeyedRecords&)> change;

    friend void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }
};

class LocateAfterChangeTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(LocateAfterChangeTest, FindsTheFirstShownRowOfEveryKey) {
    KeyedRecords keyed = makeKeyedRecords();
    GetParam().change(keyed);
    expectEveryKeyFound(*keyed.records, "record set");
    expectEveryKeyFound(*keyed.clone, "clone");
    // Once more, now that every map the look-ups built is there.
    expectEveryKeyFound(*keyed.records, "record set, again");
}

void sortByName(KeyedRecords& keyed) {
    // Under this sort id 5 is first found at position 36 (n35), against position 6 in storage
    // order, so a map left over from either order gives a wrong answer for it.
    keyed.records->SetSort(QStringLiteral("name"));
    goTo(*keyed.records, K_ID, 3); // builds the sorted order's map
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Changes, LocateAfterChangeTest, ::testing::Values(
    ChangeCase{"Sorted", sortByName},
    ChangeCase{"SortedDescendingByTheKey", [](KeyedRecords& keyed) {
        keyed.records->SetSort(QStringLiteral("id DESC"));
    }},
    ChangeCase{"Resorted", [](KeyedRecords& keyed) {
        sortByName(keyed);
        // Reversing the order turns the choice between equal ids round: id 5 is now first met as
        // n42.
        keyed.records->SetSort(QStringLiteral("name DESC"));
    }},
    ChangeCase{"SortTakenAway", [](KeyedRecords& keyed) {
        sortByName(keyed);
        keyed.records->SetSort(QString());
    }},
    ChangeCase{"Filtered", [](KeyedRecords& keyed) {
        // Rows that the filter hides must be missed altogether: id 3 is n08 and has to give 0.
        keyed.records->SetFilter(QStringLiteral("name > 'n20'"));
        goTo(*keyed.records, K_ID, 2); // named n34
    }},
    ChangeCase{"FilteredAndSorted", [](KeyedRecords& keyed) {
        // Group 2 takes both rows of id 17 with it, so that id has to be missed here and still be
        // found through the clone.
        keyed.records->SetFilter(QStringLiteral("grp <> 2"));
        sortByName(keyed);
    }},
    ChangeCase{"FirstOfEqualKeysDeleted", [](KeyedRecords& keyed) {
        sortByName(keyed);
        // For each id the row deleted is the one that sorts first; the look-up must go on to the
        // other, for id 5 from n35 to n42.
        for (const int value : {5, 17, 30}) {
            goTo(*keyed.records, K_ID, value);
            keyed.records->Delete();
        }
    }},
    ChangeCase{"DeletedThroughACloneOfTheSameSort", [](KeyedRecords& keyed) {
        sortByName(keyed);
        // The clone given the same sort shares the order and its map.
        keyed.clone->SetSort(QStringLiteral("name"));
        for (const int value : {3, 5, 30, 39}) {
            goTo(*keyed.clone, K_ID, value);
            keyed.clone->Delete();
        }
    }},
    ChangeCase{"DeletedThroughAnUnsortedClone", [](KeyedRecords& keyed) {
        sortByName(keyed);
        // The clone is in storage order, so for 5 and 17 it deletes the row that comes later by
        // name. The sorted answer keeps its row and only its position moves: id 5 goes from 36 to
        // 33, as n00, n13 and n31 are gone from before it.
        for (const int value : {0, 5, 17, 21}) {
            goTo(*keyed.clone, K_ID, value);
            keyed.clone->Delete();
        }
    }},
    ChangeCase{"ThinnedThenOrderMadeAgain", [](KeyedRecords& keyed) {
        for (const int value : {1, 5, 8}) {
            goTo(*keyed.records, K_ID, value);
            keyed.records->Delete();
        }
        // Made after deletions, the order is not the storage's own any more.
        keyed.records->SetFilter(QStringLiteral("grp >= 0"));
        // The filter just set lets through all the groups, 0 to 4, so it hides nothing and only
        // has the order made again, now over the thinned rows.
        goTo(*keyed.records, K_ID, 3);
        keyed.records->SetFilter(QString());
    }},
    ChangeCase{"FilteredThenAppended", [](KeyedRecords& keyed) {
        keyed.records->SetFilter(QStringLiteral("grp <> 2"));
        sortByName(keyed);
        keyed.records->AppendRow({50, 1, QStringLiteral("a first")}); // beyond the old keys
        // Group 0 passes the filter while both older 17s, in group 2, do not, so the sorted set
        // must give this row and the unfiltered clone the one at position 18.
        keyed.records->AppendRow({17, 0, QStringLiteral("a second")}); // sorts before the 17s
        // Comes in through the clone, which has neither filter nor sort, and must still reach the
        // other set's order.
        keyed.clone->AppendRow({12, 3, QStringLiteral("z last")});     // the missing key
    }},
    ChangeCase{"KeyEdited", [](KeyedRecords& keyed) {
        sortByName(keyed);
        goTo(*keyed.records, K_ID, 9);
        // 60 lies beyond the largest id, 39, and 9 is then held by no row.
        keyed.records->SetValue(K_ID, 60);
        goTo(*keyed.records, K_ID, 10);
        keyed.records->SetValue(K_ID, 17); // one more 17
        goTo(*keyed.records, K_ID, 11);
        keyed.records->SetValue(K_ID, QVariant()); // no key at all
    }},
    ChangeCase{"KeyEditedThroughTheClone", [](KeyedRecords& keyed) {
        sortByName(keyed);
        goTo(*keyed.clone, K_ID, 20);
        keyed.clone->SetValue(K_ID, 12);
        goTo(*keyed.clone, K_GROUP, 4);
        // Group 4 has other rows for the look-up to move on to, and 9 is a new group.
        keyed.clone->SetValue(K_GROUP, 9);
    }},
    ChangeCase{"TwoKeysInTurnOnASharedOrder", [](KeyedRecords& keyed) {
        sortByName(keyed);
        keyed.clone->SetSort(QStringLiteral("name"));
        // Each look-up by the other key finds its map serving the first one.
        for (int value = 0; value < 40; ++value) {
            // The results are not needed; the loop is there for the maps that its look-ups make.
            const QVariant key(value);
            keyed.records->LocatePosition({K_ID}, std::span(&key, 1), false);
            keyed.clone->LocatePosition({K_GROUP}, std::span(&key, 1), false);
        }
        goTo(*keyed.clone, K_ID, 7);
        keyed.clone->Delete();
    }}),
    qztest::ParamName());
// clang-format on

} // namespace
