// The engine's exact decimal: the texts it reads and writes back unchanged, the texts it
// refuses, short texts read the same as the general reading reads them, comparison by value
// across scales (where rescaling would leave 128 bits too), and its views as double, integer
// and QVariant.

#include "ParamName.h"
#include "data/Decimal.h"

#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ado::Decimal;

// Reads a text that a test takes for granted. An unreadable one is recorded as a failure with its
// text, and the default value lets the test run on instead of reading an empty optional.
Decimal decimal(const char* text) {
    const std::optional<Decimal> value = Decimal::fromText(text);
    EXPECT_TRUE(value) << text;
    return value.value_or(Decimal());
}

struct TextCase {
    std::string name;
    const char* text;
    const char* written; // nullptr: refused
};

class DecimalText : public testing::TestWithParam<TextCase> {};

// A row without a written form passes only if the text is refused. For the others ASSERT_TRUE
// comes before the value is used, since an empty optional must not be dereferenced.
TEST_P(DecimalText, ReadsAndWritesTheDigitsAsHeld) {
    const TextCase& row = GetParam();
    const std::optional<Decimal> value = Decimal::fromText(row.text);
    if (!row.written) {
        EXPECT_FALSE(value) << "refused";
        return;
    }
    ASSERT_TRUE(value);
    EXPECT_EQ(value->toString(), QString::fromLatin1(row.written));
}

// The rows fix these rules: zeros after the point are kept, spare zeros before it are dropped, and
// a zero loses its minus. An exponent moves the point, so 1.5e3 is written 1500 and 12e-4 is
// written 0.0012. The limit is 38 digits and 38 places: 1e38 would need 39 digits and is refused,
// as is a 1 in the 39th place. The later rows sit on both sides of the lengths where the way of
// reading changes.
INSTANTIATE_TEST_SUITE_P(
    Table, DecimalText,
    testing::Values(
        TextCase{"Whole", "42", "42"}, TextCase{"Negative", "-12.50", "-12.50"},
        TextCase{"TrailingZerosKept", "19.500000000", "19.500000000"},
        TextCase{"LeadingPoint", ".5", "0.5"}, TextCase{"PlusSign", "+7", "7"},
        TextCase{"LeadingZerosDropped", "007.25", "7.25"},
        TextCase{"SmallFraction", "0.000000001", "0.000000001"},
        TextCase{"NegativeZero", "-0.00", "0.00"}, TextCase{"Exponent", "1.5e3", "1500"},
        TextCase{"NegativeExponent", "12e-4", "0.0012"},
        TextCase{"Numeric19Digits", "1234567890.123456789", "1234567890.123456789"},
        TextCase{"ThirtyEightDigits", "12345678901234567890123456789012345678",
                 "12345678901234567890123456789012345678"},
        TextCase{"ThirtyNineDigits", "123456789012345678901234567890123456789", nullptr},
        TextCase{"FractionBeyond38Places", "0.000000000000000000000000000000000000001", nullptr},
        TextCase{"ExponentBeyond38Digits", "1e38", nullptr}, TextCase{"NoDigits", ".", nullptr},
        TextCase{"SignAlone", "-", nullptr}, TextCase{"Empty", "", nullptr},
        TextCase{"Blanks", " 1", nullptr}, TextCase{"TwoPoints", "1.2.3", nullptr},
        TextCase{"Letters", "12abc", nullptr}, TextCase{"Infinity", "inf", nullptr},
        TextCase{"HexDigits", "0x10", nullptr}, TextCase{"ExponentWithoutDigits", "1e", nullptr},
        // Up to 18 digits are read in 64 bits, more by the general reading: both alike.
        TextCase{"EighteenDigits", "123456789012345678", "123456789012345678"},
        TextCase{"EighteenDigitsNegativeWithFraction", "-1234567890.12345678",
                 "-1234567890.12345678"},
        TextCase{"NineteenDigits", "1234567890123456789", "1234567890123456789"},
        TextCase{"LargestOfEighteenDigits", "-999999999999999999", "-999999999999999999"},
        TextCase{"EighteenPlacesAfterThePoint", "0.123456789012345678", "0.123456789012345678"},
        TextCase{"TrailingPoint", "5.", "5"}, TextCase{"SignAndLeadingPoint", "-.5", "-0.5"},
        TextCase{"SignAndPoint", "-.", nullptr}, TextCase{"PointsSideBySide", "1..2", nullptr},
        TextCase{"LetterAfterThePoint", "1.a", nullptr}, TextCase{"TwoSigns", "--1", nullptr},
        TextCase{"TrailingBlank", "1.5 ", nullptr},
        // Short texts of 8 to 16 characters after the sign are read a word at a time.
        TextCase{"LeadingZerosBeforeThePoint", "000.1", "0.1"},
        TextCase{"NegativeZeroWithFraction", "-0.0", "0.0"},
        TextCase{"EightZeros", "-00000000.0000000", "0.0000000"},
        TextCase{"EightDigitsNoPoint", "12345678", "12345678"},
        TextCase{"EightAfterTheSign", "-1234.567", "-1234.567"},
        TextCase{"PointBeforeTheLastByte", "12345678.9", "12345678.9"},
        TextCase{"PointLastOfSeventeen", "12345678901234567.", "12345678901234567"},
        TextCase{"PointBeforeTheLastEightBytes", "1.234567890", "1.234567890"},
        TextCase{"SixteenNines", "99999999.99999999", "99999999.99999999"},
        TextCase{"SixteenDigitsNoPoint", "1234567890123456", "1234567890123456"},
        TextCase{"SeventeenWithPoint", "1234567890123456.7", "1234567890123456.7"},
        TextCase{"NineteenNinesWithPoint", "999999999999999999.9", "999999999999999999.9"},
        TextCase{"NineteenNines", "9999999999999999999", "9999999999999999999"},
        TextCase{"NineteenZerosBeforeThePoint", "0000000000000000000.1", "0.1"},
        TextCase{"PlusAndEightDigits", "+12345678.90", "12345678.90"},
        TextCase{"PlusAndMinus", "+-1", nullptr}, TextCase{"SignAndTrailingPoint", "-1.", "-1"},
        TextCase{"SecondPointInTheLastWord", "12345678.9.0", nullptr},
        TextCase{"SecondPointAtTheEnd", "1234.5678.", nullptr}),
    qztest::ParamName());

