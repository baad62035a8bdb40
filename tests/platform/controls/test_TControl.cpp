// The properties every control publishes, read and written by name as the dialog framework
// does it: one table row per control class.

#include "ui/Properties.h"
#include "ui/TAlign.h"
#include "ui/TPanel.h"
#include "ui/controls/TBevel.h"
#include "ui/controls/TBitBtn.h"
#include "ui/controls/TButton.h"
#include "ui/controls/TCheckBox.h"
#include "ui/controls/TCurrencyEdit.h"
#include "ui/controls/TDateTimePicker.h"
#include "ui/controls/TEdit.h"
#include "ui/controls/TGroupBox.h"
#include "ui/controls/TImage.h"
#include "ui/controls/TLabel.h"
#include "ui/controls/TMemo.h"
#include "ui/controls/TRadioButton.h"
#include "ui/controls/TToolBar.h"
#include "ui/controls/TToolButton.h"
#include "ui/controls/TTreeView.h"

#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace {

using vcl::GetObjectProp;
using vcl::GetPropValue;
using vcl::IsPublishedProp;
using vcl::SetPropValue;

struct ControlClass {
    const char* name;
    // A plain function pointer, so that one table can hold constructors of unrelated classes.
    QWidget* (*make)(QWidget* parent);
    bool readOnly; // publishes "ReadOnly"
    // Kept apart from readOnly because TTreeView publishes ReadOnly but has no typed text to test.
    bool typed;    // holds typed text that ReadOnly protects
    bool color;    // publishes "Color"
    bool windowed; // publishes "TabStop" and "TabOrder"
    // The palette role that Color is expected to paint: Base for the edits and the tree, Window
    // for labels and containers. It is read only for rows whose color flag is set.
    QPalette::ColorRole colorRole;
};

// Gives every class the same signature for the table. The Qt parent owns the new control and
// deletes it.
template <class C> QWidget* make(QWidget* parent) {
    return new C(parent);
}

// clang-format off
const ControlClass kControls[] = {
    {"TLabel",          make<vcl::TLabel>,               false, false, true,  false, QPalette::Window},
    {"TBevel",          make<vcl::TBevel>,               false, false, false, false, QPalette::Window},
    {"TImage",          make<vcl::TImage>,               false, false, false, false, QPalette::Window},
    {"TButton",         make<vcl::TButton>,              false, false, false, true,  QPalette::Button},
    {"TBitBtn",         make<vcl::TBitBtn>,              false, false, false, true,  QPalette::Button},
    {"TGroupBox",       make<vcl::TGroupBox>,            false, false, true,  true,  QPalette::Window},
    {"TPanel",          make<vcl::TPanel>,               false, false, true,  true,  QPalette::Window},
    {"TEdit",           make<vcl::TEdit>,                true,  true,  true,  true,  QPalette::Base},
    {"TMemo",           make<vcl::TMemo>,                true,  true,  true,  true,  QPalette::Base},
    {"TCheckBox",       make<vcl::TCheckBox>,            false, false, true,  true,  QPalette::Window},
    {"TRadioButton",    make<vcl::TRadioButton>,         false, false, true,  true,  QPalette::Window},
    {"TCurrencyEdit",   make<vcl::TCurrencyEdit>,        true,  true,  true,  true,  QPalette::Base},
    {"TDateTimePicker", make<vcl::TDateTimePicker>,      true,  true,  true,  true,  QPalette::Base},
    {"TToolBar",        make<vcl::TToolBar>,             false, false, true,  true,  QPalette::Window},
    {"TToolButton",     make<vcl::TToolButton>,          false, false, false, false, QPalette::Button},
    {"TTreeView",       make<vcl::TTreeView>,            true,  false, true,  true,  QPalette::Base},
};
// clang-format on

class ControlProperties : public ::testing::TestWithParam<ControlClass> {
protected:
    // Each test gets a fresh control on a parent that is not yet shown, so tests that depend on
    // visibility or focus must show the parent first.
    void SetUp() override { control = GetParam().make(&parent); }

    QWidget parent;
    QWidget* control = nullptr;
};

TEST_P(ControlProperties, PublishesWhatItsClassPublishes) {
    const ControlClass& c = GetParam();
    EXPECT_EQ(IsPublishedProp(control, QStringLiteral("ReadOnly")), c.readOnly);
    EXPECT_EQ(IsPublishedProp(control, QStringLiteral("Color")), c.color);
    EXPECT_EQ(IsPublishedProp(control, QStringLiteral("TabStop")), c.windowed);
    EXPECT_EQ(IsPublishedProp(control, QStringLiteral("TabOrder")), c.windowed);
    // The same flag is checked against IsWindowedControl, which ties the two tab properties to
    // windowed controls: TToolButton and TLabel have neither.
    EXPECT_EQ(vcl::IsWindowedControl(control), c.windowed);
    for (const char* name :
         {"Enabled", "Font", "Hint", "Top", "Left", "Width", "Height", "Visible"})
        EXPECT_TRUE(IsPublishedProp(control, QString::fromLatin1(name))) << name;
}

