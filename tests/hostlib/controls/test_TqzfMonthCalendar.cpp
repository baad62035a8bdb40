/*
 * Checks that a month calendar keeps its date when given a null, unlike a picker with a check box,
 * and that picking a day by keyboard leaves the hidden time of day alone.
 */
#include "controls/TqzfMonthCalendar.h"

#include "ControlTestSupport.h"

#include <QCalendarWidget>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

using qz::TqzfMonthCalendar;
using qz::test::ChangeCounter;
using vcl::toDateTime;

TEST(TqzfMonthCalendar, AlwaysHoldsADate) {
    TqzfMonthCalendar calendar;
    calendar.SetDateValue(QDate(2024, 3, 31));
    EXPECT_EQ(calendar.GetDateValue(), QVariant(toDateTime(QDate(2024, 3, 31))));

    calendar.SetDateValue(QVariant());

    EXPECT_EQ(calendar.GetDateValue(), QVariant(toDateTime(QDate(2024, 3, 31))));
    EXPECT_EQ(calendar.findChild<QCalendarWidget*>()->selectedDate(), QDate(2024, 3, 31));
}

TEST(TqzfMonthCalendar, PickingTheNextDayKeepsTheTimeOfDay) {
    TqzfMonthCalendar calendar;
    calendar.SetDateTime(toDateTime(QDateTime(QDate(2024, 3, 31), QTime(6, 0))));
    ASSERT_TRUE(qz::test::showActive(calendar));
    ChangeCounter changes;
    calendar.OnChange = changes.handler();

    auto* days = calendar.findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    // The key goes to the table inside the calendar widget, as a user's would. One day right of
    // March 31 crosses into April, and 06:00 must survive the move.
    QTest::keyClick(days, Qt::Key_Right);

    EXPECT_EQ(calendar.DateTime(), toDateTime(QDateTime(QDate(2024, 4, 1), QTime(6, 0))));
    EXPECT_EQ(changes.count, 1);
}

} // namespace
