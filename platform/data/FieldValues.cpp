/*
 * Turns a QVariant into the typed cell a field stores, or refuses it with a reason in `why`.
 * kindOfType maps a field's type code to a storage kind, and toCell then sorts the value by its
 * source type and picks a route: text fields format the value, binary fields take bytes as they
 * are, other kinds parse textual input or convert typed input directly. Integer kinds are also
 * checked against the range of the field's exact type. A cell starts out null and is marked
 * non-null as the last step of a successful conversion, so a caller goes by the returned bool
 * before it reads the cell or the reason.
 */
#include "data/FieldValues.h"

#include <cmath>
#include <limits>

namespace ado::detail {

namespace {

// A local QDateTime at a clock time that the local clock skips is invalid, yet holds its date
// and time as written: it is read as those.
bool hasDateAndTime(const QDateTime& dateTime) {
    // Tests the two parts rather than QDateTime::isValid, which would also refuse a clock time
    // skipped by a daylight saving change.
    return dateTime.date().isValid() && dateTime.time().isValid();
}

// Groups the many QVariant types into the few cases the converters tell apart, so each converter
// switches over these instead of over Qt's type ids.
enum class Source {
    Null,
    Signed,
    Unsigned,
    Floating,
    Bool,
    Text,
    Bytes,
    Date,
    Time,
    DateTime,
    Exact, // an ado::Decimal
    Other
};

// Only an invalid variant or a nullptr counts as Null. A variant holding a null QString is still
// valid and is classed as Text. The char types count as numbers, not as text.
Source sourceOf(const QVariant& value) {
    if (!value.isValid())
        return Source::Null;
    switch (value.metaType().id()) {
    case QMetaType::Nullptr:
        return Source::Null;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::SChar:
    case QMetaType::Char:
        return Source::Signed;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::UChar:
        return Source::Unsigned;
    case QMetaType::Double:
    case QMetaType::Float:
        return Source::Floating;
    case QMetaType::Bool:
        return Source::Bool;
    case QMetaType::QString:
        return Source::Text;
    case QMetaType::QByteArray:
        return Source::Bytes;
    case QMetaType::QDate:
        return Source::Date;
    case QMetaType::QTime:
        return Source::Time;
    case QMetaType::QDateTime:
        return Source::DateTime;
    default:
        // Decimal's type id is assigned at run time, so it cannot be a case label and is compared
        // here.
        return value.metaType() == QMetaType::fromType<Decimal>() ? Source::Exact : Source::Other;
    }
}

// Accepts a value only if it is whole and fits a signed 64-bit integer: 2.0 gives 2, while 2.5 is
// refused rather than rounded. The narrower limits of the field's type are left to checkRange.
bool toInteger(const QVariant& value, Source source, qint64& out, QString& why) {
    switch (source) {
    case Source::Signed:
        // The usual key types without a conversion call.
        if (value.metaType().id() == QMetaType::Int)
            out = *static_cast<const int*>(value.constData());
        else if (value.metaType().id() == QMetaType::LongLong)
            out = *static_cast<const qlonglong*>(value.constData());
        else
            out = value.toLongLong();
        return true;
    case Source::Unsigned: {
        const qulonglong u = value.toULongLong();
        // Compared as unsigned, before the cast would turn a large value negative.
        if (u > qulonglong(std::numeric_limits<qint64>::max())) {
            why = QStringLiteral("too large");
            return false;
        }
        out = qint64(u);
        return true;
    }
    case Source::Bool:
        out = value.toBool() ? 1 : 0;
        return true;
    case Source::Floating: {
        const double d = value.toDouble();
        // The upper bound is exclusive because 2^63 is a double but the largest qint64, 2^63 - 1,
        // is not. A cast from outside these bounds would be undefined, so the test must come
        // first.
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 ||
            d >= 9223372036854775808.0) {
            why = QStringLiteral("not a whole number in range");
            return false;
        }
        out = qint64(d);
        return true;
    }
    case Source::Exact: {
        const std::optional<qint64> whole = value.value<Decimal>().toInteger();
        if (!whole) {
            why = QStringLiteral("not a whole number in range");
            return false;
        }
        out = *whole;
        return true;
    }
    default:
        why = QStringLiteral("not a number");
        return false;
    }
}

bool toUnsigned(const QVariant& value, Source source, quint64& out, QString& why) {
    // Stays empty when a branch finds the value negative, fractional or too large, so those
    // refusals share one message below.
    std::optional<quint64> whole;
    switch (source) {
    case Source::Signed:
        if (value.toLongLong() >= 0)
            whole = quint64(value.toLongLong());
        break;
    case Source::Unsigned:
        whole = value.toULongLong();
        break;
    case Source::Bool:
        whole = value.toBool() ? 1 : 0;
        break;
    case Source::Floating: {
        const double d = value.toDouble();
        // The same test as for signed integers, with 2^64 as the exclusive upper bound.
        if (std::isfinite(d) && d == std::trunc(d) && d >= 0 && d < 18446744073709551616.0)
            whole = quint64(d);
        break;
    }
    case Source::Exact:
        whole = value.value<Decimal>().toUnsigned();
        break;
    default:
        why = QStringLiteral("not a number");
        return false;
    }
    if (!whole) {
        why = QStringLiteral("not a whole number from 0 to 18446744073709551615");
        return false;
    }
    out = *whole;
    return true;
}

bool toDecimal(const QVariant& value, Source source, Decimal& out, QString& why) {
    switch (source) {
    case Source::Signed:
        out = Decimal::fromInteger(value.toLongLong());
        return true;
    case Source::Unsigned:
        out = Decimal::fromUnsigned(value.toULongLong());
        return true;
    case Source::Bool:
        out = Decimal::fromInteger(value.toBool() ? 1 : 0);
        return true;
    case Source::Floating: {
        // The shortest decimal that reads back as the double: 0.1 is 0.1.
        const std::optional<Decimal> decimal = Decimal::fromDouble(value.toDouble());
        // Besides infinities and NaN, this refuses finite doubles that need too many digits, such
        // as 1e300.
        if (!decimal) {
            why =
                QStringLiteral("not a finite number of at most %1 digits").arg(Decimal::maxDigits);
            return false;
        }
        out = *decimal;
        return true;
    }
    case Source::Exact:
        out = value.value<Decimal>();
        return true;
    default:
        why = QStringLiteral("not a number");
        return false;
    }
}

// May round: the integer 9007199254740993 (2^53 + 1) becomes 9007199254740992. Only a floating
// source can be infinite or NaN, so the finite check sits in that branch alone.
bool toReal(const QVariant& value, Source source, double& out, QString& why) {
    switch (source) {
    case Source::Signed:
        out = double(value.toLongLong());
        return true;
    case Source::Unsigned:
        out = double(value.toULongLong());
        return true;
    case Source::Bool:
        out = value.toBool() ? 1 : 0;
        return true;
    case Source::Floating:
        out = value.toDouble();
        if (!std::isfinite(out)) {
            why = QStringLiteral("not a finite number");
            return false;
        }
        return true;
    case Source::Exact:
        out = value.value<Decimal>().toDouble();
        return true;
    default:
        why = QStringLiteral("not a number");
        return false;
    }
}

// The text of a Text or Bytes source as UTF-8, for the text parsers.
std::string utf8Of(const QVariant& value, Source source) {
    // Bytes go to the parsers unchanged, while a QString is encoded as UTF-8 first.
    if (source == Source::Bytes)
        return value.toByteArray().toStdString();
    return value.toString().toStdString();
}

// Picks the parser for the kind and puts the result into the cell member that kind uses. `why` is
// filled in before the outcome is known, so it holds a message even after success and means
// something only when the answer is false. The cell's null flag is left to the caller.
bool parseByKind(std::string_view text, ValueKind kind, Cell& cell, QString& why) {
    bool ok = false;
    switch (kind) {
    case ValueKind::Integer:
        ok = parseInteger(text, cell.integer);
        why = QStringLiteral("not a whole number");
        break;
    case ValueKind::Unsigned: {
        quint64 value = 0;
        ok = parseUnsigned(text, value);
        // Keeps the 64-bit pattern: 18446744073709551615 is held as -1, and a reader must cast it
        // back to quint64.
        cell.integer = qint64(value);
        why = QStringLiteral("not a whole number from 0 to 18446744073709551615");
        break;
    }
    case ValueKind::Real:
        ok = parseReal(text, cell.real);
        why = QStringLiteral("not a number");
        break;
    case ValueKind::Decimal:
        ok = parseDecimal(text, cell.decimal);
        why = QStringLiteral("not a number of at most %1 digits").arg(Decimal::maxDigits);
        break;
    case ValueKind::Boolean: {
        bool b = false;
        ok = parseBoolean(text, b);
        cell.integer = b ? 1 : 0;
        why = QStringLiteral("not true or false");
        break;
    }
    case ValueKind::DateTime:
        ok = parseDateTime(text, cell.integer);
        why = QStringLiteral("not a date and time (yyyy-MM-ddTHH:mm:ss)");
        break;
    case ValueKind::Date:
        ok = parseDate(text, cell.integer);
        why = QStringLiteral("not a date (yyyy-MM-dd)");
        break;
    case ValueKind::Time:
        ok = parseTime(text, cell.integer);
        why = QStringLiteral("not a time of day (HH:mm:ss)");
        break;
    // These kinds have no parser and leave `ok` false; toCell finishes them before it gets here.
    case ValueKind::Text:
    case ValueKind::Binary:
        break;
    }
    return ok;
}

bool checkRange(DataTypeEnum type, ValueKind kind, qint64 value, QString& why) {
    // Other kinds also use the integer member, for days, milliseconds or an unsigned bit pattern,
    // and a signed range would be wrong for those.
    if (kind != ValueKind::Integer)
        return true;
    const IntegerRange range = integerRange(type);
    if (value < range.min || value > range.max) {
        why = QStringLiteral("out of range for the field's type");
        return false;
    }
    return true;
}

} // namespace

