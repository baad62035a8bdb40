// The list frame over a data grid: key fields, the node ID, the refresh cycle with its
// fallback, the actions and their enabling, double click and Ctrl+C on the grid, sorting by
// title clicks and the column menu, driven through the grid as a user does.

#include "FakeHost.h"
#include "HostBlock.h"
#include "Psadodb.h"
#include "QtPrinters.h"
#include "TVariantList.h"
#include "data/ActiveRowScope.h"
#include "data/Recordset.h"
#include "data/TCustomADODataSet.h"
#include "listframe/Base_ListFrame.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using listframe::TBaseListFrame;

// Describes one field for the record sets built in this file. The scale is used for numeric fields
// only and ignored for other types.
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
    // The same key after SetLookField has normalised it, as the getter returns it.
    const char* stored;
};

class LookFieldTable : public ::testing::TestWithParam<LookFieldCase> {};

TEST_P(LookFieldTable, IsStoredWithSemicolons) {
    TBaseListFrame frame;
    frame.SetLookField(QString::fromLatin1(GetParam().written));
    EXPECT_EQ(frame.LookField(), QString::fromLatin1(GetParam().stored));
}

// Comma, bar and semicolon all separate fields and are stored as a semicolon. Empty parts at
// either end are dropped, so "|a|b|" becomes "a;b", and a lone separator leaves an empty key.
// Blanks around the text are trimmed.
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
    // Fills ten rows by rule, so expected values can be worked out from the ID: row 3 is named
    // 基金03, has state 3 % 3 = 0 and the key 0.000000003. Later tests rely on record n holding ID n
    // as long as nothing is sorted, added or deleted.
    ListFrame() {
        for (int id = 1; id <= 10; ++id)
            rows.append({id, QStringLiteral("基金%1").arg(id, 2, 10, QLatin1Char('0')), id % 3,
                         QStringLiteral("0.00000000%1").arg(id)});
        // Stands in for the owner's query. Each refresh builds a new record set from the rows and
        // hands the data set back through the reference, so a change to the rows shows in the list
        // only after the next refresh.
        frame.OnRefresh = listframe::TRefreshEvent(&frame, [this](vcl::TDataSet*& shown) {
            ++refreshes;
            // The order of the fields must match the order of the values in each row, since a row
            // is appended as a bare list.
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
        // The tests click at coordinates taken from the grid's layout, so the window has to be on
        // screen first.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }

    vcl::TDBGridEh& grid() { return *frame.DBGridEh1; }
    // Row and column count from 0, while record numbers and IDs start at 1: row 3 is record 4. The
    // point is in the viewport's coordinates, so mouse events must be sent to the viewport.
    QPoint cellCentre(int row, int col) {
        return grid().visualRect(grid().model()->index(row, col)).center();
    }
    // Walks the data set itself and leaves its cursor at the end, so a test that still needs a
    // current record must position again afterwards.
    QString ids() {
        QStringList out;
        for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
            out << dataSet.FieldByName(QStringLiteral("L_ID"))->AsString();
        return out.join(u',');
    }
    // Removes the row on the "server" side only; the list keeps showing it until it is refreshed.
    void deleteRow(int id) {
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [id](const QVariantList& row) { return row[0].toInt() == id; }),
                   rows.end());
    }
    /// Adds columns for every field, the state as a coded column.
    void addColumns() {
        // With true as its second argument FindColumn makes a missing column; with false, as
        // below, it only looks one up.
        for (const char* name : {"L_ID", "vc_name", "state"})
            frame.FindColumn(QString::fromLatin1(name), true)->SetWidth(100);
        vcl::TColumnEh* state = frame.FindColumn(QStringLiteral("state"), false);
        // Keys and names are paired by position: 0 shows as 未复核, 1 as 复核 and 2 as 新增.
        state->KeyList().SetCommaText(QStringLiteral("0,1,2"));
        state->PickList().SetCommaText(QStringLiteral("未复核,复核,新增"));
    }

    QList<QVariantList> rows;
    // Declared before the frame and so destroyed after it, because the frame's data source points
    // at this data set.
    vcl::TADODataSet dataSet;
    Frame frame;
    // Counts the calls of the refresh handler, so a test can prove that an action did or did not
    // reload the list.
    int refreshes = 0;
};

// With no key set, the first refresh takes the first field of the data as the key. The list stays
// on its first record, and the node ID is then that record's L_ID.
TEST_F(ListFrame, AFirstRefreshWithoutLookFieldTakesTheFirstFieldAndStaysPut) {
    frame.RefreshList();
    EXPECT_FALSE(frame.KeyViaRecordset());
    EXPECT_EQ(frame.LookField(), QStringLiteral("L_ID"));
    EXPECT_EQ(dataSet.RecNo(), 1);
    EXPECT_EQ(frame.dsData->DataSet(), &dataSet);
    EXPECT_EQ(frame.GetCurrentNodeID(), QVariant(1));
}

// The deleted ID cannot be found again after the refresh, so the frame falls back on the record
// number. Deleting ID 5 at record 5 leaves nine rows, and record 5 is now ID 6. Deleting the last
// of the nine leaves no record 9, so the frame lands on record 8, which is ID 9.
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

