// Alignment of children in a plain parent widget, as a host's control without a layout.

#include "ui/TAlign.h"
#include "ui/TPanel.h"

#include <QFrame>
#include <QWidget>
#include <gtest/gtest.h>
#include <initializer_list>

namespace {

// "x,y wxh" of each widget, joined by spaces: one comparison shows a whole arrangement.
std::string geometries(std::initializer_list<const QWidget*> widgets) {
    // The list is built in argument order, so an expected string has to name the widgets in the
    // order passed here, which need not be the order of creation or position.
    QStringList parts;
    for (const QWidget* w : widgets)
        parts.append(
            QStringLiteral("%1,%2 %3x%4").arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height()));
    return parts.join(u' ').toStdString();
}

// Makes a shown child that asks for the given alignment. The size is set before SetAlign because
// part of it survives the alignment: a top or bottom child keeps its height, a left or right child
// its width, and the other measure is replaced by the room left. A width of 10 for alTop is
// therefore a dummy that must not turn up in the result. The parent owns the widget through Qt, so
// the tests need no delete.
QWidget* child(QWidget* parent, int width, int height, vcl::TAlign align) {
    auto* w = new QWidget(parent);
    w->resize(width, height);
    vcl::SetAlign(w, align);
    w->show();
    return w;
}

class AlignTest : public ::testing::Test {
protected:
    // The parent gets its size and is shown before a child joins, so the children are arranged in
    // a visible 400x300 area from the start.
    void SetUp() override {
        parent.resize(400, 300);
        parent.show();
    }
    QWidget parent;
};

} // namespace

// Traced through 400x300: the two top bars take 50 and 40 rows, the bottom bar 20, which leaves
// 300 - 90 - 20 = 190 rows starting at y 90. The left child takes 100 columns, the right one 60
// columns from x 340, and the client keeps 400 - 160 = 240. The two top bars stack in the order
// they were added.
TEST_F(AlignTest, TopLeftAndClientShareTheParent) {
    QWidget* toolBar = child(&parent, 10, 50, vcl::alTop);
    QWidget* picker = child(&parent, 10, 40, vcl::alTop);
    QWidget* hint = child(&parent, 10, 20, vcl::alBottom);
    QWidget* tree = child(&parent, 100, 10, vcl::alLeft);
    QWidget* side = child(&parent, 60, 10, vcl::alRight);
    QWidget* list = child(&parent, 10, 10, vcl::alClient);

    EXPECT_EQ(geometries({toolBar, picker, hint, tree, side, list}),
              "0,0 400x50 0,50 400x40 0,280 400x20 0,90 100x190 340,90 60x190 100,90 240x190");
}

// The children are created in the reverse of the order in which room is handed out. The top bar
// still spans the full 400 columns, the left child starts below it with 300 - 50 = 250 rows, and
// the client gets what remains.
TEST_F(AlignTest, SidesAreHandedOutInOrderWhateverTheOrderOfCreation) {
    QWidget* list = child(&parent, 10, 10, vcl::alClient);
    QWidget* tree = child(&parent, 100, 10, vcl::alLeft);
    QWidget* toolBar = child(&parent, 10, 50, vcl::alTop);

    EXPECT_EQ(geometries({toolBar, tree, list}), "0,0 400x50 0,50 100x250 100,50 300x250");
}

// A client child does not use up the room it fills, so the second gets the same 400x270 rectangle
// and the two overlap.
TEST_F(AlignTest, TwoClientChildrenBothFillTheRest) {
    child(&parent, 10, 30, vcl::alTop);
    QWidget* first = child(&parent, 10, 10, vcl::alClient);
    QWidget* second = child(&parent, 10, 10, vcl::alClient);

    EXPECT_EQ(geometries({first, second}), "0,30 400x270 0,30 400x270");
}

// No Realign is called here: the resize alone must trigger the new arrangement. The top child
// keeps its 30 rows and follows the new width, which leaves 100 - 30 = 70 rows for the client.
TEST_F(AlignTest, ResizingTheParentAlignsAgain) {
    QWidget* top = child(&parent, 10, 30, vcl::alTop);
    QWidget* client = child(&parent, 10, 10, vcl::alClient);

    parent.resize(200, 100);
    EXPECT_EQ(geometries({top, client}), "0,0 200x30 0,30 200x70");
}

TEST_F(AlignTest, HiddenChildrenTakeNoRoomUntilShownAgain) {
    QWidget* top = child(&parent, 10, 30, vcl::alTop);
    QWidget* client = child(&parent, 10, 10, vcl::alClient);

    top->hide();
    EXPECT_EQ(geometries({client}), "0,0 400x300");
    top->show();
    EXPECT_EQ(geometries({top, client}), "0,0 400x30 0,30 400x270");
}

