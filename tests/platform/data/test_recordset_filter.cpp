/*
 * Sets filter texts on record sets and checks which rows survive, in what order and with what
 * cursor. The first table pairs accepted texts with the L_ID values they must leave; the second
 * pairs malformed texts with the position and reason the error must carry. Both run against a new
 * fixture record set per case, so cases don't influence one another. The single tests after them
 * cover nesting depth, cursor placement, rows deleted through a clone, boolean and time fields,
 * and underscores in patterns. Rows are mostly read through ids(), which moves the cursor to EOF,
 * so cursor checks have to come before it.
 */
#include "ParamName.h"
#include "QtPrinters.h"
#include "test_recordset_fixture.h"

#include <QTime>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

using namespace recordset_test;

namespace {

// One accepted filter and the rows it must keep. The fixture numbers its rows 1 to 7 in storage
// order, so an id is also the row's place in the fixture. An empty list means that the text parses
// but matches nothing, which differs from a text that is refused.
struct FilterCase {
    std::string name;
    const char* filter;
    std::vector<qlonglong> ids;

    // GoogleTest finds this overload by argument-dependent lookup and uses it to show the
    // parameter, so a failing case is reported by its name instead of a dump of the struct's
    // bytes.
    friend void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.name; }
};

class FilterTest : public ::testing::TestWithParam<FilterCase> {};

