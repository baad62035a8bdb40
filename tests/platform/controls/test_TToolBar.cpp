// A tool bar as a main window has one: buttons bound to actions, separators, a legend label,
// and buttons that come and go with their actions.

#include "ui/Properties.h"
#include "ui/TAction.h"
#include "ui/TImageList.h"
#include "ui/controls/TLabel.h"
#include "ui/controls/TToolBar.h"
#include "ui/controls/TToolButton.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using vcl::TToolBar;
using vcl::TToolButton;

// Each test starts from a shown, active window whose bar holds open, separator, add and legend in
// that order. The controls are made with new under window, which deletes them with itself, so
// there is no TearDown.
class ToolBarWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The list fills in loop order: red is index 0, green 1 and blue 2. The tests use 2 for
        // the action and 1 for the plain button.
        for (const Qt::GlobalColor colour : {Qt::red, Qt::green, Qt::blue}) {
            QPixmap picture(36, 34);
            picture.fill(colour);
            images.Add(QIcon(picture));
        }
        bar = new TToolBar(&window);
        bar->SetImages(&images);
        bar->SetButtonWidth(43);
        bar->SetButtonHeight(54);
        bar->SetShowCaptions(true);
        bar->SetFlat(true);
        bar->SetAutoSize(true);
        bar->SetEdgeBorders(TToolBar::ebBottom);
        // The order of creation is the order on the bar from left to right, so moving one of these
        // lines changes the positions that the tests expect.
        open = button("BtnOpen");
        separator = button("btn1");
        separator->SetStyle(TToolButton::tbsSeparator);
        add = button("btnAdd");
        legend = new vcl::TLabel(bar);
        legend->SetCaption(QStringLiteral("未复核"));
        acOpen.SetCaption(QStringLiteral("查看"));
        acOpen.SetImageIndex(2);
        acOpen.OnExecute = vcl::TNotifyEvent(nullptr, [this](QObject*) { ++executed; });
        window.resize(400, 100);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Lets queued layout work run before a test reads a geometry.
        QCoreApplication::processEvents();
    }

    TToolButton* button(const char* name) {
        auto* b = new TToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    }
    // Runs pending events first, because hiding or showing a control may move its neighbours only
    // on a later turn of the event loop.
    int left(QWidget* control) const {
        QCoreApplication::processEvents();
        return vcl::GetPropValue(control, QStringLiteral("Left")).toInt();
    }

    QWidget window;
    vcl::TImageList images;
    TToolBar* bar = nullptr;
    TToolButton* open = nullptr;
    TToolButton* separator = nullptr;
    TToolButton* add = nullptr;
    vcl::TLabel* legend = nullptr;
    vcl::TAction acOpen;
    int executed = 0;
};

TEST_F(ToolBarWindow, ControlsStandLeftToRightInButtonSize) {
    EXPECT_EQ(open->geometry(), QRect(0, 0, 43, 54));
    // Each place is the sum of the widths before it: 43 for open, 43 + 8 = 51 after the separator,
    // 51 + 43 = 94 after add.
    EXPECT_EQ(left(separator), 43);
    EXPECT_EQ(separator->width(), 8);
    EXPECT_EQ(left(add), 51);
    EXPECT_EQ(left(legend), 94);
    EXPECT_EQ(legend->width(), legend->sizeHint().width()) << "other controls keep their size";
    EXPECT_EQ(bar->height(), 56) << "auto-sized: the buttons and the lower edge line";
    EXPECT_EQ(add->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_TRUE(add->autoRaise());

    add->setVisible(false);
    EXPECT_EQ(left(legend), 51) << "a hidden button takes no room";
}

TEST_F(ToolBarWindow, AButtonShowsAndExecutesItsAction) {
    ASSERT_TRUE(vcl::SetPropValue(open, QStringLiteral("Action"),
                                  QVariant::fromValue(static_cast<vcl::TAction*>(&acOpen))));
    EXPECT_EQ(open->Caption(), QStringLiteral("查看"));
    EXPECT_EQ(open->ImageIndex(), 2);
    // Equal cache keys mean the very same icon data, not just a picture that looks alike.
    EXPECT_EQ(open->icon().cacheKey(), images.Icon(2).cacheKey()) << "the bar's picture";

    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(executed, 1);
    acOpen.SetEnabled(false);
    EXPECT_FALSE(open->isEnabled());
    // The count stays at 1, so a click on the disabled button does not reach the action.
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(executed, 1);

    acOpen.SetVisible(false);
    EXPECT_FALSE(open->isVisible());
    // With the first button gone, the separator moves from 43 to 0.
    EXPECT_EQ(left(separator), 0) << "the others close up";
    acOpen.SetVisible(true);
    // The new caption is set on the action alone; the button must pick it up through the binding.
    acOpen.SetCaption(QStringLiteral("打开"));
    EXPECT_TRUE(open->isVisible());
    EXPECT_EQ(open->Caption(), QStringLiteral("打开"));
}

TEST_F(ToolBarWindow, APlainButtonRaisesOnClickAndTakesNoFocus) {
    int clicks = 0;
    add->OnClick = vcl::TNotifyEvent(nullptr, [&](QObject*) { ++clicks; });
    add->SetImageIndex(1);
    EXPECT_EQ(add->icon().cacheKey(), images.Icon(1).cacheKey());
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // A real click was sent just before, so this shows that clicking leaves the focus elsewhere.
    EXPECT_FALSE(add->hasFocus());
    EXPECT_FALSE(vcl::IsWindowedControl(add));
}

} // namespace
