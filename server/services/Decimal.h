#pragma once
// Decimal: an exact amount with a fixed number of decimal places, as the record's amount
// columns keep it. It never passes through binary floating point: it is read from decimal text
// and written as decimal text.
//
// The client sends amounts that it holds as floating-point numbers, written in fixed notation
// ("0.30000000000000004" for 0.1 + 0.2); such a text is a decimal all the same, and it is
// rounded half away from zero to the column's places, which is what the client's own display
// shows. What is not accepted: exponents, a sign other than a leading "-", a missing digit
// before or after the point, blanks, digits of other scripts, and more whole digits than the
// column holds after rounding.

#include <QString>
#include <QStringView>
#include <optional>

namespace qzserver {

class Decimal {
public:
    /// The shape of a column: how many places after the point and how many whole digits.
    struct Format {
        int scale;
        int wholeDigits;
    };

    enum class ParseError { NotADecimal, OutOfRange };

    /// Zero without places ("0"), until a parsed value is assigned.
    Decimal() : m_text(QStringLiteral("0")) {}

    /// Reads `text` in `format`; answers the value, or the reason in `error`.
    static std::optional<Decimal> parse(QStringView text, Format format,
                                        ParseError* error = nullptr);

    /// The canonical text: "-" for a negative value, the whole digits without leading zeros
    /// ("0" for none), the point and exactly `scale` places. Zero is never negative.
    QString text() const { return m_text; }

    friend bool operator==(const Decimal&, const Decimal&) = default;

private:
    explicit Decimal(QString text) : m_text(std::move(text)) {}
    QString m_text;
};

} // namespace qzserver
