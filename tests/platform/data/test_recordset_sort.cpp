/*
 * Sets sort texts on record sets and checks the resulting row order, down to the order of equal
 * keys. One table lists accepted texts with the ids in their expected order; another lists refused
 * texts, after which the former sort must still hold. The remaining tests cover text comparison,
 * the cursor, sorting together with a filter, and a comparison with std::stable_sort on generated
 * rows. The rule behind them is that rows with equal keys stay in storage order, whichever
 * direction is sorted.
 */
#include "ParamName.h"
#include "QtPrinters.h"
#include "test_recordset_fixture.h"

#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

using namespace recordset_test;

namespace {

struct SortCase {
    std::string name;
    const char* sort;
    // The ids in sorted order. Ascending EN_DWSQJE gives 3 (Null), 6 (-3.5), 1 and 7 (both
    // 0.0123), 2, 4, 5. Descending isn't the mirror image: Null goes last, but 1 still comes
    // before 7.
    std::vector<qlonglong> ids;

    friend void PrintTo(const SortCase& c, std::ostream* out) { *out << c.name; }
};

class SortTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortTest, OrdersTheRows) {
    const SortCase& c = GetParam();
    ado::RecordsetPtr records = makeFundRecords();
    records->SetSort(QString::fromUtf8(c.sort));
    EXPECT_EQ(ids(*records), c.ids);
    EXPECT_EQ(records->Sort(), QString::fromUtf8(c.sort));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sorts, SortTest, ::testing::Values(
    SortCase{"IntegerDescending",        "L_ID DESC", {7, 6, 5, 4, 3, 2, 1}},
    SortCase{"NullFirstTiesInStorageOrder", "EN_DWSQJE", {3, 6, 1, 7, 2, 4, 5}},
    SortCase{"NullLastDescendingTiesStay",  "EN_DWSQJE desc", {5, 4, 2, 1, 7, 6, 3}},
    SortCase{"TextByCodePointIgnoringCase", "vc_fundname", {7, 5, 4, 6, 1, 2, 3}},
    SortCase{"TwoKeysMixedDirections",   "L_ZTBH, d_djrq DESC", {2, 1, 7, 3, 4, 6, 5}},
    SortCase{"BracketsAndExplicitAsc",   "[l_xgbz] asc , L_ID desc", {7, 6, 4, 1, 2, 3, 5}},
    SortCase{"DateWithTimeOfDay",        "d_djrq", {4, 5, 1, 6, 7, 2, 3}},
    SortCase{"EmptyIsStorageOrder",      "", {1, 2, 3, 4, 5, 6, 7}},
    // 64-bit integers and decimals by their exact values, alone and beside another key.
    SortCase{"BigIntExact",              "L_BIG", {7, 4, 5, 6, 1, 2, 3}},
    SortCase{"UnsignedAboveLongLong",    "L_U8", {6, 4, 5, 3, 1, 7, 2}},
    SortCase{"UnsignedInTwoKeys",        "L_U8 desc, L_ID", {2, 7, 1, 3, 5, 4, 6}},
    SortCase{"Numeric19DigitsAndZeros",  "EN_EXACT", {4, 5, 3, 6, 7, 2, 1}},
    SortCase{"NumericInTwoKeys",         "EN_EXACT desc, L_ID", {1, 2, 6, 7, 3, 5, 4}}),
    qztest::ParamName());
// clang-format on

struct BadSortCase {
    std::string name;
    const char* sort;
    // A piece of the error message; the rest of the wording is free to change.
    const char* reason;

    friend void PrintTo(const BadSortCase& c, std::ostream* out) { *out << c.name; }
};

class BadSortTest : public ::testing::TestWithParam<BadSortCase> {};

