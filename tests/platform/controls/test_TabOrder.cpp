// Tab order per parent, walked with the Tab key as a user does.

#include "ui/Properties.h"
#include "ui/TPanel.h"
#include "ui/controls/TBitBtn.h"
#include "ui/controls/TCheckBox.h"
#include "ui/controls/TEdit.h"
#include "ui/controls/TGroupBox.h"
#include "ui/controls/TLabel.h"
#include "ui/controls/TRadioButton.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

/// A dialog built as a derived dialog builds one: the base's foot panel with its buttons and
/// its head panel first, then the dialog's own controls, some of them in a group box.
class DialogTabOrder : public ::testing::Test {
protected:
    // The order of creation is what the tests start from: in the window foot takes place 0, head
    // 1, first 2, group 3 and last 4, while the label between them takes none. Moving a line here
    // changes the numbers the first test expects.
    void SetUp() override {
        foot = named<vcl::TPanel>(&window, "PanelFoot");
        ok = named<vcl::TBitBtn>(foot, "BBtnOK");
        cancel = named<vcl::TBitBtn>(foot, "BBtnCancel");
        head = named<vcl::TPanel>(&window, "PanelHead");
        head->resize(100, 20);
        headEdit = named<vcl::TEdit>(head, "edtHead");
        label = named<vcl::TLabel>(&window, "lbl1");
        first = named<vcl::TEdit>(&window, "edtFirst");
        group = named<vcl::TGroupBox>(&window, "GroupBox1");
        inGroup1 = named<vcl::TEdit>(group, "edtGroup1");
        inGroup2 = named<vcl::TCheckBox>(group, "chkGroup2");
        last = named<vcl::TEdit>(&window, "edtLast");
        window.resize(400, 300);
    }

    // The object name set here is what the walks report, so a control made without this helper
    // would show up as an empty entry.
    template <class C> C* named(QWidget* parent, const char* name) {
        auto* control = new C(parent);
        control->setObjectName(QString::fromLatin1(name));
        return control;
    }