// A key of several fields gives a node ID that is a list, in the order the key names them: record
// 7 has state 7 % 3 = 1, hence 1 and 7. The row put in front moves it to record 8, so only a
// search by key can find it; going by the record number would land on ID 6.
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

// The key has nine decimals, and for such a field the frame reads the value from the record set
// instead of the data set's field.
TEST_F(ListFrame, AKeyWithManyDecimalsIsReadFromTheRecordSetItself) {
    frame.SetLookField(QStringLiteral("en_key"));
    frame.RefreshList();
    EXPECT_TRUE(frame.KeyViaRecordset());
    dataSet.SetRecNo(3);
    // A clone shares the rows but has a position of its own, so the expected value can be read
    // from record 3 without moving the list.
    const ado::RecordsetPtr rowsAsSent = dataSet.Recordset()->Clone();
    rowsAsSent->SetAbsolutePosition(3);
    EXPECT_EQ(frame.GetCurrentNodeID(),
              qz::TpsADOData::GetFieldValue(*rowsAsSent, QStringLiteral("en_key")));
    // The read must leave the list's record set where it was, or asking for the key would itself
    // change the current record.
    EXPECT_EQ(dataSet.Recordset()->AbsolutePosition(), 3) << "the copy moved, not the list";
    // Sorted, the record number names another row of the storage: the key is still this row's.
    dataSet.SetSort(QStringLiteral("L_ID DESC"));
    // Sorted by falling ID, record 2 is ID 9, while the second row in storage is still ID 2. A
    // lookup by the bare record number would return the wrong key.
    dataSet.SetRecNo(2);
    EXPECT_EQ(frame.GetCurrentNodeID(), dataSet.FieldByName(QStringLiteral("en_key"))->Value());
    dataSet.SetSort(QString());
    dataSet.SetRecNo(3);
    frame.RefreshList();
    EXPECT_EQ(dataSet.RecNo(), 3) << "found again by the exact key";
}

// The handler first refuses and then accepts. A refusal must cause no refresh; an accepted add
// causes exactly one, and the ID written into the handler's reference decides which row becomes
// current.
TEST_F(ListFrame, AddPositionsOnTheNewRowAndARefusedAddReadsNothing) {
    frame.SetLookField(QStringLiteral("L_ID"));
    frame.RefreshList();
    bool accept = false;
    frame.OnAddNode = listframe::TAddNodeEvent(&frame, [&](QVariant& id) {
        if (!accept)
            return false;
        // The row is added before the handler returns, so the refresh that follows already finds
        // ID 42.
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

// Both handlers raise the same counter, so a single check at the end proves that neither editing
// nor opening was reached.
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
        // The enabled state is worked out when the action is updated, so it has to be updated
        // before it is read.
        action->Update();
        EXPECT_FALSE(action->Enabled()) << action->objectName().toStdString();
    }
    frame.acEdit->ExecuteUpdated();
    // Calling the handlers directly goes around the disabled actions. The handlers must therefore
    // check for a current row themselves.
    frame.acOpenExecute(frame.acOpen);
    frame.acEditExecute(frame.acEdit);
    EXPECT_EQ(edits, 0);
}

// The Find action needs both rows and the switch. The rows are there throughout, so each change
// seen here comes from SetFindEnabled, once the action has been updated.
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

// Fixes the picture strip at 31 images of 36 by 34 pixels. A null icon in the loop would mean that
// the action's index names no picture, and the message then gives the action's name.
TEST_F(ListFrame, EveryActionHasItsImageInTheStripAndItsCaptionAsHint) {
    EXPECT_EQ(frame.ImageList->Count(), 31);
    EXPECT_EQ(frame.ImageList->Width(), 36);
    EXPECT_EQ(frame.ImageList->Height(), 34);
    ASSERT_EQ(frame.ActionList1->ActionCount(), 10);
    for (const vcl::TAction* action : frame.ActionList1->Actions()) {
        EXPECT_FALSE(frame.ImageList->Icon(action->ImageIndex()).isNull())
            << action->objectName().toStdString();
        EXPECT_EQ(action->Hint(), action->Caption());
    }
}

// Assigning the open handler has a lasting side effect: it shows the action and the separator and
// makes Open the default menu entry. An empty handler does not undo this, so an owner who clears
// it still shows the action.
TEST_F(ListFrame, WritingOnOpenNodeShowsOpenAndItsSeparator) {
    EXPECT_FALSE(frame.acOpen->Visible());
    frame.SetOnOpenNode(listframe::TEditNodeEvent(&frame, [](const QVariant&) { return false; }));
    EXPECT_TRUE(frame.acOpen->Visible());
    EXPECT_TRUE(frame.Nac_Sep1->Visible());
    EXPECT_TRUE(frame.NacOpen->Default());
    frame.SetOnOpenNode({});
    EXPECT_TRUE(frame.acOpen->Visible()) << "removing the handler changes nothing back";
}

// A double click on a row calls the edit handler and then the open handler with the same ID. The
// edit handler returning false does not keep the open handler from being called.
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
    // QTest sends mouse events without moving the real cursor. It is moved here as well, so that
    // code asking for the cursor's position sees the same point as the event.
    QCursor::setPos(titles->viewport()->mapToGlobal(onTitle));
    QTest::mouseDClick(titles->viewport(), Qt::LeftButton, {}, onTitle);
    EXPECT_TRUE(heard.isEmpty());
    // Row 3 counted from 0 is record 4, hence the 4 in both expected entries.
    const QPoint onRow = cellCentre(3, 1);
    QCursor::setPos(grid().viewport()->mapToGlobal(onRow));
    QTest::mouseDClick(grid().viewport(), Qt::LeftButton, {}, onRow);
    EXPECT_EQ(heard, (QStringList{"edit 4", "open 4"}));
}

