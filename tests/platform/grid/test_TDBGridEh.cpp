// The data grid driven as a user drives it (mouse and keys on real cells, offscreen): the
// record follows clicks and keys before the handlers hear of them, titles report clicks, frozen
// columns stay in place, and painting runs the cell pipeline once per shown cell without
// moving the cursor.

#include "../data/test_dataset_fixture.h"
#include "QtPrinters.h"
#include "data/Recordset.h"
#include "data/TCustomADODataSet.h"
#include "data/TDataSource.h"
#include "grid/TDBGridEh.h"
#include "ui/TApplication.h"
#include "ui/TCanvas.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using vcl::TDBGridEh;

/// 40 records (L_ID 1..40, a name, an amount, a state 0/1) in a 420 x 300 grid with four
/// columns of 120 pixels.
class Grid : public ::testing::Test {
protected:
    // Assertions that abort are not allowed in a constructor, hence EXPECT for the exposure. The
    // wait matters: the tests read viewport sizes and cell rectangles, which are only dependable
    // once the window is laid out and shown.
    Grid() {
        ado::RecordsetPtr rows = ado::Recordset::Create({
            dataset_test::column(QStringLiteral("L_ID"), ado::adInteger),
            dataset_test::column(QStringLiteral("vc_name"), ado::adVarWChar),
            dataset_test::column(QStringLiteral("en_je"), ado::adDouble),
            dataset_test::column(QStringLiteral("state"), ado::adInteger),
        });
        // Record n holds L_ID n, so while no filter is on, RecNo, L_ID and view row + 1 are the
        // same number. Record 3, for example, is {3, "基金3", 4.5, 1} and sits in view row 2.
        for (int id = 1; id <= 40; ++id)
            rows->AppendRow({id, QStringLiteral("基金%1").arg(id), id * 1.5, id % 2});
        dataSet.SetRecordset(rows);
        source.SetDataSet(&dataSet);
        grid.SetDataSource(&source);
        // Together the columns take 480 pixels, more than the 420 of the whole grid, so there is
        // always something to scroll sideways. The frozen column test depends on that.
        for (const char* field : {"L_ID", "vc_name", "en_je", "state"}) {
            vcl::TColumnEh* added = grid.Columns().Add();
            added->SetFieldName(QString::fromLatin1(field));
            added->SetWidth(120);
        }
        grid.resize(420, 300);
        grid.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    /// The centre of the cell of `row` and `column` in the coordinates of the view that shows it.
    QPoint cellCentre(int row, int col) const {
        // Both indexes count from 0, and the cell must be scrolled into view for the point to be
        // clickable.
        return grid.visualRect(grid.model()->index(row, col)).center();
    }

    // The declaration order counts: members are destroyed in reverse, so the grid goes first,
    // while the source and the data set it is bound to still exist.
    vcl::TADODataSet dataSet;
    vcl::TDataSource source;
    TDBGridEh grid;
};

// View row 4 is record 5. `recNoSeen` starts at 0, which is no record's number, so a 5 in it shows
// both that the handler ran and that the record had already moved by then.
TEST_F(Grid, AClickMovesTheRecordBeforeOnMouseDownRuns) {
    int recNoSeen = 0;
    grid.OnMouseDown = vcl::TMouseEvent(&grid, [&](QObject*, vcl::TMouseButton, vcl::TShiftState,
                                                   int, int) { recNoSeen = dataSet.RecNo(); });
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(4, 1));
    EXPECT_EQ(recNoSeen, 5);
    EXPECT_EQ(dataSet.RecNo(), 5);
    EXPECT_EQ(grid.SelectedField()->FieldName(), QStringLiteral("vc_name"));
}

// The link is checked in both directions: the data set moves the grid's current row (record 10 is
// row 9), then keys on the grid move the data set.
TEST_F(Grid, TheCurrentRowFollowsTheDataSetAndKeysMoveTheDataSet) {
    dataSet.SetRecNo(10);
    EXPECT_EQ(grid.currentIndex().row(), 9);
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(dataSet.RecNo(), 11);
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(dataSet.RecNo(), 1);
}

