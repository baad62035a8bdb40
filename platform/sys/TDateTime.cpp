/*
 * Converts between day counts and Qt's date and time types. One way adds the day's elapsed
 * milliseconds as a fraction; the other splits the number at its truncated whole part, with
 * toQDate checking the range and wallClockDateTime building the result.
 */
#include "TDateTime.h"

#include <cmath>

namespace vcl {

namespace {
constexpr double kMsPerDay = 86400000.0;
}

QDate dateTimeEpoch() {
    return QDate(1899, 12, 30);
}

TDateTime toDateTime(const QDate& date) {
    return static_cast<double>(dateTimeEpoch().daysTo(date));
}

TDateTime toDateTime(const QDateTime& dateTime) {
    const double days = toDateTime(dateTime.date());
    const double fraction = dateTime.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before the epoch the fraction still counts forward from midnight of that day.
    return days >= 0 ? days + fraction : days - fraction;
}

QDate toQDate(TDateTime value) {
    // Checked before the cast below, because converting a NaN or a double too large for qint64 is
    // undefined.
    if (!std::isfinite(value) || std::fabs(value) > 1e9)
        return {};
    return dateTimeEpoch().addDays(static_cast<qint64>(std::trunc(value)));
}

QDateTime toQDateTime(TDateTime value) {
    const QDate date = toQDate(value);
    if (!date.isValid())
        return {};
    // The sign belongs to the day alone: -1.25 is day -1, 1899-12-29, and 0.25 of a day forward,
    // 06:00.
    const double fraction = std::fabs(value - std::trunc(value));
    auto ms = static_cast<int>(std::llround(fraction * kMsPerDay));
    // Rounding can reach a full day: 0.999999999 gives 86400000 ms, which is no valid QTime, so it
    // becomes 23:59:59.999.
    if (ms >= static_cast<int>(kMsPerDay))
        ms = static_cast<int>(kMsPerDay) - 1;
    return wallClockDateTime(date, QTime::fromMSecsSinceStartOfDay(ms));
}

QDateTime wallClockDateTime(const QDate& date, const QTime& time) {
    QDateTime local(date, time);
    if (local.isValid() || !date.isValid() || !time.isValid())
        return local;
    // UTC has no daylight-saving changes, so every date and clock time exists in it.
    return QDateTime(date, time, Qt::UTC);
}

TDateTime Now() {
    return toDateTime(QDateTime::currentDateTime());
}

TDateTime DateOf(TDateTime value) {
    return std::trunc(value);
}

} // namespace vcl
