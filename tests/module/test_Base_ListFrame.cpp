// The list frame over a data grid: key fields, the node ID, the refresh cycle with its
// fallback, the actions and their enabling, double click and Ctrl+C on the grid, sorting by
// title clicks and the column menu, driven through the grid as a user does.

#include "Psadodb.h"
#include "QtPrinters.h"
#include "data/Recordset.h"
#include "data/TCustomADODataSet.h"
#include "listframe/Base_ListFrame.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using listframe::TBaseListFrame;

ado::FieldInfo column(const char* name, ado::DataTypeEnum type, int scale = 0) {
    ado::FieldInfo info;
    info.name = QString::fromLatin1(name);
    info.type = type;
    info.attributes = ado::adFldIsNullable | ado::adFldUpdatable;
    if (type == ado::adNumeric) {
        info.precision = 19;
        info.numericScale = scale;
    }
    return info;
}

// ---- LookField ----

struct LookFieldCase {
    const char* name;
    const char* written;
    const char* stored;
};

class LookFieldTable : public ::testing::TestWithParam<LookFieldCase> {};

TEST_P(LookFieldTable, IsStoredWithSemicolons) {
    TBaseListFrame frame;
    frame.SetLookField(QString::fromLatin1(GetParam().written));
    EXPECT_EQ(frame.LookField(), QString::fromLatin1(GetParam().stored));
}

INSTANTIATE_TEST_SUITE_P(Table, LookFieldTable,
                         ::testing::Values(LookFieldCase{"One", "L_ID", "L_ID"},
                                           LookFieldCase{"Comma", "L_ZTBH,L_ID", "L_ZTBH;L_ID"},
                                           LookFieldCase{"BarsAtBothEnds", "|a|b|", "a;b"},
                                           LookFieldCase{"SemicolonEnds", ";a;", "a"},
                                           LookFieldCase{"Trimmed", "  L_ID ", "L_ID"},
                                           LookFieldCase{"OnlyASeparator", ";", ""}),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- a frame over an owner's list ----

/// The frame with the choice of key path in view.
class Frame : public TBaseListFrame {
public:
    using TBaseListFrame::KeyViaRecordset;
};

/// The owner: its "server" rows (L_ID, vc_name, state, en_key) and the data set it hands the
/// frame, reloaded on every refresh.
class ListFrame : public ::testing::Test {
protected:
    ListFrame() {
        for (int id = 1; id <= 10; ++id)
            rows.append({id, QStringLiteral("基金%1").arg(id, 2, 10, QLatin1Char('0')), id % 3,
                         QStringLiteral("0.00000000%1").arg(id)});
        frame.OnRefresh = listframe::TRefreshEvent(&frame, [this](vcl::TDataSet*& shown) {
            ++refreshes;
            ado::RecordsetPtr recordset = ado::Recordset::Create({
                column("L_ID", ado::adInteger),
                column("vc_name", ado::adVarWChar),
                column("state", ado::adInteger),
                column("en_key", ado::adNumeric, 9),
            });
            for (const QVariantList& row : rows)
                recordset->AppendRow(row);
            dataSet.SetRecordset(recordset);
            shown = &dataSet;
        });
        frame.resize(557, 343);
        frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }

    vcl::TDBGridEh& grid() { return *frame.DBGridEh1; }
    QPoint cellCentre(int row, int col) {
        return grid().visualRect(grid().model()->index(row, col)).center();
    }
    QString ids() {
        QStringList out;
        for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
            out << dataSet.FieldByName(QStringLiteral("L_ID"))->AsString();
        return out.join(u',');
    }
    void deleteRow(int id) {
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [id](const QVariantList& row) { return row[0].toInt() == id; }),
                   rows.end());
    }
    /// Adds columns for every field, the state as a coded column.
    void addColumns() {
        for (const char* name : {"L_ID", "vc_name", "state"})
            frame.FindColumn(QString::fromLatin1(name), true)->SetWidth(100);
        vcl::TColumnEh* state = frame.FindColumn(QStringLiteral("state"), false);
        state->KeyList().SetCommaText(QStringLiteral("0,1,2"));
        state->PickList().SetCommaText(QStringLiteral("未复核,复核,新增"));
    }

    QList<QVariantList> rows;
    vcl::TADODataSet dataSet;
    Frame frame;
    int refreshes = 0;
};

TEST_F(ListFrame, AFirstRefreshWithoutLookFieldTakesTheFirstFieldAndStaysPut) {
    frame.RefreshList();
    EXPECT_FALSE(frame.KeyViaRecordset());
    EXPECT_EQ(frame.LookField(), QStringLiteral("L_ID"));
    EXPECT_EQ(dataSet.RecNo(), 1);
    EXPECT_EQ(frame.dsData->DataSet(), &dataSet);
    EXPECT_EQ(frame.GetCurrentNodeID(), QVariant(1));
}