// A text's reading as the digits held and the scale (together they show the coefficient), or
// refused.
struct Reading {
    // The defaults stand for a refused text, so two refusals compare equal.
    bool read = false;
    QString text;
    int scale = 0;
    friend bool operator==(const Reading&, const Reading&) = default;
};

void PrintTo(const Reading& reading, std::ostream* out) {
    *out << (reading.read ? reading.text.toStdString() + " scale " + std::to_string(reading.scale)
                          : std::string("refused"));
}

Reading readingOf(const std::optional<Decimal>& value) {
    return value ? Reading{true, value->toString(), value->scale()} : Reading{};
}

// The general reading of `body` after `sign`: '+' before the body makes it take the general
// reading, which has no short cut (a '-' then comes back on the text).
Reading generalReading(const std::string& sign, const std::string& body) {
    // The body must not bring a sign of its own, since the plus put before it would then make two
    // signs and the text would be refused.
    const std::optional<Decimal> value = Decimal::fromText("+" + body);
    Reading reading = readingOf(value);
    // The minus is put back on the text only. Body 1.5 after a minus is read as +1.5 and becomes
    // -1.5, while 0.0 stays 0.0, because a zero is written without a sign. The scale does not
    // depend on the sign.
    if (value && sign == "-" && !value->isZero())
        reading.text.prepend(QLatin1Char('-'));
    return reading;
}

// Returns a result instead of asserting, so the caller's ASSERT_TRUE stops the test and the
// message shows the text with both readings.
testing::AssertionResult readsAsTheGeneralReading(const std::string& sign,
                                                  const std::string& body) {
    const std::string text = sign + body;
    const Reading read = readingOf(Decimal::fromText(text));
    const Reading expected = generalReading(sign, body);
    if (read == expected)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << '"' << text << "\" read as " << testing::PrintToString(read)
           << ", the general reading " << testing::PrintToString(expected);
}

// The digits of the texts below: mixed, all nines, and zeros before a last 1.
const std::vector<std::function<char(size_t, size_t)>> digitPatterns = {
    [](size_t i, size_t size) { return "9081726354"[(i + size) % 10]; },
    [](size_t, size_t) { return '9'; },
    [](size_t i, size_t size) {
        // Size 4 gives 0001. When the point takes the last place it replaces the 1, and the text
        // is all zeros before the point.
        return i + 1 == size ? '1' : '0';
    }};