// Applies the filter to a full set and compares the surviving ids in order. For "EN_DWSQJE <>
// 1.5", row 2 holds 1.5 and row 3 holds Null, so both drop out and 1, 4, 5, 6, 7 remain. For
// "l_xgbz = 1 or l_xgbz = 2 and L_ZTBH = 2", the "and" is taken first: row 2 fails it because its
// L_ZTBH is 1, while rows 1, 4, 6 and 7 pass through the left side.
TEST_P(FilterTest, KeepsTheMatchingRowsInStorageOrder) {
    const FilterCase& c = GetParam();
    ado::RecordsetPtr records = makeFundRecords();
    // The texts hold Chinese characters as UTF-8 bytes; reading them as Latin-1 would turn them
    // into other characters and the like cases would match nothing.
    records->SetFilter(QString::fromUtf8(c.filter));
    EXPECT_EQ(ids(*records), c.ids);
    // The count must follow the filter, not the seven stored rows.
    EXPECT_EQ(records->RecordCount(), int(c.ids.size()));
    // The text comes back exactly as it was given, so the blank case must return its three spaces
    // even though it filters nothing.
    EXPECT_EQ(records->Filter(), QString::fromUtf8(c.filter));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Filters, FilterTest, ::testing::Values(
    // The filters the module sets.
    FilterCase{"PendingVersions",         "l_xgbz>1", {2, 3, 5}},
    FilterCase{"CurrentVersion",          "l_xgbz=1", {1, 4, 6, 7}},
    FilterCase{"SearchBoxEitherColumn",   "(vc_fundcode like '%成长%') or (vc_fundname like '%成长%')", {1, 3, 5, 6}},
    // Text.
    FilterCase{"DoubledQuote",            "vc_fundname = 'O''Brien Fund'", {4}},
    FilterCase{"TextIgnoresCase",         "VC_FUNDNAME = 'o''brien FUND'", {4}},
    FilterCase{"TextOrdersIgnoringCase",  "vc_fundname < 'h'", {5}},
    FilterCase{"NumberLiteralIsText",     "vc_llr = 5", {1, 4, 7}},
    FilterCase{"LeadingZerosMatter",      "vc_llr = 05", {}},
    FilterCase{"EmptyTextIsNotNull",      "vc_llr = ''", {6}},
    FilterCase{"BracketedName",           "[vc_fundcode] = '000001'", {1}},
    // like.
    FilterCase{"LikeStartsWith",          "vc_fundname like '成长%'", {3}},
    FilterCase{"LikeEndsWith",            "vc_fundname like '%成长'", {5}},
    FilterCase{"UnderscoreIsNoWildcard",  "vc_fundcode like '00000_'", {}},
    FilterCase{"LikeStarIgnoringCase",    "vc_fundcode like 'cz*'", {5, 6}},
    FilterCase{"LikeWildcardInTheMiddle", "vc_fundname like 'o%fund'", {4}},
    FilterCase{"UnderscoreAmidWideIsNoWildcard", "vc_fundcode like 'CZ_长06'", {}},
    FilterCase{"UnderscoreAmidWildcards", "vc_fundcode like '%0_0%'", {}},
    FilterCase{"LikeEverything",          "vc_fundname like '%'", {1, 2, 3, 4, 5, 6}},
    // Null.
    FilterCase{"EqualsNull",              "vc_fundname = Null", {7}},
    FilterCase{"NotEqualsNull",           "vc_fundname <> NULL", {1, 2, 3, 4, 5, 6}},
    FilterCase{"NullFailsNotEqual",       "EN_DWSQJE <> 1.5", {1, 4, 5, 6, 7}},
    FilterCase{"NullFailsLike",           "vc_llr like '%'", {1, 2, 4, 5, 6, 7}},
    // 64-bit integers, exactly: no double stands between the literal and the value.
    FilterCase{"BigIntTwoPow53PlusOne",   "L_BIG = 9007199254740993", {2}},
    FilterCase{"BigIntTwoPow53",          "L_BIG = 9007199254740992", {1}},
    FilterCase{"BigIntAboveTwoPow53",     "L_BIG > 9007199254740992", {2, 3}},
    FilterCase{"BigIntFractionBetween",   "L_BIG > 9007199254740992.5", {2, 3}},
    FilterCase{"BigIntTwoPow63IsNoValue", "L_BIG = 9223372036854775808", {}},
    FilterCase{"BigIntAllBelowTwoPow63",  "L_BIG < 9223372036854775808", {1, 2, 3, 4, 5, 6}},
    FilterCase{"BigIntLargest",           "L_BIG >= 9223372036854775807", {3}},
    FilterCase{"BigIntSmallest",          "L_BIG = -9223372036854775808", {4}},
    FilterCase{"BigIntBelowItsRange",     "L_BIG < -9223372036854775808", {}},
    FilterCase{"UnsignedLargest",         "L_U8 = 18446744073709551615", {2}},
    FilterCase{"UnsignedTwoPow63",        "L_U8 = 9223372036854775808", {1}},
    FilterCase{"UnsignedAboveLongLong",   "L_U8 > 9223372036854775807", {1, 2, 7}},
    FilterCase{"UnsignedAboveMinusOne",   "L_U8 > -1", {1, 2, 3, 4, 5, 7}},
    FilterCase{"UnsignedBeyondItsRange",  "L_U8 < 18446744073709551616", {1, 2, 3, 4, 5, 7}},
    // Decimals, exactly: 19 digits tell apart what a double cannot; zeros do not count.
    FilterCase{"Numeric19Digits",         "EN_EXACT = 1234567890.123456789", {1}},
    FilterCase{"Numeric19DigitsAbove",    "EN_EXACT > 1234567890.123456788", {1}},
    FilterCase{"NumericEqualWithZeros",   "EN_EXACT = 19.5", {6, 7}},
    FilterCase{"NumericSmallest",         "EN_EXACT < 0.000000002", {3, 5}},
    FilterCase{"NumericFromText",         "EN_EXACT = '19.50'", {6, 7}},
    // Numbers and decimals.
    FilterCase{"DecimalEquals",           "EN_DWSQJE = 0.0123", {1, 7}},
    FilterCase{"DecimalAtLeast",          "EN_DWSQJE >= 2.25", {4, 5}},
    FilterCase{"NegativeNumber",          "EN_DWSQJE < -1", {6}},
    FilterCase{"DecimalAgainstInteger",   "EN_DWSQJE = 100", {5}},
    FilterCase{"IntegerAgainstFraction",  "L_ID < 2.5", {1, 2}},
    FilterCase{"IntegerNeverEqualsFraction", "L_ID = 1.5", {}},
    FilterCase{"IntegerAtLeastFraction",  "L_ID >= 6.5", {7}},
    FilterCase{"IntegerAtMostFraction",   "L_ID <= 1.5", {1}},
    FilterCase{"IntegerAboveNegativeFraction", "L_ID > -0.5", {1, 2, 3, 4, 5, 6, 7}},
    FilterCase{"IntegerUnequalToFraction", "L_ID <> 1.5", {1, 2, 3, 4, 5, 6, 7}},
    FilterCase{"QuotedNumber",            "l_xgbz > '1'", {2, 3, 5}},
    FilterCase{"Exponent",                "EN_DWSQJE >= 1e2", {5}},
    FilterCase{"NotEqual",                "state <> 1", {2, 3, 5, 6}},
    FilterCase{"CurrencySign",            "EN_DWSQJE >= $2.25", {4, 5}},
    FilterCase{"NegativeCurrency",        "EN_DWSQJE < -$1", {6}},
    FilterCase{"CurrencySignOnInteger",   "L_ID = $7", {7}},
    // Dates.
    FilterCase{"QuotedDate",              "d_djrq = '2024-03-01'", {1, 6, 7}},
    FilterCase{"HashDateRange",           "d_djrq >= #2024-03-01# and d_djrq < #2024-04-01#", {1, 2, 6, 7}},
    FilterCase{"HashDateMonthFirst",      "d_djrq >= #3/1/2024# and d_djrq < #04/01/2024#", {1, 2, 6, 7}},
    FilterCase{"HashDateMonthFirstWithTime", "d_djrq = #2/28/2024 10:30:00#", {5}},
    FilterCase{"TimeOfDayCounts",         "d_djrq > '2024-02-28'", {1, 2, 3, 5, 6, 7}},
    FilterCase{"DateWithTime",            "d_djrq = '2024-02-28 10:30:00'", {5}},
    // and / or.
    FilterCase{"AndBindsTighterThanOr",   "l_xgbz = 1 or l_xgbz = 2 and L_ZTBH = 2", {1, 4, 6, 7}},
    FilterCase{"ParenthesesRegroup",      "(l_xgbz = 1 or l_xgbz = 2) and L_ZTBH = 2", {4}},
    FilterCase{"KeywordsInAnyCase",       "vc_fundcode = '000001' AND L_ID = 1 Or L_ID = 7", {1, 7}},
    FilterCase{"OrReachesTheLastRowLeft", "L_ID <> 4 or state = 1", {1, 2, 3, 4, 5, 6, 7}},
    FilterCase{"OrOfThree",               "L_ID = 7 or L_ID = 2 or L_ID = 5", {2, 5, 7}},
    FilterCase{"NestedParentheses",       "((L_ID = 1) or ((L_ID = 3) and (state = 3)))", {1, 3}},
    FilterCase{"BlankIsNoFilter",         "   ", {1, 2, 3, 4, 5, 6, 7}}),
    qztest::ParamName());
