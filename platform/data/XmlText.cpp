#include "data/XmlText.h"

#include "data/ParallelRanges.h"
#include "data/Recordset.h"

#include <QStringEncoder>
#include <QStringView>
#include <algorithm>
#include <numeric>
#include <stdexcept>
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

[[noreturn]] void refuseCharacter(char16_t c, qsizetype index) {
    if (c == 0xFFFD)
        throw Error(QStringLiteral("The text holds U+FFFD at character %1: it was not valid "
                                   "UTF-8 when it was read.")
                        .arg(index + 1));
    throw Error(
        QStringLiteral("The text holds the character U+%1 at character %2, which XML does not "
                       "allow.")
            .arg(QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')))
            .arg(index + 1));
}

bool isXmlCharacter(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool startsWith(QStringView text, qsizetype at, QLatin1String prefix) {
    return text.sliced(at).startsWith(prefix);
}

// Whether `at` lies inside a comment, a CDATA section or a processing instruction, where "&#"
// is plain text and no reference. Only asked about a reference that would be refused, so the
// walk from the start costs nothing in a sound document.
bool isInUnparsedText(QStringView text, qsizetype at) {
    struct Section {
        QLatin1String open, close;
    };
    static constexpr Section sections[] = {{QLatin1String("<!--"), QLatin1String("-->")},
                                           {QLatin1String("<![CDATA["), QLatin1String("]]>")},
                                           {QLatin1String("<?"), QLatin1String("?>")}};
    qsizetype i = 0;
    while ((i = text.indexOf(u'<', i)) >= 0 && i < at) {
        qsizetype next = i + 1;
        for (const Section& section : sections) {
            if (!startsWith(text, i, section.open))
                continue;
            const qsizetype close = text.indexOf(section.close, i + section.open.size());
            if (close < 0 || close + section.close.size() > at)
                return true;
            next = close + section.close.size();
            break;
        }
        i = next;
    }
    return false;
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

// Refuses the character reference at text[at] ("&#...;") when it is not well-formed or names
// a character that XML does not allow: the parser would decode it all the same, a NUL cutting
// the value short, a surrogate or a number past U+10FFFF making bytes that are no UTF-8.
void checkReference(const char16_t* text, qsizetype size, qsizetype at) {
    const ReferenceScan scan = scanReference(text, size, at);
    if (!scan.isReference || (scan.wellFormed && isXmlCharacter(scan.value)))
        return;
    const QStringView whole(text, size);
    if (isInUnparsedText(whole, at))
        return;
    const QString written =
        whole.sliced(at, std::min<qsizetype>(scan.end + 1, size) - at).left(16).toString();
    if (!scan.wellFormed)
        throw Error(QStringLiteral("The text holds '%1' at character %2, which is not a "
                                   "well-formed character reference.")
                        .arg(written)
                        .arg(at + 1));
    throw Error(QStringLiteral("The text holds the character reference '%1' at character %2, "
                               "which is not well-formed XML: it names %3, which XML does not "
                               "allow.")
                    .arg(written)
                    .arg(at + 1)
                    .arg(scan.value > 0x10FFFF ? QStringLiteral("no Unicode character")
                                               : QStringLiteral("U+%1").arg(
                                                     QString::number(uint(scan.value), 16)
                                                         .toUpper()
                                                         .rightJustified(4, QLatin1Char('0')))));
}

// The UTF-8 length of text[start, end), character by character; refuses the first character
// that XML does not allow, or U+FFFD, and the first character reference to one. Each half of a
// surrogate pair counts two bytes, so that a pair split between two calls is counted once.
qsizetype checkedLength(const char16_t* text, qsizetype size, qsizetype start, qsizetype end) {
    qsizetype bytes = 0;
    for (qsizetype i = start; i < end; ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            if (c >= 0x20 || c == 0x9 || c == 0xA || c == 0xD) {
                if (c == u'&')
                    checkReference(text, size, i);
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
        refuseCharacter(c, i);
    }
    return bytes;
}

// The UTF-8 length of text[start, start + 64) when it holds only characters below U+D800 that
// XML allows and no '&' (nearly every block of a document); -1 when it may hold another or a
// character reference, for checkedLength to look at.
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

// The UTF-8 length of text[start, end), refusing as checkedLength does.
qsizetype checkedRangeLength(const char16_t* text, qsizetype size, qsizetype start, qsizetype end) {
    qsizetype bytes = 0;
    qsizetype block = start;
    for (; block + 64 <= end; block += 64) {
        const int plain = plainBlockLength(text, block);
        bytes += plain >= 0 ? plain : checkedLength(text, size, block, block + 64);
    }
    return bytes + checkedLength(text, size, block, end);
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

[[noreturn]] void refuseBytes(size_t at) {
    throw Error(QStringLiteral("The text is not valid UTF-8 at byte %1.").arg(qulonglong(at)));
}

[[noreturn]] void refuseCodePoint(char32_t c, size_t at) {
    if (c == 0xFFFD)
        throw Error(QStringLiteral("The text holds U+FFFD at byte %1, the mark of bytes that were "
                                   "not valid UTF-8 when it was decoded before.")
                        .arg(qulonglong(at)));
    throw Error(
        QStringLiteral("The text holds the character U+%1 at byte %2, which XML does not allow.")
            .arg(QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')))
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

// Refuses the character reference at bytes[at] as checkReference does for a text. A sound
// reference is read in place; one to refuse (rare) is looked at again in the decoded text up
// to it, which knows comments and CDATA sections and words the refusal.
void checkByteReference(const unsigned char* bytes, size_t size, size_t at) {
    const ReferenceScan scan = scanReference(bytes, qsizetype(size), qsizetype(at));
    if (!scan.isReference || (scan.wellFormed && isXmlCharacter(scan.value)))
        return;
    const auto* chars = reinterpret_cast<const char*>(bytes);
    const QString before = QString::fromUtf8(chars, qsizetype(at));
    const QString upToIt =
        QString::fromUtf8(chars, std::min<qsizetype>(scan.end + 1, qsizetype(size)));
    checkReference(reinterpret_cast<const char16_t*>(upToIt.utf16()), upToIt.size(), before.size());
}

// The length of the UTF-8 sequence at bytes[at]; refuses it when it is not well-formed UTF-8
// or its character is one XML does not allow, or U+FFFD.
size_t checkedSequence(const unsigned char* bytes, size_t size, size_t at) {
    const unsigned char lead = bytes[at];
    if (lead < 0x80) {
        if (lead == '&')
            checkByteReference(bytes, size, at);
        if (lead >= 0x20 || lead == 0x9 || lead == 0xA || lead == 0xD)
            return 1;
        refuseCodePoint(lead, at);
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
        refuseBytes(at);
    }
    if (length > size - at)
        refuseBytes(at);
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = bytes[at + i];
        if ((next & 0xC0) != 0x80)
            refuseBytes(at);
        c = c << 6 | (next & 0x3F);
    }
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        refuseBytes(at);
    if (c >= 0xFFFD && c <= 0xFFFF)
        refuseCodePoint(c, at);
    return length;
}

// Checks the sequences that begin in bytes[start, end); the last may reach past `end`.
void checkByteRange(const unsigned char* bytes, size_t size, size_t start, size_t end) {
    size_t at = start;
    while (at < end) {
        if (end - at >= 16 && plainAsciiBlock(bytes, at))
            at += 16;
        else
            at += checkedSequence(bytes, size, at);
    }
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
    forEachRange(int(bounds.size()) - 1, [&]() -> RangeWork {
        return [&](int range) {
            checkByteRange(bytes, utf8.size(), bounds[size_t(range)], bounds[size_t(range) + 1]);
        };
    });
}

QByteArray checkedUtf8(const QString& xml) {
    const char16_t* text = reinterpret_cast<const char16_t*>(xml.utf16());
    const qsizetype size = xml.size();
    const std::vector<qsizetype> bounds = rangeBounds(text, size);
    const int ranges = int(bounds.size()) - 1;

    // First every range is checked and measured, so that each can then be converted straight
    // into its place.
    std::vector<qsizetype> offsets(bounds.size(), 0); // UTF-8 bytes before each range
    forEachRange(ranges, [&]() -> RangeWork {
        return [&](int range) {
            offsets[size_t(range) + 1] =
                checkedRangeLength(text, size, bounds[size_t(range)], bounds[size_t(range) + 1]);
        };
    });
    std::partial_sum(offsets.begin(), offsets.end(), offsets.begin());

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
