#include "data/Decimal.h"

#include "data/WordLoads.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>

namespace ado {

// The coefficient's arithmetic runs in the compiler's 128-bit integers.
__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// Joins the two stored halves into one coefficient and splits it again. The high half is shifted
// as an unsigned number and the low half is or-ed in unsigned, so a negative coefficient survives
// the round trip: -1 is held as high -1 and low 2^64-1.
struct DecimalAccess {
    static Int128 coefficient(const Decimal& d) {
        return Int128((UInt128(quint64(d.m_high)) << 64) | d.m_low);
    }
    // Checks nothing: the caller guarantees a scale from 0 to 38 and a coefficient below 10^38 in
    // magnitude. A scale outside that range would later index past the end of powersOfTen.
    static Decimal make(Int128 coefficient, int scale) {
        Decimal d;
        d.m_high = qint64(coefficient >> 64);
        d.m_low = quint64(UInt128(coefficient));
        d.m_scale = scale;
        return d;
    }
};

namespace {

// Entry i is 10^i. The last one, 10^38, still fits because a signed 128-bit integer reaches about
// 1.7 * 10^38; one more digit in maxDigits would overflow here.
constexpr std::array<Int128, Decimal::maxDigits + 1> makePowersOfTen() {
    std::array<Int128, Decimal::maxDigits + 1> powers{};
    powers[0] = 1;
    for (size_t i = 1; i < powers.size(); ++i)
        powers[i] = powers[i - 1] * 10;
    return powers;
}

constexpr std::array<Int128, Decimal::maxDigits + 1> powersOfTen = makePowersOfTen();
constexpr UInt128 largestInt128 = ~UInt128(0) >> 1;

// The largest magnitude that can be multiplied by 10^k within 128 bits, by k: a comparison
// asks it for every row, and a 128-bit division is a library call.
constexpr std::array<UInt128, Decimal::maxDigits + 1> makeRaisableLimits() {
    std::array<UInt128, Decimal::maxDigits + 1> limits{};
    for (size_t k = 0; k < limits.size(); ++k)
        limits[k] = largestInt128 / UInt128(powersOfTen[k]);
    return limits;
}

constexpr std::array<UInt128, Decimal::maxDigits + 1> raisableLimits = makeRaisableLimits();

UInt128 magnitude(Int128 value) {
    // Negating in unsigned arithmetic is defined for the most negative value too, where a signed
    // negation would overflow.
    return value < 0 ? UInt128(0) - UInt128(value) : UInt128(value);
}

// The digits of `value`, most significant first, into `out`; answers the end.
char* writeDigits(char* out, UInt128 value) {
    char reversed[Decimal::maxDigits + 1];
    int count = 0;
    // Nineteen digits at a time in 64 bits: a 128-bit division is a library call.
    while (value > UInt128(std::numeric_limits<quint64>::max())) {
        // The low 19 digits are written with their inner zeros. These can't become leading zeros
        // of the result, because a value above 2^64-1 leaves a quotient of at least 1, whose
        // digits follow.
        quint64 part = quint64(value % 10'000'000'000'000'000'000ULL);
        value /= 10'000'000'000'000'000'000ULL;
        for (int i = 0; i < 19; ++i, part /= 10)
            reversed[count++] = char('0' + part % 10);
    }
    // The count test lets zero produce one "0" instead of an empty text.
    for (quint64 rest = quint64(value); rest != 0 || count == 0; rest /= 10)
        reversed[count++] = char('0' + rest % 10);
    while (count > 0)
        *out++ = reversed[--count];
    return out;
}

[[maybe_unused]] const bool registered = [] {
    // Runs once at load time, before any QVariant conversion in normal program flow. Without these
    // converters QVariant could not turn a Decimal into a double, a text or an integer.
    QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
    QMetaType::registerConverter<Decimal, QString>(&Decimal::toString);
    QMetaType::registerConverter<Decimal, qlonglong>(
        [](const Decimal& d) { return qlonglong(d.toDouble()); });
    return true;
}();

} // namespace

Decimal Decimal::fromInteger(qint64 value) {
    return DecimalAccess::make(value, 0);
}

Decimal Decimal::fromUnsigned(quint64 value) {
    // Widening from unsigned leaves the high half 0, so values above the signed 64-bit maximum
    // stay positive.
    return DecimalAccess::make(Int128(value), 0);
}

namespace {

// The digits of a short decimal as one whole number, and how many of them follow its point.
struct ShortDigits {
    quint64 digits = 0;
    int scale = 0;
};

// Reads the body of a short decimal (what follows its '-'): digits, at least one and at most
// 18, with at most one point among them; false for any other text.
bool readDigitsByteByByte(std::string_view body, ShortDigits& read) {
    constexpr size_t mostDigits = 18;
    if (body.size() > mostDigits + 1) // the digits and a point
        return false;
    quint64 digits = 0;
    size_t count = 0;
    const char* point = nullptr;
    for (const char& c : body) {
        const unsigned digit = unsigned(c) - '0';
        if (digit <= 9) {
            digits = digits * 10 + digit;
            ++count;
        } else if (c == '.' && !point) {
            point = &c;
        } else {
            return false;
        }
    }
    if (count == 0 || count > mostDigits)
        return false;
    read.digits = digits;
    read.scale = point ? int(body.data() + body.size() - point - 1) : 0;
    return true;
}

constexpr quint64 inEveryByte(quint8 byte) {
    return 0x0101010101010101ULL * byte;
}

// The 0x80 bit in each byte of `word` above 9: adding 0x76 to a byte's low seven bits (which
// cannot carry into the next byte) sets it from 10 on, the byte's own high bit above 127.
constexpr quint64 notDigitBytes(quint64 word) {
    return (((word & inEveryByte(0x7F)) + inEveryByte(0x76)) | word) & inEveryByte(0x80);
}

// The value of eight digits, one a byte (0 to 9, the first in memory the most significant), in
// three multiplications instead of a chain of eight: each even byte takes its pair (0 to 99),
// then two multiplications weigh the four pairs and add them up in the upper half.
constexpr quint64 eightDigitsValue(quint64 digits) {
    digits = digits * 10 + (digits >> 8);
    constexpr quint64 pairsAt0And4 = 0x000000FF000000FF;
    constexpr quint64 weightsAt0And4 = 100 + (1'000'000ULL << 32);
    constexpr quint64 weightsAt2And6 = 1 + (10'000ULL << 32);
    return ((digits & pairsAt0And4) * weightsAt0And4 +
            ((digits >> 16) & pairsAt0And4) * weightsAt2And6) >>
           32;
}

// readDigitsByteByByte's reading of a body of 8 to 16 bytes with its point, if any, among the
// last eight (the shape of most stored amounts) in word operations: a multiplication chained
// to the one before and a branch for every byte cost more than all of this. False for any
// other body, which the byte-by-byte reading then takes.
//
// The body is read in two 8-byte loads that may overlap (never beyond the view: it may end
// where its buffer does) into a 16-byte window, the body at its end and zeros before it, as
// leading zeros that change nothing. XOR with '0' makes the digits 0 to 9, byte by byte.
bool readDigitsInWords(std::string_view body, ShortDigits& read) {
    const size_t size = body.size();
    if (size < 8 || size > 16)
        return false;
    const quint64 lastText = detail::words::load64(body.data() + size - 8);
    const quint64 last = lastText ^ inEveryByte('0');
    const quint64 first =
        size == 8 ? 0 : (detail::words::load64(body.data()) ^ inEveryByte('0')) << 8 * (16 - size);
    // The first point in the last word (the lowest 0x80 bit), and the bytes after it: all bits
    // above the lowest set one.
    const quint64 points = detail::words::zeroBytes(lastText ^ inEveryByte('.'));
    const quint64 afterPoint = ~(points ^ (points - 1));
    // Close up over the point: the bytes before it move one place on, a zero comes in at the
    // front of the window.
    const quint64 shifted = points != 0 ? last << 8 | first >> 56 : last;
    const quint64 closedLast = shifted ^ ((last ^ shifted) & afterPoint);
    const quint64 closedFirst = points != 0 ? first << 8 : first;
    // What is left must be digits: this refuses a second point and the point in the first word.
    if ((notDigitBytes(closedFirst) | notDigitBytes(closedLast)) != 0)
        return false;
    // The count of bytes after the point, summed up by a multiplication into the top byte.
    read.scale = int(((afterPoint & inEveryByte(1)) * inEveryByte(1)) >> 56);
    read.digits = eightDigitsValue(closedFirst) * 100'000'000 + eightDigitsValue(closedLast);
    return true;
}

// Reads the shape stored amounts are written in, an optional '-', digits and an optional
// fraction, of at most 18 digits in all (which a 64-bit number holds): false for any other
// text, which the general reading then takes.
bool readShortDecimal(std::string_view text, Int128& coefficient, int& scale) {
    const bool negative = !text.empty() && text.front() == '-';
    std::string_view body = text;
    if (negative)
        body.remove_prefix(1);
    ShortDigits read;
    if (!readDigitsInWords(body, read) && !readDigitsByteByByte(body, read))
        return false;
    scale = read.scale;
    coefficient = negative ? -Int128(read.digits) : Int128(read.digits);
    return true;
}

// Reads any text fromText takes, an optional sign, digits with an optional point and fraction,
// an optional exponent, into `value`. Out of line: inlined, the registers it needs would be
// saved and restored on every call, for the short texts too.
[[gnu::noinline]] bool readGeneralDecimal(std::string_view text, Decimal& value) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+'))
        ++p;
    Int128 coefficient = 0;
    int significant = 0; // digits from the first non-zero one on
    int afterPoint = 0;
    bool anyDigit = false;
    const auto takeDigits = [&](bool fraction) {
        for (; p != end && unsigned(*p) - '0' <= 9; ++p) {
            anyDigit = true;
            const int digit = *p - '0';
            if (significant > 0 || digit != 0)
                ++significant;
            if (significant > Decimal::maxDigits)
                return false;
            coefficient = coefficient * 10 + digit;
            afterPoint += fraction ? 1 : 0;
        }
        return true;
    };
    if (!takeDigits(false))
        return false;
    if (p != end && *p == '.') {
        ++p;
        if (!takeDigits(true))
            return false;
    }
    if (!anyDigit)
        return false;
    int exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end && *p == '+')
            ++p;
        const auto [stop, error] = std::from_chars(p, end, exponent);
        if (error != std::errc() || stop == p || exponent < -2 * Decimal::maxDigits ||
            exponent > 2 * Decimal::maxDigits)
            return false;
        p = stop;
    }
    if (p != end)
        return false;
    int places = afterPoint - exponent;
    if (places < 0) {
        // Whole: the exponent's zeros join the digits.
        if (coefficient != 0 && significant - places > Decimal::maxDigits)
            return false;
        coefficient *= powersOfTen[size_t(coefficient == 0 ? 0 : -places)];
        places = 0;
    }
    if (places > Decimal::maxDigits)
        return false;
    value = DecimalAccess::make(negative ? -coefficient : coefficient, places);
    return true;
}

} // namespace

