#pragma once
// Decimal: an exact decimal number, as numeric, decimal and currency fields hold their values:
// up to 38 significant digits, up to 38 of them after the point. A value keeps the digits it
// was written with ("1.50" stays "1.50", and is written back so), and compares by value
// (1.50 equals 1.5).
//
// A QVariant holds it as a type of its own (registered with QMetaType when the engine's
// library loads), which converts to double (the nearest double: the view a float field
// takes), to QString (the digits as held), and to qlonglong (the value truncated, as double's
// conversion does); QVariant::compare and == compare two Decimals by value.

#include <QMetaType>
#include <QString>
#include <compare>
#include <cstddef>
#include <optional>
#include <string_view>

namespace ado {

class Decimal {
public:
    static constexpr int maxDigits = 38;

    /// Zero.
    Decimal() = default;
    /// The whole number `value`.
    static Decimal fromInteger(qint64 value);
    static Decimal fromUnsigned(quint64 value);
    /// A text of an optional sign, digits with an optional '.' and fraction, and an optional
    /// exponent ("-12.50", ".5", "1e3"), with no blanks around it. Nothing when it is no such
    /// text or its value needs more digits than a Decimal holds.
    static std::optional<Decimal> fromText(std::string_view text);
    /// fromText's reading straight into `value`, for readers that fill arrays of decimals;
    /// false, leaving `value` as it was, for a text fromText refuses.
    static bool readText(std::string_view text, Decimal& value);
    static std::optional<Decimal> fromString(const QString& text);
    /// The shortest decimal that reads back as `value` (0.1 gives 0.1); nothing for an
    /// infinite or NaN value, or one beyond 38 digits (1e300).
    static std::optional<Decimal> fromDouble(double value);

    /// Digits after the point as held.
    int scale() const { return m_scale; }
    bool isZero() const { return m_high == 0 && m_low == 0; }
    bool isNegative() const { return m_high < 0; }
    /// The value when it is whole and fits; nothing otherwise.
    std::optional<qint64> toInteger() const;
    std::optional<quint64> toUnsigned() const;
    /// The nearest double.
    double toDouble() const;
    /// The digits as held: "-12.50", "0.001", "7".
    QString toString() const;
    /// toString's text as ASCII into `out`, which has room for maxTextSize characters;
    /// answers the end.
    static constexpr int maxTextSize = maxDigits + 3; // sign, "0" before the point, the point
    char* toChars(char* out) const;
    /// The largest whole number not above the value, and the smallest not below it.
    Decimal floor() const;
    Decimal ceil() const;
    /// The same value without the fraction's trailing zeros ("1.50" -> "1.5", "2.00" -> "2").
    Decimal trimmed() const;
    /// The value as a whole number of units of 10^-scale (scale at least this one's), when
    /// that fits in 64 bits: a key that orders like the value.
    std::optional<qint64> scaledTo(int scale) const;

    /// Equal for equal values, whatever their scales.
    size_t hash() const;

    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
        return compare(a, b) <=> 0;
    }
    /// <0, 0, >0 as a's value is below, equal to or above b's.
    static int compare(const Decimal& a, const Decimal& b);

private:
    // The coefficient, a signed 128-bit number (value = coefficient * 10^-scale), in two
    // halves so that a Decimal fits a QVariant's own storage (24 bytes, aligned as a double).
    qint64 m_high = 0;
    quint64 m_low = 0;
    qint32 m_scale = 0;
    friend struct DecimalAccess;
};

} // namespace ado

Q_DECLARE_METATYPE(ado::Decimal)
