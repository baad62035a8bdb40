// Column settings texts: one table of texts and the column each leaves behind.

#include "grid/TColumnEh.h"
#include "grid/TDBGridColumnsEh.h"
#include "listframe/ColumnSpec.h"

#include <gtest/gtest.h>

namespace {

// Each row gives a settings text and the column expected after ApplyColumnSpec has run on it, both
// as plain strings. The test builds three fresh columns per row, applies the text to the middle
// one and turns that column into one line through state(), so a setting that changes by accident
// fails the row just as a missing one does. Rows share nothing and can be added or reordered
// freely; a new property has to go into state() and into the expected text of the rows.
struct SpecCase {
    const char* name;
    const char* spec;
    /// The column afterwards: width, title, cell alignment (L/R/C), word wrap, check boxes,
    /// auto width, position.
    const char* column;
};

/// The column as one short text, so that one comparison shows every property.
QString state(const vcl::TColumnEh& column) {
    // Indexed by the numeric value of Alignment(), so the order is fixed: 0 prints L, 1 prints R
    // and 2 prints C. A further alignment value needs its own entry here, or the lookup reads past
    // the array.
    static const char* const alignments[] = {"L", "R", "C"};
    return QStringLiteral("%1|%2|%3|ww%4|cb%5|aw%6|@%7")
        .arg(column.Width())
        .arg(column.Title().Caption())
        .arg(QString::fromLatin1(alignments[column.Alignment()]))
        .arg(column.WordWrap())
        .arg(column.Checkboxes())
        .arg(column.AutoFitColWidth())
        .arg(column.Index());
}

class ColumnSpecTable : public ::testing::TestWithParam<SpecCase> {};

// The column under test is "B", the second of three, 64 wide and titled by its field name.
TEST_P(ColumnSpecTable, LeavesTheColumnSo) {
    vcl::TDBGridColumnsEh columns;
    for (const char* field : {"A", "B", "C"})
        columns.Add()->SetFieldName(QString::fromLatin1(field));
    // Starting at position 1 leaves room on both sides, so index=0 and index=2 both move the
    // column and an ignored index still reads @1.
    vcl::TColumnEh* column = columns[1];
    listframe::ApplyColumnSpec(column, QString::fromUtf8(GetParam().spec));
    EXPECT_EQ(state(*column), QString::fromUtf8(GetParam().column));
}

// Starting values are 64|B|L|ww0|cb0|aw0|@1, and a row differs from them only where its text takes
// effect. "width=8O" ends in the letter O, so the width stays 64 while the title after it is still
// applied. "title=fund code" gives FUND because an unquoted blank ends the entry. In
// "title=a,b;width=90" the semicolon makes the comma part of the title, giving A,B.
INSTANTIATE_TEST_SUITE_P(
    Table, ColumnSpecTable,
    ::testing::Values(
        SpecCase{"Empty", "", "64|B|L|ww0|cb0|aw0|@1"},
        SpecCase{"EveryKey",
                 "width=80;title=登记日;align=center;wordwrap=true;checkbox=1;"
                 "autowidth=1;index=0",
                 "80|登记日|C|ww1|cb1|aw1|@0"},
        SpecCase{"KeysInAnyCase", "WiDtH=70;TiTlE=x;AlIgNmEnT=Right", "70|X|R|ww0|cb0|aw0|@1"},
        SpecCase{"LowerCaseTitleInCapitals", "title=fund code", "64|FUND|L|ww0|cb0|aw0|@1"},
        SpecCase{"QuotedTitleKeepsItsBlank", "\"title=fund code\"",
                 "64|FUND CODE|L|ww0|cb0|aw0|@1"},
        SpecCase{"OtherLettersStayAsWritten", "title=ÄbcΩ", "64|ÄBCΩ|L|ww0|cb0|aw0|@1"},
        SpecCase{"WidthNotANumber", "width=8O;title=T", "64|T|L|ww0|cb0|aw0|@1"},
        SpecCase{"SignedWidth", "width=+90", "90|B|L|ww0|cb0|aw0|@1"},
        SpecCase{"IndexAtTheCount", "index=3", "64|B|L|ww0|cb0|aw0|@1"},
        SpecCase{"IndexNegative", "index=-1", "64|B|L|ww0|cb0|aw0|@1"},
        SpecCase{"IndexLast", "index=2", "64|B|L|ww0|cb0|aw0|@2"},
        SpecCase{"RightJustifyContainsRight", "align=taRightJustify", "64|B|R|ww0|cb0|aw0|@1"},
        SpecCase{"LeftIsTriedFirst", "align=leftright", "64|B|L|ww0|cb0|aw0|@1"},
        SpecCase{"UnknownAlignmentChangesNothing", "align=middle", "64|B|L|ww0|cb0|aw0|@1"},
        SpecCase{"CheckboxOne", "checkbox=1", "64|B|L|ww0|cb1|aw0|@1"},
        SpecCase{"CheckboxsTrue", "checkboxs=true", "64|B|L|ww0|cb1|aw0|@1"},
        SpecCase{"CheckboxYesChangesNothing", "checkbox=yes", "64|B|L|ww0|cb0|aw0|@1"},
        SpecCase{"BooleanAsAnyNumber", "wordwrap=-2.5", "64|B|L|ww1|cb0|aw0|@1"},
        SpecCase{"CommaSeparatorsWithoutSemicolon", "width=90,title=T", "90|T|L|ww0|cb0|aw0|@1"},
        SpecCase{"SemicolonWinsOverCommas", "title=a,b;width=90", "90|A,B|L|ww0|cb0|aw0|@1"},
        SpecCase{"BlanksAroundEqualsSplitTheEntry", "width = 90;title=T", "64|T|L|ww0|cb0|aw0|@1"},
        SpecCase{"EntryWithoutEqualsIgnored", "width=90;wordwrap;title=T", "90|T|L|ww0|cb0|aw0|@1"},
        SpecCase{"EmptyValueIgnored", "title=;width=70", "70|B|L|ww0|cb0|aw0|@1"},
        SpecCase{"LaterEntriesWin", "width=70;width=75", "75|B|L|ww0|cb0|aw0|@1"},
        SpecCase{"ValueKeepsLaterEquals", "title=a=b", "64|A=B|L|ww0|cb0|aw0|@1"},
        SpecCase{"UnknownKeyIgnored", "colour=red;width=70", "70|B|L|ww0|cb0|aw0|@1"}),
    [](const auto& row) { return std::string(row.param.name); });

// There is no column to compare, so the test passes when the call returns without crashing.
TEST(ColumnSpec, ANullColumnIsLeftAlone) {
    listframe::ApplyColumnSpec(nullptr, QStringLiteral("width=80"));
}

} // namespace
