#include "data/ValueText.h"

#include "sys/TDateTime.h"

#include <QUuid>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace ado::detail {

namespace {

constexpr qint64 unixEpochJulianDay = 2440588; // 1970-01-01

// Cuts spaces, tabs and line ends only. The result is a view into the caller's bytes, and it is
// empty when the text is all blank.
inline std::string_view trimmed(std::string_view text) {
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    };
    if (!text.empty() && !blank(text.front()) && !blank(text.back()))
        return text; // the usual case, at the cost of two looks
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Only `text` is folded to lower case, so `word` must be given in lower case or its capitals can
// never match.
bool equalsIgnoringAsciiCase(std::string_view text, std::string_view word) {
    if (text.size() != word.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

// Reads exactly `count` decimal digits at `p`, advancing it.
bool readDigits(const char*& p, const char* end, int count, int& value) {
    // On failure `p` stays where reading stopped and `value` holds the digits so far, so callers
    // give up rather than try another form from there.
    value = 0;
    for (int i = 0; i < count; ++i, ++p) {
        if (p == end || *p < '0' || *p > '9')
            return false;
        value = value * 10 + (*p - '0');
    }
    return true;
}

bool readChar(const char*& p, const char* end, char c) {
    if (p == end || *p != c)
        return false;
    ++p;
    return true;
}

// `month` must be 1 to 12, since it indexes the table. February has 29 days in 2000 and 2024, but
// 28 in 1900.
int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : days[month - 1];
}

// The Julian day of a valid date from year 1 on in the proleptic Gregorian calendar, as QDate
// counts them, by the usual whole-number formula: QDate's own check and conversion cost a
// look-up of the calendar per call.
qint64 julianDayOf(int year, int month, int day) {
    // Years are counted from March, so that the leap day falls at the end: `a` is 1 for January
    // and February, which moves them to the year before. For 1970-01-01, a = 1, y = 6769 and m =
    // 10, and the sum is 2440588, the same as unixEpochJulianDay.
    const int a = (14 - month) / 12;
    const qint64 y = qint64(year) + 4800 - a;
    const int m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

bool readDay(const char*& p, const char* end, qint64& julianDay) {
    int year, month, day;
    if (!readDigits(p, end, 4, year) || !readChar(p, end, '-') || !readDigits(p, end, 2, month) ||
        !readChar(p, end, '-') || !readDigits(p, end, 2, day))
        return false;
    // The month is checked before daysInMonth is called, which would otherwise read outside its
    // table. Four digits already hold the year to 9999 at most.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return false;
    julianDay = julianDayOf(year, month, day);
    return true;
}

// "HH:mm[:ss[.fff…]]"
bool readTimeOfDay(const char*& p, const char* end, qint64& msOfDay) {
    int hour, minute, second = 0, millisecond = 0;
    if (!readDigits(p, end, 2, hour) || !readChar(p, end, ':') || !readDigits(p, end, 2, minute))
        return false;
    if (p != end && *p == ':') {
        ++p;
        if (!readDigits(p, end, 2, second))
            return false;
        if (p != end && *p == '.') {
            ++p;
            int digits = 0;
            // Further digits are read past but dropped, not rounded: ".1239" gives 123 ms.
            for (; p != end && *p >= '0' && *p <= '9'; ++p, ++digits) {
                if (digits < 3)
                    millisecond = millisecond * 10 + (*p - '0');
            }
            if (digits == 0)
                return false;
            // Scales a short fraction up to milliseconds: ".5" is read as 5 and becomes 500.
            for (int i = digits; i < 3; ++i)
                millisecond *= 10;
        }
    }
    // Hour 24 and a leap second (60) are refused, so the result stays below one full day.
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    msOfDay = ((hour * 60 + minute) * 60 + second) * 1000LL + millisecond;
    return true;
}

// "Z", "+hh:mm", "-hh:mm", "+hhmm", "+hh"; the offset east of UTC in seconds.
bool readZone(const char*& p, const char* end, int& offsetSeconds) {
    // The caller must make sure that `p` is not at the end, as the first character is read
    // unchecked. "+05:30" and "+0530" both give 19800, and "-03:30" gives -12600.
    if (*p == 'Z' || *p == 'z') {
        ++p;
        offsetSeconds = 0;
        return true;
    }
    const int sign = *p == '-' ? -1 : 1;
    if (*p != '+' && *p != '-')
        return false;
    ++p;
    int hours, minutes = 0;
    if (!readDigits(p, end, 2, hours))
        return false;
    if (p != end) {
        if (*p == ':')
            ++p;
        if (!readDigits(p, end, 2, minutes))
            return false;
    }
    if (hours > 23 || minutes > 59)
        return false;
    offsetSeconds = sign * (hours * 3600 + minutes * 60);
    return true;
}

// The characters from_chars reads of a number text: trimmed, a leading '+' dropped (from_chars
// refuses it). False for a blank text.
bool numberSpan(std::string_view text, const char*& begin, const char*& end) {
    text = trimmed(text);
    if (text.empty())
        return false;
    begin = text.data();
    end = begin + text.size();
    // The '+' stays when it stands alone or before a '-', so that from_chars refuses "+" and "+-5"
    // instead of reading the latter as -5.
    if (*begin == '+' && end - begin > 1 && begin[1] != '-')
        ++begin;
    return true;
}

// The form values are written in: an optional sign and up to 18 digits, nothing around them.
// Answers false for anything else, which the general reading then takes.
bool readPlainInteger(std::string_view text, qint64& value) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+'))
        ++p;
    // Eighteen digits always fit a qint64, so the loop needs no overflow check. Longer texts go to
    // from_chars, which checks the range itself.
    if (end - p < 1 || end - p > 18)
        return false;
    qint64 magnitude = 0;
    for (; p != end; ++p) {
        // A character below '0' wraps to a large unsigned number, so this one comparison refuses
        // it as well as those above '9'.
        const unsigned digit = unsigned(*p) - '0';
        if (digit > 9)
            return false;
        magnitude = magnitude * 10 + qint64(digit);
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

// The form decimals are written in: an optional sign, digits and an optional fraction, at
// most 19 digits in all, nothing around them. Its value is the digits as a whole number
// divided by a power of ten; while both are exact doubles (the digits below 2^53, at most 22
// after the point) the one division rounds correctly, the same double as from_chars gives.
// Answers false for anything else, which the general reading then takes.
bool readPlainDecimal(std::string_view text, double& value) {
    static constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+'))
        ++p;
    // More than 19 digits wrap around; they are refused by their count below.
    quint64 digits = 0;
    const char* const whole = p;
    for (; p != end && unsigned(*p) - '0' <= 9; ++p)
        digits = digits * 10 + (unsigned(*p) - '0');
    ptrdiff_t count = p - whole;
    ptrdiff_t afterPoint = 0;
    if (p != end && *p == '.') {
        const char* const fraction = ++p;
        for (; p != end && unsigned(*p) - '0' <= 9; ++p)
            digits = digits * 10 + (unsigned(*p) - '0');
        afterPoint = p - fraction;
        count += afterPoint;
    }
    // The count is tested before the power is looked up, which also keeps `afterPoint` within the
    // table. "-12.50" gives digits 1250 and afterPoint 2, so 1250 / 100 = 12.5, then negated; "."
    // alone has no digits and is refused.
    if (p != end || count == 0 || count > 19 || digits > (quint64(1) << 53))
        return false;
    const double magnitude = double(digits) / powersOfTen[afterPoint];
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

bool isBlank(std::string_view text) {
    return trimmed(text).empty();
}

bool parseInteger(std::string_view text, qint64& value) {
    if (readPlainInteger(text, value))
        return true;
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!numberSpan(text, begin, end))
        return false;
    qint64 parsed = 0;
    const auto [stop, error] = std::from_chars(begin, end, parsed);
    // from_chars stops at the first character it cannot use, so "12abc" gives 12 with stop before
    // end; only a text read to its end counts.
    if (error == std::errc() && stop == end) {
        value = parsed;
        return true;
    }
    // "12.0", "1e3": whole by their exact value, never through a double.
    Decimal decimal;
    if (!parseDecimal(text, decimal))
        return false;
    const std::optional<qint64> whole = decimal.toInteger();
    if (!whole)
        return false;
    value = *whole;
    return true;
}

bool parseUnsigned(std::string_view text, quint64& value) {
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!numberSpan(text, begin, end))
        return false;
    quint64 parsed = 0;
    // from_chars takes no minus sign for an unsigned type, so a text with one goes straight to the
    // Decimal reading, where toUnsigned decides.
    if (*begin != '-') {
        const auto [stop, error] = std::from_chars(begin, end, parsed);
        if (error == std::errc() && stop == end) {
            value = parsed;
            return true;
        }
    }
    Decimal decimal;
    if (!parseDecimal(text, decimal))
        return false;
    const std::optional<quint64> whole = decimal.toUnsigned();
    if (!whole)
        return false;
    value = *whole;
    return true;
}

bool parseDecimal(std::string_view text, Decimal& value) {
    // Straight into `value`: a long list's reader fills its column with these, and a copy out
    // of fromText's optional would load at once what was just stored in parts (a stall).
    return Decimal::readText(trimmed(text), value);
}

bool parseReal(std::string_view text, double& value) {
    if (readPlainDecimal(text, value))
        return true;
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!numberSpan(text, begin, end))
        return false;
    double parsed = 0;
    const auto [stop, error] = std::from_chars(begin, end, parsed, std::chars_format::general);
    // from_chars also reads "inf" and "nan", which the isfinite test turns away; a number too
    // large for a double comes back as an error.
    if (error != std::errc() || stop != end || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool parseBoolean(std::string_view text, bool& value) {
    text = trimmed(text);
    if (equalsIgnoringAsciiCase(text, "true") || text == "1") {
        value = true;
        return true;
    }
    if (equalsIgnoringAsciiCase(text, "false") || text == "0") {
        value = false;
        return true;
    }
    return false;
}

namespace {

// The value of the two digits at p; -1 when they are not both digits.
int twoDigits(const char* p) {
    const unsigned high = unsigned(p[0]) - '0';
    const unsigned low = unsigned(p[1]) - '0';
    return high <= 9 && low <= 9 ? int(high * 10 + low) : -1;
}

// The Julian day of the "yyyy-MM-dd" at p, the shape every writer of the format gives a day,
// read in one go; -1 for any other text or a day that is none.
qint64 plainDay(const char* p) {
    if (p[4] != '-' || p[7] != '-')
        return -1;
    const int century = twoDigits(p), yearOfCentury = twoDigits(p + 2), month = twoDigits(p + 5),
              day = twoDigits(p + 8);
    if ((century | yearOfCentury | month | day) < 0)
        return -1;
    const int year = century * 100 + yearOfCentury;
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return -1;
    return julianDayOf(year, month, day);
}

// Reads "yyyy-MM-dd" and "yyyy-MM-ddTHH:mm:ss", the shapes every writer of the format gives a
// date and a time stamp, in one go: false for any other text, which the general reading then
// takes.
bool readPlainDateTime(std::string_view text, qint64& naiveMs) {
    if (text.size() != 10 && text.size() != 19)
        return false;
    const char* p = text.data();
    const qint64 julianDay = plainDay(p);
    if (julianDay < 0)
        return false;
    if (text.size() == 10) {
        naiveMs = julianDay * msPerDay;
        return true;
    }
    if (p[10] != 'T' || p[13] != ':' || p[16] != ':')
        return false;
    const int hour = twoDigits(p + 11), minute = twoDigits(p + 14), second = twoDigits(p + 17);
    if ((hour | minute | second) < 0 || hour > 23 || minute > 59 || second > 59)
        return false;
    naiveMs = julianDay * msPerDay + ((hour * 60 + minute) * 60 + second) * 1000LL;
    return true;
}

} // namespace

bool parseDateTime(std::string_view text, qint64& naiveMs) {
    if (readPlainDateTime(text, naiveMs))
        return true;
    text = trimmed(text);
    const char* p = text.data();
    const char* end = p + text.size();
    qint64 julianDay = 0;
    if (!readDay(p, end, julianDay))
        return false;
    qint64 msOfDay = 0;
    if (p != end) {
        if (*p != 'T' && *p != ' ')
            return false;
        ++p;
        if (!readTimeOfDay(p, end, msOfDay))
            return false;
    }
    qint64 naive = julianDay * msPerDay + msOfDay;
    if (p != end) {
        int offsetSeconds = 0;
        if (!readZone(p, end, offsetSeconds) || p != end)
            return false;
        const qint64 utcMs =
            (julianDay - unixEpochJulianDay) * msPerDay + msOfDay - offsetSeconds * 1000LL;
        naive = naiveFromDateTime(QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC).toLocalTime());
        if (!isStorableDay(naive / msPerDay))
            return false;
    }
    naiveMs = naive;
    return true;
}

bool parseDate(std::string_view text, qint64& julianDay) {
    if (text.size() == 10) {
        if (const qint64 day = plainDay(text.data()); day >= 0) {
            julianDay = day;
            return true;
        }
    }
    qint64 naive = 0;
    if (!parseDateTime(text, naive) || naive % msPerDay != 0)
        return false;
    julianDay = naive / msPerDay;
    return true;
}

bool parseTime(std::string_view text, qint64& msOfDay) {
    text = trimmed(text);
    const char* p = text.data();
    const char* end = p + text.size();
    // The time must fill the whole text, so a zone after it is refused. `msOfDay` may already be
    // written when trailing characters make the answer false.
    return readTimeOfDay(p, end, msOfDay) && p == end;
}

bool parseHex(std::string_view text, QByteArray& bytes) {
    text = trimmed(text);
    // Two digits make one byte, so an odd count is refused. Empty text gives an empty array and
    // true.
    if (text.size() % 2 != 0)
        return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    // Decoding goes into a separate array, so `bytes` stays as it was when a later character is no
    // hex digit. "0AfF" gives the two bytes 10 and 255.
    QByteArray out(qsizetype(text.size() / 2), Qt::Uninitialized);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = nibble(text[i]);
        const int low = nibble(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out[qsizetype(i / 2)] = char(high * 16 + low);
    }
    bytes = out;
    return true;
}

bool isGuidText(const QString& text) {
    const QString t = text.trimmed();
    // QUuid gives a null id both for text it cannot read and for the nil GUID, so the nil GUID has
    // to be recognised by its text, with or without braces.
    if (!QUuid::fromString(t).isNull())
        return true;
    static const QString nil = QStringLiteral("00000000-0000-0000-0000-000000000000");
    return t == nil || t == QLatin1Char('{') + nil + QLatin1Char('}');
}

qint64 naiveFromDateTime(const QDateTime& dateTime) {
    // UTC is how dateTimeFromNaive carries a clock time that the local clock skips, so it is
    // taken as written, as local time is.
    const Qt::TimeSpec spec = dateTime.timeSpec();
    const QDateTime wallClock =
        spec == Qt::LocalTime || spec == Qt::UTC ? dateTime : dateTime.toLocalTime();
    return wallClock.date().toJulianDay() * msPerDay + wallClock.time().msecsSinceStartOfDay();
}

QDateTime dateTimeFromNaive(qint64 naiveMs) {
    // The division splits off the day and the remainder is the time. This needs a naiveMs that is
    // not negative, which holds for each day that isStorableDay accepts.
    const qint64 julianDay = naiveMs / msPerDay;
    return vcl::wallClockDateTime(
        QDate::fromJulianDay(julianDay),
        QTime::fromMSecsSinceStartOfDay(int(naiveMs - julianDay * msPerDay)));
}

bool isStorableDay(qint64 julianDay) {
    // Both ends count as storable. The two bounds are worked out on the first call and kept.
    static const qint64 first = QDate(1, 1, 1).toJulianDay();
    static const qint64 last = QDate(9999, 12, 31).toJulianDay();
    return julianDay >= first && julianDay <= last;
}

QString formatReal(double value) {
    char buffer[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same double:
    // 0.1 gives "0.1", and 1e22 gives "1e+22". The longest such text has 24 characters, so the
    // buffer suffices.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString formatDate(qint64 julianDay) {
    int year, month, day;
    QDate::fromJulianDay(julianDay).getDate(&year, &month, &day);
    char buffer[16];
    // Zero padding gives the four-digit year that readDay requires, so year 1 is written as
    // "0001".
    const int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    return QString::fromLatin1(buffer, n);
}

QString formatTime(qint64 msOfDay) {
    const int ms = int(msOfDay % 1000);
    const int seconds = int(msOfDay / 1000);
    char buffer[16];
    // The fraction appears only when it is not zero: 30600000 gives "08:30:00" and 30600500 gives
    // "08:30:00.500". readTimeOfDay reads both forms.
    const int n = ms == 0 ? std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", seconds / 3600,
                                          seconds / 60 % 60, seconds % 60)
                          : std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%03d",
                                          seconds / 3600, seconds / 60 % 60, seconds % 60, ms);
    return QString::fromLatin1(buffer, n);
}

QString formatDateTime(qint64 naiveMs) {
    const qint64 julianDay = naiveMs / msPerDay;
    // The text carries no zone, so parseDateTime reads it back as the same wall-clock time,
    // whatever the local zone.
    return formatDate(julianDay) + QLatin1Char('T') + formatTime(naiveMs - julianDay * msPerDay);
}

} // namespace ado::detail
