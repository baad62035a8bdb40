/*
 * Writes numbers as text through a mask of up to three sections separated by semicolons: positive,
 * negative and zero. A double is first turned into 15 significant decimal digits, while a decimal
 * text keeps its digits as typed; from there both take the same path. The mask is split, the
 * section for the sign is parsed into tokens, the digits are rounded to its decimal places, and
 * the tokens are written out in order. Rounding works on decimal characters, not on binary values,
 * and has to come before rendering, which relies on it. An empty first section skips the mask and
 * gives a general form.
 */
#include "FormatFloat.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vcl {

namespace {

// Enough digits for any amount a user types, few enough that the binary noise of a double
// (2.675 held as 2.67499999999999982…) is gone before the mask's rounding sees the digits.
constexpr int kSignificantDigits = 15;

/// A non-negative number in decimal: 1234.5 is {"1234", "5"}.
struct DecimalDigits {
    std::string integer; ///< without leading zeros; empty for a value below 1
    std::string fraction;

    bool isZero() const {
        return integer.find_first_not_of('0') == std::string::npos &&
               fraction.find_first_not_of('0') == std::string::npos;
    }
};

DecimalDigits toDecimal(double magnitude) {
    // "d.dddddddddddddde±XX": locale-independent, unlike printf under a Qt application.
    std::array<char, 40> buffer{};
    // One digit stands before the point, so 14 decimals give 15 digits: 1234.5 becomes
    // 1.23450000000000e+03.
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                       std::chars_format::scientific, kSignificantDigits - 1);
    const std::string_view text(buffer.data(), written.ptr);
    const auto ePos = text.find('e');
    std::string digits(1, text[0]);
    digits.append(text.substr(2, ePos - 2));
    int exponent = 0;
    // Starts after the 'e' and its sign, because from_chars does not accept a plus; the sign is
    // applied below.
    std::from_chars(text.data() + ePos + 2, text.data() + text.size(), exponent);
    if (text[ePos + 1] == '-')
        exponent = -exponent;

    DecimalDigits result;
    // The exponent tells how many digits stand before the point. For 1234.5 it is 3, so four
    // digits, 1234, are the integer. For 0.05 it is -2, which gives -1: one zero goes before the
    // digits, and the fraction starts 05. For 1e20 the count is 21, so six zeros follow the 15
    // digits.
    const auto integerCount = static_cast<std::ptrdiff_t>(exponent) + 1;
    if (integerCount <= 0) {
        result.fraction = std::string(static_cast<std::size_t>(-integerCount), '0') + digits;
    } else if (static_cast<std::size_t>(integerCount) >= digits.size()) {
        result.integer = digits + std::string(integerCount - digits.size(), '0');
    } else {
        result.integer = digits.substr(0, integerCount);
        result.fraction = digits.substr(integerCount);
    }
    // Zero arrives as the integer digit 0; clearing it keeps the rule that a value below 1 has no
    // integer digits, so the mask alone decides whether a 0 is shown.
    if (result.integer.find_first_not_of('0') == std::string::npos)
        result.integer.clear();
    return result;
}

/// Adds one unit in the last place of `digits`; answers whether a carry is left over.
bool incrementDigits(std::string& digits) {
    // 199 becomes 200 without a carry, 99 becomes 00 with one. An empty string also answers true,
    // which lets a carry pass straight through when there are no decimals.
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return false;
        }
        *it = '0';
    }
    return true;
}

/// Rounds half away from zero (the value is a magnitude, so: half up) to `places` decimals.
void roundTo(DecimalDigits& value, std::size_t places) {
    if (value.fraction.size() <= places)
        return;
    const bool up = value.fraction[places] >= '5';
    value.fraction.resize(places);
    // The integer is touched only when the fraction overflows, and a new leading 1 is added only
    // when the integer overflows too. With two places, 9.995 goes from 99 to 00, then from 9 to 0,
    // and ends as 10.00; 0.5 with no places becomes 1.
    if (up && incrementDigits(value.fraction) && incrementDigits(value.integer))
        value.integer.insert(0, 1, '1');
}

/// One section of a mask, taken apart once.
struct Section {
    enum class Kind { Digit, Point, Literal };
    struct Token {
        Kind kind;
        QString literal;
    };
    // In mask order, with the digit places and literals mixed as they are to be written.
    std::vector<Token> tokens;
    std::size_t integerPlaces = 0;
    std::size_t minIntegerDigits = 0; ///< places from the first integer '0' to the point
    std::size_t fractionPlaces = 0;
    std::size_t minFractionDigits = 0; ///< places up to the last decimal '0'
    bool grouping = false;
    // True by default, so a section the mask does not have counts the same as one left blank.
    bool empty = true;
};

