/*
 * Tests a combo box that keeps captions and codes in two lists matched by position, where the
 * value is the code at the selected index. The tests fill the lists, move the selection by index,
 * by code or by user input, and check the value and the count of OnChange calls. Choosing by code
 * or by hand announces a change; setting the index or clearing the lists does not.
 */
#include "controls/TqzComboBoxValue.h"

#include "ControlTestSupport.h"

#include <gtest/gtest.h>

namespace {

using qz::TqzComboBoxValue;
using qz::test::ChangeCounter;

// Reads the captions from the Qt combo box rather than from Items(), to show that changes to that
// list reach what the user sees.
QStringList shownCaptions(const TqzComboBoxValue& box) {
    QStringList captions;
    for (int i = 0; i < box.count(); ++i)
        captions.append(box.itemText(i));
    return captions;
}

TEST(TqzComboBoxValue, ParallelListsFilledByPairsAndByDirectAppends) {
    TqzComboBoxValue box;
    box.AddItemValue(QStringLiteral("等于"), QStringLiteral("0"));
    // The two lists are filled out of step on purpose: code 7 is added before its caption. Only
    // the position pairs them, so index 2 ends up with the third caption and 7.
    box.Items()->Add(QStringLiteral("大于"));
    box.Values()->Add(QStringLiteral("6"));
    box.Values()->Add(QStringLiteral("7"));
    box.Items()->Add(QStringLiteral("小于"));

    EXPECT_EQ(shownCaptions(box), QStringList({"等于", "大于", "小于"}));
    EXPECT_EQ(box.Values()->CommaText(), QStringLiteral("0,6,7"));
    EXPECT_EQ(box.ItemIndex(), -1) << "filling selects nothing";
    EXPECT_EQ(box.GetValue(), QString());

    box.SetItemIndex(2);
    EXPECT_EQ(box.GetValue(), QStringLiteral("7"));
    box.Items()->SetStrings(0, QStringLiteral("等于(=)"));
    EXPECT_EQ(box.itemText(0), QStringLiteral("等于(=)"));
    EXPECT_EQ(box.ItemIndex(), 2) << "changing another caption keeps the selection";
}

TEST(TqzComboBoxValue, CaptionWithoutCodeStandsForTheEmptyCode) {
    TqzComboBoxValue box;
    box.AddItemValue(QStringLiteral("甲"), QStringLiteral("1"));
    // The second caption has no code at its position, so the code list is shorter than the caption
    // list and reading index 1 must not run past its end.
    box.Items()->Add(QStringLiteral("乙"));

    box.SetItemIndex(1);
    EXPECT_EQ(box.GetValue(), QString());
    box.SetValue(QStringLiteral("乙"));
    EXPECT_EQ(box.ItemIndex(), -1) << "a caption is no code";
}

TEST(TqzComboBoxValue, SetValueRaisesOnChangeOnlyWhenTheSelectionChanges) {
    TqzComboBoxValue box;
    box.AddItemValue(QStringLiteral("甲"), QStringLiteral("1"));
    box.AddItemValue(QStringLiteral("乙"), QStringLiteral("2"));
    box.AddItemValue(QStringLiteral("丙"), QStringLiteral("2"));
    ChangeCounter changes;
    box.OnChange = changes.handler();

    struct Step {
        const char* code;
        int indexAfter;
        int changesAfter;
    };
    // Code 2 belongs to indexes 1 and 2, and the first match is taken. The unknown 9 clears the
    // selection and counts once; the empty code then finds nothing selected and adds nothing.
    const Step steps[] = {{"2", 1, 1}, {"2", 1, 1}, {"1", 0, 2}, {"9", -1, 3}, {"", -1, 3}};
    for (const Step& step : steps) {
        box.SetValue(QString::fromUtf8(step.code));
        EXPECT_EQ(box.ItemIndex(), step.indexAfter) << "after " << step.code;
        EXPECT_EQ(changes.count, step.changesAfter) << "after " << step.code;
    }

    // Index 2 shares code 2 with index 1. Writing that code again must not jump back to the first
    // match, as the value is already right.
    box.SetItemIndex(2);
    EXPECT_EQ(box.GetValue(), QStringLiteral("2"));
    box.SetValue(QStringLiteral("2"));
    EXPECT_EQ(box.ItemIndex(), 2) << "the selected entry keeps a code it shares";
    EXPECT_EQ(changes.count, 3) << "writing ItemIndex raises nothing";
}

TEST(TqzComboBoxValue, ClearAndRefillLeavesNothingSelected) {
    TqzComboBoxValue box;
    box.AddItemValue(QStringLiteral("甲"), QStringLiteral("1"));
    box.AddItemValue(QStringLiteral("乙"), QStringLiteral("2"));
    box.SetItemIndex(1);
    ChangeCounter changes;
    box.OnChange = changes.handler();

    box.Clear();
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.Values()->Count(), 0);
    // The list grows back to two entries, so a remembered index of 1 would be valid again; it must
    // not come back.
    box.AddItemValue(QStringLiteral("丙"), QStringLiteral("3"));
    box.AddItemValue(QStringLiteral("丁"), QStringLiteral("4"));

    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(shownCaptions(box), QStringList({"丙", "丁"}));
    EXPECT_EQ(changes.count, 0);
}

TEST(TqzComboBoxValue, UserChoiceRaisesOnChangeUnlessReadOnly) {
    TqzComboBoxValue box;
    box.AddItemValue(QStringLiteral("甲"), QStringLiteral("1"));
    box.AddItemValue(QStringLiteral("乙"), QStringLiteral("2"));
    // Key presses and the popup need an active window.
    ASSERT_TRUE(qz::test::showActive(box));
    ChangeCounter changes;
    box.OnChange = changes.handler();

    qz::test::clickEntry(box, 1);
    EXPECT_EQ(box.GetValue(), QStringLiteral("2"));
    // Up moves from index 1 to 0 with the list closed and counts as the second change.
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(box.GetValue(), QStringLiteral("1"));
    EXPECT_EQ(changes.count, 2);

    box.SetReadOnly(true);
    // Read-only has to stop both ways in: the key that would select the second entry and the click
    // that would open the list.
    QTest::keyClick(&box, Qt::Key_Down);
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_FALSE(box.view()->isVisible());
    EXPECT_EQ(box.GetValue(), QStringLiteral("1"));
    EXPECT_EQ(changes.count, 2);
}

} // namespace