// The cell of ID 3 holds state 0, but the copied text is the name from the pick list, as the user
// sees it.
TEST_F(ListFrame, CtrlCCopiesTheNameACodedCellShows) {
    frame.SetLookField(QStringLiteral("L_ID"));
    addColumns();
    frame.RefreshList();
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, cellCentre(2, 2)); // L_ID 3: 0
    QTest::keyClick(&grid(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("未复核"));
}

// The first click on a title sorts ascending and the second descending. The current record is kept
// by its key, so ID 4 stays current although its record number may change.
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
    // The names are padded to two digits, so sorting them as text gives the same order as sorting
    // by number.
    EXPECT_EQ(ids(), QStringLiteral("10,9,8,7,6,5,4,3,2,1"));
    // Needed because ids() has just walked the cursor off the end; the refresh below must start
    // from ID 4 to prove that it returns there.
    dataSet.Locate(QStringLiteral("L_ID"), 4, {});
    frame.RefreshList();
    EXPECT_EQ(dataSet.Sort(), QStringLiteral("vc_name DESC")) << "the sort survives a refresh";
    EXPECT_EQ(frame.GetCurrentNodeID(), QVariant(4));
}

// Each round opens the menu and triggers the first ticked entry, which hides that column. Three
// rounds for three columns would hide them all, so one column left visible shows that the last
// request was refused.
TEST_F(ListFrame, TheColumnMenuHidesColumnsButNeverTheLastVisibleOne) {
    addColumns();
    frame.RefreshList();
    frame.SetColVisibility(true);
    vcl::TPopupMenu* menu = frame.PopupMenu1;
    // Opens the grid's menu as a right click on a cell does.
    const auto openMenu = [&] {
        // The event carries both the position in the viewport and the one on screen, as a real
        // right click does. The menu is closed again at once so that it does not stay open over
        // the next step.
        const QPoint at = cellCentre(1, 1);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid().viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(grid().viewport(), &event);
        menu->Menu()->close();
    };
    openMenu();
    EXPECT_EQ(menu->PopupComponent(), &grid());
    vcl::TMenuItem* show = listframe::FindMenuPath(menu, QStringLiteral("显示"), false, {});
    ASSERT_NE(show, nullptr);
    ASSERT_EQ(show->Count(), 3);
    // The entry just before the submenu is a separator line, which sets it off from the entries
    // above.
    EXPECT_TRUE(menu->Items()->Items(show->MenuIndex() - 1)->IsLine());
    for (int round = 0; round < 3; ++round) {
        // The menu is opened again in each round, so the ticks are read as the user would see them
        // after the last change.
        openMenu();
        for (int i = 0; i < show->Count(); ++i)
            if (show->Items(i)->Checked()) {
                show->Items(i)->MenuAction()->trigger();
                break;
            }
    }
    int visible = 0;
    for (int c = 0; c < grid().Columns().Count(); ++c)
        visible += grid().Columns()[c]->Visible() ? 1 : 0;
    EXPECT_EQ(visible, 1);
    // Switching the feature off hides the submenu without another opening of the menu. After
    // switching it on, the check is made only once the menu has been opened again.
    frame.SetColVisibility(false);
    EXPECT_FALSE(show->Visible());
    frame.SetColVisibility(true);
    openMenu();
    EXPECT_TRUE(show->Visible());
}

// ---- selecting several rows ----

class Selecting : public ListFrame {
protected:
    // Runs after the base constructor, which has already shown the frame. Multi-selection is still
    // off here; each test switches it on itself, because that step selects the current row.
    Selecting() {
        frame.SetLookField(QStringLiteral("L_ID"));
        addColumns();
        frame.RefreshList();
    }

    /// The selected IDs in the order picked ("3,4,5").
    QString selected() const {
        // The IDs are listed as the selection holds them, not sorted, so the expected texts also
        // fix the order.
        QStringList out;
        for (int i = 0; i < frame.SelectionCount(); ++i)
            out << frame.Selection()->Get(i).toString();
        return out.join(u',');
    }
    // The row counts from 0, so click(3) hits ID 4. Column 2 is a data column even when the serial
    // number and selection columns take places 0 and 1.
    void click(int row, Qt::KeyboardModifiers modifiers = {}, int col = 2) {
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, modifiers, cellCentre(row, col));
    }
    // The column must exist already, since this lookup does not make one. Indexes shift when a
    // column is put in at the left, so they are asked for afresh each time.
    int columnOf(const char* field) {
        return frame.FindColumn(QString::fromLatin1(field), false)->Index();
    }
};

