// Feeds display-format masks and numbers to vcl::FormatFloat.
// Input: the number on the first line (decimal text such as "-1234.5", "inf", "nan"; or any
// eight bytes, taken as the bits of a double), the mask after it.
//
// Any mask must format any number without harm and without running away: each mask character
// writes at most one character, the number adds at most its digits and sign, and grouping one
// separator per three integer digits (the mask's zero places included). A mask of digit places
// alone ("#,##0.00") must show the number rounded to its decimal places.

#include "FuzzSupport.h"
#include "sys/FormatFloat.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// A double has at most 309 integer digits; with its sign, and room for the general form of an
// empty mask.
constexpr qsizetype kMostNumberCharacters = 309 + 1 + 32;

/// The longest text `mask` may give: see above.
qsizetype mostCharacters(const QString& mask) {
    const qsizetype integerDigits = mask.size() + 309;
    return mask.size() + kMostNumberCharacters + integerDigits / 3;
}

std::optional<double> numberFrom(const QByteArray& line) {
    double value = 0;
    const auto [end, error] = std::from_chars(line.begin(), line.end(), value);
    if (error == std::errc() && end == line.end())
        return value;
    if (line.size() == sizeof value) {
        std::memcpy(&value, line.constData(), sizeof value);
        return value;
    }
    return std::nullopt;
}

/// Whether the mask is one section of digit places, the point and grouping, with somewhere to
/// put the integer digits: then its text must read back as the rounded number.
bool isPlainNumberMask(const QString& mask) {
    if (mask.isEmpty() || mask.size() > 40)
        return false;
    bool hasPlace = false;
    for (const QChar c : mask) {
        if (c != u'0' && c != u'#' && c != u'.' && c != u',')
            return false;
        hasPlace = hasPlace || c != u',';
    }
    return hasPlace;
}

qsizetype decimalPlaces(const QString& mask) {
    const qsizetype point = mask.indexOf(u'.');
    if (point < 0)
        return 0;
    return mask.sliced(point + 1).count(u'0') + mask.sliced(point + 1).count(u'#');
}

void checkShowsRoundedValue(const QString& mask, double value, const QString& text) {
    QString digits = text;
    digits.remove(u',');
    bool ok = true;
    const double shown = digits.isEmpty() || digits == u"-" ? 0.0 : digits.toDouble(&ok);
    qzfuzz::check(ok, "a plain mask writes a number", mask + QStringLiteral(" -> ") + text);
    // Rounding to the places, after the decimal form of the double at 15 significant digits.
    const double tolerance =
        0.5 * std::pow(10.0, -static_cast<double>(decimalPlaces(mask))) * (1 + 1e-9) +
        std::fabs(value) * 1e-14;
    qzfuzz::check(std::fabs(shown - value) <= tolerance, "a plain mask shows the rounded number",
                  QStringLiteral("%1 with %2 -> %3").arg(value, 0, 'g', 17).arg(mask, text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const auto lineEnd = static_cast<const char*>(std::memchr(bytes, '\n', size));
    if (lineEnd == nullptr)
        return 0;
    const std::optional<double> value =
        numberFrom(QByteArray(bytes, static_cast<qsizetype>(lineEnd - bytes)));
    if (!value)
        return 0;
    const QString mask =
        QString::fromUtf8(lineEnd + 1, static_cast<qsizetype>(bytes + size - lineEnd - 1));

    const QString text = vcl::FormatFloat(mask, *value);
    qzfuzz::check(text.size() <= mostCharacters(mask),
                  "the text is no longer than the mask, the number's digits and their groups",
                  text.left(200));
    if (std::isfinite(*value) && std::fabs(*value) < 1e15 && isPlainNumberMask(mask))
        checkShowsRoundedValue(mask, *value, text);
    return 0;
}
