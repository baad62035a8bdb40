/*
 * Checks vcl::FormatFloat and vcl::FormatDecimal against tables of mask, input and expected text,
 * one test for each entry. A mask may hold up to three sections split by semicolons, for positive,
 * negative and zero values, and the section for zero is settled after rounding. The first function
 * takes a double, so its tables include values that binary cannot hold exactly. The second takes
 * its digits as text and must round on those digits. A new table for the first function runs only
 * once it is instantiated at the end of its list.
 */
#include "sys/FormatFloat.h"

#include <gtest/gtest.h>
#include <limits>
#include <ostream>

namespace {

// Masks and results are UTF-8 text and are decoded as such in the test, so that wide characters in
// a mask survive.
struct FormatCase {
    const char* name;
    const char* mask;
    double value;
    const char* expected;
};

// Lets a failed test print its mask and value; without this the framework would show the raw bytes
// of the struct.
std::ostream& operator<<(std::ostream& out, const FormatCase& c) {
    return out << '"' << c.mask << "\" " << c.value;
}

class FormatFloatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatFloatTest, Formats) {
    const auto& c = GetParam();
    EXPECT_EQ(vcl::FormatFloat(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.expected));
}

// Four decimals are fixed and up to five more appear when needed. The comma stands in the negative
// section alone, so 1234.5 gives 1234.5000 but -1234.5 gives -1,234.5000.
constexpr const char* kUnitAmount = "0.0000#####;-,0.0000#####";
// NaN compares false with zero in each direction, so no section can be picked for it by sign; the
// tables expect a fixed word whatever the mask says.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// clang-format off
const FormatCase kRounding[] = {
    {"BinaryBelowHalfStillRoundsUp",      "0.00", 2.675,  "2.68"},
    {"BinaryBelowHalfOneHundredth",       "0.00", 1.005,  "1.01"},
    {"HalfAwayFromZeroNegative",          "0.00", -2.675, "-2.68"},
    {"HalfUpToWhole",                     "0",    2.5,    "3"},
    {"HalfDownToMinusWhole",              "0",    -2.5,   "-3"},
    {"BelowHalfStays",                    "0.0",  0.0499999, "0.0"},
    {"CarryThroughNines",                 ",##0.00", 999.995, "1,000.00"},
    {"CarryAddsDigit",                    "0",    9.5,    "10"},
    {"SumNoiseHidden",                    "0.##########", 0.1 + 0.2, "0.3"},
};

// Rounding comes before the choice of section: -0.001 at two decimals is zero, so it takes the
// third section and shows no minus. A filled negative section writes its own sign, as (1.50) does.
// An empty one falls back to the positive section with a minus in front, and that minus goes
// before literals, as in -$5.00.
const FormatCase kZeroAndSign[] = {
    {"TinyNegativeHasNoMinus",            "0.00", -0.001, "0.00"},
    {"NegativeZeroHasNoMinus",            "0.00", -0.0,   "0.00"},
    {"RoundsToZeroUsesZeroSection",       "0.00;(0.00);nil", -0.001, "nil"},
    {"ZeroSectionOfLiteralOnly",          "0;-0;\"-\"", 0.0,  "-"},
    {"TinyPositiveUsesZeroSection",       "0.00;-0.00;nil", 1e-300, "nil"},
    {"NegativeSectionWritesOwnSign",      "0.00;(0.00)", -1.5, "(1.50)"},
    {"EmptyNegativeSectionMeansMinus",    "0.00;;nil", -1.5,  "-1.50"},
    {"EmptyZeroSectionMeansPositive",     "0.00;-0.00;", 0.0, "0.00"},
    {"MinusGoesBeforeLiterals",           "\"$\"0.00", -5.0,  "-$5.00"},
};

