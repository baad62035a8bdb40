// The comparisons of find: one table of (value, text, date flag, code) and the answer, then
// the codes of a coded column whose names pass, and the kind of value each column asks for.

#include "data/Recordset.h"
#include "data/TCustomADODataSet.h"
#include "data/TDataSource.h"
#include "grid/TColumnEh.h"
#include "grid/TDBGridColumnsEh.h"
#include "listframe/FindConditions.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

using listframe::MatchCondition;

// One row of the table. The fields up to code stand in the order of MatchCondition's parameters.
struct MatchCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // The value asked for by the condition; text is what the record holds. The order matters for
    // 大于 and 小于: value 100 with text 100.01 passes code 6, because the text is the greater one.
    const char* value;
    const char* text;
    bool isDate;
    const char* code;
    bool passes;
};

// The numbers of the table are written with "." for decimals, whatever the machine's locale.
class MatchConditionTable : public ::testing::TestWithParam<MatchCase> {
protected:
    // The default locale belongs to the whole process, so it is set once for the table and put
    // back to the system's afterwards.
    static void SetUpTestSuite() { QLocale::setDefault(QLocale::c()); }
    static void TearDownTestSuite() { QLocale::setDefault(QLocale::system()); }
};

TEST_P(MatchConditionTable, Answers) {
    const MatchCase& row = GetParam();
    // The literals hold Chinese text in UTF-8 and are decoded here, the code included, since one
    // row passes a name where a number belongs.
    EXPECT_EQ(MatchCondition(QString::fromUtf8(row.value), QString::fromUtf8(row.text), row.isDate,
                             QString::fromUtf8(row.code)),
              row.passes);
}

