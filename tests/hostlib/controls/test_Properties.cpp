// The host controls read and written by name, as the dialog framework presents a dialog as
// read-only and marks changed values: one table row per host control class.

#include "ControlTestSupport.h"
#include "controls/TqzComboBook.h"
#include "controls/TqzComboBoxValue.h"
#include "controls/TqzfDateTimePicker.h"
#include "controls/TqzfMonthCalendar.h"
#include "ui/Properties.h"
#include "ui/controls/TEdit.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

using vcl::GetObjectProp;
using vcl::GetPropValue;
using vcl::IsPublishedProp;
using vcl::SetPropValue;

// One table row, used as the test parameter. The key tests need `make` to leave the control in a
// state where a single Down changes `valueProperty`.
struct HostControl {
    const char* name;
    QWidget* (*make)(QWidget* parent);
    /// What the user's Down key changes, read back by name.
    const char* valueProperty;
    /// How many Tab presses the focus spends inside the control.
    int tabPresses;
};

QWidget* makeValueBox(QWidget* parent) {
    auto* box = new qz::TqzComboBoxValue(parent);
    box->AddItemValue(QStringLiteral("甲"), QStringLiteral("1"));
    box->AddItemValue(QStringLiteral("乙"), QStringLiteral("2"));
    // The first of two entries is selected, so Down has somewhere to go and takes the value from 1
    // to 2.
    box->SetItemIndex(0);
    return box;
}

QWidget* makeCustomBox(QWidget* parent) {
    auto* box = new qz::TqzCustomComboBox(parent);
    box->AddEntry(QStringLiteral("甲"), QStringLiteral("1"));
    box->AddEntry(QStringLiteral("乙"), QStringLiteral("2"));
    box->SetItemIndex(0);
    return box;
}

QWidget* makeDatePicker(QWidget* parent) {
    auto* picker = new qz::TqzfDateTimePicker(parent);
    picker->SetDateTime(45000);
    // The checkbox is shown on purpose: even with it, the table expects the picker to hold the
    // focus for a single Tab press.
    picker->SetShowCheckbox(true);
    return picker;
}

// clang-format off
const HostControl kHostControls[] = {
    {"TqzCustomComboBox",  makeCustomBox,  "ValueText", 1},
    {"TqzComboBoxValue",   makeValueBox,   "Value",     1},
    {"TqzfDateTimePicker", makeDatePicker, "DateTime",  1},
};
// clang-format on

/// The control between two edits in an active window.
class HostControlProperties : public ::testing::TestWithParam<HostControl> {
protected:
    // The order of creation matters: before, control, after is the order Tab walks, and it gives
    // the control the TabOrder of 1 that a later test expects. The window must be active, or focus
    // and key presses would not reach the controls; a failed assertion here keeps the test body
    // from running.
    void SetUp() override {
        before = new vcl::TEdit(&window);
        before->setObjectName(QStringLiteral("before"));
        control = GetParam().make(&window);
        control->setGeometry(10, 40, 160, 24);
        after = new vcl::TEdit(&window);
        after->setObjectName(QStringLiteral("after"));
        after->move(10, 80);
        window.resize(300, 200);
        ASSERT_TRUE(qz::test::showActive(*before));
    }

    QVariant value() const {
        return GetPropValue(control, QString::fromLatin1(GetParam().valueProperty));
    }
    /// The number of Tab presses from `before` until `after` has the focus.
    int tabsAcross() {
        // The first press leaves `before` and enters the control, and the control's own presses
        // follow, so a row with tabPresses 1 gives 2. Keys go to whichever widget has the focus,
        // since that may be a child inside the control.
        before->setFocus();
        int presses = 0;
        // The limit of 10 ends the loop when the focus never arrives; the caller then sees a wrong
        // count instead of a hanging test.
        while (!after->hasFocus() && presses < 10) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ++presses;
        }
        return presses;
    }

    // Owns the three controls as their Qt parent, so the pointers below are never deleted by hand.
    QWidget window;
    vcl::TEdit* before = nullptr;
    QWidget* control = nullptr;
    vcl::TEdit* after = nullptr;
};