TEST_F(Grid, OnKeyDownSeesTheKeyFirstAndMayKeepItFromTheGrid) {
    QList<int> keys;
    // The key arrives by reference, and setting it to 0 swallows it. Each call adds two numbers to
    // the list, the key and its shift state, so three key presses give six entries.
    grid.OnKeyDown = vcl::TKeyEvent(&grid, [&](QObject*, int& key, vcl::TShiftState shift) {
        keys << key << int(shift);
        key = 0;
    });
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&grid, Qt::Key_Down);
    // The Ctrl key itself comes first, as it does from a keyboard.
    EXPECT_EQ(keys, (QList<int>{Qt::Key_Control, int(vcl::ssCtrl), Qt::Key_C, int(vcl::ssCtrl),
                                Qt::Key_Down, 0}));
    EXPECT_EQ(dataSet.RecNo(), 1) << "the swallowed Down did not move";
}

// ---- moving keys ----

/// One key pressed on the current cell (record `fromRecNo`, column `fromColumn`): the cell it
/// leads to, and what OnKeyMove heard ("" when it was not raised). A `toRecNo` of 0 means one
/// page (the rows the viewport shows whole) below `fromRecNo`, -1 one page above.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int fromRecNo;
    int fromColumn;
    // A page depends on row height and viewport height, which are known only at run time, so the
    // table holds the markers 0 and -1 and the test turns them into record numbers.
    int toRecNo;
    int toColumn;
    // May contain %1, which the test replaces with the record number it worked out for the target.
    const char* heard;
    // Index of a column to hide before the key is pressed; the default -1 hides none, so rows that
    // need no hidden column leave it out.
    int hiddenColumn = -1;
};

class GridKeys : public Grid, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(GridKeys, MoveTheCurrentCellAndTellOnKeyMoveOfARecordChange) {
    const KeyCase& row = GetParam();
    if (row.hiddenColumn >= 0)
        grid.Columns()[row.hiddenColumn]->SetVisible(false);
    // The starting cell is set before OnKeyMove is assigned, so this preparation cannot add
    // anything to `heard`.
    dataSet.SetRecNo(row.fromRecNo);
    grid.SetSelectedIndex(row.fromColumn);
    QStringList heard;
    grid.OnKeyMove = vcl::TGridKeyMoveEvent(
        &grid, [&](QObject* sender, int key, vcl::TShiftState shift, int fromRecNo) {
            EXPECT_EQ(sender, &grid);
            // The record number is read while the handler runs, not afterwards, so the text also
            // proves that the data set had already moved when the event was raised.
            heard << QStringLiteral("%1 from %2 to %3 shift %4")
                         .arg(QKeySequence(key).toString())
                         .arg(fromRecNo)
                         .arg(dataSet.RecNo())
                         .arg(int(shift));
        });
    // Integer division drops a row that is only partly visible. With a viewport of 250 pixels and
    // rows of 24 the page is 10, and PageDown from record 2 must land on 12.
    const int page = grid.viewport()->height() / grid.rowHeight(0);
    const int toRecNo = row.toRecNo == 0    ? row.fromRecNo + page
                        : row.toRecNo == -1 ? row.fromRecNo - page
                                            : row.toRecNo;
    grid.setFocus();
    QTest::keyClick(&grid, row.key, row.modifiers);
    EXPECT_EQ(dataSet.RecNo(), toRecNo);
    EXPECT_EQ(grid.currentIndex().row(), toRecNo - 1);
    EXPECT_EQ(grid.SelectedIndex(), row.toColumn);
    // Joining the entries makes a second, unwanted event show up as a difference. For an empty
    // `heard` there is no %1 to replace, so arg leaves the string empty and any event at all fails
    // the case.
    EXPECT_EQ(heard.join(u'|'), QString::fromLatin1(row.heard).arg(toRecNo));
    const QRect shown = grid.visualRect(grid.currentIndex());
    EXPECT_TRUE(grid.viewport()->rect().contains(shown.center())) << "scrolled into view";
}

constexpr auto kNone = Qt::NoModifier;
constexpr auto kShift = Qt::ShiftModifier;
constexpr auto kCtrl = Qt::ControlModifier;

