// Grid columns as plain objects: what a cell shows for the active row (coded columns, check
// boxes, default alignment by field kind), and the collection's order and notifications.

#include "../data/test_dataset_fixture.h"
#include "data/Recordset.h"
#include "data/TCustomADODataSet.h"
#include "data/TDataSource.h"
#include "grid/TColumnEh.h"
#include "grid/TDBGridColumnsEh.h"

#include <QSignalSpy>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

using vcl::TColumnEh;
using vcl::TDBGridColumnsEh;

/// L_ID | state | vc_name | en_je | flag
///    1 |     0 | Alpha   |   1.5 | 1
///    2 |     4 | Beta    |  Null | 0
///    3 |     9 | Gamma   |  -2   | Null
///    4 |  Null | Delta   |   0   | True
class GridColumns : public ::testing::Test {
protected:
    // Builds the chain the columns read through: recordset, data set, data source, column
    // collection. No column exists yet, so each test adds the ones it needs and starts from
    // default settings.
    GridColumns() {
        ado::RecordsetPtr rows = ado::Recordset::Create({
            dataset_test::column(QStringLiteral("L_ID"), ado::adInteger),
            dataset_test::column(QStringLiteral("state"), ado::adInteger),
            dataset_test::column(QStringLiteral("vc_name"), ado::adVarWChar),
            dataset_test::column(QStringLiteral("en_je"), ado::adDouble),
            dataset_test::column(QStringLiteral("flag"), ado::adVarWChar),
        });
        rows->AppendRow({1, 0, "Alpha", 1.5, "1"});
        rows->AppendRow({2, 4, "Beta", QVariant(), "0"});
        rows->AppendRow({3, 9, "Gamma", -2, QVariant()});
        rows->AppendRow({4, QVariant(), "Delta", 0, "True"});
        dataSet.SetRecordset(rows);
        source.SetDataSet(&dataSet);
        columns.SetDataSource(&source);
    }

    // The name need not match a field: a column added with an unknown name has a null Field and
    // shows empty text.
    TColumnEh* add(const char* fieldName) {
        TColumnEh* added = columns.Add();
        added->SetFieldName(QString::fromLatin1(fieldName));
        return added;
    }

    /// What `shown` answers on every row, joined by "|".
    template <typename Shown> QString everyRow(Shown shown) {
        // `shown` takes no row argument, so it must read the active row, which the loop moves
        // through the data set. Starting at First lets a test call this several times; the data
        // set is left at Eof. An empty answer still takes its place, hence the trailing "|" for a
        // Null in the last row.
        QStringList out;
        for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
            out << shown();
        return out.join(u'|');
    }

    // Order matters: members are destroyed in reverse, so the columns go before the source they
    // were given, and the source before its data set.
    vcl::TADODataSet dataSet;
    vcl::TDataSource source;
    TDBGridColumnsEh columns;
};

TEST_F(GridColumns, ACodedColumnShowsTheNameOfItsCodeAndOtherValuesAsTheyAre) {
    TColumnEh* state = add("state");
    // Keys and names are paired by position: state 4 in the second row is the fifth key, so the
    // cell shows the fifth name.
    state->KeyList().Assign({"0", "1", "2", "3", "4", "5"});
    state->PickList().Assign({"未复核", "复核", "新增", "修改", "删除", "作废"});
    ASSERT_TRUE(state->IsCoded());
    // A code outside the list (9) and a Null keep the field's own text: nothing is hidden.
    EXPECT_EQ(everyRow([&] { return state->DisplayText(); }), QStringLiteral("未复核|删除|9|"));
    EXPECT_EQ(state->NameOfCode(QStringLiteral("1")), QStringLiteral("复核"));
    // Asked directly, an unknown code has an empty name; the fall back to the field's text belongs
    // to DisplayText.
    EXPECT_EQ(state->NameOfCode(QStringLiteral("7")), QString());
}

TEST_F(GridColumns, OnlyBothListsMakeAColumnCoded) {
    TColumnEh* state = add("state");
    state->KeyList().Assign({"0"});
    EXPECT_FALSE(state->IsCoded());
    EXPECT_EQ(everyRow([&] { return state->DisplayText(); }), QStringLiteral("0|4|9|"));
}

TEST_F(GridColumns, CheckBoxColumnsReadNumbersTextsAndNull) {
    TColumnEh* flag = add("flag");
    TColumnEh* amount = add("en_je");
    EXPECT_EQ(everyRow([&] { return QString::number(flag->Checked()); }),
              QStringLiteral("1|0|0|1"));
    // Any number but zero is checked, negative ones too: 1.5 and -2 give 1, while Null and 0 give
    // 0.
    EXPECT_EQ(everyRow([&] { return QString::number(amount->Checked()); }),
              QStringLiteral("1|0|1|0"));
}