// An empty value does not act alike everywhere: 开头是 and 包含 fail on it, while 结尾是 and 不包含 pass.
// With the date flag, 2024-03-01 and 2024-12-31 become 20240301 and 20241231, so the order of the
// numbers is the order of the days. Without the flag the dashes stay, and 2024-03-01 differs from
// 20240301. A code that names no comparison passes the record, so it never removes anything.
INSTANTIATE_TEST_SUITE_P(
    Table, MatchConditionTable,
    ::testing::Values(
        // 0 等于 and 1 不等于: exact texts, blanks around either ignored.
        MatchCase{"EqualSameText", "基金", "基金", false, "0", true},
        MatchCase{"EqualIsCaseSensitive", "abc", "ABC", false, "0", false},
        MatchCase{"EqualIgnoresOuterBlanks", " 100.5", "100.5 ", false, "0", true},
        MatchCase{"EqualComparesNumbersAsTexts", "100.50", "100.5", false, "0", false},
        MatchCase{"EqualEmptyMatchesEmpty", "", "", false, "0", true},
        MatchCase{"NotEqualDifferent", "a", "b", false, "1", true},
        MatchCase{"NotEqualSame", "a", "a", false, "1", false},
        // 2 开头是, 3 结尾是, 4 包含, 5 不包含, with the empty value's rules.
        MatchCase{"StartsWith", "华夏", "华夏成长", false, "2", true},
        MatchCase{"StartsWithLaterOccurrence", "成长", "华夏成长", false, "2", false},
        MatchCase{"StartsWithEmptyFails", "", "华夏成长", false, "2", false},
        MatchCase{"EndsWith", "成长", "华夏成长", false, "3", true},
        MatchCase{"EndsWithLongerValue", "大华夏成长", "华夏成长", false, "3", false},
        MatchCase{"EndsWithEmptyPasses", "", "华夏成长", false, "3", true},
        MatchCase{"Contains", "基金", "稳健基金A", false, "4", true},
        MatchCase{"ContainsNot", "债券", "稳健基金A", false, "4", false},
        MatchCase{"ContainsEmptyFails", "", "稳健基金A", false, "4", false},
        MatchCase{"NotContains", "债券", "稳健基金A", false, "5", true},
        MatchCase{"NotContainsEmptyPasses", "", "", false, "5", true},
        // 6 大于 and 7 小于: numbers, failing when either side is not one.
        MatchCase{"GreaterNumber", "100", "100.01", false, "6", true},
        MatchCase{"GreaterEqualIsNot", "100", "100", false, "6", false},
        MatchCase{"GreaterNegative", "-5", "-4.5", false, "6", true},
        MatchCase{"GreaterEmptyFieldFails", "100", "", false, "6", false},
        MatchCase{"GreaterNonNumberValueFails", "abc", "5", false, "6", false},
        MatchCase{"GreaterGroupedIsNoNumber", "1", "1,000", false, "6", false},
        MatchCase{"LessNumber", "100", "99.5", false, "7", true},
        MatchCase{"LessNotANumber", "100", "n/a", false, "7", false},
        // Dates: "-" removed, then the same rules.
        MatchCase{"DateEqualWithoutDashes", "2024-03-01", "20240301", true, "0", true},
        MatchCase{"DateGreater", "2024-03-01", "2024-12-31", true, "6", true},
        MatchCase{"DateLess", "2024-03-01", "2023-12-31", true, "7", true},
        MatchCase{"DateEmptyEqualsEmpty", "", "", true, "0", true},
        MatchCase{"DateEmptyValueNotEqualToADate", "", "2024-03-01", true, "0", false},
        MatchCase{"DashesKeptWithoutDateFlag", "2024-03-01", "20240301", false, "0", false},
        // 99, unknown and unreadable codes: no condition.
        MatchCase{"BlankComparisonPasses", "x", "y", false, "99", true},
        MatchCase{"UnknownCodePasses", "x", "y", false, "8", true},
        MatchCase{"CodeNotAnIntegerPasses", "x", "y", false, "等于", true},
        MatchCase{"EmptyCodePasses", "x", "y", false, "", true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(MatchCondition, ReadsNumbersInTheLocalesConventions) {
    // In German the comma is the decimal sign, so the first pair reads as 1.5 and 2.25 and the
    // text is greater.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(
        MatchCondition(QStringLiteral("1,5"), QStringLiteral("2,25"), false, QStringLiteral("6")));
    // The point is a group separator in German, and "1.5" is not a valid grouping. The value is
    // therefore no number, and the comparison fails instead of reading it as 1.5 or 15.
    EXPECT_FALSE(
        MatchCondition(QStringLiteral("1.5"), QStringLiteral("2,25"), false, QStringLiteral("6")));
    // Reached even when a check above fails, because EXPECT does not end the test; later tests do
    // not inherit the German locale.
    QLocale::setDefault(QLocale::system());
}

ado::FieldInfo column(const char* name, ado::DataTypeEnum type) {
    ado::FieldInfo info;
    info.name = QString::fromLatin1(name);
    info.type = type;
    return info;
}

class FindColumns : public ::testing::Test {
protected:
    FindColumns() {
        // The recordset has fields but no rows: these tests ask only for a column's field type and
        // its lists.
        dataSet.SetRecordset(ado::Recordset::Create({
            column("state", ado::adInteger),
            column("en_je", ado::adDecimal),
            column("d_djrq", ado::adDBDate),
            column("vc_name", ado::adVarWChar),
            column("b_flag", ado::adBoolean),
            column("l_count", ado::adBigInt),
        }));
        // A column carries just a field name. It gets to the field's type through the source and
        // the data set, so both links are needed before a column is asked for its kind of value.
        source.SetDataSet(&dataSet);
        columns.SetDataSource(&source);
    }

    vcl::TColumnEh* add(const char* fieldName) {
        vcl::TColumnEh* added = columns.Add();
        added->SetFieldName(QString::fromLatin1(fieldName));
        return added;
    }

    // The same six states as in the find walk. Both lists must stay equally long and in the same
    // order, because a name's position gives its code.
    vcl::TColumnEh* reviewState() {
        vcl::TColumnEh* state = add("state");
        state->KeyList().Assign({"0", "1", "2", "3", "4", "5"});
        state->PickList().Assign({"未复核", "复核", "新增", "修改", "删除", "作废"});
        return state;
    }

    // The order of declaration has the columns destroyed before the source they use, and the
    // source before its data set.
    vcl::TADODataSet dataSet;
    vcl::TDataSource source;
    vcl::TDBGridColumnsEh columns;
};

TEST_F(FindColumns, ReviewStateCodesWhoseNamesPass) {
    const vcl::TColumnEh& state = *reviewState();
    const QString reviewed = QStringLiteral("复核");
    // The condition is tested against the names, and the result lists the codes, each followed by
    // a semicolon.
    EXPECT_EQ(listframe::MatchingPickCodes(state, QStringLiteral("0"), reviewed),
              QStringLiteral("1;"));
    // 包含 finds 复核 inside 未复核 as well, which adds code 0. The codes keep the order of the key list.
    EXPECT_EQ(listframe::MatchingPickCodes(state, QStringLiteral("4"), reviewed),
              QStringLiteral("0;1;"));
    // The blank comparison passes every name, so the result is the full list of codes, not an
    // empty text meaning no restriction.
    EXPECT_EQ(listframe::MatchingPickCodes(state, QStringLiteral("99"), QString()),
              QStringLiteral("0;1;2;3;4;5;"));
    // No name starts with an empty value, so no code passes. An empty result therefore means that
    // no record matches.
    EXPECT_EQ(listframe::MatchingPickCodes(state, QStringLiteral("2"), QString()), QString());
}

TEST(PickCodes, ARecordMatchesOnlyAWholeEntry) {
    // Three entries: 0, 12 and an empty one between the last two semicolons.
    const QString codes = QStringLiteral("0;12;;");
    EXPECT_TRUE(listframe::IsAmongPickCodes(codes, QStringLiteral("12")));
    // "1" occurs inside "12", so a plain search for the text would wrongly accept it; the entry
    // has to match from one separator to the next.
    EXPECT_FALSE(listframe::IsAmongPickCodes(codes, QStringLiteral("1")));
    // The empty code is an entry here ("…;;"), but not in a list that has none.
    EXPECT_TRUE(listframe::IsAmongPickCodes(codes, QString()));
    EXPECT_FALSE(listframe::IsAmongPickCodes(QStringLiteral("0;1;"), QString()));
    // An empty list has no entries at all, so even a record with an empty code does not match it.
    EXPECT_FALSE(listframe::IsAmongPickCodes(QString(), QString()));
}

TEST_F(FindColumns, EachColumnAsksForTheKindOfValueItsFieldHolds) {
    // The answers are the words the dialog keeps in FieldTypes, where they decide a row's
    // comparisons and editor. Decimal and big integer fields both give "number".
    EXPECT_EQ(listframe::ConditionFieldType(*add("en_je")), QStringLiteral("number"));
    EXPECT_EQ(listframe::ConditionFieldType(*add("l_count")), QStringLiteral("number"));
    EXPECT_EQ(listframe::ConditionFieldType(*add("d_djrq")), QStringLiteral("date"));
    EXPECT_EQ(listframe::ConditionFieldType(*add("vc_name")), QStringLiteral("string"));
    // A boolean is neither number nor date, so it is compared as text.
    EXPECT_EQ(listframe::ConditionFieldType(*add("b_flag")), QStringLiteral("string"));
    // A coded numeric column compares the names of its codes.
    EXPECT_EQ(listframe::ConditionFieldType(*reviewState()), QStringLiteral("string"));
}

} // namespace