// The shift numbers are the set's bits: 1 for Shift, 4 for Ctrl, and 5 when both are held. Moves
// within a record and keys that cannot move expect no event. A page that would run past either end
// stops there, so PageDown from 39 gives 40, and that still counts as a record change.
INSTANTIATE_TEST_SUITE_P(
    Table, GridKeys,
    ::testing::Values(
        KeyCase{"Down", Qt::Key_Down, kNone, 10, 1, 11, 1, "Down from 10 to %1 shift 0"},
        KeyCase{"Up", Qt::Key_Up, kNone, 10, 1, 9, 1, "Up from 10 to %1 shift 0"},
        KeyCase{"UpOnTheFirstRecordStays", Qt::Key_Up, kNone, 1, 1, 1, 1, ""},
        KeyCase{"DownOnTheLastRecordStays", Qt::Key_Down, kNone, 40, 2, 40, 2, ""},
        KeyCase{"ShiftDownMovesAndSaysShift", Qt::Key_Down, kShift, 10, 1, 11, 1,
                "Down from 10 to %1 shift 1"},
        KeyCase{"CtrlDownMovesAndSaysCtrl", Qt::Key_Down, kCtrl, 10, 1, 11, 1,
                "Down from 10 to %1 shift 4"},
        KeyCase{"PageDownMovesAPage", Qt::Key_PageDown, kNone, 2, 1, 0, 1,
                "PgDown from 2 to %1 shift 0"},
        KeyCase{"PageUpMovesAPage", Qt::Key_PageUp, kNone, 38, 1, -1, 1,
                "PgUp from 38 to %1 shift 0"},
        KeyCase{"PageDownStopsAtTheLastRecord", Qt::Key_PageDown, kNone, 39, 1, 40, 1,
                "PgDown from 39 to %1 shift 0"},
        KeyCase{"PageUpStopsAtTheFirstRecord", Qt::Key_PageUp, kNone, 3, 1, 1, 1,
                "PgUp from 3 to %1 shift 0"},
        KeyCase{"CtrlHomeGoesToTheFirstRecordInTheColumn", Qt::Key_Home, kCtrl, 20, 2, 1, 2,
                "Home from 20 to %1 shift 4"},
        KeyCase{"CtrlEndGoesToTheLastRecordInTheColumn", Qt::Key_End, kCtrl, 20, 2, 40, 2,
                "End from 20 to %1 shift 4"},
        KeyCase{"CtrlShiftEndSaysBoth", Qt::Key_End, kCtrl | kShift, 20, 2, 40, 2,
                "End from 20 to %1 shift 5"},
        KeyCase{"HomeGoesToTheFirstColumnOfTheRecord", Qt::Key_Home, kNone, 20, 2, 20, 0, ""},
        KeyCase{"EndGoesToTheLastColumnOfTheRecord", Qt::Key_End, kNone, 20, 0, 20, 3, ""},
        KeyCase{"EndSkipsAHiddenLastColumn", Qt::Key_End, kNone, 20, 0, 20, 2, "", 3},
        KeyCase{"RightSkipsAHiddenColumn", Qt::Key_Right, kNone, 5, 0, 5, 2, "", 1},
        KeyCase{"LeftOnTheFirstColumnStays", Qt::Key_Left, kNone, 5, 0, 5, 0, ""},
        KeyCase{"RightOnTheLastColumnStays", Qt::Key_Right, kNone, 5, 3, 5, 3, ""}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(Grid, TabMovesCellByCellAndLeavesPastTheLastOrFirstColumn) {
    QWidget window;
    auto* before = new QLineEdit(&window);
    grid.setParent(&window);
    // The grid is a member of the fixture, not a heap object, so `window` must not delete it as
    // its child. The guard is declared after `window` and therefore runs first, also when the
    // ASSERT below returns early.
    const auto release = qScopeGuard([this] { grid.setParent(nullptr); });
    auto* after = new QLineEdit(&window);
    QWidget::setTabOrder(before, &grid);
    QWidget::setTabOrder(&grid, after);
    grid.move(0, 30);
    window.resize(430, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    grid.SetOptions(grid.Options() | vcl::dgTabs);
    grid.Columns()[2]->SetVisible(false);
    dataSet.SetRecNo(7);
    grid.SetSelectedIndex(0);

    grid.setFocus();
    QStringList walk;
    // Gives the selected column while the grid has the focus, otherwise which neighbour has it, so
    // one string can describe a whole walk.
    const auto where = [&] {
        if (QApplication::focusWidget() != &grid)
            return QString(QApplication::focusWidget() == after    ? "after"
                           : QApplication::focusWidget() == before ? "before"
                                                                   : "elsewhere");
        return QString::number(grid.SelectedIndex());
    };
    for (int i = 0; i < 3; ++i) {
        // The key goes to whatever has the focus at that moment, as from a keyboard, rather than
        // to the grid in every round.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walk << where();
    }
    // Starting at column 0, Tab reaches 1, skips the hidden 2 to reach 3, and then leaves. Column
    // 3 stays selected, so the walk back starts there and gives 1, 0 and then the edit before the
    // grid.
    EXPECT_EQ(walk.join(u' '), QStringLiteral("1 3 after"));
    walk.clear();
    grid.setFocus();
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        walk << where();
    }
    EXPECT_EQ(walk.join(u' '), QStringLiteral("1 0 before"));
    EXPECT_EQ(dataSet.RecNo(), 7) << "Tab never changes the record";

    // The walk back ended on column 0, which still has columns to its right, so leaving on the
    // first Tab can only come from the missing option.
    grid.SetOptions(grid.Options() & ~vcl::TGridOptions(vcl::dgTabs));
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_EQ(where(), QStringLiteral("after")) << "without dgTabs Tab leaves at once";
}

TEST_F(Grid, ARightClickMovesToTheRecordAndOpensThePopupMenuOverTheGrid) {
    vcl::TPopupMenu menu;
    int recNoAtPopup = 0;
    menu.OnPopup = vcl::TNotifyEvent(&menu, [&](QObject*) { recNoAtPopup = dataSet.RecNo(); });
    grid.SetPopupMenu(&menu);
    EXPECT_EQ(grid.property("PopupMenu").value<vcl::TPopupMenu*>(), &menu);
    const QPoint at = cellCentre(6, 2);
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, at);
    // A simulated click delivers just the press and the release. The context menu event that a
    // platform adds to a right click is sent by hand, after the click has moved the record to 7
    // (view row 6).
    QContextMenuEvent open(QContextMenuEvent::Mouse, at, grid.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(grid.viewport(), &open);
    EXPECT_EQ(recNoAtPopup, 7);
    EXPECT_EQ(menu.PopupComponent(), &grid);
    menu.Menu()->close();
}

TEST_F(Grid, TitleClicksReachTheButtonHandlerOnlyWithTitleButtons) {
    QStringList heard;
    grid.OnTitleBtnClick =
        vcl::TTitleEhClickEvent(&grid, [&](QObject*, int col, vcl::TColumnEh* c) {
            heard << QStringLiteral("button %1 %2").arg(col).arg(c->FieldName());
        });
    grid.OnTitleClick = vcl::TDBGridEhClickEvent(
        &grid, [&](vcl::TColumnEh* c) { heard << QStringLiteral("title ") + c->FieldName(); });
    QHeaderView* titles = grid.horizontalHeader();
    // Ten pixels into section 2 keeps the click off the border between two titles, where a press
    // could start a column resize.
    const QPoint secondTitle(titles->sectionViewportPosition(2) + 10, titles->height() / 2);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, secondTitle);
    // Set on the shared defaults, not on one column, and columns already added follow it. The same
    // click now raises the button event first and then the plain title event, which is why the
    // title entry appears twice in all.
    grid.ColumnDefValues().Title.TitleButton = true;
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, secondTitle);
    EXPECT_EQ(heard, (QStringList{"title en_je", "button 2 en_je", "title en_je"}));
}