const FormatCase kDigitPlaces[] = {
    {"ZerosPadInteger",                   "00000", 42.0,  "00042"},
    {"IntegerNeverLosesDigits",           "0",     12345.0, "12345"},
    {"HashOnlyShowsNothingForZero",       "#",     0.0,   ""},
    {"HashIntegerDropsLeadingZero",       "#.##",  0.5,   ".5"},
    {"OptionalDecimalsDropPoint",         "0.##",  5.0,   "5"},
    {"OptionalDecimalsKeepSignificant",   "0.##",  5.1,   "5.1"},
    {"LiteralsBetweenDigitPlaces",        "00-00", 1234.0, "12-34"},
    {"LiteralsBetweenPaddedPlaces",       "00-00", 5.0,   "00-05"},
    {"PointWithoutIntegerPlaces",         ".00",   12.5,  "12.50"},
    {"HugeValueAllDigits",                "0",     1e20,  "100000000000000000000"},
};

// A comma anywhere in the section turns grouping on, even after the decimals. Groups are counted
// on the final digits, after rounding and padding: 999999.5 becomes 1,000,000, and 5 in four
// padded places becomes 0,005.
const FormatCase kGrouping[] = {
    {"Millions",                          ",##0.00", 1234567.891, "1,234,567.89"},
    {"BelowThousand",                     ",##0.00", 100.0,  "100.00"},
    {"BelowOne",                          ",##0.00", 0.5,    "0.50"},
    {"Zero",                              ",##0.00", 0.0,    "0.00"},
    {"NegativeWithoutOwnSection",         ",##0.00", -1234.5, "-1,234.50"},
    {"Integer",                           "#,##0",   1234.0, "1,234"},
    {"RoundingCarriesIntoNewGroup",       "#,##0",   999999.5, "1,000,000"},
    {"PaddedDigitsAreGrouped",            "0,000",   5.0,    "0,005"},
    {"CommaAfterPointStillGroups",        "0.00,",   12345.0, "12,345.00"},
};

// Nine decimals is the limit of this mask. 0.12345678951 rounds to 0.123456790, and the last zero
// then falls in an optional place and is dropped. The value 1 keeps its four fixed zeros, and
// -1e-11 rounds to zero and so loses its sign.
const FormatCase kUnitAmountMask[] = {
    {"PositiveSectionHasNoGrouping",      kUnitAmount, 1234.5,  "1234.5000"},
    {"NegativeSectionGroups",             kUnitAmount, -1234.5, "-1,234.5000"},
    {"NineDecimalsKept",                  kUnitAmount, 0.123456789, "0.123456789"},
    {"TenthDecimalRoundsAway",            kUnitAmount, 0.1234567891, "0.123456789"},
    {"RoundingUpDropsTrailingZeros",      kUnitAmount, 0.12345678951, "0.12345679"},
    {"WholeKeepsFourDecimals",            kUnitAmount, 1.0,     "1.0000"},
    {"TinyNegativeIsPositiveZero",        kUnitAmount, -1e-11,  "0.0000"},
    {"GroupedPositiveVariant",            ",0.0000#####;-,0.0000#####", 1234567.5, "1,234,567.5000"},
};

// Quoted text is taken out before semicolons and digit places are recognised, so 'a;b'0 is one
// section with one digit place. A percent sign does not multiply by a hundred.
const FormatCase kLiterals[] = {
    {"DoubleQuotedText",                  "\"$\"#,##0.00", 1234.5, "$1,234.50"},
    {"SingleQuotedSemicolonIsText",       "'a;b'0",  5.0,   "a;b5"},
    {"QuotedDigitsAreText",               "\"0#\"0", 7.0,   "0#7"},
    {"PercentIsLiteralNotScaling",        "0.00%",   12.345, "12.35%"},
    {"WideCharactersCopied",              "0.00 元", 5.0,   "5.00 元"},
    {"UnclosedQuoteRunsToEnd",            "0 \"kg",  3.0,   "3 kg"},
};

