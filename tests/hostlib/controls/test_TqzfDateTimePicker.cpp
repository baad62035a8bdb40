/*
 * Drives a date and time picker from both sides, through its setters and through clicks and keys
 * on its inner widgets, and checks what it then reports, shows and counts as a change. The picker
 * holds one date and time together with a tick. GetDateValue answers an invalid QVariant while the
 * check box is shown and unticked; otherwise it answers a day number, with the time as its
 * fraction in the time kind. Where changes are counted, the handler is attached after the setup,
 * so the count covers only the steps under test.
 */
#include "ControlTestSupport.h"
#include "LocalTimeZone.h"
#include "controls/TqzfDateTimePicker.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <gtest/gtest.h>

namespace {

using qz::TqzfDateTimePicker;
using qz::test::ChangeCounter;
using vcl::toDateTime;

const QDate kMarch31(2024, 3, 31);

// findChild answers null when no child has the given object name, so the picker must keep the
// names "checkBox" and "editor" for these tests to reach its parts.
QCheckBox* checkBoxOf(TqzfDateTimePicker& picker) {
    return picker.findChild<QCheckBox*>(QStringLiteral("checkBox"));
}
QDateTimeEdit* editorOf(TqzfDateTimePicker& picker) {
    return picker.findChild<QDateTimeEdit*>(QStringLiteral("editor"));
}

TEST(TqzfDateTimePicker, NullRoundTripKeepsTheDate) {
    TqzfDateTimePicker picker;
    picker.SetShowCheckbox(true);
    ChangeCounter changes;
    picker.OnChange = changes.handler();

    picker.SetDateValue(kMarch31);
    const QVariant dated = picker.GetDateValue();
    EXPECT_EQ(dated, QVariant(toDateTime(kMarch31)));
    EXPECT_TRUE(picker.Checked());

    picker.SetDateValue(QVariant());
    EXPECT_FALSE(picker.GetDateValue().isValid());
    EXPECT_FALSE(picker.Checked());
    EXPECT_EQ(picker.GetDate(), toDateTime(kMarch31)) << "a cleared box keeps its date";
    EXPECT_FALSE(editorOf(picker)->isEnabled()) << "and shows it disabled";

    picker.SetDateValue(dated);
    EXPECT_EQ(picker.GetDateValue(), dated);
    EXPECT_TRUE(editorOf(picker)->isEnabled());
    // Setting the date, clearing it and setting it again make three changes. Clearing counts
    // although the date itself stays, because the tick is part of the value.
    EXPECT_EQ(changes.count, 3);

    picker.SetDateValue(dated);
    EXPECT_EQ(changes.count, 3) << "the same value again changes nothing";
}

TEST(TqzfDateTimePicker, WithoutCheckBoxNullIsNoValue) {
    TqzfDateTimePicker picker;
    picker.SetDateTime(toDateTime(kMarch31));

    // Without a box the null does not alter the reported value, yet the cleared state is
    // remembered: showing the box afterwards makes the value invalid with no further call.
    picker.SetDateValue(QVariant());

    EXPECT_EQ(picker.GetDateValue(), QVariant(toDateTime(kMarch31)));
    picker.SetShowCheckbox(true);
    EXPECT_FALSE(picker.GetDateValue().isValid()) << "the cleared state shows with the box";
}

TEST(TqzfDateTimePicker, TogglingTheCheckBoxSwitchesTheValueOnAndOff) {
    TqzfDateTimePicker picker;
    picker.SetShowCheckbox(true);
    picker.SetDateTime(toDateTime(kMarch31));
    ASSERT_TRUE(qz::test::showActive(picker));
    ChangeCounter changes;
    picker.OnChange = changes.handler();

    QTest::mouseClick(checkBoxOf(picker), Qt::LeftButton);
    EXPECT_FALSE(picker.Checked());
    EXPECT_FALSE(picker.GetDateValue().isValid());
    EXPECT_FALSE(editorOf(picker)->isEnabled());
    // With the editor disabled, focus given to the picker has to land on the check box, or the
    // keyboard could not tick it again.
    picker.setFocus();
    EXPECT_TRUE(checkBoxOf(picker)->hasFocus()) << "the focus goes where input is possible";

    QTest::mouseClick(checkBoxOf(picker), Qt::LeftButton);
    EXPECT_TRUE(picker.Checked());
    EXPECT_EQ(picker.GetDateValue(), QVariant(toDateTime(kMarch31)));
    EXPECT_EQ(changes.count, 2);

    picker.SetReadOnly(true);
    // Mouse and space bar are both tried, since either one toggles an ordinary check box.
    QTest::mouseClick(checkBoxOf(picker), Qt::LeftButton);
    QTest::keyClick(checkBoxOf(picker), Qt::Key_Space);
    EXPECT_TRUE(picker.Checked()) << "a read-only picker keeps its tick";
    EXPECT_EQ(changes.count, 2);
}

// One input for SetDateValue and the day expected afterwards. Because 0 marks a refused value, day
// 0 itself cannot be used as an expected date here.
struct DateValueCase {
    const char* name;
    QVariant value;
    double dateAfter; // whole days; 0 where the value must be refused
};

class DateValueTest : public ::testing::TestWithParam<DateValueCase> {};

TEST_P(DateValueTest, SetsTheDateAndTicksOrChangesNothing) {
    const DateValueCase& c = GetParam();
    TqzfDateTimePicker picker;
    picker.SetShowCheckbox(true);
    // The start is another date with the tick off, so an accepted value must change both and a
    // refused one must leave both as they are.
    picker.SetDateTime(toDateTime(QDate(2001, 1, 1)));
    picker.SetChecked(false);

    picker.SetDateValue(c.value);

    if (c.dateAfter == 0) {
        EXPECT_EQ(picker.GetDate(), toDateTime(QDate(2001, 1, 1)));
        EXPECT_FALSE(picker.Checked());
    } else {
        EXPECT_EQ(picker.GetDate(), c.dateAfter);
        EXPECT_TRUE(picker.Checked());
    }
}

// Day 45382 is 2024-03-31 counted from 1899-12-30. The case with 10:30 still expects 45382,
// because GetDate leaves out the time of day. Text is accepted in ISO order, while "31.3.2024" is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Values, DateValueTest,
    ::testing::Values(DateValueCase{"TDateTimeNumber", QVariant(45382.0), 45382},
                      DateValueCase{"Integer", QVariant(45382), 45382},
                      DateValueCase{"QDate", QVariant(kMarch31), 45382},
                      DateValueCase{"QDateTimeWithTime",
                                    QVariant(QDateTime(kMarch31, QTime(10, 30))), 45382},
                      DateValueCase{"IsoText", QVariant(QStringLiteral("2024-03-31")), 45382},
                      DateValueCase{"TextThatIsNoDate", QVariant(QStringLiteral("31.3.2024")), 0},
                      DateValueCase{"InvalidQDate", QVariant(QDate()), 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(TqzfDateTimePicker, TimeKindAnswersTheTimeOfDay) {
    TqzfDateTimePicker picker;
    ASSERT_EQ(picker.Kind(), TqzfDateTimePicker::TDateTimeKind::dtkDate);
    picker.SetDateValue(QDateTime(kMarch31, QTime(18, 0)));
    EXPECT_EQ(picker.GetDateValue(), QVariant(45382.0)) << "a date field answers the day";

    picker.SetKind(TqzfDateTimePicker::TDateTimeKind::dtkTime);

    // The date kind only hid the time: 18:00 is 18/24 = 0.75 of a day, so the same held value now
    // answers 45382.75.
    EXPECT_EQ(picker.GetDateValue(), QVariant(45382.75));
    EXPECT_EQ(editorOf(picker)->displayFormat(), QStringLiteral("HH:mm:ss"));
}

// A date and time that the local clock skips (a daylight-saving gap) shows as held.
TEST(TqzfDateTimePicker, ShowsATimeInADaylightSavingGapAsHeld) {
    // Clocks in Cairo went from 00:00 straight to 01:00 on 2024-04-26, so this midnight does not
    // exist there as local time. An editor working in local time could show 01:00 instead of the
    // held 00:00.
    const qztest::LocalTimeZone zone("Africa/Cairo");
    TqzfDateTimePicker picker;
    picker.SetDateValue(QDateTime(QDate(2024, 4, 26), QTime(0, 0)));
    EXPECT_EQ(editorOf(picker)->text(), QStringLiteral("2024-04-26"));
    picker.SetKind(TqzfDateTimePicker::TDateTimeKind::dtkTime);
    EXPECT_EQ(editorOf(picker)->text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(picker.DateTime(), toDateTime(QDate(2024, 4, 26)));
}

TEST(TqzfDateTimePicker, TypingInTheDateKeepsTheTimeOfDay) {
    TqzfDateTimePicker picker;
    picker.SetDateValue(QDateTime(kMarch31, QTime(12, 0)));
    ASSERT_TRUE(qz::test::showActive(picker));
    picker.setFocus();
    ASSERT_TRUE(editorOf(picker)->hasFocus());
    ChangeCounter changes;
    picker.OnChange = changes.handler();

    // One step up turns 2024 into 2025. Noon is not visible in the date format, so it has to come
    // from the held value rather than from the editor's text.
    QTest::keyClick(editorOf(picker), Qt::Key_Up); // the year section comes first

    EXPECT_EQ(picker.DateTime(), toDateTime(QDateTime(QDate(2025, 3, 31), QTime(12, 0))));
    EXPECT_EQ(changes.count, 1);

    picker.SetReadOnly(true);
    QTest::keyClick(editorOf(picker), Qt::Key_Up);
    EXPECT_EQ(picker.GetDate(), toDateTime(QDate(2025, 3, 31)));
}

} // namespace