TEST_F(Grid, MouseCoordCountsTheTitleRowAndTheIndicatorColumn) {
    const QPoint origin = grid.viewport()->geometry().topLeft();
    // With columns of 120 pixels, x 130 lies in column 1, and the indicator shifts it to X 2.
    // Three pixels above the viewport is the title row, Y 0; for the same reason the first record
    // is Y 1 in the next check.
    const vcl::TGridCoord title = grid.MouseCoord(origin.x() + 130, origin.y() - 3);
    EXPECT_EQ(title.Y, 0);
    EXPECT_EQ(title.X, 2);
    const vcl::TGridCoord indicator = grid.MouseCoord(origin.x() - 3, origin.y() + 2);
    EXPECT_EQ(indicator.X, 0);
    EXPECT_EQ(indicator.Y, 1);
    grid.SetOptions(grid.Options() & ~vcl::TGridOptions(vcl::dgTitles | vcl::dgIndicator));
    // Read again because hiding the titles and the indicator moves the viewport within the grid.
    // The counts now start at the data: x 130 is X 1 and the first record is Y 0.
    const QPoint plain = grid.viewport()->geometry().topLeft();
    const vcl::TGridCoord cell = grid.MouseCoord(plain.x() + 130, plain.y() + 2);
    EXPECT_EQ(cell.X, 1);
    EXPECT_EQ(cell.Y, 0);
}