TEST_F(AlignTest, ResizingAnAlignedChildMovesItsNeighbours) {
    QWidget* top = child(&parent, 10, 30, vcl::alTop);
    QWidget* client = child(&parent, 10, 10, vcl::alClient);

    // The width is passed on unchanged, so the height is the one thing that changes: 80 rows for
    // the top child leave 300 - 80 = 220 for the client.
    top->resize(top->width(), 80);
    EXPECT_EQ(geometries({top, client}), "0,0 400x80 0,80 400x220");
    // The client child cannot leave the room it fills.
    client->resize(10, 10);
    EXPECT_EQ(geometries({client}), "0,80 400x220");
}

// The bottom child joins after the client and takes 25 of its 300 rows. Deleting it, without
// hiding it first, must give them back.
TEST_F(AlignTest, ChildrenAddedOrRemovedLaterTakeOrFreeTheirRoom) {
    QWidget* client = child(&parent, 10, 10, vcl::alClient);
    QWidget* bottom = child(&parent, 10, 25, vcl::alBottom);
    EXPECT_EQ(geometries({client}), "0,0 400x275");

    delete bottom;
    EXPECT_EQ(geometries({client}), "0,0 400x300");

    // An aligned control placed into another parent aligns there.
    QWidget other;
    other.resize(120, 90);
    other.show();
    // The alignment is set while the widget has no parent, so it has to be remembered until
    // setParent supplies one. From then on the parent owns the widget and destroys it at the end
    // of the test.
    auto* moved = new QWidget;
    vcl::SetAlign(moved, vcl::alClient);
    moved->setParent(&other);
    moved->show();
    EXPECT_EQ(geometries({moved}), "0,0 120x90");
}

// Taking the alignment away keeps the last geometry, 400x30, and does not bring back the original
// width of 10. The control no longer reserves room, so the client spreads beneath it over the full
// 300 rows.
TEST_F(AlignTest, NoneLeavesTheControlWhereItIs) {
    QWidget* top = child(&parent, 10, 30, vcl::alTop);
    QWidget* client = child(&parent, 10, 10, vcl::alClient);

    vcl::SetAlign(top, vcl::alNone);
    EXPECT_EQ(vcl::Align(top), vcl::alNone);
    EXPECT_EQ(geometries({top, client}), "0,0 400x30 0,0 400x300");
}

// One resize has to pass through two levels: the parent gives the panel a height of 200 while the
// panel keeps its width of 169, then the panel arranges its own children, leaving 200 - 20 = 180
// rows for the client.
TEST_F(AlignTest, NestedPanelsFollowTheirParent) {
    auto* panel = new vcl::TPanel(&parent);
    panel->resize(169, 10);
    vcl::SetAlign(panel, vcl::alLeft);
    panel->show();
    QWidget* head = child(panel, 10, 20, vcl::alTop);
    QWidget* tree = child(panel, 10, 10, vcl::alClient);

    parent.resize(400, 200);
    EXPECT_EQ(geometries({panel, head, tree}), "0,0 169x200 0,0 169x20 0,20 169x180");
}

TEST_F(AlignTest, AlignsInsideTheContentsRectangle) {
    // A local object with a parent is fine here because it is destroyed before the fixture's
    // parent and removes itself from it. The frame is never shown, yet its child must still be
    // placed.
    QFrame framed(&parent);
    framed.setFrameStyle(QFrame::Box | QFrame::Plain);
    framed.setLineWidth(2);
    framed.resize(100, 100);
    QWidget* client = child(&framed, 10, 10, vcl::alClient);

    // The 2-pixel line on both sides leaves 100 - 2 * 2 = 96 in each direction, starting at 2,2.
    EXPECT_EQ(geometries({client}), "2,2 96x96");
}

TEST(AlignHidden, RealignLaysOutAHiddenTreeThatWasResized) {
    // A hidden widget hears of no resize, so its children stay put until Realign.
    QWidget form;
    QWidget* foot = child(&form, 10, 41, vcl::alBottom);
    // The panel gets no show() call here, unlike the widgets made by child(), and must still
    // receive its strip at the top.
    auto* head = new vcl::TPanel(&form);
    head->resize(10, 25);
    vcl::SetAlign(head, vcl::alTop);
    QWidget* label = child(head, 10, 1, vcl::alBottom);

    form.resize(429, 322);
    // One call on the form must reach the nested panel as well. The foot lands at 322 - 41 = 281,
    // and the label inside the 25-row panel at 25 - 1 = 24, stretched to the full 429 columns.
    vcl::Realign(&form);
    EXPECT_EQ(geometries({head, foot, label}), "0,0 429x25 0,281 429x41 0,24 429x1");
}
