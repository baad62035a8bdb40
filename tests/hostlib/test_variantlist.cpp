// The variant list holds a list frame's selected node IDs: insertion order, variant comparison,
// and an index that must stay right through any mix of adds and deletes.

#include "ParamName.h"
#include "QtPrinters.h"
#include "TVariantList.h"
#include "data/Decimal.h"

#include <QDate>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <limits>

namespace {

using qz::TVariantList;

// A table of value pairs, a fixed sequence and a random run check the variant list. The table
// stores one value and looks it up by another, which shows what the list takes as equal. The other
// two tests change the list and check that positions stay right, since a delete moves all later
// items down by one.
struct Comparison {
    const char* name;
    QVariant stored;
    QVariant probe;
    bool equal;
};

class VariantListCompares : public testing::TestWithParam<Comparison> {};

TEST_P(VariantListCompares, AsVariants) {
    TVariantList list;
    // Pushes the stored value to position 1, so that a look-up which always answered the first
    // position would fail.
    list.Add(QStringLiteral("filler"));
    list.Add(GetParam().stored);
    EXPECT_EQ(list.IndexOf(GetParam().probe), GetParam().equal ? 1 : -1);
}

// The pairs are picked to break shortcuts. As doubles, 9007199254740993 and 9007199254740992 are
// the same number, so comparing through a double would call them equal. The bits of -1 are those
// of the largest unsigned value, so a plain cast would match them. Joined by commas, the arrays
// {"a,b", "c"} and {"a", "b,c"} both read "a,b,c", so the elements must be kept apart. The
// 19-digit decimals differ in the last digit alone, which is beyond the precision of a double.
INSTANTIATE_TEST_SUITE_P(
    Values, VariantListCompares,
    testing::Values(
        Comparison{"NullEqualsNull", QVariant(), QVariant(), true},
        Comparison{"NullIsNotZero", QVariant(), 0, false},
        Comparison{"IntegerEqualsDouble", 12, 12.0, true},
        Comparison{"IntegerEqualsLongLong", 12, qlonglong(12), true},
        Comparison{"NumberEqualsItsText", 12, QStringLiteral("12"), true},
        Comparison{"DifferentNumbers", 12, 13, false},
        Comparison{"TextIsExact", QStringLiteral("abc"), QStringLiteral("ABC"), false},
        Comparison{"TextEqualsText", QStringLiteral("基金"), QStringLiteral("基金"), true},
        Comparison{"ArraysByElement", QVariantList{1, QStringLiteral("a")},
                   QVariantList{1.0, QStringLiteral("a")}, true},
        Comparison{"ArraysOfOtherLength", QVariantList{1, 2}, QVariantList{1, 2, 3}, false},
        Comparison{"ArrayIsNotItsElement", QVariantList{1}, 1, false},
        Comparison{"ArrayElementsDoNotRunTogether",
                   QVariantList{QStringLiteral("a,b"), QStringLiteral("c")},
                   QVariantList{QStringLiteral("a"), QStringLiteral("b,c")}, false},
        Comparison{"Dates", QDate(2024, 2, 29), QDate(2024, 2, 29), true},
        // 64-bit integers by their exact value, never through a double.
        Comparison{"TwoPow53PlusOneIsNotTwoPow53", qlonglong(9007199254740993),
                   qlonglong(9007199254740992), false},
        Comparison{"TwoPow53PlusOneIsNotTheDoubleTwoPow53", qlonglong(9007199254740993),
                   9007199254740992.0, false},
        Comparison{"TwoPow53PlusOneEqualsItsText", qlonglong(9007199254740993),
                   QStringLiteral("9007199254740993"), true},
        Comparison{"LargestLongLongIsNotTwoPow63", std::numeric_limits<qlonglong>::max(),
                   qulonglong(1) << 63, false},
        Comparison{"UnsignedAboveLongLongEqualsItsText", std::numeric_limits<qulonglong>::max(),
                   QStringLiteral("18446744073709551615"), true},
        Comparison{"UnsignedEqualsLongLong", qulonglong(12), qlonglong(12), true},
        Comparison{"NegativeIsNotItsUnsignedBits", qlonglong(-1),
                   std::numeric_limits<qulonglong>::max(), false},
        // Decimals by value: trailing zeros do not count, every digit does.
        Comparison{"DecimalEqualsShorterDecimal",
                   QVariant::fromValue(*ado::Decimal::fromText("1.50")),
                   QVariant::fromValue(*ado::Decimal::fromText("1.5")), true},
        Comparison{"DecimalEqualsDouble", QVariant::fromValue(*ado::Decimal::fromText("0.10")), 0.1,
                   true},
        Comparison{"DecimalEqualsInteger", QVariant::fromValue(*ado::Decimal::fromText("12.000")),
                   12, true},
        Comparison{"DecimalOf19DigitsIsExact",
                   QVariant::fromValue(*ado::Decimal::fromText("1234567890.123456789")),
                   QVariant::fromValue(*ado::Decimal::fromText("1234567890.123456788")), false}),
    qztest::ParamName());

TEST(VariantList, KeepsInsertionOrderThroughDeletes) {
    TVariantList list;
    for (int key : {5, 3, 9, 3, 7})
        list.Add(key);
    // 5, 3, 9, 3, 7 becomes 5, 9, 3, 7: the remaining 3 moves from position 3 to 2.
    list.Delete(1); // the first 3
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.IndexOf(3), 2); // the second 3 now answers
    EXPECT_EQ(list.Get(0).toInt(), 5);
    EXPECT_EQ(list.Get(3).toInt(), 7);
    // Positions outside the list are ignored by Delete, and Get answers them with null.
    list.Delete(9);
    list.Delete(-1);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_TRUE(list.Get(4).isNull());
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.IndexOf(5), -1);
    // After Clear, positions start at 0 again; Add returns the position of the new item.
    EXPECT_EQ(list.Add(1), 0);
}

TEST(VariantList, AgreesWithAPlainListThroughARandomMixOfChanges) {
    // The fixed seed gives the same sequence in each run, so a failing step can be repeated.
    QRandomGenerator random(20261222);
    TVariantList list;
    QList<int> model;
    for (int step = 0; step < 5000; ++step) {
        const int choice = random.bounded(10);
        // Of ten choices, 0 to 4 add, 5 to 7 delete and 8 or 9 look up, so the list grows slowly.
        // An empty model forces an add, because there is nothing to delete.
        if (choice < 5 || model.isEmpty()) {
            // Just 200 different values over 5000 steps make duplicates common, which is the hard
            // case: deleting the first of several equal items must make the next one answer.
            const int value = random.bounded(200);
            // The model's size before its own append is the position the new item must get.
            EXPECT_EQ(list.Add(value), model.size());
            model.append(value);
        } else if (choice < 8) {
            const int index = random.bounded(static_cast<int>(model.size()));
            list.Delete(index);
            model.removeAt(index);
        } else {
            const int value = random.bounded(200);
            // ASSERT ends the run at the first difference, as every later step would differ as
            // well.
            ASSERT_EQ(list.IndexOf(value), model.indexOf(value)) << "step " << step;
        }
        ASSERT_EQ(list.Count(), model.size());
    }
    // Looking up and counting do not show the order of all the items, so it is compared once at
    // the end.
    for (int i = 0; i < model.size(); ++i)
        ASSERT_EQ(list.Get(i).toInt(), model.at(i));
}

} // namespace