// clang-format on

struct BadFilterCase {
    std::string name;
    const char* filter;
    // Counted from 1. In "l_xgbz = 'abc'" the opening quote is character 10. When something is
    // missing at the end, the position is one past the text: "l_xgbz >" has 8 characters and
    // reports 9.
    int position;       // where the reason points
    const char* reason; // a piece of it

    friend void PrintTo(const BadFilterCase& c, std::ostream* out) { *out << c.name; }
};

class BadFilterTest : public ::testing::TestWithParam<BadFilterCase> {};

// Sets a good filter first, then a bad one, and checks that the failure leaves no trace: the text,
// the cursor and the visible rows must be those of the good filter. An implementation that stored
// the new text or reset the cursor before parsing had succeeded would fail here.
TEST_P(BadFilterTest, RefusesWithReasonAndKeepsThePreviousFilter) {
    const BadFilterCase& c = GetParam();
    ado::RecordsetPtr records = makeFundRecords();
    records->SetFilter(QStringLiteral("l_xgbz=1"));
    // The good filter leaves rows 1, 4, 6 and 7 with the cursor on position 1. Moving to position
    // 2 makes a cursor reset visible afterwards.
    records->SetAbsolutePosition(2);
    try {
        records->SetFilter(QString::fromUtf8(c.filter));
        // Reached when SetFilter doesn't throw. FAIL records a fatal failure and returns from the
        // test, so the state checks below are skipped.
        FAIL() << "accepted";
    } catch (const ado::Error& error) {
        const std::string what = error.what();
        EXPECT_NE(what.find("position " + std::to_string(c.position)), std::string::npos) << what;
        EXPECT_NE(what.find(c.reason), std::string::npos) << what;
    }
    EXPECT_EQ(records->Filter(), QStringLiteral("l_xgbz=1"));
    // Has to precede the ids() call, which walks the cursor to EOF.
    EXPECT_EQ(records->AbsolutePosition(), 2);
    EXPECT_EQ(ids(*records), (std::vector<qlonglong>{1, 4, 6, 7}));
}

// One parenthesis more than the 32 levels allowed, so the expected position 33 is that of the
// first one too many. The case table keeps a bare pointer into this string, so the string must
// outlive the tests; a temporary in its place would leave the pointer dangling.
const std::string tooDeep = std::string(33, '(') + "L_ID = 1" + std::string(33, ')');

