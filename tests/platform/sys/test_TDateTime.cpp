// TDateTime and QDateTime: a date and clock time carry no zone, so each converts as written,
// also where the local clock skips that time (a daylight-saving gap), whatever the local zone.

#include "LocalTimeZone.h"
#include "ParamName.h"
#include "QtPrinters.h"
#include "sys/TDateTime.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct ClockCase {
    std::string name;
    const char* zone;
    QDate date;
    QTime time;
};

class TDateTimeAsWritten : public testing::TestWithParam<ClockCase> {};

// Goes from clock time to TDateTime and back under the row's zone. For 02:30 on 29 March 2026 in
// Berlin, where clocks jump from 02:00 to 03:00, the result must still read 02:30.
TEST_P(TDateTimeAsWritten, ConvertsToAValidDateTimeThatShowsAsWritten) {
    const ClockCase& c = GetParam();
    // Has to be in force before the QDateTime is built, because a local date and time is resolved
    // against the current zone.
    const qztest::LocalTimeZone zone(c.zone);
    const vcl::TDateTime value = vcl::toDateTime(QDateTime(c.date, c.time));

    const QDateTime shown = vcl::toQDateTime(value);
    ASSERT_TRUE(shown.isValid());
    EXPECT_EQ(shown.date(), c.date);
    EXPECT_EQ(shown.time(), c.time);
    // UTC has no gaps, so formatting the same date and time in it gives the reference text for
    // every row.
    EXPECT_EQ(shown.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
              QDateTime(c.date, c.time, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    EXPECT_EQ(vcl::toDateTime(shown), value) << "reads back as the same number";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, TDateTimeAsWritten, testing::Values(
    ClockCase{"SpringGapInBerlin",         "Europe/Berlin", QDate(2026, 3, 29), QTime(2, 30)},
    ClockCase{"MidnightGapInCairo",        "Africa/Cairo",  QDate(2024, 4, 26), QTime(0, 0)},
    ClockCase{"GapWithMilliseconds",       "Europe/Berlin", QDate(2026, 3, 29), QTime(2, 59, 59, 999)},
    ClockCase{"RepeatedAutumnHourInBerlin", "Europe/Berlin", QDate(2026, 10, 25), QTime(2, 30)},
    ClockCase{"OrdinaryTimeStaysLocal",    "Europe/Berlin", QDate(2026, 3, 29), QTime(4, 0)}),
    qztest::ParamName());
// clang-format on

TEST(TDateTimeAsWritten, OnlyATimeTheLocalClockSkipsLeavesLocalTime) {
    // Checks both edges of the gap: 01:59 is the last minute before it, 02:00 the first skipped
    // and 03:00 the first that exists again. Only the skipped one is carried as UTC.
    const qztest::LocalTimeZone zone("Europe/Berlin");
    EXPECT_EQ(vcl::wallClockDateTime(QDate(2026, 3, 29), QTime(1, 59)).timeSpec(), Qt::LocalTime);
    EXPECT_EQ(vcl::wallClockDateTime(QDate(2026, 3, 29), QTime(2, 0)).timeSpec(), Qt::UTC);
    EXPECT_EQ(vcl::wallClockDateTime(QDate(2026, 3, 29), QTime(3, 0)).timeSpec(), Qt::LocalTime);
    EXPECT_FALSE(vcl::wallClockDateTime(QDate(), QTime(2, 0)).isValid());
}

} // namespace