bool Decimal::readText(std::string_view text, Decimal& value) {
    Int128 coefficient = 0;
    int scale = 0;
    if (!readShortDecimal(text, coefficient, scale))
        return readGeneralDecimal(text, value);
    value = DecimalAccess::make(coefficient, scale);
    return true;
}

std::optional<Decimal> Decimal::fromText(std::string_view text) {
    Decimal value;
    if (!readText(text, value))
        return std::nullopt;
    return value;
}

std::optional<Decimal> Decimal::fromString(const QString& text) {
    return fromText(text.toStdString());
}

std::optional<Decimal> Decimal::fromDouble(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    char text[32];
    // Without a precision, std::to_chars writes the shortest text that reads back as the same
    // double, at most 24 characters, so the buffer cannot run out.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return fromText(std::string_view(text, size_t(result.ptr - text)));
}

std::optional<qint64> Decimal::toInteger() const {
    const Int128 c = DecimalAccess::coefficient(*this);
    const Int128 unit = powersOfTen[size_t(m_scale)];
    // A remainder means a real fraction: 2.00 is 200 over 100 and gives 2, while 2.50 leaves 50
    // and gives nothing.
    if (c % unit != 0)
        return std::nullopt;
    const Int128 whole = c / unit;
    // The range is tested in 128 bits, before the narrowing cast could drop high bits.
    if (whole < Int128(std::numeric_limits<qint64>::min()) ||
        whole > Int128(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(whole);
}

std::optional<quint64> Decimal::toUnsigned() const {
    const Int128 c = DecimalAccess::coefficient(*this);
    const Int128 unit = powersOfTen[size_t(m_scale)];
    if (c < 0 || c % unit != 0)
        return std::nullopt;
    const Int128 whole = c / unit;
    if (whole > Int128(std::numeric_limits<quint64>::max()))
        return std::nullopt;
    return quint64(whole);
}

double Decimal::toDouble() const {
    const Int128 c = DecimalAccess::coefficient(*this);
    // Both exact as doubles: the one division rounds correctly.
    if (magnitude(c) <= (UInt128(1) << 53) && m_scale <= 22)
        return double(c) / double(powersOfTen[size_t(m_scale)]);
    char text[maxTextSize];
    const char* const end = toChars(text);
    double value = 0;
    std::from_chars(text, end, value);
    return value;
}

char* Decimal::toChars(char* out) const {
    const Int128 c = DecimalAccess::coefficient(*this);
    if (c < 0)
        *out++ = '-';
    char digits[maxDigits + 1];
    const int count = int(writeDigits(digits, magnitude(c)) - digits);
    // Digits before the point. 1250 with scale 2 gives 4 - 2 = 2 and "12.50"; 1 with scale 3 gives
    // -2, so two zeros go between "0." and the 1, making "0.001".
    const int whole = count - m_scale;
    if (whole <= 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = whole; i < 0; ++i)
            *out++ = '0';
        return std::copy(digits, digits + count, out);
    }
    out = std::copy(digits, digits + whole, out);
    if (m_scale > 0) {
        *out++ = '.';
        out = std::copy(digits + whole, digits + count, out);
    }
    return out;
}

QString Decimal::toString() const {
    char text[maxTextSize];
    const char* const end = toChars(text);
    return QString::fromLatin1(text, end - text);
}

std::optional<qint64> Decimal::scaledTo(int scale) const {
    // In 64-bit arithmetic only: sorts call this for every row.
    static constexpr qint64 powers[] = {1,
                                        10,
                                        100,
                                        1'000,
                                        10'000,
                                        100'000,
                                        1'000'000,
                                        10'000'000,
                                        100'000'000,
                                        1'000'000'000,
                                        10'000'000'000,
                                        100'000'000'000,
                                        1'000'000'000'000,
                                        10'000'000'000'000,
                                        100'000'000'000'000,
                                        1'000'000'000'000'000,
                                        10'000'000'000'000'000,
                                        100'000'000'000'000'000,
                                        1'000'000'000'000'000'000};
    // Negative when the value holds more places than asked for. That is refused even if the extra
    // digits are zeros; otherwise 1.5 asked for at scale 4 is 15 * 1000 = 15000.
    const int shift = scale - m_scale;
    const qint64 low = qint64(m_low);
    // The coefficient fits in 64 bits when its high half only extends the low half's sign.
    if (shift < 0 || m_high != (low < 0 ? -1 : 0))
        return std::nullopt;
    // Answered before the table bound, since zero fits at any larger scale, even for a shift of 19
    // or more.
    if (low == 0)
        return 0;
    qint64 scaled = 0;
    if (shift >= int(std::size(powers)) || __builtin_mul_overflow(low, powers[shift], &scaled))
        return std::nullopt;
    return scaled;
}

Decimal Decimal::floor() const {
    const Int128 c = DecimalAccess::coefficient(*this);
    const Int128 unit = powersOfTen[size_t(m_scale)];
    // Division truncates toward zero: a negative value with a fraction goes one further down.
    const Int128 whole = c / unit - (c % unit < 0 ? 1 : 0);
    return DecimalAccess::make(whole, 0);
}

Decimal Decimal::ceil() const {
    const Int128 c = DecimalAccess::coefficient(*this);
    const Int128 unit = powersOfTen[size_t(m_scale)];
    // Truncation already rounds negative values up, so -1.5 gives -1; a positive remainder adds
    // one, so 1.2 gives 2.
    const Int128 whole = c / unit + (c % unit > 0 ? 1 : 0);
    return DecimalAccess::make(whole, 0);
}

Decimal Decimal::trimmed() const {
    Int128 c = DecimalAccess::coefficient(*this);
    int places = m_scale;
    // Stops at scale 0, so the zeros of a whole 100 stay. Zero loses all its places, which gives
    // 0.00 and 0 one form.
    while (places > 0 && c % 10 == 0) {
        c /= 10;
        --places;
    }
    return DecimalAccess::make(c, places);
}

size_t Decimal::hash() const {
    // Equal values hash alike: trailing zeros of the fraction do not count.
    const Decimal plain = trimmed();
    const quint64 mixed = plain.m_low ^ (quint64(plain.m_high) * 0x9E3779B97F4A7C15ULL);
    return std::hash<quint64>()(mixed) ^ size_t(plain.m_scale) * 0xBF58476D1CE4E5B9ULL;
}

int Decimal::compare(const Decimal& a, const Decimal& b) {
    const Int128 ca = DecimalAccess::coefficient(a);
    const Int128 cb = DecimalAccess::coefficient(b);
    if (a.m_scale == b.m_scale)
        return ca < cb ? -1 : cb < ca ? 1 : 0;
    const int signA = ca < 0 ? -1 : ca > 0 ? 1 : 0;
    const int signB = cb < 0 ? -1 : cb > 0 ? 1 : 0;
    if (signA != signB || signA == 0)
        return signA < signB ? -1 : signA > signB ? 1 : 0;
    // Bring the one with fewer decimals to the other's scale. When that leaves 128 bits, its
    // magnitude is beyond every coefficient (all are below 10^38), so it is the larger one.
    const bool raiseA = a.m_scale < b.m_scale;
    const Int128 raised = raiseA ? ca : cb;
    const size_t places = size_t(std::abs(a.m_scale - b.m_scale));
    const Int128 factor = powersOfTen[places];
    // Checked before multiplying, because the product would overflow. With signs already equal,
    // the raised side is farther from zero: the greater value if positive, the lesser if negative.
    if (magnitude(raised) > raisableLimits[places]) {
        const int larger = raiseA ? 1 : -1; // a's magnitude is the larger one when raised
        return signA > 0 ? larger : -larger;
    }
    // 1.5 against 1.50 raises 15 by 10^1 and compares 150 with 150, so they are equal.
    const Int128 x = raiseA ? ca * factor : ca;
    const Int128 y = raiseA ? cb : cb * factor;
    return x < y ? -1 : y < x ? 1 : 0;
}

} // namespace ado