// Switching multi-selection on selects the current row, ID 4, and puts a frozen column in front.
TEST_F(Selecting, SwitchingOnSelectsTheCurrentRowAndDeleteActsOnIt) {
    dataSet.SetRecNo(4);
    frame.SetMultiSelect(true);
    EXPECT_EQ(selected(), QStringLiteral("4"));
    EXPECT_EQ(columnOf("_Select"), 0);
    EXPECT_EQ(grid().FrozenCols(), 1);
    QVariant deleted;
    frame.OnDelNode = listframe::TEditNodeEvent(&frame, [&](const QVariant& id) {
        deleted = id;
        return false;
    });
    // Moved through the data set and not by a click, so the cursor goes to record 8 while the
    // selection stays on ID 4.
    dataSet.SetRecNo(8);
    frame.acDel->Execute();
    EXPECT_EQ(deleted, QVariant(4)) << "the first selected, wherever the cursor is";
}

// The steps build on each other. Ctrl adds IDs 4 and 6 to ID 2, and a second Ctrl click takes 6
// out again. The plain click on row 2 selects ID 3 and makes it the anchor. Each Shift click then
// replaces the selection with the range from that anchor, first 3 to 7 and then, going upwards, 1
// to 3.
TEST_F(Selecting, PlainCtrlAndShiftClicksPickRowsAsUsersExpect) {
    frame.SetMultiSelect(true);
    click(1);
    EXPECT_EQ(selected(), QStringLiteral("2")) << "a plain click selects only its row";
    click(3, Qt::ControlModifier);
    click(5, Qt::ControlModifier);
    EXPECT_EQ(selected(), QStringLiteral("2,4,6"));
    click(5, Qt::ControlModifier);
    EXPECT_EQ(selected(), QStringLiteral("2,4"));
    click(2);
    click(6, Qt::ShiftModifier);
    EXPECT_EQ(selected(), QStringLiteral("3,4,5,6,7"));
    click(0, Qt::ShiftModifier);
    EXPECT_EQ(selected(), QStringLiteral("1,2,3")) << "the anchor stays on row 3";
}

// Switching the mode on selects ID 1 but sets no anchor. The first Shift click therefore leaves
// the selection alone and only makes ID 5 the anchor. The second one selects 5 to 7, and ID 1
// drops out.
TEST_F(Selecting, AShiftClickWithoutAnchorOnlySetsTheAnchor) {
    frame.SetMultiSelect(true);
    click(4, Qt::ShiftModifier);
    EXPECT_EQ(selected(), QStringLiteral("1"));
    click(6, Qt::ShiftModifier);
    EXPECT_EQ(selected(), QStringLiteral("5,6,7"));
}

// In this mode a plain click adds or removes its row and leaves the others alone, where it would
// otherwise replace the selection.
TEST_F(Selecting, WithMultiSelectExAPlainClickToggles) {
    frame.SetMultiSelect(true);
    frame.SetMultiSelectEx(true);
    click(3);
    EXPECT_EQ(selected(), QStringLiteral("1,4"));
    click(3);
    EXPECT_EQ(selected(), QStringLiteral("1"));
}

// ID 1 is selected from the start, so the first click on the title finds a selection and clears
// it. The second finds none and selects the rows the handler allows, here the odd IDs.
TEST_F(Selecting, TheSelectTitleClearsThenSelectsEveryAllowedRow) {
    // Set before multi-selection goes on, so the rule already holds for the row that is selected
    // at that moment.
    frame.OnCanSelect = listframe::TCanSelectEvent(
        &frame, [](const QVariant& id, bool& can) { can = id.toInt() % 2 == 1; });
    frame.SetMultiSelect(true);
    QHeaderView* titles = grid().horizontalHeader();
    const QPoint selectTitle(titles->sectionViewportPosition(0) + 10, titles->height() / 2);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, selectTitle);
    EXPECT_EQ(selected(), QString());
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, selectTitle);
    EXPECT_EQ(selected(), QStringLiteral("1,3,5,7,9"));
    click(1, Qt::ControlModifier);
    EXPECT_EQ(selected(), QStringLiteral("1,3,5,7,9")) << "a refused row is never toggled in";
    // The refused row just clicked, ID 2, still serves as the anchor. The range runs from there up
    // to ID 1, and since ID 2 is refused only ID 1 remains.
    click(0, Qt::ShiftModifier);
    EXPECT_EQ(selected(), QStringLiteral("1"));
}

TEST_F(Selecting, TheCheckBoxShowsTheSelection) {
    frame.SetMultiSelect(true);
    click(3, Qt::ControlModifier);
    QStringList checked;
    vcl::TColumnEh* select = frame.FindColumn(QStringLiteral("_Select"), false);
    for (int recNo : {1, 2, 4}) {
        // Makes the data set answer for this record while the column is asked for its parameters,
        // as when the grid draws a row. The scope ends with each pass of the loop.
        const vcl::ActiveRowScope row(&dataSet, recNo);
        vcl::TColCellParamsEh params;
        select->GetColCellParams(false, params);
        checked << QString::number(params.Checked);
    }
    // IDs 1 and 4 are selected, the first by switching the mode on and the second by the Ctrl
    // click; record 2 shows the unchecked state.
    EXPECT_EQ(checked.join(u','), QStringLiteral("1,0,1"));
}