// Calls `visit` with every text of 1 to 20 characters of each digit pattern, with the point at
// every place or none, until an assertion fails.
template <typename Visit> void forEachShortShape(Visit visit) {
    // Sizes 1 to 20 take in the lengths where the reading changes: 8 and 16 characters, and 18
    // digits. With a point at each place or none, every size has size + 1 shapes, 230 in all, and
    // the three patterns make 690 texts.
    for (size_t size = 1; size <= 20; ++size) {
        // The mixed pattern starts at a digit that depends on the size, so digits meet different
        // places as the length changes: size 2 gives 81 and size 3 gives 172.
        for (const auto& pattern : digitPatterns) {
            for (size_t point = 0; point <= size; ++point) { // `size`: no point
                std::string body(size, '0');
                // The point replaces a digit instead of being added, so the text keeps its size;
                // size 1 with the point at 0 is a lone point, which is refused. When point equals
                // size, no index matches and all the digits stay.
                for (size_t i = 0; i < size; ++i)
                    body[i] = i == point ? '.' : pattern(i, size);
                visit(body, point);
                // An ASSERT inside visit leaves only the visitor. This check carries the stop out
                // through all the loops, so one fault is reported once and not for hundreds of
                // texts.
                if (testing::Test::HasFatalFailure())
                    return;
            }
        }
    }
}

TEST(DecimalShortTexts, EveryLengthAndPointPlaceAsTheGeneralReading) {
    forEachShortShape([](const std::string& body, size_t) {
        for (const char* sign : {"", "-", "+"})
            ASSERT_TRUE(readsAsTheGeneralReading(sign, body));
    });
}

TEST(DecimalShortTexts, ANonDigitAtEveryPlaceAsTheGeneralReading) {
    // 'e' may make an exponent form the general reading takes; the others are refused. 0xB5
    // is a digit with the high bit set.
    const std::string notDigits = {' ', '/', ':', 'e', '\x80', '\xB5', '.'};
    // A text of a given size gives size times size changed places over all its point places, so
    // the whole run makes about 120 thousand comparisons. Another character in the list or a
    // larger size adds to that quickly.
    forEachShortShape([&](const std::string& body, size_t point) {
        for (size_t place = 0; place < body.size(); ++place) {
            // The text's own point stays, so that a point from the list becomes a second one. In
            // the shape without a point it becomes the first, and the text may be readable.
            if (place == point)
                continue;
            for (const char notDigit : notDigits) {
                // A fresh copy each time keeps it to one changed character per text. With e in the
                // middle, 172 becomes 1e2, which is a valid exponent form worth 100.
                std::string changed = body;
                changed[place] = notDigit;
                for (const char* sign : {"", "-"})
                    ASSERT_TRUE(readsAsTheGeneralReading(sign, changed));
            }
        }
    });
}

struct CompareCase {
    std::string name;
    const char* a;
    const char* b;
    int order; // sign of compare(a, b)
};

class DecimalCompare : public testing::TestWithParam<CompareCase> {};

TEST_P(DecimalCompare, ByValueWhateverTheScales) {
    const CompareCase& row = GetParam();
    const Decimal a = decimal(row.a);
    const Decimal b = decimal(row.b);
    const int order = Decimal::compare(a, b);
    // Reduces the result to -1, 0 or 1, since the table gives only the sign: a result of 5 gives 1
    // - 0 = 1, and -5 gives 0 - 1 = -1. The next check is stricter and wants the exact negative
    // when the operands are swapped.
    EXPECT_EQ((order > 0) - (order < 0), row.order);
    EXPECT_EQ(Decimal::compare(b, a), -order) << "antisymmetric";
    EXPECT_EQ(a == b, row.order == 0);
    // 1.5 and 1.500000000 are held with different scales but are equal, so a hash taken from the
    // digits as held would let a hash table keep both as separate keys. Unequal values are not
    // checked, because they may share a hash.
    if (row.order == 0) {
        EXPECT_EQ(a.hash(), b.hash()) << "equal values hash alike";
    }
}

