#pragma once
// FieldValues: how the engine holds a field's value and reads it from a QVariant or a text.
// Private to the engine (record storage, filter, sort, key index, XML reader and writer).
//
// Every type is one of a few kinds, each kept in one machine type so that filters, sorts and
// look-ups compare plain numbers and strings:
//   Integer, Boolean -> qint64 (Boolean 0/1)
//   Real             -> double (finite)
//   DateTime         -> qint64 "naive" milliseconds: Julian day * 86 400 000 + ms of the day,
//                       the clock time as written, no zone
//   Date             -> qint64 Julian day
//   Time             -> qint64 milliseconds since midnight
//   Text             -> QString
//   Binary           -> QByteArray

#include "data/Recordset.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <optional>
#include <string_view>

namespace ado::detail {

enum class ValueKind : quint8 { Integer, Real, Boolean, Text, DateTime, Date, Time, Binary };

constexpr qint64 msPerDay = 86'400'000;

/// The kind that holds values of `type`; nothing for adEmpty and for numbers that are no
/// DataTypeEnum value.
std::optional<ValueKind> kindOfType(int type);
/// The smallest and largest value an integer type holds (adUnsignedBigInt stops at the
/// largest qint64).
struct IntegerRange {
    qint64 min;
    qint64 max;
};
IntegerRange integerRange(DataTypeEnum type);

/// One value of a field, converted to its kind; `null` wins over the other members.
struct Cell {
    bool null = true;
    qint64 integer = 0;
    double real = 0;
    QString text;
    QByteArray binary;
};

/// Reads `value` as a value of `type` (of kind `kind`) under the rules of
/// Recordset::AppendRow. Answers false, with the reason in `why`, when it cannot.
bool toCell(const QVariant& value, DataTypeEnum type, ValueKind kind, Cell& cell, QString& why);

// ---- Texts of values: ASCII, trimmed of blanks, as the XML format and filters write them ----

/// An integer; also a decimal or exponent form that is whole ("12.0", "1e3").
bool parseInteger(std::string_view text, qint64& value);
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