TEST_F(Grid, FittingColumnsShareTheRoomTheOthersLeave) {
    for (int c = 0; c < 4; ++c)
        grid.Columns()[c]->SetWidth(60);
    grid.Columns()[1]->SetAutoFitColWidth(true);
    grid.Columns()[3]->SetAutoFitColWidth(true);
    grid.Columns()[3]->SetMaxWidth(70);
    const int room = grid.viewport()->width();
    EXPECT_EQ(grid.columnWidth(0), 60);
    EXPECT_EQ(grid.columnWidth(3), 70) << "kept to its MaxWidth";
    // The four widths add up to 240, and the two fitting columns halve what is left. With a room
    // of 400 each is offered 80: column 1 grows to 140, column 3 stops at 70, and what it cannot
    // use is not passed on to column 1.
    EXPECT_EQ(grid.columnWidth(1), 60 + (room - 240) / 2);
    EXPECT_EQ(grid.Columns()[1]->Width(), 60) << "the column keeps its own width";
    grid.resize(600, 300);
    EXPECT_EQ(grid.columnWidth(1), 60 + (grid.viewport()->width() - 240) / 2);
    grid.horizontalHeader()->resizeSection(0, 90);
    EXPECT_EQ(grid.Columns()[0]->Width(), 90) << "the user's resizing is the column's";
}

TEST_F(Grid, FrozenColumnsStayInPlaceWhenScrolledSideways) {
    grid.SetFrozenCols(1);
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    // Without a real scroll the checks below would pass even if nothing were frozen, so the test
    // stops here.
    ASSERT_GT(grid.horizontalScrollBar()->value(), 0);
    const QPoint origin = grid.viewport()->geometry().topLeft();
    // The first 120 pixels are still column 0, which a click there picks.
    const vcl::TGridCoord frozen = grid.MouseCoord(origin.x() + 60, origin.y() + 30);
    EXPECT_EQ(frozen.X, 1);
    // The click is sent to whichever child widget lies on top at that point, with the position
    // mapped into it, because that is where a real mouse press would arrive.
    QWidget* cover = grid.childAt(origin + QPoint(60, 30));
    ASSERT_NE(cover, nullptr);
    QTest::mouseClick(cover, Qt::LeftButton, {}, cover->mapFrom(&grid, origin + QPoint(60, 30)));
    EXPECT_EQ(dataSet.RecNo(), grid.rowAt(30) + 1);
    EXPECT_EQ(grid.SelectedField()->FieldName(), QStringLiteral("L_ID"));
}