    // Without an active window there is no focus widget, and the walks read its name at once. Call
    // this before walk.
    void showActive() {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    /// The names of the controls Tab (or Shift+Tab) visits from `start`, until it returns,
    /// joined by commas.
    std::string walk(QWidget* start, Qt::Key key = Qt::Key_Tab) {
        return walkNames(start, key).join(u',').toStdString();
    }
    // The first name is read from the focus widget and not from start, and the walk ends when the
    // focus is back on start. So start must take the focus itself: one that hands it to a proxy
    // would never compare equal. The limit of 20 steps ends a walk that never returns, which then
    // gives 21 names and fails the comparison.
    QStringList walkNames(QWidget* start, Qt::Key key = Qt::Key_Tab) {
        start->setFocus(Qt::OtherFocusReason);
        QStringList names{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < 20; ++i) {
            // The focus widget is read anew for each key, since the key before has moved it.
            QTest::keyClick(QApplication::focusWidget(), key);
            if (QApplication::focusWidget() == start)
                break;
            names.append(QApplication::focusWidget()->objectName());
        }
        return names;
    }

    void sortAsTheDialogDoes() { sortAs({head, first, group, last, foot}); }
    // Places are written in ascending order, so a later write does not disturb the ones already
    // settled. From foot, head, first, group, last: head to 0 gives head, foot, first, group,
    // last; first to 1, group to 2 and last to 3 each pass foot, which ends at 4 before its own
    // write.
    void sortAs(const QList<QWidget*>& order) {
        for (int i = 0; i < order.size(); ++i)
            ASSERT_TRUE(vcl::SetPropValue(order.at(i), QStringLiteral("TabOrder"), i));
    }

    // Owns the controls below through Qt's parent links; the pointers are filled in SetUp and only
    // refer to them.
    QWidget window;
    vcl::TPanel* foot;
    vcl::TBitBtn* ok;
    vcl::TBitBtn* cancel;
    vcl::TPanel* head;
    vcl::TEdit* headEdit;
    vcl::TLabel* label;
    vcl::TEdit* first;
    vcl::TGroupBox* group;
    vcl::TEdit* inGroup1;
    vcl::TCheckBox* inGroup2;
    vcl::TEdit* last;
};

TEST_F(DialogTabOrder, ControlsJoinTheirParentLastAndGraphicControlsHaveNoPlace) {
    EXPECT_EQ(foot->TabOrder(), 0);
    EXPECT_EQ(head->TabOrder(), 1);
    EXPECT_EQ(first->TabOrder(), 2);
    // group holds place 3, so 4 here also shows that a group box counts among its siblings and
    // that the controls inside it do not.
    EXPECT_EQ(last->TabOrder(), 4);
    EXPECT_EQ(ok->TabOrder(), 0);
    EXPECT_EQ(cancel->TabOrder(), 1);
    EXPECT_EQ(inGroup2->TabOrder(), 1);
    EXPECT_EQ(vcl::ControlTabOrder(label), -1);
    EXPECT_EQ(vcl::ControlTabOrder(&window), -1) << "a window has no parent to order it in";
}

TEST_F(DialogTabOrder, WritingAnOrderMovesTheControlAndTheOthersCloseUp) {
    sortAsTheDialogDoes();
    EXPECT_EQ(foot->TabOrder(), 4);
    EXPECT_EQ(head->TabOrder(), 0);

    // last goes from 3 to 0, so head, first and group each move up by one, while foot at 4 lies
    // behind the gap and keeps its place.
    last->SetTabOrder(0);
    EXPECT_EQ(last->TabOrder(), 0);
    EXPECT_EQ(head->TabOrder(), 1);
    EXPECT_EQ(group->TabOrder(), 3);
    EXPECT_EQ(foot->TabOrder(), 4);

    // Taking first out of place 2 closes the gap: last 0, head 1, group 2, foot 3, and first
    // behind them at 4.
    first->SetTabOrder(99);
    EXPECT_EQ(first->TabOrder(), 4) << "a place beyond the end is the last";
    EXPECT_EQ(foot->TabOrder(), 3);
    EXPECT_EQ(ok->TabOrder(), 0) << "another parent's order is its own";
}

TEST_F(DialogTabOrder, TabWalksEachParentInItsOrderAndContainersInPlace) {
    sortAsTheDialogDoes();
    showActive();
    // The panels and the group box are not stops themselves; their controls appear where the
    // container stands among its siblings.
    EXPECT_EQ(walk(headEdit), "edtHead,edtFirst,edtGroup1,chkGroup2,edtLast,BBtnOK,BBtnCancel");
    EXPECT_EQ(walk(headEdit, Qt::Key_Backtab),
              "edtHead,BBtnCancel,BBtnOK,edtLast,chkGroup2,edtGroup1,edtFirst");

    // Written while the window is showing, so the new order has to reach the walk without a new
    // show. Only the two names from the foot change places.
    cancel->SetTabOrder(0);
    EXPECT_EQ(walk(headEdit), "edtHead,edtFirst,edtGroup1,chkGroup2,edtLast,BBtnCancel,BBtnOK");
}

TEST_F(DialogTabOrder, TabSkipsAControlWithoutTabStopThatAClickStillFocuses) {
    sortAsTheDialogDoes();
    showActive();
    ASSERT_TRUE(vcl::SetPropValue(first, QStringLiteral("TabStop"), false));
    ASSERT_TRUE(vcl::SetPropValue(inGroup2, QStringLiteral("TabStop"), false));
    EXPECT_EQ(walk(headEdit), "edtHead,edtGroup1,edtLast,BBtnOK,BBtnCancel");

    // The walk ended with the focus back on headEdit, so first can have it only through this
    // click.
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_TRUE(first->hasFocus());
}

TEST_F(DialogTabOrder, APanelWithTabStopIsAStopBeforeItsOwnControls) {
    ASSERT_TRUE(vcl::SetPropValue(head, QStringLiteral("TabStop"), true));
    sortAsTheDialogDoes();
    showActive();
    EXPECT_EQ(walk(head),
              "PanelHead,edtHead,edtFirst,edtGroup1,chkGroup2,edtLast,BBtnOK,BBtnCancel");
}

TEST_F(DialogTabOrder, AControlMadeLaterInAnEarlierContainerIsWalkedInsideIt) {
    sortAsTheDialogDoes();
    // Made after last and foot, so a walk in plain order of creation would reach it at the end.
    // Its place 2 counts within the group, after edtGroup1 at 0 and chkGroup2 at 1.
    auto* lateInGroup = named<vcl::TEdit>(group, "edtGroup3");
    showActive();
    QCoreApplication::processEvents();
    EXPECT_EQ(lateInGroup->TabOrder(), 2);
    EXPECT_EQ(walk(headEdit),
              "edtHead,edtFirst,edtGroup1,chkGroup2,edtGroup3,edtLast,BBtnOK,BBtnCancel");
}

TEST_F(DialogTabOrder, TabWrapsFromTheLastControlToTheFirstPastACompoundControl) {
    // A control that hands its focus to a field inside it, its label made after it, as a
    // dialog places a date picker.
    auto* compound = named<vcl::TPanel>(&window, "pnlCompound");
    auto* field = named<vcl::TEdit>(compound, "edtInner");
    // The panel passes the focus on, so the walk should name edtInner once and pnlCompound not at
    // all.
    compound->setFocusProxy(field);
    // The newest child of the window is now a control without a tab place; the wrap from the last
    // button to headEdit must get past it.
    named<vcl::TLabel>(&window, "lblCompound");
    sortAs({head, first, compound, group, last, foot});
    showActive();
    EXPECT_EQ(walk(headEdit),
              "edtHead,edtFirst,edtInner,edtGroup1,chkGroup2,edtLast,BBtnOK,BBtnCancel");
    EXPECT_EQ(walk(headEdit, Qt::Key_Backtab),
              "edtHead,BBtnCancel,BBtnOK,edtLast,chkGroup2,edtGroup1,edtInner,edtFirst");
}

TEST_F(DialogTabOrder, TheRadioButtonsOfAParentAreOneStopOnTheCheckedButton) {
    foot->resize(300, 40);
    // The two join the foot after its buttons, at places 2 and 3. original comes first but is
    // unchecked, so the walk below passes over it to rbChanged.
    auto* original = named<vcl::TRadioButton>(foot, "rbOriginal");
    auto* changed = named<vcl::TRadioButton>(foot, "rbChanged");
    // Laid side by side, so that the Left key further down leads from changed to original.
    original->setGeometry(0, 0, 100, 20);
    changed->setGeometry(120, 0, 100, 20);
    changed->SetChecked(true);
    sortAsTheDialogDoes();
    showActive();
    EXPECT_EQ(walk(headEdit),
              "edtHead,edtFirst,edtGroup1,chkGroup2,edtLast,BBtnOK,BBtnCancel,rbChanged");

    // An arrow key checks the other button, which becomes the stop.
    changed->setFocus();
    QTest::keyClick(changed, Qt::Key_Left);
    EXPECT_TRUE(original->Checked());
    EXPECT_EQ(walk(headEdit, Qt::Key_Backtab), "edtHead,rbOriginal,BBtnCancel,BBtnOK,edtLast,"
                                               "chkGroup2,edtGroup1,edtFirst");
}

} // namespace