TEST_P(ControlProperties, PositionStateAndHintWrittenByName) {
    ASSERT_TRUE(SetPropValue(control, QStringLiteral("Left"), 12));
    ASSERT_TRUE(SetPropValue(control, QStringLiteral("Top"), 34));
    ASSERT_TRUE(SetPropValue(control, QStringLiteral("Width"), 85));
    ASSERT_TRUE(SetPropValue(control, QStringLiteral("Height"), 25));
    EXPECT_EQ(control->geometry(), QRect(12, 34, 85, 25));
    // The lower-case spelling is intended: property names are found whatever their case.
    EXPECT_EQ(GetPropValue(control, QStringLiteral("top")), QVariant(34));

    // Qt reports a child as visible only when its ancestors are visible too, so without this the
    // check for true below would fail.
    parent.show();
    ASSERT_TRUE(SetPropValue(control, QStringLiteral("Visible"), false));
    EXPECT_FALSE(control->isVisible());
    ASSERT_TRUE(SetPropValue(control, QStringLiteral("Visible"), true));
    EXPECT_TRUE(control->isVisible());

    ASSERT_TRUE(SetPropValue(control, QStringLiteral("Enabled"), false));
    EXPECT_FALSE(control->isEnabled());
    // Disabling the parent separates the two meanings: the property reads back true because the
    // control's own flag is set, while isEnabled stays false because Qt takes the parent into
    // account.
    parent.setEnabled(false);
    ASSERT_TRUE(SetPropValue(control, QStringLiteral("Enabled"), true));
    EXPECT_EQ(GetPropValue(control, QStringLiteral("Enabled")), QVariant(true))
        << "Enabled is the control's own flag, not its parent's";
    EXPECT_FALSE(control->isEnabled());

    // The bar divides a short hint from a long one. The property returns the whole string, and
    // only the part before the bar becomes the tooltip.
    ASSERT_TRUE(SetPropValue(control, QStringLiteral("Hint"), QStringLiteral("打印|打印预览")));
    EXPECT_EQ(GetPropValue(control, QStringLiteral("Hint")), QVariant("打印|打印预览"));
    EXPECT_EQ(control->toolTip(), QStringLiteral("打印"));
}

/// The classes that publish a colour, the windowed ones and those whose typed text ReadOnly
/// protects.
class ColouredControls : public ControlProperties {};
// A separate fixture type gives its tests their own parameter list, so they run only for rows with
// the matching flag. The tests of ControlProperties are not repeated for it.
class WindowedControls : public ControlProperties {};
class TypedReadOnlyControls : public ControlProperties {};

// Takes a pointer to one of the bool members, so a single function serves every flag. With
// &ControlClass::typed it returns TEdit, TMemo, TCurrencyEdit and TDateTimePicker, in table order.
std::vector<ControlClass> controlsWhere(bool ControlClass::*flag) {
    std::vector<ControlClass> rows;
    for (const ControlClass& row : kControls) {
        if (row.*flag)
            rows.push_back(row);
    }
    return rows;
}

TEST_P(ColouredControls, ColorPaintsItsRoleAndKeepsSystemColours) {
    // All three bytes are 0xF0, which is 240, so this value checks that the colour arrives but
    // says nothing about the order of red and blue.
    ASSERT_TRUE(SetPropValue(control, QStringLiteral("Color"), 0xF0F0F0));
    EXPECT_EQ(GetPropValue(control, QStringLiteral("Color")), QVariant(0xF0F0F0));
    EXPECT_EQ(control->palette().color(GetParam().colorRole), QColor(240, 240, 240));

    // A system colour must read back as the constant that was written, while the palette receives
    // the colour it stands for. Storing the resolved colour would fail the first of these checks.
    ASSERT_TRUE(SetPropValue(control, QStringLiteral("Color"), vcl::clWindow));
    EXPECT_EQ(GetPropValue(control, QStringLiteral("Color")), QVariant(vcl::clWindow));
    EXPECT_EQ(control->palette().color(GetParam().colorRole), vcl::ToQColor(vcl::clWindow));
}