// clang-format off
INSTANTIATE_TEST_SUITE_P(Filters, BadFilterTest, ::testing::Values(
    BadFilterCase{"MissingValue",         "l_xgbz >", 9, "expected a value"},
    BadFilterCase{"DanglingAnd",          "l_xgbz > 1 and", 15, "expected a field name"},
    BadFilterCase{"UnknownField",         "nosuch = 1", 1, "no field 'nosuch'"},
    BadFilterCase{"TextForNumberField",   "l_xgbz = 'abc'", 10, "holds numbers"},
    BadFilterCase{"UnclosedQuote",        "vc_fundname = 'O''Brien", 15, "no closing quote"},
    BadFilterCase{"UnclosedParenthesis",  "(l_xgbz = 1", 12, "expected ')'"},
    BadFilterCase{"StrayParenthesis",     "l_xgbz = 1)", 11, "expected 'and', 'or'"},
    BadFilterCase{"DoubledOperator",      "l_xgbz == 1", 9, "expected a value"},
    BadFilterCase{"TwoComparisons",       "l_xgbz = 1 l_xgbz = 2", 12, "expected 'and', 'or'"},
    BadFilterCase{"LikeOnNumber",         "l_xgbz like '1%'", 13, "like works on text fields"},
    BadFilterCase{"LikeWithoutQuotes",    "vc_fundname like 5", 18, "pattern in quotes"},
    BadFilterCase{"NoSuchDay",            "d_djrq = '2024-02-30'", 10, "no date"},
    BadFilterCase{"NumberForDate",        "d_djrq = 5", 10, "no date"},
    BadFilterCase{"NoSuchMonthFirstDay",  "d_djrq = #2/30/2024#", 10, "no date"},
    BadFilterCase{"DayFirstIsNoDate",     "d_djrq = #13/1/2024#", 10, "no date"},
    BadFilterCase{"TwoDigitYear",         "d_djrq = #3/1/24#", 10, "no date"},
    BadFilterCase{"CurrencySignAlone",    "EN_DWSQJE = $", 13, "unexpected character '$'"},
    BadFilterCase{"CurrencySignAfterDigits", "EN_DWSQJE = 5$", 13, "not a number"},
    BadFilterCase{"DateForText",          "vc_fundname = #2024-03-01#", 15, "in quotes"},
    BadFilterCase{"OrderedNull",          "l_xgbz < Null", 10, "= or <>"},
    BadFilterCase{"UnknownCharacter",     "l_xgbz ! 1", 8, "unexpected character '!'"},
    BadFilterCase{"UnclosedBracket",      "[vc_fundname = 'x'", 1, "no closing ']'"},
    BadFilterCase{"NumberRunsIntoWord",   "L_ID = 1and", 8, "not a number"},
    BadFilterCase{"ValueOnTheLeft",       "1 = L_ID", 1, "expected a field name"},
    BadFilterCase{"TooDeep",              tooDeep.c_str(), 33, "deeper than 32"}),
    qztest::ParamName());
// clang-format on

TEST(FilterBehaviour, ThirtyTwoParenthesesAreEnough) {
    // The accepted side of the depth limit: 32 levels must parse and still apply the condition
    // inside them, which matches row 1 alone.
    ado::RecordsetPtr records = makeFundRecords();
    records->SetFilter(
        QString::fromStdString(std::string(32, '(') + "L_ID = 1" + std::string(32, ')')));
    EXPECT_EQ(ids(*records), std::vector<qlonglong>{1});
}

// MoveLast puts the cursor on position 4, L_ID 7. Setting the same text again must bring it back
// to position 1, so SetFilter can't simply return early when the text is equal.
TEST(FilterBehaviour, PutsTheCursorOnTheFirstRowEvenWhenTheTextIsUnchanged) {
    ado::RecordsetPtr records = makeFundRecords();
    records->SetFilter(QStringLiteral("l_xgbz=1"));
    records->MoveLast();
    records->SetFilter(QStringLiteral("l_xgbz=1"));
    EXPECT_EQ(records->AbsolutePosition(), 1);
    EXPECT_EQ(records->Value(L_ID), QVariant(1LL));
}

// The ids end at 7, so nothing exceeds 100. An empty view is at both ends at once, has no
// position, and answers a read with an invalid QVariant instead of throwing.
TEST(FilterBehaviour, MatchingNothingLeavesBothEnds) {
    ado::RecordsetPtr records = makeFundRecords();
    records->SetFilter(QStringLiteral("L_ID > 100"));
    EXPECT_EQ(records->RecordCount(), 0);
    EXPECT_TRUE(records->Bof());
    EXPECT_TRUE(records->Eof());
    EXPECT_EQ(records->AbsolutePosition(), ado::adPosUnknown);
    EXPECT_FALSE(records->Value(L_ID).isValid());
}

