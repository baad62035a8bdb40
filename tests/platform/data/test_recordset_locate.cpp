/*
 * Looks rows up by key with Locate and checks both the answer and where the cursor ends. A table
 * covers key types, Nulls, case and exact 64-bit and decimal values on the shared fixture; single
 * tests cover sort and filter, changes made through a clone, malformed calls, and how integer keys
 * of different density and larger sets are searched. Throughout, a hit must move the cursor to the
 * first match in the record set's current view, and the table and the clone test also check that a
 * miss leaves it where it was.
 */
#include "ParamName.h"
#include "QtPrinters.h"
#include "test_recordset_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>

using namespace recordset_test;

namespace {

struct LocateCase {
    std::string name;
    // Column indexes, paired by position with the values in key.
    QList<int> fields;
    // A value needn't have its field's type, but it must be equal after conversion: 4.0 and "4"
    // find the integer 4, while 4.5 finds nothing. Nor may it be cut to fit: 4 + 2^32 would become
    // 4 in 32 bits, yet must not find row 4.
    QVariantList key;
    bool caseInsensitive;
    // The fixture's ids start at 1, so 0 can't be confused with a row.
    qlonglong expectedId; // 0: not found

    friend void PrintTo(const LocateCase& c, std::ostream* out) { *out << c.name; }
};

class LocateTest : public ::testing::TestWithParam<LocateCase> {};

TEST_P(LocateTest, FindsTheFirstMatchingRow) {
    const LocateCase& c = GetParam();
    ado::RecordsetPtr records = makeFundRecords();
    // Starting on row 2 serves both outcomes. After a miss the cursor must still be there, and
    // after a hit it shows that the search doesn't start at the cursor: 0.0123 is held by rows 1
    // and 7, and row 1 is expected.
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
    // The same key gives three answers as the view changes. Rows 1, 4, 6 and 7 have l_xgbz 1, so
    // storage order finds 1 and descending order finds 7. The filter then leaves rows 4 and 3, of
    // which 4 matches.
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
    // Rows 1 and 7 both have L_ZTBH 1 and vc_llr "5", so once row 1 is deleted the same key must
    // move on to row 7.
    const QList<int> key{L_ZTBH, VC_LLR};
    ASSERT_TRUE(clone->Locate(key, {1, QStringLiteral("5")}, true)); // builds the shared index
    EXPECT_EQ(clone->Value(L_ID), QVariant(1LL));
    clone->Delete();

    ASSERT_TRUE(records->Locate(key, {1, QStringLiteral("5")}, true));
    EXPECT_EQ(records->Value(L_ID), QVariant(7LL));
    // Puts the cursor on a known row so that the failed search for the deleted id can be seen not
    // to move it.
    records->SetAbsolutePosition(3);
    EXPECT_FALSE(records->Locate({L_ID}, {1}, false));
    EXPECT_EQ(records->AbsolutePosition(), 3);

    // Appended through one record set and looked up through the other, after both have searched by
    // these fields. An index that wasn't kept up to date would miss the row.
    records->AppendRow({8, 4, QVariant(), "000008", "新", 1, 1, "9", 1});
    ASSERT_TRUE(clone->Locate(key, {4, QStringLiteral("9")}, true));
    EXPECT_EQ(clone->Value(L_ID), QVariant(8LL));
    ASSERT_TRUE(records->Locate({L_ID}, {8}, false)); // by the fields of an earlier look-up
    EXPECT_EQ(records->Value(L_ZTBH), QVariant(4LL));
}

// Three refusals, each an error and not a plain "not found": no fields at all, two fields with one
// value, and a column index beyond the fixture's twelve fields.
TEST(LocateBehaviour, RefusesMalformedRequests) {
    ado::RecordsetPtr records = makeFundRecords();
    EXPECT_THROW(records->Locate({}, {}, false), ado::Error);
    EXPECT_THROW(records->Locate({L_ID, L_ZTBH}, {1}, false), ado::Error);
    EXPECT_THROW(records->Locate({42}, {1}, false), ado::Error);
}

// Integer keys are indexed by value when they are dense and hashed when they are sparse; both
// must find every key, Null and duplicates included, and nothing else.
TEST(LocateBehaviour, DenseAndSparseIntegerKeys) {
    // With step 1 the keys lie between -5 and 7. With the large step they run from -5000000035 to
    // 7000000049, which also takes them outside 32 bits.
    for (const qlonglong step : {1LL, 1000000007LL}) {
        ado::FieldInfo key;
        key.name = QStringLiteral("k");
        key.type = ado::adBigInt;
        ado::RecordsetPtr records = ado::Recordset::Create({key});
        const std::vector<QVariant> values{-5 * step, QVariant(), 0, 7 * step, 3 * step, 7 * step};
        for (const QVariant& value : values)
            records->AppendRow({value});
        for (size_t i = 0; i < values.size(); ++i) {
            ASSERT_TRUE(records->Locate({0}, {values[i]}, false)) << step << " " << i;
            // The first equal value gives the expected row, so the second 7 * step, at index 5,
            // must lead to index 3, that is position 4.
            const size_t first =
                size_t(std::find(values.begin(), values.end(), values[i]) - values.begin());
            EXPECT_EQ(records->AbsolutePosition(), int(first) + 1) << step << " " << i;
        }
        // One step beyond the largest key and, on the next line, one below the smallest: a lookup
        // by value has to check both ends of its range.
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
    // The code repeats after 1000 rows and seq counts the rounds, so neither field is unique but
    // the pair is. Row 1008 holds "Code-8" and 1, and must be found at position 1009.
    for (int i = 0; i < 3000; ++i)
        records->AppendRow({QStringLiteral("Code-%1").arg(i % 1000), i / 1000});
    for (int i = 0; i < 3000; i += 7) {
        const QVariantList key{QStringLiteral("code-%1").arg(i % 1000), i / 1000};
        // The key is written with a small c, so the exact search has to fail before the one
        // ignoring case succeeds. Running both on the same fields also shows that the two modes
        // don't share results.
        ASSERT_FALSE(records->Locate({0, 1}, key, false)) << i;
        ASSERT_TRUE(records->Locate({0, 1}, key, true)) << i;
        ASSERT_EQ(records->AbsolutePosition(), i + 1);
    }
}

} // namespace
