#include "controls/TqzComboBook.h"

#include "ControlTestSupport.h"
#include "HostServices.h"

#include <QHash>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using qz::TqzComboBook;
using qz::test::ChangeCounter;

/// The operator's account sets 1, 2 and 5; on 2 the operator may delete and review but not
/// edit, so a picker for creating or editing leaves it out.
class TqzComboBookTest : public ::testing::Test {
protected:
    void SetUp() override { installHost(); }
    // The installed callbacks hold a pointer to this fixture, so they must be gone before it is
    // destroyed.
    void TearDown() override { qz::InstallHostServices({}); }

    void installHost() {
        qz::HostServices services;
        // Any other dictionary name gets an empty list, so a box that asked for the wrong one
        // would show no entries.
        services.dictionary = [this](const QString& name) {
            return name == QStringLiteral("用户账套") ? books : QList<qz::DictionaryEntry>{};
        };
        // A number missing from the table yields 0, which stands for no rights.
        services.bookGrant = [this](int number) {
            return grants.value(number);
        };
        qz::InstallHostServices(services);
    }

    static QStringList codes(const TqzComboBook& box) {
        QStringList result;
        for (int i = 0; i < box.EntryCount(); ++i)
            result.append(box.EntryCode(i));
        return result;
    }

    QList<qz::DictionaryEntry> books{{QStringLiteral("1"), QStringLiteral("甲")},
                                     {QStringLiteral("2"), QStringLiteral("乙")},
                                     {QStringLiteral("5"), QStringLiteral("戊")}};
    // The rights are bit sets: 6 is 2 | 4 and 5 is 1 | 4. Bit 1 is set for account sets 1 and 5
    // and clear for 2, which matches the sets that remain when EntryID is 1.
    QHash<int, int> grants{{1, 1}, {2, 6}, {5, 5}};
};

TEST_F(TqzComboBookTest, ListsTheOperatorsAccountSetsWithNothingSelected) {
    TqzComboBook box;

    EXPECT_EQ(box.BookType(), QStringLiteral("用户账套"));
    EXPECT_EQ(codes(box), QStringList({"1", "2", "5"}));
    EXPECT_EQ(box.itemText(0), QStringLiteral("1_甲"));
    EXPECT_EQ(box.ValueText(), QString());
    EXPECT_EQ(box.SelectedGrant(), 0);
    EXPECT_EQ(box.property("EntryID").toInt(), 0) << "published for reading by name";
}

TEST_F(TqzComboBookTest, SetValueTextRaisesOnChangeExactlyWhenTheSelectionChanges) {
    TqzComboBook box;
    // Needed for the steps with "1,2,5": that text selects the entry for all account sets.
    box.SetShowAllSelect(true);
    ChangeCounter changes;
    box.OnChange = changes.handler();

    struct Step {
        const char* text;
        const char* valueAfter;
        int changesAfter;
    };
    // Each row depends on the selection left by the one before. The unknown code 7 clears the
    // selection and counts once, from 3 to 4; repeating it, or writing the empty text, finds
    // nothing selected and adds nothing.
    const Step steps[] = {
        {"2", "2", 1}, {"2", "2", 1}, {"1,2,5", "1,2,5", 2}, {"1,2,5", "1,2,5", 2}, {"5", "5", 3},
        {"7", "", 4},  {"7", "", 4},  {"", "", 4},           {"1", "1", 5},
    };
    for (const Step& step : steps) {
        box.SetValueText(QString::fromUtf8(step.text));
        EXPECT_EQ(box.ValueText(), QString::fromUtf8(step.valueAfter)) << "after " << step.text;
        EXPECT_EQ(changes.count, step.changesAfter) << "after " << step.text;
    }
}

TEST_F(TqzComboBookTest, AllEntryStandsForTheListedAccountSetsAndTheirCombinedRights) {
    TqzComboBook box;
    box.SetShowAllSelect(true);
    ASSERT_TRUE(qz::test::showActive(box));
    ChangeCounter changes;
    box.OnChange = changes.handler();

    // Row 0 is the "all" entry, placed ahead of the account sets.
    qz::test::clickEntry(box, 0);

    EXPECT_EQ(box.currentText(), TqzComboBook::AllCaption());
    EXPECT_EQ(box.ValueText(), QStringLiteral("1,2,5"));
    // The rights are joined bit by bit, not added: 1 | 6 | 5 is 7, while the sum would be 12.
    EXPECT_EQ(box.SelectedGrant(), 1 | 6 | 5);
    EXPECT_EQ(changes.count, 1);

    // Switching to creating or editing drops account set 2; "all" stays chosen, now meaning
    // the account sets still listed, and the changed value is announced once.
    box.SetEntryID(1);
    EXPECT_EQ(box.ValueText(), QStringLiteral("1,5"));
    EXPECT_EQ(box.SelectedGrant(), 1 | 5);
    EXPECT_EQ(changes.count, 2);
}

TEST_F(TqzComboBookTest, EntryIdOneListsOnlyAccountSetsWithEditRights) {
    TqzComboBook box;
    box.SetValueText(QStringLiteral("2"));
    ASSERT_EQ(box.SelectedGrant(), 6);
    ChangeCounter changes;
    box.OnChange = changes.handler();

    box.SetEntryID(1);
    EXPECT_EQ(codes(box), QStringList({"1", "5"}));
    EXPECT_EQ(box.ValueText(), QString()) << "the selected account set is no longer offered";
    EXPECT_EQ(changes.count, 1);
    // Account set 2 is not listed and nothing is selected, so the write changes nothing and the
    // count stays at 1.
    box.SetValueText(QStringLiteral("2"));
    EXPECT_EQ(box.ValueText(), QString());
    EXPECT_EQ(changes.count, 1);

    box.SetValueText(QStringLiteral("5"));
    // Selecting 5 raised the count to 2. Rebuilding the list moves that entry from index 1 to 2,
    // but the value is the same, so nothing is announced.
    box.SetEntryID(0);
    EXPECT_EQ(codes(box), QStringList({"1", "2", "5"}));
    EXPECT_EQ(box.ValueText(), QStringLiteral("5")) << "a selection still listed survives";
    EXPECT_EQ(changes.count, 2);
}

