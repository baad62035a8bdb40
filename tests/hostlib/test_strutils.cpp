// The host's variant comparison and its date conversions, as the dialog binding compares a
// record's dates with the host's date pickers.

#include "Qzdateutils.h"
#include "Qzstrutils.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

using qz::TVariantRelationship;

// A table of value pairs fixes how two variants relate, and a second test fixes how variants
// become date numbers. Dates are doubles that count days, with the time of day as the fraction, so
// a date text and a number can be compared once the text is converted.
struct CompareCase {
    const char* name;
    QVariant a;
    QVariant b;
    TVariantRelationship expected;
};

class VarCompareValueTable : public ::testing::TestWithParam<CompareCase> {};

TEST_P(VarCompareValueTable, Relates) {
    EXPECT_EQ(qz::VarCompareValue(GetParam().a, GetParam().b), GetParam().expected);
}

// Midnight at the start of the day, a whole number, so that fractions can be added as times.
const double kMarch1 = vcl::toDateTime(QDate(2024, 3, 1));

// Null against a value is merely unequal, with no order between them. Text beside a date number is
// read as a date, but "x" cannot be converted and ranks above 1. "abc" comes after "ABC" because
// lower-case letters have the higher codes.
INSTANTIATE_TEST_SUITE_P(
    Table, VarCompareValueTable,
    ::testing::Values(
        CompareCase{"NullEqualsNull", QVariant(), QVariant(), qz::vrEqual},
        CompareCase{"NullAgainstAValue", QVariant(), 0, qz::vrNotEqual},
        CompareCase{"NumbersByValue", qlonglong(2), 2.0, qz::vrEqual},
        CompareCase{"SmallerNumber", 1.5, 2, qz::vrLessThan},
        CompareCase{"DateTextAgainstADate", QStringLiteral("2024-03-01"), kMarch1, qz::vrEqual},
        CompareCase{"LaterDateText", QStringLiteral("2024-03-02"), kMarch1, qz::vrGreaterThan},
        CompareCase{"TextsAreCaseSensitive", QStringLiteral("abc"), QStringLiteral("ABC"),
                    qz::vrGreaterThan},
        CompareCase{"TextThatIsNoNumberAgainstANumber", QStringLiteral("x"), 1, qz::vrGreaterThan}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(qzVarToDateTime, GivesZeroForNoDate) {
    EXPECT_EQ(qz::qzVarToDateTime(QVariant()), 0);
    EXPECT_EQ(qz::qzVarToDateTime(QStringLiteral("")), 0);
    EXPECT_EQ(qz::qzVarToDateTime(QStringLiteral("not a date")), 0);
    EXPECT_EQ(qz::qzVarToDateTime(QDate(2024, 3, 1)), kMarch1);
    EXPECT_EQ(qz::qzVarToDateTime(QStringLiteral("2024-03-01")), kMarch1);
    // Noon is half a day, hence 0.5.
    EXPECT_EQ(qz::qzVarToDateTime(QStringLiteral("2024-03-01 12:00:00")), kMarch1 + 0.5);
    EXPECT_EQ(qz::qzVarToDateTime(kMarch1), kMarch1);
    // 0.75 of 24 hours is 18:00; the date part does not show.
    EXPECT_EQ(qz::qzTimeToStr(kMarch1 + 0.75), QStringLiteral("18:00:00"));
}

} // namespace
