#pragma once
// ValueText: values read from and written as the ASCII texts the XML format and filters use,
// and the "naive" date-times the engine holds (Julian day * 86 400 000 + milliseconds of the
// day, the clock time as written, no zone). Private to the engine.

#include "data/Decimal.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <string_view>

namespace ado::detail {

constexpr qint64 msPerDay = 86'400'000;

// ---- Reading: texts trimmed of ASCII blanks ----

/// An integer; also a decimal or exponent form that is whole ("12.0", "1e3").
bool parseInteger(std::string_view text, qint64& value);
/// A whole number from 0 to 2^64 - 1, in the forms parseInteger reads.
bool parseUnsigned(std::string_view text, quint64& value);
/// A decimal number, exact, with the digits as written (Decimal::fromText, trimmed).
bool parseDecimal(std::string_view text, Decimal& value);
/// A finite number with '.' as decimal point and an optional exponent.
bool parseReal(std::string_view text, double& value);
/// "true", "false", "1", "0", in any case.
bool parseBoolean(std::string_view text, bool& value);
/// "yyyy-MM-dd" or "yyyy-MM-dd[T| ]HH:mm[:ss[.fff…]]" with an optional zone ("Z", "+hh:mm",
/// "-hhmm") converted to local time; digits after the milliseconds are dropped.
bool parseDateTime(std::string_view text, qint64& naiveMs);
/// "yyyy-MM-dd", or a date-time whose time of day is midnight.
bool parseDate(std::string_view text, qint64& julianDay);
/// "HH:mm[:ss[.fff…]]".
bool parseTime(std::string_view text, qint64& msOfDay);
/// Pairs of hexadecimal digits.
bool parseHex(std::string_view text, QByteArray& bytes);
/// A GUID with or without braces.
bool isGuidText(const QString& text);

/// Whether `text` holds nothing but ASCII blanks.
bool isBlank(std::string_view text);

// ---- Naive date-times ----

/// The date and clock time of `dateTime`: as written in local time or UTC, converted to local
/// time from an offset or another zone.
qint64 naiveFromDateTime(const QDateTime& dateTime);
/// Local time, or UTC for a clock time the local clock skips (vcl::wallClockDateTime).
QDateTime dateTimeFromNaive(qint64 naiveMs);
/// Whether a Julian day lies in years 1 to 9999, the years these texts can carry.
bool isStorableDay(qint64 julianDay);

// ---- Writing values as text (the inverse of the parsers) ----

QString formatReal(double value); // the shortest text that reads back as the same double
QString formatDateTime(qint64 naiveMs);
QString formatDate(qint64 julianDay);
QString formatTime(qint64 msOfDay);

} // namespace ado::detail
