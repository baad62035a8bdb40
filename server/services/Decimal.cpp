/*
 * Turns decimal text into the canonical text of a column, working on the digits as characters so
 * that no precision is lost. Decimal::parse splits off the sign, checks the shape, strips leading
 * zeros, cuts or pads the fraction, rounds, and only then checks the range. The sign stays apart
 * until the end, which is why rounding up the digits means rounding away from zero.
 */
#include "services/Decimal.h"

namespace qzserver {
namespace {

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool allDigits(QStringView text) {
    for (const QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

// Adds one unit in the last place of `digits` (ASCII digits); answers whether it carried out
// of the first place.
bool increment(QString& digits) {
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return false;
        }
        digits[i] = u'0';
    }
    return true;
}

} // namespace

std::optional<Decimal> Decimal::parse(QStringView text, Format format, ParseError* error) {
    const auto refuse = [error](ParseError reason) -> std::optional<Decimal> {
        if (error)
            *error = reason;
        return std::nullopt;
    };

    const bool negative = text.startsWith(u'-');
    const QStringView body = negative ? text.mid(1) : text;
    const qsizetype point = body.indexOf(u'.');
    const QStringView wholePart = point < 0 ? body : body.left(point);
    const QStringView fractionPart = point < 0 ? QStringView() : body.mid(point + 1);
    // allDigits accepts an empty text, so "5" passes without a fraction, while "5." is caught by
    // the test for the point.
    if (wholePart.isEmpty() || !allDigits(wholePart) || (point >= 0 && fractionPart.isEmpty()) ||
        !allDigits(fractionPart))
        return refuse(ParseError::NotADecimal);

    // Stops before the last digit, so "007" becomes "7" and "000" keeps one "0".
    qsizetype firstSignificant = 0;
    while (firstSignificant < wholePart.size() - 1 && wholePart[firstSignificant] == u'0')
        ++firstSignificant;
    QString whole = wholePart.mid(firstSignificant).toString();
    QString fraction = fractionPart.left(format.scale).toString();
    fraction += QString(format.scale - fraction.size(), u'0');

    // The first dropped digit alone decides. At scale 2, "0.995" keeps "99", which turns into "00"
    // with a carry, and the whole part becomes 1: "1.00". At scale 0 the empty fraction reports a
    // carry at once, so "1.5" gives "2".
    if (fractionPart.size() > format.scale && fractionPart[format.scale] >= u'5') {
        if (increment(fraction) && increment(whole))
            whole.prepend(u'1');
    }
    // Checked after rounding because a carry can add a digit: with two whole digits and scale 2,
    // "99.995" becomes 100 and is refused.
    if (whole.size() > format.wholeDigits)
        return refuse(ParseError::OutOfRange);

    // A negative value can round to zero: "-0.001" at scale 2 is "0.00", without the sign.
    const bool zero = whole == u"0" && fraction.count(u'0') == fraction.size();
    QString canonical = negative && !zero ? QStringLiteral("-") : QString();
    canonical += whole;
    if (format.scale > 0)
        canonical += u'.' + fraction;
    return Decimal(std::move(canonical));
}

} // namespace qzserver
