// Dates and amounts as the list reads them from the database's text.

#include "ParamName.h"
#include "QtPrinters.h"
#include "services/StoredValues.h"

#include <charconv>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

using qzserver::DatabaseError;

struct AmountCase {
    std::string name;
    const char* text;
};

class StoredAmountTest : public testing::TestWithParam<AmountCase> {};

// Short decimals are read by a path of their own; every text must still read as the double
// std::from_chars finds, sign of zero included.
TEST_P(StoredAmountTest, ReadsTheNearestDouble) {
    const std::string_view text = GetParam().text;
    double expected = 0;
    ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), expected).ec, std::errc());
    const double read = qzserver::storedAmount(text);
    EXPECT_EQ(read, expected);
    EXPECT_EQ(std::signbit(read), std::signbit(expected));
}

INSTANTIATE_TEST_SUITE_P(Texts, StoredAmountTest,
                         testing::Values(AmountCase{"Zero", "0.00"},
                                         AmountCase{"NegativeZero", "-0.000000000"},
                                         AmountCase{"SmallestPerUnitStep", "0.000000001"},
                                         AmountCase{"PerUnitAmount", "0.123456789"},
                                         AmountCase{"NegativeAmount", "-37035.45"},
                                         AmountCase{"NotExactInBinary", "0.10"},
                                         AmountCase{"FifteenDigits", "9999999999999.99"},
                                         AmountCase{"SixteenDigits", "99999999999999.99"},
                                         AmountCase{"LargestPerUnitAmount", "9999999999.999999999"},
                                         AmountCase{"LeadingZeros", "000000000000000012.5"},
                                         AmountCase{"WholeNumber", "42"},
                                         AmountCase{"Exponent", "1.5e3"},
                                         AmountCase{"NoDigitBeforeThePoint", ".5"},
                                         AmountCase{"NoDigitAfterThePoint", "5."}),
                         qztest::ParamName());

TEST(StoredAmountTest, ReadsEveryScaleAsFromCharsDoes) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 100000; ++i) {
        const int places = int(random() % 12);
        std::string text = std::to_string(random() >> (random() % 64));
        if (places > 0) {
            if (text.size() <= size_t(places))
                text.insert(0, size_t(places) + 1 - text.size(), '0');
            text.insert(text.size() - size_t(places), 1, '.');
        }
        if (i % 2)
            text.insert(0, 1, '-');
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_EQ(qzserver::storedAmount(text), expected) << text;
    }
}

TEST(StoredAmountTest, RefusesWhatIsNoNumber) {
    for (const char* text : {"", "-", "1.2.3", "12a", " 1", "1 ", "+1", "--1", "1,5"})
        EXPECT_THROW(qzserver::storedAmount(text), DatabaseError) << text;
}

TEST(StoredDateTest, ReadsTheDateAndRefusesAnythingElse) {
    EXPECT_EQ(qzserver::storedDate("0001-01-01"), QDate(1, 1, 1));
    EXPECT_EQ(qzserver::storedDate("1969-12-31"), QDate(1969, 12, 31));
    EXPECT_EQ(qzserver::storedDate("2024-02-29"), QDate(2024, 2, 29));
    for (const char* text : {"2023-02-29", "2024-13-01", "2024-1-01", "2024/01/01", "20240101",
                             "2024-01-0x", "2024-01-011", ""})
        EXPECT_THROW(qzserver::storedDate(text), DatabaseError) << text;
}

} // namespace
