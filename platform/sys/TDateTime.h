#pragma once
// TDateTime: a date and time as a count of days since 1899-12-30, the fraction being the time
// of day; 0 stands for "no date" where a caller says so. Kept as that number wherever dates are
// computed with and converted to QDate/QDateTime at the edges.
//
// A TDateTime has no time zone: it is the date and clock time as written. Where the local
// clock shows that time, its QDateTime is in local time; a time the local clock skips (the hour
// a daylight-saving change leaves out) has no local QDateTime, and is given in UTC with the same
// date and clock time, so that it still reads and shows as written.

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
/// Date and time to the millisecond, as wallClockDateTime gives them; invalid where toQDate is.
QDateTime toQDateTime(TDateTime value);
/// `date` at `time`, as written: in local time, or in UTC where the local clock skips that
/// time. Invalid only for an invalid date or time.
QDateTime wallClockDateTime(const QDate& date, const QTime& time);

/// The local clock's current date and time.
TDateTime Now();
/// The whole-day part, time of day dropped (truncation toward zero).
TDateTime DateOf(TDateTime value);

} // namespace vcl