TEST_F(ListFrame, DeletingARowLandsOnTheRowThatTookItsPlace) {
    frame.SetLookField(QStringLiteral("L_ID"));
    frame.OnDelNode = listframe::TEditNodeEvent(&frame, [this](const QVariant& id) {
        deleteRow(id.toInt());
        return true;
    });
    frame.RefreshList();
    dataSet.SetRecNo(5);
    frame.acDel->Execute();
    EXPECT_EQ(dataSet.RecordCount(), 9);
    EXPECT_EQ(dataSet.RecNo(), 5);
    EXPECT_EQ(frame.GetCurrentNodeID(), QVariant(6));
    dataSet.Last();
    frame.acDel->Execute();
    EXPECT_EQ(dataSet.RecNo(), 8) << "the new last row";
    EXPECT_EQ(frame.GetCurrentNodeID(), QVariant(9));
}

TEST_F(ListFrame, ATwoFieldKeyFindsItsRowAgainAfterARefresh) {
    frame.SetLookField(QStringLiteral("state,L_ID"));
    frame.RefreshList();
    dataSet.SetRecNo(7);
    const QVariant nodeId = frame.GetCurrentNodeID();
    EXPECT_EQ(nodeId, QVariant(QVariantList{1, 7}));
    rows.prepend({0, QStringLiteral("新"), 0, QStringLiteral("0.5")});
    frame.RefreshList();
    EXPECT_EQ(dataSet.RecNo(), 8);
    EXPECT_EQ(frame.GetCurrentNodeID(), nodeId);
}

TEST_F(ListFrame, AKeyWithManyDecimalsIsReadFromTheRecordSetItself) {
    frame.SetLookField(QStringLiteral("en_key"));
    frame.RefreshList();
    EXPECT_TRUE(frame.KeyViaRecordset());
    dataSet.SetRecNo(3);
    const ado::RecordsetPtr rowsAsSent = dataSet.Recordset()->Clone();
    rowsAsSent->SetAbsolutePosition(3);
    EXPECT_EQ(frame.GetCurrentNodeID(),
              qz::TpsADOData::GetFieldValue(*rowsAsSent, QStringLiteral("en_key")));
    EXPECT_EQ(dataSet.Recordset()->AbsolutePosition(), 3) << "the copy moved, not the list";
    frame.RefreshList();
    EXPECT_EQ(dataSet.RecNo(), 3) << "found again by the exact key";
}

TEST_F(ListFrame, AddPositionsOnTheNewRowAndARefusedAddReadsNothing) {
    frame.SetLookField(QStringLiteral("L_ID"));
    frame.RefreshList();
    bool accept = false;
    frame.OnAddNode = listframe::TAddNodeEvent(&frame, [&](QVariant& id) {
        if (!accept)
            return false;
        rows.append({42, QStringLiteral("新增"), 2, QStringLiteral("1")});
        id = 42;
        return true;
    });
    const int before = refreshes;
    frame.acAdd->Execute();
    EXPECT_EQ(refreshes, before);
    accept = true;
    frame.acAdd->Execute();
    EXPECT_EQ(refreshes, before + 1);
    EXPECT_EQ(frame.GetCurrentNodeID(), QVariant(42));
}

TEST_F(ListFrame, WithoutRowsTheRowActionsAreDisabledAndDoNothing) {
    rows.clear();
    frame.SetLookField(QStringLiteral("L_ID"));
    int edits = 0;
    frame.OnEditNode = listframe::TEditNodeEvent(&frame, [&](const QVariant&) {
        ++edits;
        return true;
    });
    frame.SetOnOpenNode(listframe::TEditNodeEvent(&frame, [&](const QVariant&) {
        ++edits;
        return false;
    }));
    frame.RefreshList();
    EXPECT_TRUE(frame.GetCurrentNodeID().isNull());
    for (vcl::TAction* action : {frame.acOpen, frame.acEdit, frame.acDel, frame.acFind}) {
        action->Update();
        EXPECT_FALSE(action->Enabled()) << action->objectName().toStdString();
    }
    frame.acEdit->ExecuteUpdated();
    frame.acOpenExecute(frame.acOpen);
    frame.acEditExecute(frame.acEdit);
    EXPECT_EQ(edits, 0);
}

TEST_F(ListFrame, FindStaysDisabledWithoutItsHandlerWhateverTheData) {
    frame.RefreshList();
    frame.acFind->Update();
    EXPECT_TRUE(frame.acFind->Enabled());
    frame.SetFindEnabled(false);
    EXPECT_FALSE(frame.FindEnabled());
    frame.acFind->Update();
    EXPECT_FALSE(frame.acFind->Enabled());
    frame.SetFindEnabled(true);
    frame.acFind->Update();
    EXPECT_TRUE(frame.acFind->Enabled());
}

