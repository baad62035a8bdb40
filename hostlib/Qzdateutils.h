#pragma once
// Date texts in the host's date format, yyyy-MM-dd, which is also the wire format of business
// methods, its time format HH:mm:ss, and the host's conversion of a variant to a date.

#include "sys/TDateTime.h"

#include <QString>
#include <QVariant>

namespace qz {

/// The date part of `value` as yyyy-MM-dd; empty for a value that is not a date (NaN, out of
/// range).
QString qzDateToStr(vcl::TDateTime value);
/// The date (or date and time, "yyyy-MM-dd HH:mm:ss") a text of the host's format gives;
/// `fallback` for a text that does not read as one.
vcl::TDateTime qzStrToDateTime(const QString& text, vcl::TDateTime fallback);
/// The time of day of `value` as HH:mm:ss; empty for a value that is not a date.
QString qzTimeToStr(vcl::TDateTime value);
/// The date-time a variant stands for: a number as a TDateTime, a QDate or QDateTime, a text
/// "yyyy-MM-dd" with an optional time ("yyyy-MM-dd HH:mm:ss" or with a T). 0 (no date) for
/// Null, an empty text and anything that is no date.
vcl::TDateTime qzVarToDateTime(const QVariant& value);

} // namespace qz