TEST_F(GridColumns, NumbersAlignRightUntilAnAlignmentIsSet) {
    TColumnEh* amount = add("en_je");
    TColumnEh* name = add("vc_name");
    TColumnEh* unbound = add("no_such_field");
    EXPECT_EQ(amount->Alignment(), vcl::taRightJustify);
    EXPECT_EQ(name->Alignment(), vcl::taLeftJustify);
    EXPECT_EQ(unbound->Alignment(), vcl::taLeftJustify);
    EXPECT_EQ(unbound->Field(), nullptr);
    EXPECT_EQ(unbound->DisplayText(), QString());
    amount->SetAlignment(vcl::taCenter);
    EXPECT_EQ(amount->Alignment(), vcl::taCenter);
}

TEST_F(GridColumns, TheTitleIsTheFieldNameUntilACaptionIsSet) {
    TColumnEh* name = add("vc_name");
    EXPECT_EQ(name->Title().Caption(), QStringLiteral("vc_name"));
    // An empty caption that was set counts as a caption and does not bring the field name back.
    name->Title().SetCaption(QString());
    EXPECT_EQ(name->Title().Caption(), QString());
}

TEST_F(GridColumns, WidthStaysWithinItsBounds) {
    TColumnEh* name = add("vc_name");
    EXPECT_EQ(name->Width(), TColumnEh::kDefaultWidth);
    name->SetMinWidth(40);
    name->SetMaxWidth(100);
    name->SetWidth(10);
    EXPECT_EQ(name->Width(), 40);
    name->SetWidth(500);
    EXPECT_EQ(name->Width(), 100);
    // Lowering the maximum narrows the column at once, from 100 to 80, with no further call of
    // SetWidth.
    name->SetMaxWidth(80);
    EXPECT_EQ(name->Width(), 80);
}

// Positions count from 0; `order` is the field names joined after the move, starting from "ABCD".
struct MoveCase {
    const char* name;
    int from;
    int to;
    const char* order;
};

class ColumnMoves : public GridColumns, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(ColumnMoves, ShiftTheOthers) {
    for (const char* field : {"A", "B", "C", "D"})
        add(field);
    // The target is the position in the finished order: B from 1 to 2 gives "ACBD". A target past
    // the end, such as 9, is cut to the last position, giving "ACDB".
    columns.Items(GetParam().from)->SetIndex(GetParam().to);
    QStringList order;
    for (int i = 0; i < columns.Count(); ++i) {
        order << columns[i]->FieldName();
        EXPECT_EQ(columns[i]->Index(), i);
    }
    EXPECT_EQ(order.join(QString()), QString::fromLatin1(GetParam().order));
}

INSTANTIATE_TEST_SUITE_P(Table, ColumnMoves,
                         ::testing::Values(MoveCase{"LastToFirst", 3, 0, "DABC"},
                                           MoveCase{"FirstToLast", 0, 3, "BCDA"},
                                           MoveCase{"Middle", 1, 2, "ACBD"},
                                           MoveCase{"BeyondTheEndIsTheLast", 1, 9, "ACDB"},
                                           MoveCase{"ToItself", 2, 2, "ABCD"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(GridColumns, LayoutAndDrawingChangesAreToldApartAndOnlyOnce) {
    TColumnEh* name = add("vc_name");
    // The spies start after the column is added, so signals from setting it up are not counted.
    QSignalSpy layout(&columns, &TDBGridColumnsEh::layoutChanged);
    QSignalSpy drawing(&columns, &TDBGridColumnsEh::drawingChanged);
    name->SetWidth(90);
    name->SetWidth(90);
    name->SetVisible(false);
    // Two changes count here, the first width of 90 and the hiding; setting 90 again changes
    // nothing and stays silent.
    EXPECT_EQ(layout.count(), 2);
    EXPECT_EQ(drawing.count(), 0);
    name->Title().SetSortMarker(vcl::smUpEh);
    name->Title().SetSortMarker(vcl::smUpEh);
    name->SetCheckboxes(true);
    name->KeyList().Add(QStringLiteral("0"));
    EXPECT_EQ(layout.count(), 2);
    // One each for the sort marker, the check boxes and the added key; the repeated marker adds
    // none.
    EXPECT_EQ(drawing.count(), 3);
}

} // namespace