TEST(FilterBehaviour, RowsDeletedLaterLeaveTheFilteredView) {
    ado::RecordsetPtr records = makeFundRecords();
    // The clone works on the same stored rows, which is why a deletion through it has to show up
    // in the other record set's view.
    ado::RecordsetPtr other = records->Clone();
    records->SetFilter(QStringLiteral("l_xgbz=1"));
    // Delete removes the current row, so the test must stop if the row isn't found; going on would
    // delete a different one and make the later checks misleading.
    ASSERT_TRUE(other->Locate({L_ID}, {4}, false));
    other->Delete();
    EXPECT_EQ(ids(*records), (std::vector<qlonglong>{1, 6, 7}));
    // Applying the same text again sees the deletion too (no stale cached result).
    records->SetFilter(QStringLiteral("l_xgbz=1"));
    EXPECT_EQ(ids(*records), (std::vector<qlonglong>{1, 6, 7}));
}

// The three rows are true, false and Null, with times 9:15, 10:30 and 18:00. "flag <> 0" keeps one
// row, because Null fails the comparison along with false, and -1 counts as true. "at >= '10:00'"
// keeps 10:30 and 18:00, while "at < '09:15:01'" keeps 9:15, so seconds matter.
TEST(FilterBehaviour, BooleansAndTimesOfDay) {
    ado::FieldInfo flag, at;
    flag.name = QStringLiteral("flag");
    flag.type = ado::adBoolean;
    at.name = QStringLiteral("at");
    at.type = ado::adDBTime;
    ado::RecordsetPtr records = ado::Recordset::Create({flag, at});
    records->AppendRow({true, QTime(9, 15)});
    records->AppendRow({false, QTime(10, 30)});
    records->AppendRow({QVariant(), QTime(18, 0)});
    const std::vector<std::pair<const char*, int>> counts{
        {"flag = True", 1},   {"flag = 'false'", 1},  {"flag <> 0", 1},      {"flag = -1", 1},
        {"at >= '10:00'", 2}, {"at = #10:30:00#", 1}, {"at < '09:15:01'", 1}};
    // Each filter replaces the one before it and is judged against the stored rows, so the same
    // record set serves the whole list without being cleared.
    for (const auto& [filter, count] : counts) {
        records->SetFilter(QString::fromLatin1(filter));
        EXPECT_EQ(records->RecordCount(), count) << filter;
    }
    // A word that is no boolean and an hour that doesn't exist are refused with an error; they
    // don't quietly match nothing.
    EXPECT_THROW(records->SetFilter(QStringLiteral("flag = 'maybe'")), ado::Error);
    EXPECT_THROW(records->SetFilter(QStringLiteral("at = '25:00'")), ado::Error);
}

// '_' is a character like any other in a like pattern: field names and codes hold it.
TEST(FilterBehaviour, UnderscoreMatchesOnlyItselfInEveryShapeOfPattern) {
    // The type stays at its default, and the test relies on that default being a text type, since
    // like is refused on number fields.
    ado::FieldInfo text;
    text.name = QStringLiteral("t");
    ado::RecordsetPtr records = ado::Recordset::Create({text});
    // The last value starts with a four-byte UTF-8 sequence, a character that QString holds as two
    // UTF-16 units, so matching has to cope with a character wider than one unit in front of the
    // underscore.
    for (const char* value : {"a_b", "A_B", "axb", "a__b", "\xF0\xA0\x80\x80_"})
        records->AppendRow({QString::fromUtf8(value)});
    // Wraps the pattern in a quoted like filter and returns the matching texts in storage order,
    // joined by blanks. None of the values contains a blank, so the joined text shows clearly
    // which rows matched.
    const auto matching = [&](const char* pattern) {
        records->SetFilter(QStringLiteral("t like '%1'").arg(QString::fromUtf8(pattern)));
        QStringList texts;
        for (records->MoveFirst(); !records->Eof(); records->MoveNext())
            texts << records->Value(0).toString();
        return texts.join(u' ');
    };
    // Case is ignored, so A_B matches too, but axb doesn't: the underscore doesn't stand for the
    // x.
    EXPECT_EQ(matching("a_b"), QStringLiteral("a_b A_B"));
    EXPECT_EQ(matching("a_%"), QStringLiteral("a_b A_B a__b"));
    EXPECT_EQ(matching("%_"), QString::fromUtf8("\xF0\xA0\x80\x80_"));
    // Two underscores in a row must be found as such, which leaves a__b; read as wildcards they
    // would match the other values as well.
    EXPECT_EQ(matching("%__%"), QStringLiteral("a__b"));
    EXPECT_EQ(matching("a*_*b"), QStringLiteral("a_b A_B a__b"));
    // The pattern without wildcards has to equal the whole text. No value is a lone underscore, so
    // the result is empty, and an empty QString compares equal to a null one.
    EXPECT_EQ(matching("_"), QString());
}

} // namespace
