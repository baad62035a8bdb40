#include "data/XmlText.h"

#include "data/ParallelRanges.h"
#include "data/Recordset.h"

#include <QStringEncoder>
#include <QStringView>
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string_view>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ado::detail {

namespace {

// Characters per range: large enough that a range's start-up is noise, small enough that a
// long text keeps every taking-part thread busy to the end.
constexpr qsizetype charactersPerRange = qsizetype(1) << 18;

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

QString codePointName(char32_t c) {
    return QStringLiteral("U+%1").arg(
        QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

Error characterRefusal(char16_t c, qsizetype index) {
    if (c == 0xFFFD)
        return Error(QStringLiteral("The text holds U+FFFD at character %1: it was not valid "
                                    "UTF-8 when it was read.")
                         .arg(index + 1));
    return Error(QStringLiteral("The text holds the character %1 at character %2, which XML "
                                "does not allow.")
                     .arg(codePointName(c))
                     .arg(index + 1));
}

// What the check of one range found: the first fault of a character as it stands, if any, and
// whether a character reference before it names no character XML allows (or is not
// well-formed). Whether such a reference is one depends on what precedes it in the whole text
// (inside a comment it is plain text), which the range cannot know: references are judged once
// every range is done, in text order.
struct RangeCheck {
    qsizetype length = 0; // the UTF-8 bytes of the range (text only)
    bool doubtfulReference = false;
    qsizetype faultAt = -1;
    std::exception_ptr fault;

    void refuse(qsizetype at, const Error& refusal) {
        faultAt = at;
        fault = std::make_exception_ptr(refusal);
    }
};

bool isXmlCharacter(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

template <typename Char>
bool startsWith(const Char* text, qsizetype size, qsizetype at, std::string_view prefix) {
    if (size - at < qsizetype(prefix.size()))
        return false;
    for (size_t k = 0; k < prefix.size(); ++k) {
        if (text[at + qsizetype(k)] != Char(prefix[k]))
            return false;
    }
    return true;
}

template <typename Char>
qsizetype find(const Char* text, qsizetype size, qsizetype from, std::string_view what) {
    for (qsizetype at = from; at < size; ++at) {
        if (text[at] == Char(what[0]) && startsWith(text, size, at, what))
            return at;
    }
    return -1;
}

// What a character reference at text[at] ("&#...;") holds: where its digits end, the value
// they name (held at 0x110000 once past U+10FFFF) and whether a ';' closes it. References are
// ASCII, so text and UTF-8 bytes are read alike.
struct ReferenceScan {
    bool isReference = false;
    bool wellFormed = false;
    qsizetype end = 0;
    char32_t value = 0;
};

template <typename Char>
ReferenceScan scanReference(const Char* text, qsizetype size, qsizetype at) {
    ReferenceScan scan;
    if (at + 1 >= size || text[at + 1] != '#')
        return scan;
    scan.isReference = true;
    qsizetype i = at + 2;
    const bool hex = i < size && text[i] == 'x';
    if (hex)
        ++i;
    const qsizetype digitsStart = i;
    for (; i < size; ++i) {
        const auto c = static_cast<char32_t>(text[i]);
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = int(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = int(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = int(c - 'A' + 10);
        if (digit < 0)
            break;
        scan.value = std::min<char32_t>(scan.value * (hex ? 16 : 10) + char32_t(digit), 0x110000);
    }
    scan.end = i;
    scan.wellFormed = i > digitsStart && i < size && text[i] == ';';
    return scan;
}

// Whether the "&#" at text[at] begins a reference the parser would decode wrongly or not at
// all: one that is not well-formed, or names a character XML does not allow (a NUL would cut
// the value short, a surrogate or a number past U+10FFFF make bytes that are no UTF-8).
template <typename Char> bool isDoubtfulReference(const Char* text, qsizetype size, qsizetype at) {
    const ReferenceScan scan = scanReference(text, size, at);
    return scan.isReference && !(scan.wellFormed && isXmlCharacter(scan.value));
}

// The refusal of the reference at text[at], which isDoubtfulReference found; `index` is its
// character position in the text.
template <typename Char>
Error referenceRefusal(const Char* text, qsizetype size, qsizetype at, qsizetype index) {
    const ReferenceScan scan = scanReference(text, size, at);
    QString written;
    for (qsizetype i = at; i < std::min(scan.end + 1, size) && written.size() < 16; ++i)
        written += QChar(char16_t(text[i])); // ASCII: '&', '#', 'x', digits and the one after
    if (!scan.wellFormed)
        return Error(QStringLiteral("The text holds '%1' at character %2, which is not a "
                                    "well-formed character reference.")
                         .arg(written)
                         .arg(index + 1));
    return Error(QStringLiteral("The text holds the character reference '%1' at character %2, "
                                "which is not well-formed XML: it names %3, which XML does not "
                                "allow.")
                     .arg(written)
                     .arg(index + 1)
                     .arg(scan.value > 0x10FFFF ? QStringLiteral("no Unicode character")
                                                : codePointName(scan.value)));
}

// The first doubtful reference before `limit` that the parser reads as a reference: one in
// text or in a tag (its attribute values), not inside a comment, a CDATA section or a
// processing instruction, where "&#" is plain text; -1 when there is none. One walk from the
// start; markup is ASCII, so text and UTF-8 bytes are walked alike. Inside a tag, quoted
// attribute values are passed over whole, as the parser does ('<' may stand in them).
template <typename Char>
qsizetype firstParsedDoubtfulReference(const Char* text, qsizetype size, qsizetype limit) {
    struct Section {
        std::string_view open, close;
    };
    static constexpr Section sections[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
    const auto doubtfulAt = [&](qsizetype at) {
        return text[at] == Char('&') && isDoubtfulReference(text, size, at);
    };
    qsizetype at = 0;
    while (at < limit) {
        if (doubtfulAt(at))
            return at;
        if (text[at] != Char('<')) {
            ++at;
            continue;
        }
        const auto section =
            std::find_if(std::begin(sections), std::end(sections), [&](const Section& candidate) {
                return startsWith(text, size, at, candidate.open);
            });
        if (section != std::end(sections)) {
            const qsizetype close =
                find(text, size, at + qsizetype(section->open.size()), section->close);
            at = close < 0 ? size : close + qsizetype(section->close.size());
            continue;
        }
        // A tag, up to its '>' outside quotes.
        for (Char quote = 0; ++at < limit;) {
            const Char c = text[at];
            if (doubtfulAt(at))
                return at;
            if (quote != 0)
                quote = c == quote ? Char(0) : quote;
            else if (c == Char('"') || c == Char('\''))
                quote = c;
            else if (c == Char('>'))
                break;
        }
        ++at;
    }
    return -1;
}

// Throws the first fault of `checks` (the ranges in order) in text order: a doubtful reference
// that the parser would read, or else the first character refused as it stands. `indexOf`
// gives the character position of a position in `text`.
template <typename Char, typename IndexOf>
void refuseFirstFault(const Char* text, qsizetype size, const std::vector<RangeCheck>& checks,
                      IndexOf indexOf) {
    bool doubtful = false;
    qsizetype limit = size;
    std::exception_ptr fault;
    for (const RangeCheck& check : checks) {
        doubtful = doubtful || check.doubtfulReference;
        if (check.fault) {
            limit = check.faultAt;
            fault = check.fault;
            break;
        }
    }
    if (doubtful) {
        if (const qsizetype at = firstParsedDoubtfulReference(text, size, limit); at >= 0)
            throw referenceRefusal(text, size, at, indexOf(at));
    }
    if (fault)
        std::rethrow_exception(fault);
}

// The UTF-8 length of text[start, end), character by character, into `check`, noting a
// doubtful reference; stops at the first character that XML does not allow, or U+FFFD. Each
// half of a surrogate pair counts two bytes, so that a pair split between two calls is counted
// once. Answers false at a fault.
bool checkChars(const char16_t* text, qsizetype size, qsizetype start, qsizetype end,
                RangeCheck& check) {
    qsizetype& bytes = check.length;
    for (qsizetype i = start; i < end; ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            if (c >= 0x20 || c == 0x9 || c == 0xA || c == 0xD) {
                if (c == u'&' && isDoubtfulReference(text, size, i))
                    check.doubtfulReference = true;
                bytes += 1;
                continue;
            }
        } else if (c < 0x800) {
            bytes += 2;
            continue;
        } else if (c < 0xD800 || (c > 0xDFFF && c < 0xFFFD)) {
            bytes += 3;
            continue;
        } else if ((isHighSurrogate(c) && i + 1 < size && isLowSurrogate(text[i + 1])) ||
                   (isLowSurrogate(c) && i > 0 && isHighSurrogate(text[i - 1]))) {
            bytes += 2;
            continue;
        }
        check.refuse(i, characterRefusal(c, i));
        return false;
    }
    return true;
}

// The UTF-8 length of text[start, start + 64) when it holds only characters below U+D800 that
// XML allows and no '&' (nearly every block of a document); -1 when it may hold another or a
// character reference, for checkChars to look at.
int plainBlockLength(const char16_t* text, qsizetype start) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i doubtful = zero;
    __m128i shorter = zero; // -1 per character below U+0080 and per one below U+0800
    for (qsizetype i = start; i < start + 64; i += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i control = _mm_cmpeq_epi16(_mm_subs_epu16(c, _mm_set1_epi16(0x1F)), zero);
        const __m128i whitespace =
            _mm_or_si128(_mm_cmpeq_epi16(c, _mm_set1_epi16(0x9)),
                         _mm_or_si128(_mm_cmpeq_epi16(c, _mm_set1_epi16(0xA)),
                                      _mm_cmpeq_epi16(c, _mm_set1_epi16(0xD))));
        const __m128i high = _mm_subs_epu16(c, _mm_set1_epi16(short(0xD7FF))); // from U+D800
        const __m128i ampersand = _mm_cmpeq_epi16(c, _mm_set1_epi16('&'));
        doubtful = _mm_or_si128(
            doubtful,
            _mm_or_si128(_mm_or_si128(_mm_andnot_si128(whitespace, control), high), ampersand));
        shorter =
            _mm_add_epi16(shorter, _mm_cmpeq_epi16(_mm_subs_epu16(c, _mm_set1_epi16(0x7F)), zero));
        shorter =
            _mm_add_epi16(shorter, _mm_cmpeq_epi16(_mm_subs_epu16(c, _mm_set1_epi16(0x7FF)), zero));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(doubtful, zero)) != 0xFFFF)
        return -1;
    __m128i sums = _mm_madd_epi16(shorter, _mm_set1_epi16(1));
    sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(1, 0, 3, 2)));
    sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(2, 3, 0, 1)));
    return 3 * 64 + _mm_cvtsi128_si32(sums);
#else
    (void)text;
    (void)start;
    return -1;
#endif
}

// The check of text[start, end), as checkChars does it.
RangeCheck checkedRange(const char16_t* text, qsizetype size, qsizetype start, qsizetype end) {
    RangeCheck check;
    qsizetype block = start;
    for (; block + 64 <= end; block += 64) {
        const int plain = plainBlockLength(text, block);
        if (plain >= 0)
            check.length += plain;
        else if (!checkChars(text, size, block, block + 64, check))
            return check;
    }
    checkChars(text, size, block, end, check);
    return check;
}

// Where the ranges of the text begin, and its size at the end. No range ends between the
// halves of a surrogate pair, so that each converts on its own.
std::vector<qsizetype> rangeBounds(const char16_t* text, qsizetype size) {
    std::vector<qsizetype> bounds{0};
    for (qsizetype bound = charactersPerRange; bound < size; bound += charactersPerRange) {
        if (isHighSurrogate(text[bound - 1]))
            ++bound;
        if (bound < size)
            bounds.push_back(bound);
    }
    bounds.push_back(size);
    return bounds;
}

// ---- UTF-8 bytes ----

// Bytes per range of the check of UTF-8 bytes, as for characters.
constexpr size_t bytesPerRange = size_t(1) << 20;

Error bytesRefusal(size_t at) {
    return Error(QStringLiteral("The text is not valid UTF-8 at byte %1.").arg(qulonglong(at)));
}

Error codePointRefusal(char32_t c, size_t at) {
    if (c == 0xFFFD)
        return Error(QStringLiteral("The text holds U+FFFD at byte %1, the mark of bytes that "
                                    "were not valid UTF-8 when it was decoded before.")
                         .arg(qulonglong(at)));
    return Error(QStringLiteral("The text holds the character %1 at byte %2, which XML does not "
                                "allow.")
                     .arg(codePointName(c))
                     .arg(qulonglong(at)));
}

// Whether bytes[at, at + 16) are all characters below U+0080 that XML allows and no '&'
// (nearly every block of a list); false when one may not be or a character reference may
// begin there, for checkedSequence to look at.
bool plainAsciiBlock(const unsigned char* bytes, size_t at) {
#if defined(__SSE2__)
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i control =
        _mm_cmpeq_epi8(_mm_subs_epu8(c, _mm_set1_epi8(0x1F)), _mm_setzero_si128());
    const __m128i whitespace = _mm_or_si128(
        _mm_cmpeq_epi8(c, _mm_set1_epi8(0x9)),
        _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8(0xA)), _mm_cmpeq_epi8(c, _mm_set1_epi8(0xD))));
    const __m128i ampersand = _mm_cmpeq_epi8(c, _mm_set1_epi8('&'));
    // The sign bit marks bytes from 0x80 on.
    return _mm_movemask_epi8(_mm_or_si128(
               _mm_or_si128(_mm_andnot_si128(whitespace, control), ampersand), c)) == 0;