// Takes a plain int so that a code outside the supported set can be passed in and answered with
// nothing. adDate maps to DateTime along with adDBTimeStamp; adDBDate is the one that holds a bare
// date.
std::optional<ValueKind> kindOfType(int type) {
    switch (type) {
    case adSmallInt:
    case adInteger:
    case adTinyInt:
    case adUnsignedTinyInt:
    case adUnsignedSmallInt:
    case adUnsignedInt:
    case adBigInt:
        return ValueKind::Integer;
    // Kept apart from the other integers because its upper half does not fit a signed 64-bit
    // number.
    case adUnsignedBigInt:
        return ValueKind::Unsigned;
    case adSingle:
    case adDouble:
        return ValueKind::Real;
    case adCurrency:
    case adDecimal:
    case adNumeric:
        return ValueKind::Decimal;
    case adBoolean:
        return ValueKind::Boolean;
    case adDate:
    case adDBTimeStamp:
        return ValueKind::DateTime;
    case adDBDate:
        return ValueKind::Date;
    case adDBTime:
        return ValueKind::Time;
    case adGUID:
    case adChar:
    case adWChar:
    case adVarChar:
    case adLongVarChar:
    case adVarWChar:
    case adLongVarWChar:
        return ValueKind::Text;
    case adBinary:
    case adVarBinary:
    case adLongVarBinary:
        return ValueKind::Binary;
    default:
        return std::nullopt;
    }
}