TEST_F(TqzComboBookTest, OneListedAccountSetIsChosenByNumberRatherThanAll) {
    // Set before the box is created, because the constructor already loads the list.
    books = {{QStringLiteral("7"), QStringLiteral("庚")}};
    grants = {{7, 3}};
    TqzComboBook box;
    box.SetShowAllSelect(true);

    // With a single account set, "7" would describe the "all" entry just as well; the numbered
    // entry must win.
    box.SetValueText(QStringLiteral("7"));
    EXPECT_EQ(box.currentText(), QStringLiteral("7_庚"));
    EXPECT_EQ(box.SelectedGrant(), 3);
}

TEST_F(TqzComboBookTest, WithoutHostServicesTheListIsEmptyAndRightsAreZero) {
    // Replaces the services that SetUp installed, leaving both callbacks empty; the box has to
    // check them before calling.
    qz::InstallHostServices({});
    TqzComboBook box;
    box.SetShowAllSelect(true);
    ChangeCounter changes;
    box.OnChange = changes.handler();

    box.SetValueText(QStringLiteral("1"));

    EXPECT_EQ(box.EntryCount(), 0) << "no account sets, so no \"all\" entry either";
    EXPECT_EQ(box.ValueText(), QString());
    EXPECT_EQ(box.SelectedGrant(), 0);
    EXPECT_EQ(box.GetBookGrant(1), 0);
    EXPECT_EQ(changes.count, 0);
}

TEST_F(TqzComboBookTest, OpeningAnEmptyListLoadsWhatTheHostOffersNow) {
    qz::InstallHostServices({});
    TqzComboBook box;
    ASSERT_TRUE(qz::test::showActive(box));
    ASSERT_EQ(box.EntryCount(), 0);

    installHost();
    // Alt+Down opens the list. No reload is requested by the test, so opening it must itself fetch
    // the entries from the newly installed host.
    QTest::keyClick(&box, Qt::Key_Down, Qt::AltModifier);

    EXPECT_TRUE(box.view()->isVisible());
    EXPECT_EQ(codes(box), QStringList({"1", "2", "5"}));
    EXPECT_EQ(box.GetBookGrant(2), 6);
    box.hidePopup();
}

TEST_F(TqzComboBookTest, MultiSelectTicksAccountSetsInTheOpenList) {
    TqzComboBook box;
    box.SetShowAllSelect(true);
    box.SetMultiSelect(true);
    ASSERT_TRUE(qz::test::showActive(box));
    ChangeCounter changes;
    box.OnChange = changes.handler();
    ASSERT_EQ(codes(box), QStringList({"1", "2", "5"})) << "ticking every set replaces \"all\"";

    // Without the "all" entry, rows 0 and 2 are account sets 1 and 5. Each tick raises OnChange
    // once.
    qz::test::clickEntry(box, 0);
    qz::test::clickEntry(box, 2);
    EXPECT_TRUE(box.view()->isVisible()) << "the list stays open while ticking";
    EXPECT_EQ(box.ValueText(), QStringLiteral("1,5"));
    EXPECT_EQ(box.SelectedGrant(), 1 | 5);
    EXPECT_EQ(changes.count, 2);

    // The key goes to the list, whose current entry is still row 2 from the last click. The first
    // Space removes 5 and the second puts it back, taking the count from 2 to 4.
    QTest::keyClick(box.view(), Qt::Key_Space);
    EXPECT_EQ(box.ValueText(), QStringLiteral("1")) << "Space unticks the entry under the mouse";
    QTest::keyClick(box.view(), Qt::Key_Space);
    EXPECT_EQ(changes.count, 4);

    QTest::keyClick(box.view(), Qt::Key_Return);
    EXPECT_FALSE(box.view()->isVisible());
    EXPECT_EQ(box.ValueText(), QStringLiteral("1,5")) << "closing keeps the ticks";

    // Writing the value replaces the ticks 1 and 5 as a whole and counts as one change. The count
    // of 5 at the end also shows that closing the list and the repeated write raised nothing.
    box.SetValueText(QStringLiteral("2"));
    EXPECT_EQ(box.ValueText(), QStringLiteral("2"));
    box.SetValueText(QStringLiteral("2"));
    EXPECT_EQ(changes.count, 5);
}

TEST_F(TqzComboBookTest, EditButtonBesideTheBoxOpensTheList) {
    TqzComboBook box;
    // Measured before the button is shown, to prove later that the size hint makes room for it.
    const int plainWidth = box.sizeHint().width();
    ASSERT_TRUE(qz::test::showActive(box));

    box.SetShowEditButton(true);

    auto* button = box.findChild<QToolButton*>(QStringLiteral("editButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_GT(button->width(), 0);
    EXPECT_EQ(button->geometry().right(), box.rect().right()) << "at the right edge at once";
    EXPECT_GT(box.sizeHint().width(), plainWidth);

    QTest::mouseClick(button, Qt::LeftButton);

    EXPECT_TRUE(box.view()->isVisible());
    box.hidePopup();
}

} // namespace
