#include "services/StoredValues.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace qzserver {
namespace {

[[noreturn]] void damaged(std::string_view text) {
    throw DatabaseError(DatabaseError::Kind::Failure,
                        QStringLiteral("数据库中的值“%1”无法读取")
                            .arg(QString::fromUtf8(text.data(), qsizetype(text.size()))));
}

// A decimal of at most 15 digits, "-"? digits ("." digits)?, as its digits and places; false
// for every other text. Such a number and its power of ten are exact doubles, so their
// quotient, rounded once by the division, is the double nearest to the decimal.
bool shortDecimal(std::string_view text, bool& negative, std::uint64_t& digits, int& places) {
    size_t i = 0;
    negative = !text.empty() && text[0] == '-';
    if (negative)
        ++i;
    digits = 0;
    int count = 0;
    places = -1;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && places < 0 && count > 0) {
            places = 0;
            continue;
        }
        if (c < '0' || c > '9' || ++count > 15)
            return false;
        digits = digits * 10 + std::uint64_t(c - '0');
        if (places >= 0)
            ++places;
    }
    if (count == 0 || places == 0)
        return false;
    places = std::max(places, 0);
    return true;
}

} // namespace

QDate storedDate(std::string_view text) {
    const auto digits = [&](size_t from, size_t count) {
        int value = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                damaged(text);
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        damaged(text);
    const QDate date(digits(0, 4), digits(5, 2), digits(8, 2));
    if (!date.isValid())
        damaged(text);
    return date;
}

double storedAmount(std::string_view text) {
    static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    bool negative = false;
    std::uint64_t digits = 0;
    int places = 0;
    if (shortDecimal(text, negative, digits, places)) {
        const double magnitude = double(digits) / powers[places];
        return negative ? -magnitude : magnitude;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        damaged(text);
    return value;
}

} // namespace qzserver