TEST_F(Grid, PaintingRunsTheHandlersOncePerShownCellOnTheScopedRow) {
    // A frozen column is included so that a cell drawn both in its fixed place and in the
    // scrolling part would be counted as a repeat.
    grid.SetFrozenCols(1);
    dataSet.SetRecNo(3);
    QSet<QPair<int, QString>> painted;
    int repeats = 0;
    int scopedWrong = 0;
    QSet<int> selectedRows;
    grid.OnGetCellParams =
        vcl::TGetCellEhParamsEvent(&grid, [&](QObject*, vcl::TColumnEh* c, vcl::TFont&,
                                              vcl::TColor&, vcl::TGridDrawState state) {
            if (state.testFlag(vcl::gdSelected))
                selectedRows.insert(grid.DrawnRecNo());
            const QPair<int, QString> cell(grid.DrawnRecNo(), c->FieldName());
            repeats += painted.contains(cell) ? 1 : 0;
            painted.insert(cell);
            // While a cell is drawn the data set must answer for that cell's record, although its
            // cursor stands on 3; handlers can then read other fields of the same row.
            scopedWrong += dataSet.RecNo() == grid.DrawnRecNo() ? 0 : 1;
        });
    grid.grab();
    // The rows at the top and bottom pixel are both counted, including one that is cut off. The 40
    // records more than fill the viewport, so rowAt finds a row at both ends.
    const int shownRows = grid.rowAt(grid.viewport()->height() - 1) - grid.rowAt(0) + 1;
    EXPECT_EQ(repeats, 0);
    EXPECT_EQ(scopedWrong, 0);
    EXPECT_EQ(selectedRows, QSet<int>{3}) << "only the current record's cells are selected";
    // Three of the four columns (360 of 420 pixels) fit beside the indicator.
    EXPECT_GE(painted.size(), shownRows * 3);
    // The fourth column may or may not show a strip, so the count has a range: 10 shown rows allow
    // 30 to 40 cells.
    EXPECT_LE(painted.size(), shownRows * 4);
    EXPECT_EQ(dataSet.RecNo(), 3);
    EXPECT_EQ(dataSet.Recordset()->AbsolutePosition(), 3);
    // The canvas and the drawn record number exist only during painting; outside it they read as
    // null and -1.
    EXPECT_EQ(grid.Canvas(), nullptr);
    EXPECT_EQ(grid.DrawnRecNo(), -1);
}

TEST_F(Grid, TheDrawingHandlerPaintsWithTheCellParameters) {
    grid.OnGetCellParams =
        vcl::TGetCellEhParamsEvent(&grid, [&](QObject*, vcl::TColumnEh* c, vcl::TFont&,
                                              vcl::TColor& background, vcl::TGridDrawState) {
            if (c->FieldName() == u"vc_name")
                background = vcl::clRed;
        });
    grid.OnDrawColumnCell = vcl::TDrawColumnEhCellEvent(
        &grid, [&](QObject*, const QRect& rect, int, vcl::TColumnEh*, vcl::TGridDrawState) {
            // No colour is passed, so red can reach the cell only if the canvas already carries
            // the background that OnGetCellParams chose.
            grid.Canvas()->FillRect(rect);
        });
    const QImage picture = grid.viewport()->grab().toImage();
    // The picture is measured in device pixels and the cell in logical ones: at a ratio of 2 the
    // point (180, 130) becomes (360, 260). Row 5 is used because record 1 is current, which keeps
    // the selection colours out of the check.
    const QPoint inName = cellCentre(5, 1) * picture.devicePixelRatio();
    const QPoint inAmount = cellCentre(5, 2) * picture.devicePixelRatio();
    EXPECT_EQ(QColor(picture.pixel(inName)), QColor(Qt::red));
    EXPECT_NE(QColor(picture.pixel(inAmount)), QColor(Qt::red));
}

TEST_F(Grid, AFailingCellHandlerIsReportedOnceAndTheGridGoesOn) {
    int reports = 0;
    vcl::Application()->OnException =
        vcl::TExceptionEvent(&grid, [&](QObject*, const std::exception&) { ++reports; });
    grid.OnGetCellParams = vcl::TGetCellEhParamsEvent(
        &grid, [](QObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor&, vcl::TGridDrawState) {
            throw std::runtime_error("broken handler");
        });
    // repaint draws at once, without the event loop. The handler throws for every cell it is
    // called for, in both paints, yet a single report is expected.
    grid.viewport()->repaint();
    grid.viewport()->repaint();
    EXPECT_EQ(reports, 1);
    dataSet.SetFilter(QStringLiteral("L_ID > 5"));
    dataSet.SetFiltered(true);
    grid.viewport()->repaint();
    EXPECT_EQ(reports, 2) << "reading the rows again reports afresh";
    // The application object outlives this test, and the handler refers to the local `reports`, so
    // it must be removed before the test ends.
    vcl::Application()->OnException.clear();
}

} // namespace