#else
    (void)bytes;
    (void)at;
    return false;
#endif
}

// The length of the UTF-8 sequence at bytes[at], noting a doubtful reference in `check`; 0, with
// the fault in `check`, when it is not well-formed UTF-8 or its character is one XML does not
// allow, or U+FFFD.
size_t checkedSequence(const unsigned char* bytes, size_t size, size_t at, RangeCheck& check) {
    const auto refuse = [&](const Error& refusal) -> size_t {
        check.refuse(qsizetype(at), refusal);
        return 0;
    };
    const unsigned char lead = bytes[at];
    if (lead < 0x80) {
        if (lead == '&' && isDoubtfulReference(bytes, qsizetype(size), qsizetype(at)))
            check.doubtfulReference = true;
        if (lead >= 0x20 || lead == 0x9 || lead == 0xA || lead == 0xD)
            return 1;
        return refuse(codePointRefusal(lead, at));
    }
    size_t length = 0;
    char32_t c = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
        smallest = 0x10000;
    } else {
        return refuse(bytesRefusal(at));
    }
    if (length > size - at)
        return refuse(bytesRefusal(at));
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = bytes[at + i];
        if ((next & 0xC0) != 0x80)
            return refuse(bytesRefusal(at));
        c = c << 6 | (next & 0x3F);
    }
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return refuse(bytesRefusal(at));
    if (c >= 0xFFFD && c <= 0xFFFF)
        return refuse(codePointRefusal(c, at));
    return length;
}