// Inclusive limits by type. 200 is refused for adTinyInt, which ends at 127, but fits
// adUnsignedTinyInt, which ends at 255. The default gives adBigInt the whole signed 64-bit range.
IntegerRange integerRange(DataTypeEnum type) {
    switch (type) {
    case adTinyInt:
        return {-128, 127};
    case adSmallInt:
        return {-32768, 32767};
    case adInteger:
        return {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    case adUnsignedTinyInt:
        return {0, 255};
    case adUnsignedSmallInt:
        return {0, 65535};
    case adUnsignedInt:
        return {0, std::numeric_limits<quint32>::max()};
    default:
        return {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    }
}

// The order of the branches matters: null first, then unsupported types, then text and binary
// fields, then textual input for the remaining kinds, and last the typed conversions. `kind` has
// to be the one kindOfType gives for `type`, since the range and GUID checks go by `type` and the
// storage by `kind`.
bool toCell(const QVariant& value, DataTypeEnum type, ValueKind kind, Cell& cell, QString& why) {
    // Clears what an earlier conversion left, so a null result carries no old value.
    cell = Cell();
    const Source source = sourceOf(value);
    // A null is accepted for any field type; whether the field allows nulls is not checked here.
    if (source == Source::Null)
        return true;
    if (source == Source::Other) {
        why = QStringLiteral("a value of type %1 is not accepted")
                  .arg(QLatin1String(value.typeName()));
        return false;
    }

    const bool textual = source == Source::Text || source == Source::Bytes;
    // Comes before the blank test further down, so an empty or blank text stays a value in a text
    // field instead of becoming null.
    if (kind == ValueKind::Text) {
        switch (source) {
        case Source::Text:
            cell.text = value.toString();
            break;
        case Source::Bytes:
            cell.text = QString::fromUtf8(value.toByteArray());
            break;
        case Source::Signed:
            cell.text = QString::number(value.toLongLong());
            break;
        case Source::Unsigned:
            cell.text = QString::number(value.toULongLong());
            break;
        case Source::Floating: {
            double d = 0;
            // Going through toReal refuses infinities and NaN before they could be written as
            // text.
            if (!toReal(value, source, d, why))
                return false;
            cell.text = formatReal(d);
            break;
        }
        case Source::Exact:
            // The digits as held, so 1.50 is stored as "1.50".
            cell.text = value.value<Decimal>().toString();
            break;
        case Source::Bool:
            cell.text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
            break;
        case Source::Date:
            cell.text = value.toDate().toString(Qt::ISODate);
            break;
        case Source::Time:
            // Includes the milliseconds, which plain Qt::ISODate would drop.
            cell.text = value.toTime().toString(Qt::ISODateWithMs);
            break;
        case Source::DateTime:
            cell.text = formatDateTime(naiveFromDateTime(value.toDateTime()));
            break;
        default:
            break;
        }
        // Tests the finished text, whichever source it was made from.
        if (type == adGUID && !isGuidText(cell.text)) {
            why = QStringLiteral("not a GUID");
            return false;
        }
        cell.null = false;
        return true;
    }

    if (kind == ValueKind::Binary) {
        // A QString is refused rather than encoded, because no encoding is implied by the field.
        if (source != Source::Bytes) {
            why = QStringLiteral("binary fields take bytes");
            return false;
        }
        cell.binary = value.toByteArray();
        cell.null = false;
        return true;
    }

    if (textual) {
        const std::string text = utf8Of(value, source);
        if (isBlank(text))
            return true; // Null: a blank text is no value of these kinds
        // The range check runs after a successful parse and then replaces the reason: "300" for
        // adUnsignedTinyInt parses as a whole number but is reported as out of range.
        if (!parseByKind(text, kind, cell, why) || !checkRange(type, kind, cell.integer, why))
            return false;
        cell.null = false;
        return true;
    }

    switch (kind) {
    case ValueKind::Integer:
        if (!toInteger(value, source, cell.integer, why) ||
            !checkRange(type, kind, cell.integer, why))
            return false;
        break;
    case ValueKind::Unsigned: {
        quint64 unsignedValue = 0;
        if (!toUnsigned(value, source, unsignedValue, why))
            return false;
        // The same bit pattern as in parseByKind, so typed and textual input store equal cells.
        cell.integer = qint64(unsignedValue);
        break;
    }
    case ValueKind::Real:
        if (!toReal(value, source, cell.real, why))
            return false;
        break;
    case ValueKind::Decimal:
        if (!toDecimal(value, source, cell.decimal, why))
            return false;
        break;
    // Any non-zero number is true, so 0.5 and -1 both give 1. Dates and times are refused by
    // toReal as not being numbers.
    case ValueKind::Boolean: {
        double d = 0;
        if (!toReal(value, source, d, why))
            return false;
        cell.integer = d != 0 ? 1 : 0;
        break;
    }
    case ValueKind::DateTime:
        // Stored as milliseconds counted from Julian day 0, by the clock time as written. A bare
        // date becomes midnight of that day.
        if (source == Source::DateTime && hasDateAndTime(value.toDateTime())) {
            cell.integer = naiveFromDateTime(value.toDateTime());
        } else if (source == Source::Date && value.toDate().isValid()) {
            cell.integer = value.toDate().toJulianDay() * msPerDay;
        } else {
            why = QStringLiteral("not a date and time");
            return false;
        }
        // Dividing by the milliseconds of a day gives back the Julian day, so the year limit is
        // tested the same way for both sources.
        if (!isStorableDay(cell.integer / msPerDay)) {
            why = QStringLiteral("year out of range 1 to 9999");
            return false;
        }
        break;
    // Stored as a Julian day number, not as milliseconds. A date and time is accepted if it falls
    // exactly on midnight.
    case ValueKind::Date: {
        qint64 naive = 0;
        if (source == Source::Date && value.toDate().isValid()) {
            naive = value.toDate().toJulianDay() * msPerDay;
        } else if (source == Source::DateTime && hasDateAndTime(value.toDateTime())) {
            naive = naiveFromDateTime(value.toDateTime());
        } else {
            why = QStringLiteral("not a date");
            return false;
        }
        // Must precede the division, which would silently drop the time: 08:30 leaves a remainder
        // of 30600000 ms and is refused.
        if (naive % msPerDay != 0) {
            why = QStringLiteral("has a time of day, which a date field cannot hold");
            return false;
        }
        cell.integer = naive / msPerDay;
        if (!isStorableDay(cell.integer)) {
            why = QStringLiteral("year out of range 1 to 9999");
            return false;
        }
        break;
    }
    case ValueKind::Time:
        // Takes a QTime alone; a QDateTime is refused rather than stripped of its date.
        if (source != Source::Time || !value.toTime().isValid()) {
            why = QStringLiteral("not a time of day");
            return false;
        }
        // Milliseconds since midnight, so 08:30 is stored as 30600000.
        cell.integer = value.toTime().msecsSinceStartOfDay();
        break;
    case ValueKind::Text:
    case ValueKind::Binary:
        break;
    }
    // Reached after a successful conversion only, since the failing branches have returned with
    // the cell still null.
    cell.null = false;
    return true;
}

} // namespace ado::detail
