/*
 * Checks parseReal, parseInteger, parseDate and parseDateTime against answers that come from
 * elsewhere: std::from_chars for decimals, QDate for the calendar, and hand-written tables for the
 * odd shapes. Two plain tests sweep long runs of texts and stop at the first that differs, naming
 * it; two parameterised tests take one table row per run. A parser's return value is checked
 * before the value it wrote, and a refused text puts no demand on what is left in the out
 * parameter.
 */
#include "ParamName.h"
#include "data/FieldValues.h"

#include <QDate>
#include <bit>
#include <charconv>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <random>
#include <string>

namespace {

using namespace ado::detail;

// What the number texts must read as: from_chars of the text without blanks or a leading '+'.
bool referenceReal(std::string_view text, double& value) {
    // Only the space character is stripped, so a tab would still make from_chars refuse the text;
    // " 12.5 " becomes "12.5".
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // from_chars takes a leading '-' but no '+', so one '+' is dropped. The test for '-' keeps
    // "+-1.5" from turning into a valid "-1.5", and a lone "+" is left as it is for from_chars to
    // refuse.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-')
        text.remove_prefix(1);
    const auto [stop, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // from_chars stops quietly at the first character it cannot use, so the text counts as read
    // only when the stop is at its end: "1.2.3" would stop after "1.2".
    return !text.empty() && error == std::errc() && stop == text.data() + text.size();
}

// Decimal texts of every length and place of the point, signs, and the 2^53 border where
// dividing by a power of ten stops being exact: each reads as the same double as from_chars.
TEST(FieldValuesTest, DecimalsReadAsTheNearestDouble) {
    // 9007199254740993 is 2^53 + 1, halfway between two doubles; it is listed whole and with the
    // point in two places. The nineteen nines are too large for a signed 64-bit integer but fit an
    // unsigned one. "5." has to be listed because the generator below never ends a text with the
    // point.
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "+5",
                                      "5.",
                                      ".5",
                                      "-.5",
                                      "0.1",
                                      "0.3",
                                      "123.4567",
                                      "-9999999.9999",
                                      "9007199254740992",
                                      "9007199254740993",
                                      "900719925474099.3",
                                      "0.9007199254740993",
                                      "9999999999999999999",
                                      "1234567890.123456789",
                                      "0.0000000000000000001",
                                      " 12.5 ",
                                      "1e3",
                                      "-2.5E-3"};
    // The seed is fixed and the standard defines this engine's output, so each run tests the same
    // texts and a failure can be repeated.
    std::mt19937_64 random(7);
    for (int i = 0; i < 200'000; ++i) {
        const int digits = int(random() % 21) + 1;
        // The point may fall before any digit or, when it equals `digits`, nowhere: with 3 digits,
        // 0 gives ".ddd", 1 gives "d.dd" and 3 gives "ddd", because the loop below ends before
        // reaching it.
        const int point = int(random() % (digits + 1));
        std::string text = random() % 3 == 0 ? "-" : "";
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                text += '.';
            text += char('0' + random() % 10);
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        double expected = 0;
        double read = 0;
        ASSERT_TRUE(referenceReal(text, expected)) << text;
        ASSERT_TRUE(parseReal(text, read)) << text;
        // Compared as bits because 0.0 == -0.0: "-0" has to keep its sign.
        ASSERT_EQ(std::bit_cast<quint64>(read), std::bit_cast<quint64>(expected)) << text;
    }
}

// One text and what one of the two number parsers makes of it. parseInteger judges the value, not
// the spelling: "12.000" gives 12 and "1e3" gives 1000, while "12.5" is refused.
struct NumberCase {
    std::string name;
    std::string text;
    bool integer; // parseInteger; otherwise parseReal
    bool ok;
    qint64 whole;   // the integer's value
    double decimal; // the decimal's value

    friend void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.name; }
};

class FieldValuesNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(FieldValuesNumberTest, Reads) {
    const NumberCase& c = GetParam();
    if (c.integer) {
        // Starts at -1, which no accepted integer row expects, so a parser that returned true
        // without writing a value would be caught.
        qint64 value = -1;
        EXPECT_EQ(parseInteger(c.text, value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.whole);
        }
    } else {
        double value = -1;
        EXPECT_EQ(parseReal(c.text, value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.decimal);
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, FieldValuesNumberTest, ::testing::Values(
    NumberCase{"Integer",                  "12345",                true,  true,  12345, 0},
    NumberCase{"NegativeInteger",          "-42",                  true,  true,  -42, 0},
    NumberCase{"PlusSign",                 "+7",                   true,  true,  7, 0},
    NumberCase{"EighteenDigits",           "999999999999999999",   true,  true,  999999999999999999, 0},
    NumberCase{"SmallestInteger",          "-9223372036854775808", true,  true,  std::numeric_limits<qint64>::min(), 0},
    NumberCase{"PastTheLargest",           "9223372036854775808",  true,  false, 0, 0},
    NumberCase{"WholeDecimal",             "12.000",               true,  true,  12, 0},
    NumberCase{"Fraction",                 "12.5",                 true,  false, 0, 0},
    NumberCase{"Exponent",                 "1e3",                  true,  true,  1000, 0},
    NumberCase{"Blanks",                   " 12 ",                 true,  true,  12, 0},
    NumberCase{"SignAlone",                "-",                    true,  false, 0, 0},
    NumberCase{"TwoSigns",                 "+-1",                  true,  false, 0, 0},
    NumberCase{"Letters",                  "12a",                  true,  false, 0, 0},
    NumberCase{"PointAlone",               ".",                    false, false, 0, 0},
    NumberCase{"TwoPoints",                "1.2.3",                false, false, 0, 0},
    NumberCase{"SignAloneDecimal",         "-",                    false, false, 0, 0},
    NumberCase{"TwoSignsDecimal",          "+-1.5",                false, false, 0, 0},
    NumberCase{"Infinite",                 "1e400",                false, false, 0, 0},
    NumberCase{"Empty",                    "",                     false, false, 0, 0}),
    qztest::ParamName());
// clang-format on

// Every month's first and last days and the days just past them, in every year that the texts
// carry: a date reads as QDate's Julian day, and a day that QDate refuses is refused.
TEST(FieldValuesTest, DatesReadAsQDateCountsThem) {
    // Room for any int the compiler cannot rule out, so that no text is ever cut.
    char text[40];
    // 9999 years, 14 months and 7 days make 979,902 dates, each read twice: alone and with a time.
    for (int year = 1; year <= 9999; ++year) {
        for (int month = 0; month <= 13; ++month) {
            // 0 and 32 are never days, while 28 to 31 straddle the ends of the months. So 29
            // February is asked of each year, to be accepted in 2000 and refused in 1900.
            for (const int day : {0, 1, 28, 29, 30, 31, 32}) {
                std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
                qint64 julianDay = -1;
                const bool read = parseDate(text, julianDay);
                ASSERT_EQ(read, QDate::isValid(year, month, day)) << text;
                if (read) {
                    ASSERT_EQ(julianDay, QDate(year, month, day).toJulianDay()) << text;
                }
                // The same day as a time stamp, as the format writes one.
                std::snprintf(text, sizeof text, "%04d-%02d-%02dT23:59:59", year, month, day);
                qint64 naiveMs = -1;
                ASSERT_EQ(parseDateTime(text, naiveMs), read) << text;
                if (read) {
                    // 23:59:59 is 86,399 seconds after midnight, and no time zone is applied: the
                    // result is just whole days plus the time of day.
                    ASSERT_EQ(naiveMs, julianDay * ado::detail::msPerDay + 86'399'000) << text;
                }
            }
        }
    }
}

// The expected moment is kept as a Julian day and the milliseconds since midnight, which the test
// joins into the one number that parseDateTime writes.
struct DateTimeCase {
    std::string name;
    const char* text;
    bool ok;
    qint64 julianDay; // when ok
    qint64 msOfDay;

    friend void PrintTo(const DateTimeCase& c, std::ostream* out) { *out << c.name; }
};

class FieldValuesDateTimeTest : public ::testing::TestWithParam<DateTimeCase> {};

TEST_P(FieldValuesDateTimeTest, Reads) {
    const DateTimeCase& c = GetParam();
    qint64 naiveMs = -1;
    ASSERT_EQ(parseDateTime(c.text, naiveMs), c.ok);
    if (c.ok) {
        EXPECT_EQ(naiveMs, c.julianDay * ado::detail::msPerDay + c.msOfDay);
    }
}

// Counted as QDate::toJulianDay counts: 2024-01-01 is 2460311, and 29 February comes 59 days
// later.
constexpr qint64 kLeapDay2024 = 2460370; // 2024-02-29
// 36,000 + 1,200 + 30 = 37,230 seconds, so 37,230,000 ms. The rows shift it where the text
// differs: ".5" adds 500, and a text without seconds takes 30,000 off.
constexpr qint64 kMs102030 = (10 * 3600 + 20 * 60 + 30) * 1000LL;

// "yyyy-MM-ddTHH:mm:ss" and "yyyy-MM-dd" are read by a short path, every other shape by the
// general reading.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, FieldValuesDateTimeTest, ::testing::Values(
    DateTimeCase{"AsTheFormatWritesIt",     "2024-02-29T10:20:30",     true,  kLeapDay2024, kMs102030},
    DateTimeCase{"LastSecondOfADay",        "2024-02-29T23:59:59",     true,  kLeapDay2024, 86'399'000},
    DateTimeCase{"FirstDayOfYearOne",       "0001-01-01T00:00:00",     true,  1721426, 0},
    DateTimeCase{"LastDayOfYear9999",       "9999-12-31T00:00:00",     true,  5373484, 0},
    DateTimeCase{"NoLeapDay",               "2023-02-29T10:20:30",     false, 0, 0},
    DateTimeCase{"YearZero",                "0000-01-01T10:20:30",     false, 0, 0},
    DateTimeCase{"MonthThirteen",           "2024-13-01T10:20:30",     false, 0, 0},
    DateTimeCase{"MonthZero",               "2024-00-01T10:20:30",     false, 0, 0},
    DateTimeCase{"DayZero",                 "2024-02-00T10:20:30",     false, 0, 0},
    DateTimeCase{"Hour24",                  "2024-02-29T24:00:00",     false, 0, 0},
    DateTimeCase{"Minute60",                "2024-02-29T10:60:30",     false, 0, 0},
    DateTimeCase{"Second60",                "2024-02-29T10:20:60",     false, 0, 0},
    DateTimeCase{"LetterAmongDigits",       "2024-02-29T10:2a:30",     false, 0, 0},
    DateTimeCase{"SlashAmongDigits",        "2024-02-29T10:2/:30",     false, 0, 0},
    DateTimeCase{"SignInTheYear",           "+024-02-29T10:20:30",     false, 0, 0},
    DateTimeCase{"OtherSeparator",          "2024-02-29X10:20:30",     false, 0, 0},
    DateTimeCase{"ColonForADash",           "2024:02-29T10:20:30",     false, 0, 0},
    DateTimeCase{"SecondsCutShort",         "2024-02-29T10:20:3",      false, 0, 0},
    DateTimeCase{"BlankForTheT",            "2024-02-29 10:20:30",     true,  kLeapDay2024, kMs102030},
    DateTimeCase{"LeadingBlank",            " 2024-02-29T10:20:30",    true,  kLeapDay2024, kMs102030},
    DateTimeCase{"Milliseconds",            "2024-02-29T10:20:30.5",   true,  kLeapDay2024, kMs102030 + 500},
    DateTimeCase{"NoSeconds",               "2024-02-29T10:20",        true,  kLeapDay2024, kMs102030 - 30'000},
    DateTimeCase{"DateAlone",               "2024-02-29",              true,  kLeapDay2024, 0},
    DateTimeCase{"DateAloneNoLeapDay",      "2023-02-29",              false, 0, 0},
    DateTimeCase{"DateAloneLetter",         "2024-02-2a",              false, 0, 0},
    DateTimeCase{"DateAloneSlashes",        "2024/02/29",              false, 0, 0},
    DateTimeCase{"DateAloneBlankAfter",     "2024-02-2 ",              false, 0, 0}),
    qztest::ParamName());
// clang-format on

} // namespace