// Starts from a descending sort, because its order differs from storage order: losing the former
// sort would show in the ids even if the text were kept.
TEST_P(BadSortTest, RefusesAndKeepsThePreviousSort) {
    const BadSortCase& c = GetParam();
    ado::RecordsetPtr records = makeFundRecords();
    records->SetSort(QStringLiteral("L_ID DESC"));
    try {
        records->SetSort(QString::fromUtf8(c.sort));
        FAIL() << "accepted";
    } catch (const ado::Error& error) {
        EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
    EXPECT_EQ(records->Sort(), QStringLiteral("L_ID DESC"));
    EXPECT_EQ(ids(*records), (std::vector<qlonglong>{7, 6, 5, 4, 3, 2, 1}));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sorts, BadSortTest, ::testing::Values(
    BadSortCase{"UnknownField",     "nosuch", "no field 'nosuch'"},
    BadSortCase{"UnknownDirection", "[L_ID] sideways", "expected ASC or DESC"},
    BadSortCase{"EmptyItem",        "L_ID,,L_ZTBH", "names no field"},
    BadSortCase{"UnclosedBracket",  "[L_ID", "no closing ']'"}),
    qztest::ParamName());
// clang-format on

TEST(SortBehaviour, TextIgnoresCaseAndKeepsEqualTextsInStorageOrder) {
    // The type is left at its default, which has to be a text type for this test.
    ado::FieldInfo name;
    name.name = QStringLiteral("name");
    ado::RecordsetPtr records = ado::Recordset::Create({name});
    for (const char* text : {"b", "A", "a", "B", "É", "é"})
        records->AppendRow({QString::fromUtf8(text)});
    records->SetSort(QStringLiteral("name"));
    QStringList order;
    for (records->MoveFirst(); !records->Eof(); records->MoveNext())
        order << records->Value(0).toString();
    // "A" precedes "a" and "b" precedes "B" because that is how they were appended; case doesn't
    // separate them. The accented letters come last because their code points lie above the plain
    // ones.
    EXPECT_EQ(order, QString::fromUtf8("A a b B É é").split(QLatin1Char(' ')));
}

TEST(SortBehaviour, CursorStaysOnItsRow) {
    ado::RecordsetPtr records = makeFundRecords();
    ASSERT_TRUE(records->Locate({L_ID}, {4}, false));
    records->SetSort(QStringLiteral("L_ID DESC"));
    EXPECT_EQ(records->Value(L_ID), QVariant(4LL));
    // Row 4 is the middle one of seven, so the reversed order has it at position 4 again.
    EXPECT_EQ(records->AbsolutePosition(), 4);
    records->MoveLast();
    // Steps past the last row. With no current row to follow, a new sort must leave the cursor at
    // EOF and not place it on some row.
    records->MoveNext();
    records->SetSort(QStringLiteral("vc_fundname"));
    EXPECT_TRUE(records->Eof());
}

TEST(SortBehaviour, SortsOnlyTheFilteredRowsAndKeepsTheFilter) {
    ado::RecordsetPtr records = makeFundRecords();
    records->SetFilter(QStringLiteral("l_xgbz = 1"));
    records->SetSort(QStringLiteral("L_ID DESC"));
    EXPECT_EQ(ids(*records), (std::vector<qlonglong>{7, 6, 4, 1}));
    // The sort outlives a change of filter: rows 1, 2 and 7 have L_ZTBH 1 and appear in descending
    // order without another SetSort.
    records->SetFilter(QStringLiteral("L_ZTBH = 1"));
    EXPECT_EQ(ids(*records), (std::vector<qlonglong>{7, 2, 1}));
}

// Many equal keys in one and two fields, against std::stable_sort of the same keys: the
// engine's order must be the reference order exactly, ties included.
TEST(SortBehaviour, MatchesAStableSortOfTheKeys) {
    ado::FieldInfo id, group, amount, label;
    id.name = QStringLiteral("id");
    id.type = ado::adInteger;
    group.name = QStringLiteral("grp");
    group.type = ado::adInteger;
    amount.name = QStringLiteral("amount");
    amount.type = ado::adDouble;
    label.name = QStringLiteral("label");
    ado::RecordsetPtr records = ado::Recordset::Create({id, group, amount, label});
    // A plain copy of the stored values, so that the standard algorithm can sort the same data
    // independently of the record set.
    struct Row {
        int id;
        int group;
        double amount;
        QString label;
    };
    std::vector<Row> rows;
    // The fixed seed gives the same rows in each run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int i = 0; i < 2000; ++i) {
        // Few distinct values make many ties: five groups and four letters give 20 pairs for 2000
        // rows. The braces also fix the order of the random calls from left to right, which the
        // repeatable data depends on.
        Row row{i, random.bounded(5), random.bounded(10) / 4.0,
                QString(QChar(u'a' + random.bounded(4))).toUpper()};
        if (random.bounded(2))
            row.label = row.label.toLower();
        rows.push_back(row);
        records->AppendRow({row.id, row.group, row.amount, row.label});
    }

    auto order = [&] {
        std::vector<int> result;
        for (records->MoveFirst(); !records->Eof(); records->MoveNext())
            result.push_back(records->Value(0).toInt());
        return result;
    };
    auto reference = [&](auto less) {
        // Sorts a copy, so ties fall back to storage order each time and not to the order of the
        // sort before. The record set is held to the same rule across its successive SetSort
        // calls.
        std::vector<Row> sorted = rows;
        std::stable_sort(sorted.begin(), sorted.end(), less);
        std::vector<int> result;
        for (const Row& row : sorted)
            result.push_back(row.id);
        return result;
    };

    records->SetSort(QStringLiteral("amount DESC"));
    // Descending is expressed by turning the comparison round, not by reversing an ascending
    // result, which would reverse the ties as well.
    EXPECT_EQ(order(), reference([](const Row& a, const Row& b) { return a.amount > b.amount; }));
    records->SetSort(QStringLiteral("label"));
    EXPECT_EQ(order(), reference([](const Row& a, const Row& b) {
                  return a.label.toLower() < b.label.toLower();
              }));
    records->SetSort(QStringLiteral("grp, label desc"));
    EXPECT_EQ(order(), reference([](const Row& a, const Row& b) {
                  // The second key decides only within equal groups, and it descends while the
                  // group ascends.
                  if (a.group != b.group)
                      return a.group < b.group;
                  return a.label.toLower() > b.label.toLower();
              }));
}

} // namespace