// Equal rows pair different scales, among them a zero with and without a minus. In BothNegative,
// -1.5 at two places is -150 against -125, so the larger magnitude is the smaller value.
INSTANTIATE_TEST_SUITE_P(
    Table, DecimalCompare,
    testing::Values(
        CompareCase{"SameScale", "1.25", "1.26", -1},
        CompareCase{"TrailingZerosEqual", "1.5", "1.500000000", 0},
        CompareCase{"ZeroOfTwoScales", "0", "-0.000", 0},
        CompareCase{"OtherScales", "2", "1.999999999", 1},
        CompareCase{"NegativeAgainstPositive", "-0.001", "0.001", -1},
        CompareCase{"BothNegative", "-1.5", "-1.25", -1},
        CompareCase{"NineteenDigitsApartInTheLast", "1234567890.123456789", "1234567890.123456788",
                    1},
        // Rescaling the first to 38 places leaves 128 bits: it is the larger in magnitude.
        CompareCase{"WideWholeAgainstLongFraction", "99999999999999999999999999999999999999",
                    "0.12345678901234567890123456789012345678", 1},
        CompareCase{"WideNegativeAgainstLongFraction", "-99999999999999999999999999999999999999",
                    "-0.12345678901234567890123456789012345678", -1},
        CompareCase{"LongFractionsApartInTheLast", "0.12345678901234567890123456789012345678",
                    "0.12345678901234567890123456789012345679", -1}),
    qztest::ParamName());

TEST(DecimalViews, DoubleIntegerAndVariant) {
    EXPECT_EQ(decimal("0.1").toDouble(), 0.1);
    EXPECT_EQ(decimal("1234567890.123456789").toDouble(), 1234567890.123456789);
    // This is 2 to the 53rd plus 1, which lies halfway between two doubles; the tie goes to the
    // even one below.
    EXPECT_EQ(decimal("9007199254740993").toDouble(), 9007199254740992.0) << "nearest double";

    // Two places are held but both are zero, so the value is whole. 12.5 is refused rather than
    // rounded.
    EXPECT_EQ(decimal("12.00").toInteger(), 12);
    EXPECT_FALSE(decimal("12.5").toInteger());
    // One more than the largest signed 64-bit value, so the signed view is empty while the
    // unsigned one below still holds it.
    EXPECT_FALSE(decimal("9223372036854775808").toInteger());
    EXPECT_EQ(decimal("9223372036854775808").toUnsigned(), qulonglong(1) << 63);
    EXPECT_FALSE(decimal("-1").toUnsigned());

    // The double nearest to 0.1 is not exactly 0.1; the decimal takes the short text that names it
    // and not its long binary expansion.
    EXPECT_EQ(Decimal::fromDouble(0.1)->toString(), QStringLiteral("0.1"));
    EXPECT_EQ(Decimal::fromDouble(1.23e-7)->toString(), QStringLiteral("0.000000123"));
    EXPECT_FALSE(Decimal::fromDouble(1e300)) << "beyond 38 digits";
    EXPECT_FALSE(Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()));
    // The largest unsigned value has 20 digits, well within 38, so fromUnsigned returns a plain
    // value and not an optional.
    EXPECT_EQ(Decimal::fromUnsigned(std::numeric_limits<quint64>::max()).toString(),
              QStringLiteral("18446744073709551615"));
    EXPECT_EQ(decimal("19.500").trimmed().toString(), QStringLiteral("19.5"));

    const QVariant held = QVariant::fromValue(decimal("-1234.50"));
    EXPECT_EQ(held.toDouble(), -1234.5);
    EXPECT_EQ(held.toString(), QStringLiteral("-1234.50"));
    // Unlike toInteger, which refuses 12.5 above, the variant's conversion gives a whole number
    // for a value with a fraction.
    EXPECT_EQ(held.toLongLong(), -1234);
    EXPECT_EQ(held, QVariant::fromValue(decimal("-1234.5"))) << "compared by value";
}

// With one number of places for all, the keys are plain 64-bit integers whose order is that of the
// values: at four places -0.0001 is -1 and 1.5 is 15000. A value that cannot be scaled exactly
// gives no key instead of a rounded one.
TEST(DecimalViews, ScaledKeysOrderLikeTheValues) {
    EXPECT_EQ(decimal("1.5").scaledTo(4), 15000);
    EXPECT_EQ(decimal("-0.0001").scaledTo(4), -1);
    EXPECT_FALSE(decimal("1.5").scaledTo(0)) << "fewer places than held";
    // The value fits in 64 bits as it stands; one more place multiplies it by 10 and takes it out
    // of range.
    EXPECT_FALSE(decimal("9223372036854775807").scaledTo(1)) << "beyond 64 bits";
    EXPECT_FALSE(decimal("12345678901234567890").scaledTo(0)) << "a coefficient beyond 64 bits";
    // Ten to the 30th does not fit in 64 bits, but zero times it does, so zero has a key at any of
    // these scales.
    EXPECT_EQ(decimal("0").scaledTo(30), 0);
}

} // namespace