Section parseSection(const QString& text) {
    Section section;
    section.empty = text.isEmpty();
    bool afterPoint = false;
    std::ptrdiff_t firstIntegerZero = -1;
    // The mask #,##0.00 gives four integer places, the first zero at place 3 and so at least one
    // integer digit, two decimals that are both kept, and grouping.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"' || c == u'\'') {
            const qsizetype close = text.indexOf(c, i + 1);
            // A quote that is never closed takes the rest of the section as literal text.
            const qsizetype end = close < 0 ? text.size() : close;
            section.tokens.push_back({Section::Kind::Literal, text.mid(i + 1, end - i - 1)});
            i = end;
        } else if (c == u'0' || c == u'#') {
            section.tokens.push_back({Section::Kind::Digit, {}});
            if (afterPoint) {
                ++section.fractionPlaces;
                if (c == u'0')
                    section.minFractionDigits = section.fractionPlaces;
            } else {
                if (c == u'0' && firstIntegerZero < 0)
                    firstIntegerZero = static_cast<std::ptrdiff_t>(section.integerPlaces);
                ++section.integerPlaces;
            }
        } else if (c == u'.') {
            // Only the first point yields a token; digit places after a second one still count as
            // decimals.
            if (!afterPoint)
                section.tokens.push_back({Section::Kind::Point, {}});
            afterPoint = true;
        } else if (c == u',') {
            // A comma anywhere in the section turns on grouping by thousands; its position does
            // not matter and it is not written itself.
            section.grouping = true;
        } else {
            section.tokens.push_back({Section::Kind::Literal, QString(c)});
        }
    }
    if (firstIntegerZero >= 0)
        section.minIntegerDigits =
            section.integerPlaces - static_cast<std::size_t>(firstIntegerZero);
    return section;
}

/// Writes the integer digits [from, to) with group separators where they fall.
void appendIntegerDigits(QString& out, const std::string& digits, std::size_t from, std::size_t to,
                         bool grouping) {
    for (std::size_t j = from; j < to; ++j) {
        out.append(QLatin1Char(digits[j]));
        // Separators are placed by the distance from the right end of the whole number, not of
        // this range, so digits written in several calls still group correctly: 1234567 gets a
        // comma after the 1 and after the 4.
        const std::size_t digitsRight = digits.size() - 1 - j;
        if (grouping && digitsRight > 0 && digitsRight % 3 == 0)
            out.append(u',');
    }
}

/// Writes a value already rounded to the section's places.
QString render(const Section& section, const DecimalDigits& value) {
    std::string integer = value.integer;
    if (integer.size() < section.minIntegerDigits)
        integer.insert(0, section.minIntegerDigits - integer.size(), '0');
    std::string fraction = value.fraction;
    // Pads to all the decimal places, then drops trailing zeros down to the required ones. With
    // 0.0# the value 2.5 goes through 50 to 5 and shows 2.5, while 2 keeps one zero and shows 2.0.
    fraction.resize(section.fractionPlaces, '0');
    while (fraction.size() > section.minFractionDigits && fraction.back() == '0')
        fraction.pop_back();

    // Integer place k (from the left) shows the digit that many places from the right end;
    // the first place also shows every digit the mask has no place for.
    const auto places = static_cast<std::ptrdiff_t>(section.integerPlaces);
    // Signed, because the number may be shorter than the mask and the position computed below then
    // falls under zero.
    const auto length = static_cast<std::ptrdiff_t>(integer.size());
    std::ptrdiff_t integerPlace = 0;
    std::size_t fractionPlace = 0;
    bool afterPoint = false;
    QString out;
    for (const auto& token : section.tokens) {
        switch (token.kind) {
        case Section::Kind::Literal:
            out.append(token.literal);
            break;
        case Section::Kind::Point:
            // A mask such as .00 has no integer place to carry the digits, so the whole integer is
            // written here: 12.5 shows as 12.50.
            if (places == 0)
                appendIntegerDigits(out, integer, 0, integer.size(), section.grouping);
            // With 0.## the value 3 has no decimals left, and the point goes with them.
            if (!fraction.empty())
                out.append(u'.');
            afterPoint = true;
            break;
        case Section::Kind::Digit: {
            if (afterPoint) {
                if (fractionPlace < fraction.size())
                    out.append(QLatin1Char(fraction[fractionPlace]));
                ++fractionPlace;
                break;
            }
            // For 12345 under 00-00, length 5 less 4 places makes the first position 1, so the
            // first place writes digits 0 and 1, and the result is 123-45. For 12 under #### the
            // first two positions are negative and write nothing.
            const std::ptrdiff_t position = length - places + integerPlace;
            if (position >= 0) {
                const auto from = integerPlace == 0 ? 0 : static_cast<std::size_t>(position);
                appendIntegerDigits(out, integer, from, static_cast<std::size_t>(position) + 1,
                                    section.grouping);
            }
            ++integerPlace;
            break;
        }
        }
    }
    return out;
}

