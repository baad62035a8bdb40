// The toolkit's date field as the dialog binding drives it: by name, with the check box and
// the empty format that shows a date that is not set.

#include "LocalTimeZone.h"
#include "ui/Properties.h"
#include "ui/controls/TDateTimePicker.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using vcl::TDateTimePicker;

// The starting date is set before OnChange is attached, so `changes` starts at 0 whatever that
// call does.
class DatePickerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        picker = new TDateTimePicker(&window);
        picker->setGeometry(10, 10, 160, 24);
        picker->SetDateTime(vcl::toDateTime(QDate(2024, 3, 31)));
        picker->OnChange = vcl::TNotifyEvent(nullptr, [this](QObject*) { ++changes; });
        window.resize(200, 60);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Reads the text from the inner line edit, as the user sees it. Trimming makes a field that
    // shows only blanks count as empty.
    QString shown() const { return picker->findChild<QLineEdit*>()->text().trimmed(); }

    QWidget window;
    TDateTimePicker* picker = nullptr;
    int changes = 0;
};

// Only the display goes blank: DateTime still returns 31 March 2024, and clearing Format brings
// the same date back without raising OnChange.
TEST_F(DatePickerWindow, TheEmptyFormatHidesTheDateAndKeepsIt) {
    EXPECT_EQ(shown(), QStringLiteral("2024-03-31"));
    ASSERT_TRUE(vcl::SetPropValue(picker, QStringLiteral("Format"), QStringLiteral("'")));
    EXPECT_EQ(shown(), QString());
    EXPECT_EQ(vcl::GetPropValue(picker, QStringLiteral("DateTime")),
              QVariant(vcl::toDateTime(QDate(2024, 3, 31))));
    ASSERT_TRUE(vcl::SetPropValue(picker, QStringLiteral("Format"), QString()));
    EXPECT_EQ(shown(), QStringLiteral("2024-03-31"));
    EXPECT_EQ(changes, 0);
}

TEST_F(DatePickerWindow, TheUsersTickAndTypingRaiseOnChangeTheProgramsDoNot) {
    ASSERT_TRUE(vcl::SetPropValue(picker, QStringLiteral("ShowCheckbox"), true));
    auto* checkBox = picker->findChild<QCheckBox*>(QStringLiteral("checkBox"));
    ASSERT_TRUE(checkBox->isVisible());
    // The box starts ticked, so this click takes the tick away and Checked becomes false.
    QTest::mouseClick(checkBox, Qt::LeftButton);
    EXPECT_EQ(vcl::GetPropValue(picker, QStringLiteral("Checked")), QVariant(false));
    EXPECT_EQ(changes, 1);

    picker->SetChecked(true);
    picker->SetDateTime(vcl::toDateTime(QDate(2025, 1, 2)));
    EXPECT_EQ(changes, 1);

    picker->setFocus();
    // Up changes the selected part only, so the day goes from 2 to 3 while month and year stay.
    picker->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(vcl::toQDate(picker->DateTime()), QDate(2025, 1, 3));
    EXPECT_EQ(changes, 2);
}

// Tab must go to the next widget rather than from year to month. `next` is created after the
// picker and so follows it in the tab order.
TEST_F(DatePickerWindow, TabLeavesTheFieldAtOnce) {
    auto* next = new QLineEdit(&window);
    next->show();
    picker->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus()) << "Left and Right move between the parts of the date";
}

// A date and time that the local clock skips (a daylight-saving gap) shows as held.
TEST_F(DatePickerWindow, ShowsATimeInADaylightSavingGapAsHeld) {
    // In Cairo the clocks went from 00:00 straight to 01:00 on this date, so its midnight does not
    // exist there. Converting through local time would show 01:00:00 instead of the held 00:00:00.
    const qztest::LocalTimeZone zone("Africa/Cairo");
    picker->SetDateTime(vcl::toDateTime(QDate(2024, 4, 26)));
    EXPECT_EQ(shown(), QStringLiteral("2024-04-26"));
    picker->SetKind(TDateTimePicker::dtkTime);
    EXPECT_EQ(shown(), QStringLiteral("00:00:00"));
    EXPECT_EQ(picker->DateTime(), vcl::toDateTime(QDate(2024, 4, 26)));
}

TEST_F(DatePickerWindow, TheTimeKindShowsTheClock) {
    picker->SetDateTime(vcl::toDateTime(QDateTime(QDate(2024, 3, 31), QTime(9, 30, 5))));
    picker->SetKind(TDateTimePicker::dtkTime);
    EXPECT_EQ(shown(), QStringLiteral("09:30:05"));
    // The whole part of the number counts days and the fraction is the time of day, so 1.5 shows
    // as noon.
    ASSERT_TRUE(vcl::SetPropValue(picker, QStringLiteral("DateTime"), 1.5));
    EXPECT_EQ(shown(), QStringLiteral("12:00:00"));
    // Text that is no date is refused with false.
    EXPECT_FALSE(vcl::SetPropValue(picker, QStringLiteral("DateTime"), QStringLiteral("soon")));
}

} // namespace