// Without a mask, or with an empty positive section, the number is written with up to 15
// significant digits: 0.1 + 0.2 gives 0.3 and a third gives fifteen threes. Large values turn to
// exponent form here, whereas the mask 0 writes 1e20 in full.
const FormatCase kGeneralForm[] = {
    {"EmptyMaskShortest",                 "",  1234.5,     "1234.5"},
    {"EmptyMaskHidesSumNoise",            "",  0.1 + 0.2,  "0.3"},
    {"EmptyMaskFifteenDigits",            "",  1.0 / 3.0,  "0.333333333333333"},
    {"EmptyMaskExponent",                 "",  1e20,       "1e+20"},
    {"EmptyMaskNegativeZero",             "",  -0.0,       "0"},
    {"EmptyPositiveSection",              ";0.00", 2.5,    "2.5"},
    {"NaN",                               ",##0.00", kNaN, "NAN"},
    {"Infinity",                          ",##0.00", kInf, "INF"},
    {"MinusInfinity",                     ",##0.00", -kInf, "-INF"},
};
// clang-format on

std::string caseName(const ::testing::TestParamInfo<FormatCase>& info) {
    // The name becomes part of the test's name, so it must be unique within its table and hold no
    // spaces or punctuation.
    return info.param.name;
}

// 2.675 and 1.005 are stored slightly below the half, yet must round up as their decimal text
// suggests: 2.68 and 1.01. Halves go away from zero, so -2.5 gives -3, while 0.0499999 is truly
// below the half and stays 0.0.
INSTANTIATE_TEST_SUITE_P(Rounding, FormatFloatTest, ::testing::ValuesIn(kRounding), caseName);
INSTANTIATE_TEST_SUITE_P(ZeroAndSign, FormatFloatTest, ::testing::ValuesIn(kZeroAndSign), caseName);
INSTANTIATE_TEST_SUITE_P(DigitPlaces, FormatFloatTest, ::testing::ValuesIn(kDigitPlaces), caseName);
INSTANTIATE_TEST_SUITE_P(Grouping, FormatFloatTest, ::testing::ValuesIn(kGrouping), caseName);
INSTANTIATE_TEST_SUITE_P(UnitAmountMask, FormatFloatTest, ::testing::ValuesIn(kUnitAmountMask),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Literals, FormatFloatTest, ::testing::ValuesIn(kLiterals), caseName);
INSTANTIATE_TEST_SUITE_P(GeneralForm, FormatFloatTest, ::testing::ValuesIn(kGeneralForm), caseName);

} // namespace

namespace {

// The number is text because a double is exact to about 15 digits, and 9999999999.999999999 has
// 19.
struct DecimalCase {
    const char* name;
    const char* mask;
    const char* digits;
    const char* expected;
};

class FormatDecimalTest : public ::testing::TestWithParam<DecimalCase> {};

// Input that is not a plain decimal, such as 1e3 or a lone point, must give an empty text instead
// of a zero. With an empty mask the digits come back without trailing zeros: -12.500 gives -12.5.
TEST_P(FormatDecimalTest, FormatsEveryDigit) {
    EXPECT_EQ(vcl::FormatDecimal(QString::fromUtf8(GetParam().mask),
                                 QString::fromUtf8(GetParam().digits)),
              QString::fromUtf8(GetParam().expected));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Exact, FormatDecimalTest, ::testing::Values(
    DecimalCase{"NineteenDigits",          ",0.0000#####;-,0.0000#####", "9999999999.999999999", "9,999,999,999.999999999"},
    DecimalCase{"NineteenDigitsNegative",  ",0.0000#####;-,0.0000#####", "-9999999999.999999999", "-9,999,999,999.999999999"},
    DecimalCase{"RoundsOnTheExactDigits",  ",0.00",    "2.675",       "2.68"},
    DecimalCase{"CarryThroughAllDigits",   ",0.00",    "999999999999.995", "1,000,000,000,000.00"},
    DecimalCase{"LeadingZerosDropped",     "0.00",     "007.5",       "7.50"},
    DecimalCase{"ZeroSection",             "0.00;-0.00;零", "-0.001", "零"},
    DecimalCase{"EmptyMaskTheDigits",      "",         "-12.500",     "-12.5"},
    DecimalCase{"EmptyMaskZero",           "",         "0.000",       "0"},
    DecimalCase{"NotANumber",              "0.00",     "1e3",         ""},
    DecimalCase{"OnlyAPoint",              "0.00",     ".",           ""}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

} // namespace
