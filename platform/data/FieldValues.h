#pragma once
// FieldValues: how the engine holds a field's value and reads it from a QVariant (texts of
// values are read and written by ValueText). Private to the engine (record storage, filter,
// sort, key index, XML reader and writer).
//
// Every type is one of a few kinds, each kept in one machine type so that filters, sorts and
// look-ups compare plain numbers and strings:
//   Integer, Boolean -> qint64 (Boolean 0/1)
//   Unsigned         -> quint64 (adUnsignedBigInt), kept in the qint64 of the integer kinds
//                       and compared as unsigned
//   Real             -> double (finite; adSingle, adDouble)
//   Decimal          -> ado::Decimal, exact as read (adCurrency, adDecimal, adNumeric)
//   DateTime         -> qint64 "naive" milliseconds: Julian day * 86 400 000 + ms of the day,
//                       the clock time as written, no zone
//   Date             -> qint64 Julian day
//   Time             -> qint64 milliseconds since midnight
//   Text             -> QString
//   Binary           -> QByteArray

#include "data/Decimal.h"
#include "data/Recordset.h"
#include "data/ValueText.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

namespace ado::detail {

enum class ValueKind : quint8 {
    Integer,
    Unsigned,
    Real,
    Decimal,
    Boolean,
    Text,
    DateTime,
    Date,
    Time,
    Binary
};

/// Whether values of `kind` live in Column::integers.
constexpr bool isIntegerHeld(ValueKind kind) {
    return kind != ValueKind::Real && kind != ValueKind::Decimal && kind != ValueKind::Text &&
           kind != ValueKind::Binary;
}

/// The kind that holds values of `type`; nothing for adEmpty and for numbers that are no
/// DataTypeEnum value.
std::optional<ValueKind> kindOfType(int type);
/// The smallest and largest value a signed integer type (ValueKind::Integer) holds.
struct IntegerRange {
    qint64 min;
    qint64 max;
};
IntegerRange integerRange(DataTypeEnum type);

/// One value of a field, converted to its kind; `null` wins over the other members.
struct Cell {
    bool null = true;
    qint64 integer = 0; // Unsigned: the quint64's bits
    double real = 0;
    Decimal decimal;
    QString text;
    QByteArray binary;
};

/// Reads `value` as a value of `type` (of kind `kind`) under the rules of
/// Recordset::AppendRow. Answers false, with the reason in `why`, when it cannot.
bool toCell(const QVariant& value, DataTypeEnum type, ValueKind kind, Cell& cell, QString& why);

} // namespace ado::detail