// The selection holds IDs and not record numbers. After ID 3 is deleted, ID 5 stands on record 4
// and must still be selected, while 3 must go.
TEST_F(Selecting, ARefreshDropsTheIdsThatAreGone) {
    frame.SetMultiSelect(true);
    click(2, Qt::ControlModifier);
    click(4, Qt::ControlModifier);
    EXPECT_EQ(selected(), QStringLiteral("1,3,5"));
    deleteRow(3);
    frame.RefreshList();
    EXPECT_EQ(selected(), QStringLiteral("1,5"));
}

// The serial number column comes first and the selection column second, and the frozen count
// covers both. Switching the two off removes the selection column, and the selection object goes
// with it.
TEST_F(Selecting, SerialNumbersThenSelectionThenTheyStayFrozenAtTheLeft) {
    frame.SetbShowSerialNO(true);
    frame.SetMultiSelect(true);
    EXPECT_EQ(columnOf("_SerialNO"), 0);
    EXPECT_EQ(columnOf("_Select"), 1);
    EXPECT_EQ(grid().FrozenCols(), 2);
    // The grid's own row indicator is off while the serial number column is shown.
    EXPECT_FALSE(grid().Options().testFlag(vcl::dgIndicator));
    vcl::TColumnEh* serial = frame.FindColumn(QStringLiteral("_SerialNO"), false);
    EXPECT_EQ(serial->Title().Caption(), QStringLiteral("序号"));
    serial->SetWidth(80);
    // The width of this column is fixed: setting 80 leaves it at 30.
    EXPECT_EQ(serial->Width(), 30);
    frame.SetMultiSelect(false);
    frame.SetbShowSerialNO(false);
    EXPECT_EQ(grid().FrozenCols(), 0);
    EXPECT_EQ(frame.FindColumn(QStringLiteral("_Select"), false), nullptr);
    EXPECT_EQ(frame.Selection(), nullptr);
}

// ---- picking rows by keys ----

/// A key sequence typed on the grid right after MultiSelect went on with the cursor on record
/// 1 (so "1" is selected and there is no anchor): "S+" holds Shift, "C+" Ctrl, "CS+" both.
/// Keys are typed on the "vc_name" column, or on "_Select" with `onSelectColumn`; with
/// `refuseEven` OnCanSelect refuses the even IDs.
struct PickCase {
    const char* name;
    const char* keys;
    const char* selected;
    // The record number the cursor must end on. It is checked apart from the selection because
    // Ctrl moves and refused rows make the two differ.
    int cursor;
    bool refuseEven = false;
    bool toggles = false; // MultiSelectEx
    bool onSelectColumn = false;
};

// Joins the selection fixture with test parameters through the interface class, since the fixture
// itself is a plain one.
class PickingByKeys : public Selecting, public ::testing::WithParamInterface<PickCase> {
protected:
    // Splits the sequence at blanks and types one key for each part. In "CS+End" the letters
    // before the plus sign give Ctrl and Shift, and the rest names the key.
    void type(const QString& sequence) {
        for (QString token : sequence.split(u' ', Qt::SkipEmptyParts)) {
            Qt::KeyboardModifiers modifiers;
            if (const qsizetype plus = token.indexOf(u'+'); plus > 0) {
                const QString held = token.left(plus);
                if (held.contains(u'S'))
                    modifiers |= Qt::ShiftModifier;
                if (held.contains(u'C'))
                    modifiers |= Qt::ControlModifier;
                token = token.mid(plus + 1);
            }
            static const QHash<QString, Qt::Key> keys{
                {"Down", Qt::Key_Down},   {"Up", Qt::Key_Up},       {"PgDn", Qt::Key_PageDown},
                {"PgUp", Qt::Key_PageUp}, {"Home", Qt::Key_Home},   {"End", Qt::Key_End},
                {"Left", Qt::Key_Left},   {"Right", Qt::Key_Right}, {"Space", Qt::Key_Space}};
            // A misspelt key name fails here and ends the typing, instead of sending whatever key
            // a missing entry would give.
            ASSERT_TRUE(keys.contains(token)) << token.toStdString();
            QTest::keyClick(&grid(), keys.value(token), modifiers);
        }
    }
};

TEST_P(PickingByKeys, PickAsTheClicksTheyStandFor) {
    const PickCase& row = GetParam();
    if (row.refuseEven)
        frame.OnCanSelect = listframe::TCanSelectEvent(
            &frame, [](const QVariant& id, bool& can) { can = id.toInt() % 2 == 1; });
    frame.SetMultiSelect(true);
    frame.SetMultiSelectEx(row.toggles);
    // The column index is looked up only after multi-selection is on, because the "_Select" column
    // does not exist before that and shifts the others when it appears.
    grid().SetSelectedIndex(columnOf(row.onSelectColumn ? "_Select" : "vc_name"));
    grid().setFocus();
    type(QString::fromLatin1(row.keys));
    EXPECT_EQ(selected(), QString::fromLatin1(row.selected));
    EXPECT_EQ(dataSet.RecNo(), row.cursor);
}