// The check of the sequences that begin in bytes[start, end); the last may reach past `end`.
RangeCheck checkedByteRange(const unsigned char* bytes, size_t size, size_t start, size_t end) {
    RangeCheck check;
    size_t at = start;
    while (at < end) {
        if (end - at >= 16 && plainAsciiBlock(bytes, at)) {
            at += 16;
            continue;
        }
        const size_t length = checkedSequence(bytes, size, at, check);
        if (length == 0)
            break;
        at += length;
    }
    return check;
}

// Where the ranges of the bytes begin, and their size at the end. A range begins at a byte
// that begins a sequence (a bound moves past at most three continuation bytes: a fourth is a
// fault that the range before it sees).
std::vector<size_t> byteRangeBounds(const unsigned char* bytes, size_t size) {
    std::vector<size_t> bounds{0};
    for (size_t bound = bytesPerRange; bound < size; bound += bytesPerRange) {
        for (int step = 0; step < 3 && bound < size && (bytes[bound] & 0xC0) == 0x80; ++step)
            ++bound;
        if (bound < size)
            bounds.push_back(bound);
    }
    bounds.push_back(size);
    return bounds;
}

} // namespace

void checkUtf8(std::string_view utf8) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::vector<size_t> bounds = byteRangeBounds(bytes, utf8.size());
    std::vector<RangeCheck> checks(bounds.size() - 1);
    forEachRange(int(checks.size()), [&]() -> RangeWork {
        return [&](int range) {
            checks[size_t(range)] = checkedByteRange(bytes, utf8.size(), bounds[size_t(range)],
                                                     bounds[size_t(range) + 1]);
        };
    });
    // A refusal names a reference by its character position, as the check of a text does.
    refuseFirstFault(bytes, qsizetype(utf8.size()), checks,
                     [&](qsizetype at) { return QString::fromUtf8(utf8.data(), at).size(); });
}