QString generalForm(double value) {
    // Also catches negative zero, which would otherwise be written with a minus.
    if (value == 0)
        return QStringLiteral("0");
    std::array<char, 40> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::general, kSignificantDigits);
    return QString::fromLatin1(buffer.data(), written.ptr - buffer.data());
}

/// A plain decimal text ("-12.50", ".5", "7") as its sign and digits; nothing for any other.
std::optional<std::pair<bool, DecimalDigits>> parseDecimalText(const QString& text) {
    const QString trimmed = text.trimmed();
    const bool negative = trimmed.startsWith(u'-');
    const QStringView number = QStringView(trimmed).mid(negative ? 1 : 0);
    const qsizetype point = number.indexOf(u'.');
    const QStringView integer = point < 0 ? number : number.left(point);
    const QStringView fraction = point < 0 ? QStringView() : number.mid(point + 1);
    const auto allDigits = [](QStringView part) {
        return std::all_of(part.begin(), part.end(),
                           [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    // Rejects an empty text, a lone minus or point, a plus sign, an exponent and a second point.
    // An empty part passes the digit test, so .5 and 7. are accepted.
    if (integer.size() + fraction.size() == 0 || !allDigits(integer) || !allDigits(fraction))
        return std::nullopt;
    DecimalDigits digits;
    digits.integer = integer.toLatin1().toStdString();
    digits.fraction = fraction.toLatin1().toStdString();
    // When the integer is all zeros the search finds nothing and the whole string is erased, as
    // DecimalDigits expects.
    digits.integer.erase(0, digits.integer.find_first_not_of('0'));
    return std::make_pair(negative, digits);
}

/// The mask applied to a number given as its sign and decimal digits.
QString formatDigits(const QStringList& texts, const Section& positive, bool negative,
                     DecimalDigits digits) {
    const Section negativeSection = texts.size() > 1 ? parseSection(texts.at(1)) : Section{};
    // A negative section of its own replaces the minus: -5 under 0.00;(0.00) shows (5.00).
    const bool ownNegative = negative && !negativeSection.empty;
    const Section& chosen = ownNegative ? negativeSection : positive;

    // Rounding comes before the zero test, so -0.004 under 0.00 counts as zero and shows 0.00
    // without a minus.
    roundTo(digits, chosen.fractionPlaces);
    if (digits.isZero()) {
        const Section zeroSection = texts.size() > 2 ? parseSection(texts.at(2)) : Section{};
        return render(zeroSection.empty ? positive : zeroSection, DecimalDigits{});
    }
    const QString text = render(chosen, digits);
    // The minus goes before the whole text, literals included: -5 under $0 shows -$5.
    return negative && !ownNegative ? u'-' + text : text;
}

} // namespace

QString FormatFloat(const QString& mask, double value) {
    // NaN and infinity are answered before the mask is looked at, since toDecimal needs digits and
    // an exponent to take apart.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");

    const QStringList texts = FormatFloatSections(mask);
    const Section positive = parseSection(texts.at(0));
    if (positive.empty)
        return generalForm(value);
    return formatDigits(texts, positive, value < 0, toDecimal(std::fabs(value)));
}

QString FormatDecimal(const QString& mask, const QString& digits) {
    // The text never passes through a double, so an amount with more than 15 digits keeps them
    // all. A text that is not a plain decimal gives a null string.
    const auto number = parseDecimalText(digits);
    if (!number)
        return QString();
    const QStringList texts = FormatFloatSections(mask);
    const Section positive = parseSection(texts.at(0));
    if (positive.empty) {
        // The general form of an exact number is its digits, without trailing zeros.
        DecimalDigits value = number->second;
        // 12.500 becomes 12.5; when the fraction is all zeros, npos + 1 wraps to 0 and the whole
        // fraction goes.
        value.fraction.erase(value.fraction.find_last_not_of('0') + 1);
        if (value.isZero())
            return QStringLiteral("0");
        const QString integer =
            value.integer.empty() ? QStringLiteral("0") : QString::fromStdString(value.integer);
        const QString text = value.fraction.empty()
                                 ? integer
                                 : integer + u'.' + QString::fromStdString(value.fraction);
        return number->first ? u'-' + text : text;
    }
    return formatDigits(texts, positive, number->first, number->second);
}

QStringList FormatFloatSections(const QString& mask) {
    // Starts with one section, so callers can read the first even for an empty mask.
    QStringList sections(1);
    QChar quote;
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.append(QString());
            continue;
        }
        // Quotes are kept for parseSection to interpret; here they only keep a semicolon inside
        // them from splitting the mask.
        sections.last().append(c);
    }
    return sections;
}

} // namespace vcl