// A Shift move takes the range from the anchor or, without one, from the row it leaves. After
// "C+Down C+Down Space" the cursor is on 3 and Space has made it the anchor, so "C+Up S+Up"
// selects 1 to 3. On the "_Select" column Space sets no anchor, and the same keys select only 1
// and 2. With even IDs refused, "Down S+Down S+Down" anchors on 2 and reaches 4, which leaves just
// 3.
INSTANTIATE_TEST_SUITE_P(
    Table, PickingByKeys,
    ::testing::Values(
        PickCase{"APlainMoveSelectsOnlyTheRowItLandsOn", "Down Down", "3", 3},
        PickCase{"ShiftDownThreeTimesPicksFourRows", "S+Down S+Down S+Down", "1,2,3,4", 4},
        PickCase{"ShiftUpShrinksTowardsTheAnchor", "S+Down S+Down S+Down S+Up", "1,2,3", 3},
        PickCase{"ARangeStartsWhereThePlainMovesStopped", "Down Down S+Down S+Down", "3,4,5", 5},
        PickCase{"CtrlMovesOnlyTheCursor", "C+Down C+Down", "1", 3},
        PickCase{"SpaceAddsTheRowAsACtrlClick", "C+Down C+Down Space", "1,3", 3},
        PickCase{"SpaceOnASelectedRowRemovesIt", "Space", "", 1},
        PickCase{"CtrlMovesAndSpacePickRowsHereAndThere", "C+Down Space C+Down C+Down Space",
                 "1,2,4", 4},
        PickCase{"ShiftSpaceSelectsFromTheLastSpacedRow",
                 "C+Down C+Down Space C+Down C+Down S+Space", "3,4,5", 5},
        PickCase{"ShiftSpaceWithoutAnchorOnlySetsIt", "C+Down S+Space C+Down C+Down S+Space",
                 "2,3,4", 4},
        PickCase{"ShiftPageDownSelectsToTheLastRow", "S+PgDn", "1,2,3,4,5,6,7,8,9,10", 10},
        PickCase{"ShiftPageUpSelectsBackToTheFirstRow", "C+End S+PgUp", "1,2,3,4,5,6,7,8,9,10", 1},
        PickCase{"CtrlShiftHomeSelectsBackToTheFirstRow", "Down Down Down CS+Home", "1,2,3,4", 1},
        PickCase{"CtrlShiftEndSelectsOnToTheLastRow", "C+End C+Up C+Up Space CS+End", "8,9,10", 10},
        PickCase{"LeftAndRightNeverPick", "Right Left Right", "1", 1},
        PickCase{"SpaceOnTheSelectColumnTogglesWithoutMovingTheAnchor",
                 "C+Down C+Down Space C+Up S+Up", "1,2", 1, false, false, true},
        PickCase{"SpaceElsewhereMovesTheAnchor", "C+Down C+Down Space C+Up S+Up", "1,2,3", 1},
        PickCase{"RefusedRowsStayOutOfARange", "S+PgDn", "1,3,5,7,9", 10, true},
        PickCase{"AMoveOntoARefusedRowKeepsTheSelection", "Down", "1", 2, true},
        PickCase{"ARefusedRowStillAnchorsARange", "Down S+Down S+Down", "3", 4, true},
        PickCase{"SpaceOnARefusedRowPicksNothing", "C+Down Space", "1", 2, true},
        PickCase{"UnderMultiSelectExPlainMovesOnlyMoveTheCursor", "Down Down", "1", 3, false, true},
        PickCase{"UnderMultiSelectExSpaceStillToggles", "Down Space Down Down Space", "1,2,4", 4,
                 false, true},
        PickCase{"UnderMultiSelectExShiftMovesStillPickRanges", "Down S+Down", "2,3", 3, false,
                 true}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- review display ----

class Reviewing : public Selecting {
protected:
    // The user dictionary has to be filled before review is switched on, because the pick list of
    // the VC_LLR column is expected to hold these names. The tests therefore call SetVerifyEnabled
    // themselves.
    Reviewing() {
        host.dictionaries.insert(QStringLiteral("用户列表"),
                                 {{QStringLiteral("1"), QStringLiteral("张三")},
                                  {QStringLiteral("2"), QStringLiteral("李四")}});
    }

    // Reads the titles in the grid's column order, so one comparison checks both which columns are
    // there and where they stand.
    QStringList leftTitles(int count) {
        QStringList titles;
        for (int i = 0; i < count; ++i)
            titles << grid().Columns()[i]->Title().Caption();
        return titles;
    }

    qztest::FakeHost host;
};

// The three switches are set one after another, and the frozen count grows to cover all three
// columns at the left.
TEST_F(Reviewing, ReviewColumnsComeAfterSerialNumbersAndSelectionFrozenAtTheLeft) {
    frame.SetbShowSerialNO(true);
    frame.SetMultiSelect(true);
    frame.SetVerifyEnabled(true);
    EXPECT_EQ(leftTitles(3), (QStringList{"序号", "选择", "状态"}));
    EXPECT_EQ(grid().FrozenCols(), 3);
    vcl::TColumnEh* maker = frame.FindColumn(QStringLiteral("VC_LLR"), false);
    ASSERT_NE(maker, nullptr);
    EXPECT_EQ(maker->Title().Caption(), QStringLiteral("修改人"));
    EXPECT_EQ(maker->PickList().toStringList(), (QStringList{"张三", "李四"}));
    EXPECT_EQ(maker->Index(), grid().Columns().Count() - 2) << "appended at the end";
    // Review starts with the un-verify action as its only reverse action; the undo action stays
    // hidden until the modes ask for it.
    EXPECT_TRUE(frame.acVerify->Visible());
    EXPECT_FALSE(frame.acUndo->Visible());
    EXPECT_TRUE(frame.acUnVerify->Visible());
}

TEST_F(Reviewing, SwitchingOffFreesTheReviewColumnsAnOwnersOnesToo) {
    // The owner makes this column before review goes on, and under a lower-case name. Switching
    // review off still removes it, so an owner cannot count on keeping a column that review also
    // uses.
    frame.FindColumn(QStringLiteral("vc_llr"), true);
    frame.SetVerifyEnabled(true);
    frame.SetVerifyEnabled(false);
    for (const char* field : {"state", "VC_LLR", "VC_FHR"})
        EXPECT_EQ(frame.FindColumn(QString::fromLatin1(field), false), nullptr) << field;
    EXPECT_EQ(grid().FrozenCols(), 0);
    EXPECT_FALSE(frame.acVerify->Visible());
}

// The modes can be changed only while review is on. Undo and un-verify can be offered singly or
// together, and the visible actions follow the set at once.
TEST_F(Reviewing, VerifyModesChooseTheReverseActions) {
    using listframe::vmUndo;
    using listframe::vmUnVerify;
    frame.SetVerifyModes(vmUndo); // ignored while review is off
    EXPECT_EQ(frame.VerifyModes(), listframe::TVerifyModes(vmUnVerify));
    frame.SetVerifyEnabled(true);
    frame.SetVerifyModes(vmUndo);
    EXPECT_TRUE(frame.acUndo->Visible());
    EXPECT_FALSE(frame.acUnVerify->Visible());
    frame.SetVerifyModes(vmUndo | vmUnVerify);
    EXPECT_TRUE(frame.acUndo->Visible());
    EXPECT_TRUE(frame.acUnVerify->Visible());
    // An empty set switches review off altogether, and a later attempt to switch it on again has
    // no effect.
    frame.SetVerifyModes({});
    EXPECT_FALSE(frame.VerifyEnabled());
    frame.SetVerifyEnabled(true);
    EXPECT_FALSE(frame.VerifyEnabled()) << "an empty set keeps review off for good";
}

/// The cell parameters of `field` on record `recNo`, as the grid asks for them.
struct CellParams {
    vcl::TColor background;
    vcl::TFont font;
};

class Colouring : public Reviewing {
protected:
    // The block is created as a member, before this body runs, so it exists when the frame's side
    // opens it by the same number. The tests tie the offsets to their use: 256 and 260 give the
    // background of odd and even records, 268 that of the current or selected row, and 308 the
    // text of unreviewed rows.
    Colouring() : block(number()) {
        block.writeColour(256, 0x00FFFFFF);
        block.writeColour(260, 0x00EEEEEE);
        block.writeColour(268, 0x00CC8800);
        block.writeColour(308, 0x000000FF);
        tovrin::OpenGlobalMemory(number());
        frame.SetVerifyEnabled(true);
    }
    // Runs before the block member is destroyed, so this side lets go of the memory before the
    // block's name is removed.
    ~Colouring() override { tovrin::CloseGlobalMemory(); }

    // Derived from the process ID, so two test processes running side by side do not share a
    // block: process 1234 uses 12347.
    static int number() { return static_cast<int>(getpid()) * 10 + 7; }

    // Asks the frame's handler for one cell, with the data set standing on the given record until
    // the function returns. The state is passed in, so a test can pretend that the grid draws the
    // current row.
    CellParams paramsOf(int recNo, const char* field, vcl::TGridDrawState state = {}) {
        const vcl::ActiveRowScope row(&dataSet, recNo);
        // Starts from the plain window colour and a default font, so that a colour the handler
        // sets can be told from one it leaves alone.
        CellParams params{vcl::clWindow, vcl::TFont()};
        frame.DBGridEh1GetCellParams(&grid(), frame.FindColumn(QString::fromLatin1(field), false),
                                     params.font, params.background, state);
        return params;
    }

    HostBlock block;
};

TEST_F(Colouring, RowsTakeTheHostsColoursAndUnreviewedRowsItsTextColour) {
    // L_ID n has state n % 3: 1 -> 1 (reviewed), 2 -> 2 (added, pending), 3 -> 0.
    EXPECT_EQ(paramsOf(1, "vc_name").background, 0x00FFFFFF);
    // Record 2 is both even and unreviewed, so it takes its background from one rule and its text
    // colour from another.
    EXPECT_EQ(paramsOf(2, "vc_name").background, 0x00EEEEEE) << "even record numbers";
    EXPECT_EQ(paramsOf(1, "vc_name").font.Color(), vcl::clBlack);
    EXPECT_EQ(paramsOf(2, "vc_name").font.Color(), 0x000000FF);
    EXPECT_EQ(paramsOf(3, "vc_name").font.Color(), 0x000000FF);
    const CellParams current = paramsOf(2, "vc_name", vcl::gdSelected);
    // Without multi-selection the row the grid draws as selected takes the highlight in place of
    // its striped background.
    EXPECT_EQ(current.background, 0x00CC8800);
}

// Under multi-selection the highlight follows the selected IDs and not the cursor: record 4 keeps
// it after the cursor has moved to 6, while record 6 has only its even-row colour. Bold applies to
// the serial number of a selected row, not to its other cells.
TEST_F(Colouring, SelectedRowsKeepTheirColourWhereverTheCursorIsAndSerialNumbersGoBold) {
    frame.SetbShowSerialNO(true);
    frame.SetMultiSelect(true);
    click(3, Qt::ControlModifier);
    dataSet.SetRecNo(6);
    EXPECT_EQ(paramsOf(4, "vc_name").background, 0x00CC8800);
    EXPECT_TRUE(paramsOf(4, "_SerialNO").font.Style().testFlag(vcl::fsBold));
    EXPECT_FALSE(paramsOf(4, "vc_name").font.Style().testFlag(vcl::fsBold));
    EXPECT_EQ(paramsOf(6, "vc_name", vcl::gdSelected).background, 0x00EEEEEE)
        << "the cursor's row is not selected under multi-selection";
}

TEST_F(Reviewing, CheckBoxesSitCentredOrFillANarrowCellAndAreGreyForRefusedRows) {
    frame.OnCanSelect = listframe::TCanSelectEvent(
        &frame, [](const QVariant& id, bool& can) { can = id.toInt() != 2; });
    frame.SetMultiSelect(true);
    // Added straight to the selection, past the rule that refuses ID 2. This makes the case in
    // which a row is selected and refused at once.
    frame.Selection()->Add(2);
    vcl::TColumnEh* select = frame.FindColumn(QStringLiteral("_Select"), false);
    // The data set answers for record 2 from here until the inner scope below puts it on record 1.
    const vcl::ActiveRowScope refused(&dataSet, 2);
    const listframe::TCellDrawing narrow = frame.PlanColumnCell(QRect(100, 20, 10, 18), *select);
    EXPECT_EQ(narrow.kind, listframe::TCellDrawing::CheckBox);
    // The cell is only 10 wide, so the box takes its full width but keeps a height of 13. The top
    // is 20 + 18 div 2 - 6 = 23.
    EXPECT_EQ(narrow.box, QRect(100, 23, 10, 13)); // 18 high: 18 div 2 - 6 below the top
    EXPECT_FALSE(narrow.enabled);
    EXPECT_FALSE(narrow.checked) << "refused rows show unchecked even when selected";
    const vcl::ActiveRowScope allowed(&dataSet, 1);
    const listframe::TCellDrawing wide = frame.PlanColumnCell(QRect(100, 20, 30, 18), *select);
    // In a cell 30 wide the box keeps its 13 by 13 size, and the left edge follows the rule used
    // for the top: 100 + 30 div 2 - 6 = 109.
    EXPECT_EQ(wide.box, QRect(109, 23, 13, 13));
    EXPECT_TRUE(wide.enabled);
    // Record 1 counts as selected because switching multi-selection on selected the current row.
    EXPECT_TRUE(wide.checked);
}

TEST_F(Reviewing, PaintedCellsShowCodeNamesAndSerialNumbers) {
    frame.SetbShowSerialNO(true);
    frame.SetVerifyEnabled(true);
    QStringList serials;
    QStringList states;
    // The grid calls this for each cell it paints, with the data set on the cell's row, so the
    // plan made here shows the text the user would see there.
    grid().OnDrawColumnCell = vcl::TDrawColumnEhCellEvent(
        &frame, [&](QObject*, const QRect& rect, int, vcl::TColumnEh* c, vcl::TGridDrawState) {
            const listframe::TCellDrawing plan = frame.PlanColumnCell(rect, *c);
            if (c->FieldName() == u"_SerialNO")
                serials << plan.text;
            if (c->FieldName() == u"state")
                states << plan.text;
            // The text area is the cell less two pixels on each side; a cell 30 wide leaves 26 for
            // the text.
            EXPECT_EQ(plan.textRect, rect.adjusted(2, 2, -2, -2));
        });
    // Renders the grid at once, without waiting for a paint event, so the two lists are filled
    // when the next line runs.
    grid().grab();
    ASSERT_GE(serials.size(), 3);
    EXPECT_EQ(serials.mid(0, 3), (QStringList{"1", "2", "3"}));
    // IDs 1, 2 and 3 have the states 1, 2 and 0, which the pick list turns into these names. Only
    // the first three rows are compared, since the number of rows painted depends on the grid's
    // height.
    EXPECT_EQ(states.mid(0, 3), (QStringList{"复核", "新增", "未复核"}));
}

} // namespace