TEST_P(ControlProperties, FontColourAndStyleWrittenThroughTheFontObject) {
    // Font is a property that holds an object. Writing to that object has to reach the control
    // itself, which is why the checks look at the control's palette and font.
    QObject* font = GetObjectProp(control, QStringLiteral("Font"));
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(SetPropValue(font, QStringLiteral("Color"), vcl::clRed));
    EXPECT_EQ(GetPropValue(font, QStringLiteral("Color")), QVariant(vcl::clRed));
    EXPECT_EQ(control->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(control->palette().color(QPalette::Text), QColor(Qt::red));

    ASSERT_TRUE(SetPropValue(font, QStringLiteral("Style"), vcl::fsBold));
    EXPECT_TRUE(control->font().bold());
    // A negative height gives the size of the characters in pixels, so -12 becomes a pixel size of
    // 12 and reads back with its sign.
    ASSERT_TRUE(SetPropValue(font, QStringLiteral("Height"), -12));
    EXPECT_EQ(control->font().pixelSize(), 12);
    EXPECT_EQ(GetPropValue(font, QStringLiteral("Height")), QVariant(-12));
    EXPECT_TRUE(control->font().bold()) << "a new height keeps the style";

    // The cast relies on the Font property handing out a vcl::TControlFont; static_cast does not
    // check it.
    const vcl::TFont value = static_cast<vcl::TControlFont*>(font)->Value();
    EXPECT_EQ(value.Color(), vcl::clRed) << "the canvas font the control would hand on";
    EXPECT_EQ(value.Style(), vcl::TFontStyles(vcl::fsBold));
}

TEST_P(WindowedControls, TabStopIsTheTabBitOfTheFocusPolicy) {
    ASSERT_TRUE(SetPropValue(control, QStringLiteral("TabStop"), true));
    EXPECT_TRUE(control->focusPolicy() & Qt::TabFocus);
    // Only the tab bit may be cleared. Qt::StrongFocus, for example, is 0xB; without the tab bit
    // 0x1 it is 0xA, which still contains the click bit 0x2. Setting the policy to NoFocus would
    // fail the last check.
    ASSERT_TRUE(SetPropValue(control, QStringLiteral("TabStop"), false));
    EXPECT_EQ(GetPropValue(control, QStringLiteral("TabStop")), QVariant(false));
    EXPECT_FALSE(control->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(control->focusPolicy() & Qt::ClickFocus) << "a click still focuses";
}

TEST_P(TypedReadOnlyControls, ReadOnlyRefusesTypingUntilCleared) {
    parent.show();
    parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    control->setFocus();
    ASSERT_TRUE(SetPropValue(control, QStringLiteral("ReadOnly"), true));
    EXPECT_EQ(GetPropValue(control, QStringLiteral("ReadOnly")), QVariant(true));
    // A control without a Text property is read through DisplayText instead, so one test can serve
    // all the typed classes.
    const QByteArray textProperty =
        IsPublishedProp(control, QStringLiteral("Text")) ? "Text" : "DisplayText";
    const QVariant before = GetPropValue(control, QString::fromLatin1(textProperty));
    QTest::keyClicks(control, QStringLiteral("12"));
    EXPECT_EQ(GetPropValue(control, QString::fromLatin1(textProperty)), before);

    ASSERT_TRUE(SetPropValue(control, QStringLiteral("ReadOnly"), false));
    // The same keys must now change the text. This also proves that the first keystrokes had
    // reached a control able to take them, and that the unchanged text was due to ReadOnly.
    QTest::keyClicks(control, QStringLiteral("12"));
    EXPECT_NE(GetPropValue(control, QString::fromLatin1(textProperty)), before);
}

TEST(ControlAlign, AlignByNameDocksTheControl) {
    QWidget form;
    form.resize(429, 322);
    auto* foot = new vcl::TPanel(&form);
    foot->resize(10, 41);
    ASSERT_TRUE(vcl::SetPropValue(foot, QStringLiteral("Align"), vcl::alBottom));
    // Docked at the bottom, the panel keeps its height of 41 and takes the form's full width in
    // place of its own 10; its top is 322 - 41 = 281.
    EXPECT_EQ(foot->geometry(), QRect(0, 281, 429, 41));
    EXPECT_EQ(vcl::GetPropValue(foot, QStringLiteral("Align")), QVariant(vcl::alBottom));
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique,
// which the class names in the table satisfy.
std::string rowName(const ::testing::TestParamInfo<ControlClass>& row) {
    return row.param.name;
}

// Every row of kControls runs here, while the suites below take the rows their flag selects. A new
// control class therefore needs only a table row with the right flags.
INSTANTIATE_TEST_SUITE_P(Classes, ControlProperties, ::testing::ValuesIn(kControls), rowName);
INSTANTIATE_TEST_SUITE_P(Classes, ColouredControls,
                         ::testing::ValuesIn(controlsWhere(&ControlClass::color)), rowName);
INSTANTIATE_TEST_SUITE_P(Classes, WindowedControls,
                         ::testing::ValuesIn(controlsWhere(&ControlClass::windowed)), rowName);
INSTANTIATE_TEST_SUITE_P(Classes, TypedReadOnlyControls,
                         ::testing::ValuesIn(controlsWhere(&ControlClass::typed)), rowName);

} // namespace