TEST_P(HostControlProperties, ReadOnlyByNameRefusesTheUser) {
    ASSERT_TRUE(IsPublishedProp(control, QStringLiteral("ReadOnly")));
    ASSERT_TRUE(SetPropValue(control, QStringLiteral("ReadOnly"), true));
    EXPECT_EQ(GetPropValue(control, QStringLiteral("ReadOnly")), QVariant(true));
    const QVariant held = value();
    control->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(value(), held);

    // With ReadOnly cleared, one Down must move the value away from `held`, which for the two
    // combo boxes means from 1 to 2.
    ASSERT_TRUE(SetPropValue(control, QStringLiteral("ReadOnly"), false));
    control->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_NE(value(), held);
}

TEST_P(HostControlProperties, ColorAndFontColourByName) {
    // 0xF0 is 240 in all three channels, so this check does not depend on whether red or blue
    // comes first.
    ASSERT_TRUE(SetPropValue(control, QStringLiteral("Color"), 0xF0F0F0));
    EXPECT_EQ(control->palette().color(QPalette::Base), QColor(240, 240, 240));
    // A system colour must read back as the same constant, not as the RGB value it currently
    // resolves to.
    ASSERT_TRUE(SetPropValue(control, QStringLiteral("Color"), vcl::clWindow));
    EXPECT_EQ(GetPropValue(control, QStringLiteral("Color")), QVariant(vcl::clWindow));

    // Font is an object with properties of its own, so it is fetched first and its Color is then
    // set by name. The change has to travel back to the control's palette without the font being
    // assigned again.
    QObject* font = GetObjectProp(control, QStringLiteral("Font"));
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(SetPropValue(font, QStringLiteral("Color"), vcl::clRed));
    EXPECT_EQ(control->palette().color(QPalette::Text), QColor(Qt::red));
}

TEST_P(HostControlProperties, TabStopByNameTakesTheWholeControlOutOfTheWalk) {
    EXPECT_EQ(GetPropValue(control, QStringLiteral("TabStop")), QVariant(true));
    EXPECT_EQ(tabsAcross(), GetParam().tabPresses + 1);

    ASSERT_TRUE(SetPropValue(control, QStringLiteral("TabStop"), false));
    EXPECT_EQ(GetPropValue(control, QStringLiteral("TabStop")), QVariant(false));
    // One press now leads straight from `before` to `after`, so no child inside the control may
    // still accept the focus.
    EXPECT_EQ(tabsAcross(), 1);

    // Switching back must restore the earlier count, which fails if the children's focus settings
    // were lost when TabStop went off.
    ASSERT_TRUE(SetPropValue(control, QStringLiteral("TabStop"), true));
    EXPECT_EQ(tabsAcross(), GetParam().tabPresses + 1);
}

TEST_P(HostControlProperties, EnabledAndTabOrderByName) {
    ASSERT_TRUE(SetPropValue(control, QStringLiteral("Enabled"), false));
    EXPECT_FALSE(control->isEnabled());
    // Positions start at 0: `before` has 0 and the control 1, and being disabled does not change
    // that. Moving the control to 0 pushes `before` to 1.
    EXPECT_EQ(GetPropValue(control, QStringLiteral("TabOrder")), QVariant(1));
    ASSERT_TRUE(SetPropValue(control, QStringLiteral("TabOrder"), 0));
    EXPECT_EQ(GetPropValue(before, QStringLiteral("TabOrder")), QVariant(1));
}

// The class name becomes the end of each test's name, so names in the table must be unique and, as
// GoogleTest requires, hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Classes, HostControlProperties, ::testing::ValuesIn(kHostControls),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(HostControlPropertiesBook, AccountSetPickerIsACustomComboBoxByName) {
    qz::TqzComboBook book;
    // Only the presence of each name is checked; the name is added to the message because the loop
    // shares one assertion.
    for (const char* name : {"ReadOnly", "Color", "Enabled", "TabStop", "TabOrder", "Font",
                             "ValueText", "ItemIndex", "DropDownCount"})
        EXPECT_TRUE(IsPublishedProp(&book, QString::fromLatin1(name))) << name;
}

TEST(HostControlPropertiesCalendar, MonthCalendarPublishesTheWindowedControlsProperties) {
    qz::TqzfMonthCalendar calendar;
    for (const char* name : {"Color", "Enabled", "TabStop", "TabOrder", "Font", "DateTime"})
        EXPECT_TRUE(IsPublishedProp(&calendar, QString::fromLatin1(name))) << name;
    EXPECT_TRUE(SetPropValue(&calendar, QStringLiteral("TabStop"), false));
    EXPECT_EQ(GetPropValue(&calendar, QStringLiteral("TabStop")), QVariant(false));
}

} // namespace