TEST_F(ListFrame, WritingOnOpenNodeShowsOpenAndItsSeparator) {
    EXPECT_FALSE(frame.acOpen->Visible());
    frame.SetOnOpenNode(listframe::TEditNodeEvent(&frame, [](const QVariant&) { return false; }));
    EXPECT_TRUE(frame.acOpen->Visible());
    EXPECT_TRUE(frame.Nac_Sep1->Visible());
    EXPECT_TRUE(frame.NacOpen->Default());
    frame.SetOnOpenNode({});
    EXPECT_TRUE(frame.acOpen->Visible()) << "removing the handler changes nothing back";
}

TEST_F(ListFrame, ADoubleClickEditsThenOpensAndOnTheTitlesDoesNothing) {
    frame.SetLookField(QStringLiteral("L_ID"));
    addColumns();
    frame.RefreshList();
    QStringList heard;
    frame.OnEditNode = listframe::TEditNodeEvent(&frame, [&](const QVariant& id) {
        heard << QStringLiteral("edit %1").arg(id.toInt());
        return false;
    });
    frame.SetOnOpenNode(listframe::TEditNodeEvent(&frame, [&](const QVariant& id) {
        heard << QStringLiteral("open %1").arg(id.toInt());
        return false;
    }));
    QHeaderView* titles = grid().horizontalHeader();
    const QPoint onTitle(titles->sectionViewportPosition(1) + 10, titles->height() / 2);
    QCursor::setPos(titles->viewport()->mapToGlobal(onTitle));
    QTest::mouseDClick(titles->viewport(), Qt::LeftButton, {}, onTitle);
    EXPECT_TRUE(heard.isEmpty());
    const QPoint onRow = cellCentre(3, 1);
    QCursor::setPos(grid().viewport()->mapToGlobal(onRow));
    QTest::mouseDClick(grid().viewport(), Qt::LeftButton, {}, onRow);
    EXPECT_EQ(heard, (QStringList{"edit 4", "open 4"}));
}

TEST_F(ListFrame, CtrlCCopiesTheNameACodedCellShows) {
    frame.SetLookField(QStringLiteral("L_ID"));
    addColumns();
    frame.RefreshList();
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, cellCentre(2, 2)); // L_ID 3: 0
    QTest::keyClick(&grid(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("未复核"));
}

TEST_F(ListFrame, TitleClicksSortAscendingThenDescendingAndKeepTheRecord) {
    frame.SetLookField(QStringLiteral("L_ID"));
    frame.SetSortEnabled(true);
    addColumns();
    frame.RefreshList();
    dataSet.SetRecNo(4);
    QHeaderView* titles = grid().horizontalHeader();
    const QPoint nameTitle(titles->sectionViewportPosition(1) + 10, titles->height() / 2);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, nameTitle);
    EXPECT_EQ(dataSet.Sort(), QStringLiteral("vc_name ASC"));
    EXPECT_EQ(frame.GetCurrentNodeID(), QVariant(4));
    EXPECT_EQ(frame.FindColumn(QStringLiteral("vc_name"), false)->Title().SortMarker(),
              vcl::smUpEh);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, nameTitle);
    EXPECT_EQ(dataSet.Sort(), QStringLiteral("vc_name DESC"));
    EXPECT_EQ(ids(), QStringLiteral("10,9,8,7,6,5,4,3,2,1"));
    dataSet.Locate(QStringLiteral("L_ID"), 4, {});
    frame.RefreshList();
    EXPECT_EQ(dataSet.Sort(), QStringLiteral("vc_name DESC")) << "the sort survives a refresh";
    EXPECT_EQ(frame.GetCurrentNodeID(), QVariant(4));
}

TEST_F(ListFrame, TheColumnMenuHidesColumnsButNeverTheLastVisibleOne) {
    addColumns();
    frame.RefreshList();
    frame.SetColVisibility(true);
    vcl::TPopupMenu* menu = frame.PopupMenu1;
    menu->SetPopupComponent(&grid());
    menu->OnPopup(menu);
    vcl::TMenuItem* show =
        listframe::FindMenuPath(menu, QStringLiteral("显示"), false,
                                vcl::TNotifyEvent(&frame, &TBaseListFrame::ColumnMenuItemClick));
    ASSERT_NE(show, nullptr);
    ASSERT_EQ(show->Count(), 3);
    EXPECT_TRUE(menu->Items()->Items(show->MenuIndex() - 1)->IsLine());
    for (int round = 0; round < 3; ++round) {
        menu->OnPopup(menu);
        for (int i = 0; i < show->Count(); ++i)
            if (show->Items(i)->Checked()) {
                show->Items(i)->Click();
                break;
            }
    }
    int visible = 0;
    for (int c = 0; c < grid().Columns().Count(); ++c)
        visible += grid().Columns()[c]->Visible() ? 1 : 0;
    EXPECT_EQ(visible, 1);
    frame.SetColVisibility(false);
    EXPECT_FALSE(show->Visible());
    frame.SetColVisibility(true);
    menu->OnPopup(menu);
    EXPECT_TRUE(show->Visible());
}

} // namespace