QByteArray checkedUtf8(const QString& xml) {
    const char16_t* text = reinterpret_cast<const char16_t*>(xml.utf16());
    const qsizetype size = xml.size();
    const std::vector<qsizetype> bounds = rangeBounds(text, size);
    const int ranges = int(bounds.size()) - 1;

    // First every range is checked and measured, so that each can then be converted straight
    // into its place.
    std::vector<RangeCheck> checks(static_cast<size_t>(ranges));
    forEachRange(ranges, [&]() -> RangeWork {
        return [&](int range) {
            checks[size_t(range)] =
                checkedRange(text, size, bounds[size_t(range)], bounds[size_t(range) + 1]);
        };
    });
    refuseFirstFault(text, size, checks, [](qsizetype at) { return at; });
    std::vector<qsizetype> offsets(bounds.size(), 0); // UTF-8 bytes before each range
    for (size_t range = 0; range < checks.size(); ++range)
        offsets[range + 1] = offsets[range] + checks[range].length;

    QByteArray utf8(offsets.back(), Qt::Uninitialized);
    char* out = utf8.data();
    forEachRange(ranges, [&]() -> RangeWork {
        return [&](int range) {
            const qsizetype from = bounds[size_t(range)];
            QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
            const char* end = encoder.appendToBuffer(
                out + offsets[size_t(range)],
                QStringView(xml).sliced(from, bounds[size_t(range) + 1] - from));
            if (end != out + offsets[size_t(range) + 1])
                throw std::logic_error("checkedUtf8: a range converted to another length than "
                                       "it was measured at");
        };
    });
    return utf8;
}

} // namespace ado::detail
