/*
 * Checks a combo box whose entries pair a shown text with a code, above all when it raises
 * OnChange. The tests fill a fresh box and count its notifications with a ChangeCounter. A new
 * selection made by the user or through SetValueText notifies once, while filling, SetItemIndex
 * and ClearEntries stay silent.
 */
#include "controls/TqzCustomComboBox.h"

#include "ControlTestSupport.h"

#include <gtest/gtest.h>

namespace {

using qz::TqzCustomComboBox;
using qz::test::ChangeCounter;

/// 甲/1, 乙/2, 丙/3 and 丁 sharing code 2 with 乙.
void fill(TqzCustomComboBox& box) {
    box.AddEntry(QStringLiteral("甲"), QStringLiteral("1"));
    box.AddEntry(QStringLiteral("乙"), QStringLiteral("2"));
    box.AddEntry(QStringLiteral("丙"), QStringLiteral("3"));
    box.AddEntry(QStringLiteral("丁"), QStringLiteral("2"));
}

struct SetValueTextCase {
    const char* name;
    int selectedBefore;
    const char* text;
    int selectedAfter;
    int changes;
};

class SetValueTextTest : public ::testing::TestWithParam<SetValueTextCase> {};

TEST_P(SetValueTextTest, SelectsByCodeAndRaisesOnChangeOnlyOnAChange) {
    const SetValueTextCase& c = GetParam();
    TqzCustomComboBox box;
    fill(box);
    // Sets the starting point before the counter is attached, so that only SetValueText is
    // counted.
    box.SetItemIndex(c.selectedBefore);
    ChangeCounter changes;
    box.OnChange = changes.handler();

    box.SetValueText(QString::fromUtf8(c.text));

    EXPECT_EQ(box.ItemIndex(), c.selectedAfter);
    // After a clear the index is -1, so EntryCode has to accept -1 and agree with ValueText.
    EXPECT_EQ(box.ValueText(), box.EntryCode(c.selectedAfter));
    EXPECT_EQ(changes.count, c.changes);
}

// Code 2 belongs to entries 1 and 3. With 3 selected, setting "2" keeps 3 and raises nothing; from
// 0 it takes the first match, 1, and raises once. An unknown or empty code clears to -1, which
// counts as a change only if something was selected.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetValueTextTest,
    ::testing::Values(SetValueTextCase{"FromNothingSelected", -1, "3", 2, 1},
                      SetValueTextCase{"SameEntryAgain", 2, "3", 2, 0},
                      SetValueTextCase{"AnotherEntry", 0, "3", 2, 1},
                      SetValueTextCase{"SharedCodeKeepsTheSelectedOne", 3, "2", 3, 0},
                      SetValueTextCase{"SharedCodeFromElsewhereTakesTheFirst", 0, "2", 1, 1},
                      SetValueTextCase{"UnknownCodeClears", 1, "9", -1, 1},
                      SetValueTextCase{"UnknownCodeWithNothingSelected", -1, "9", -1, 0},
                      SetValueTextCase{"EmptyTextClears", 2, "", -1, 1}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(TqzCustomComboBox, FillingAndPositioningSelectNothingAndRaiseNothing) {
    TqzCustomComboBox box;
    ChangeCounter changes;
    box.OnChange = changes.handler();

    fill(box);
    EXPECT_EQ(box.ItemIndex(), -1) << "a first entry must not select itself";
    EXPECT_EQ(box.ValueText(), QString());

    box.SetItemIndex(2);
    EXPECT_EQ(box.ValueText(), QStringLiteral("3"));
    // An index past the four entries clears the selection; it is neither ignored nor moved to the
    // last entry.
    box.SetItemIndex(17);
    EXPECT_EQ(box.ItemIndex(), -1);
    box.SetItemIndex(0);
    box.ClearEntries();
    EXPECT_EQ(box.ValueText(), QString());
    EXPECT_EQ(changes.count, 0);
}

TEST(TqzCustomComboBox, UserChoiceRaisesOnChange) {
    TqzCustomComboBox box;
    fill(box);
    ASSERT_TRUE(qz::test::showActive(box));
    ChangeCounter changes;
    box.OnChange = changes.handler();

    // With nothing selected, Down goes to the first entry.
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.ValueText(), QStringLiteral("1"));
    EXPECT_EQ(changes.count, 1);

    qz::test::clickEntry(box, 2);
    EXPECT_EQ(box.ValueText(), QStringLiteral("3"));
    EXPECT_EQ(changes.count, 2);

    qz::test::clickEntry(box, 2);
    EXPECT_EQ(changes.count, 2) << "choosing the selected entry again changes nothing";
}

TEST(TqzCustomComboBox, ReadOnlyIgnoresTheUserButNotTheProgram) {
    TqzCustomComboBox box;
    fill(box);
    box.SetItemIndex(1);
    box.SetReadOnly(true);
    ASSERT_TRUE(qz::test::showActive(box));
    ChangeCounter changes;
    box.OnChange = changes.handler();

    // Three ways a user could change the box: stepping with Down, opening the list with Alt+Down,
    // and opening it with a click.
    QTest::keyClick(&box, Qt::Key_Down);
    QTest::keyClick(&box, Qt::Key_Down, Qt::AltModifier);
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_FALSE(box.view()->isVisible());
    EXPECT_EQ(box.ItemIndex(), 1);
    EXPECT_EQ(changes.count, 0);

    // Read-only holds back the user alone: the program still selects, and OnChange is still
    // raised.
    box.SetValueText(QStringLiteral("3"));
    EXPECT_EQ(box.ItemIndex(), 2);
    EXPECT_EQ(changes.count, 1);
}

} // namespace
