#pragma once
// TDateTime: a date and time as a count of days since 1899-12-30, the fraction being the time
// of day; 0 stands for "no date" where a caller says so. Kept as that number wherever dates are
// computed with and converted to QDate/QDateTime at the edges.

#include <QDate>
#include <QDateTime>

namespace vcl {

using TDateTime = double;

/// The day that TDateTime 0 falls on.
QDate dateTimeEpoch();

TDateTime toDateTime(const QDate& date);
TDateTime toDateTime(const QDateTime& dateTime);
/// The date part (days truncated toward zero, as the toolkit does); an invalid date for NaN
/// or a value out of QDate's range.
QDate toQDate(TDateTime value);
/// Date and time, local time, to the millisecond.
QDateTime toQDateTime(TDateTime value);

/// The local clock's current date and time.
TDateTime Now();
/// The whole-day part, time of day dropped (truncation toward zero).
TDateTime DateOf(TDateTime value);

} // namespace vcl
