#include "data/XmlText.h"

#include "data/ParallelRanges.h"
#include "data/PlainText.h"
#include "data/Recordset.h"

#include <QStringEncoder>
#include <QStringView>
#include <algorithm>
#include <bit>
#include <exception>
#include <iterator>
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

Error characterRefusal(char16_t c, qsizetype index) {
    if (c == 0xFFFD)
        return Error(QStringLiteral("The text holds U+FFFD at character %1: it was not valid "
                                    "UTF-8 when it was read.")
                         .arg(index + 1));
    return Error(
        QStringLiteral("The text holds the character U+%1 at character %2, which XML does not "
                       "allow.")
            .arg(QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')))
            .arg(index + 1));
}

// What the check of one range found: the first character refused as it stands, if any, and
// whether a character reference before it is doubtful (not well-formed, or naming a character
// XML does not allow). Whether such a reference is read as one depends on what precedes it in
// the whole text (inside a comment it is plain text), which a range cannot know: references are
// judged once every range is done, in one walk.
struct RangeCheck {
    qsizetype length = 0; // UTF-8 bytes of the range (of a text)
    bool doubtfulReference = false;
    size_t faultAt = 0;
    std::exception_ptr fault;

    void refuse(size_t at, const Error& refusal) {
        faultAt = at;
        fault = std::make_exception_ptr(refusal);
    }
};

bool isXmlCharacter(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The reference checks below read a text of UTF-16 characters (a QString's) or of UTF-8 bytes
// alike: every character they look at is ASCII.
template <typename Char> using Text = std::basic_string_view<Char>;

template <typename Char> bool startsWith(Text<Char> text, size_t at, std::string_view prefix) {
    if (text.size() - at < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (text[at + i] != Char(prefix[i]))
            return false;
    }
    return true;
}

template <typename Char> size_t findFrom(Text<Char> text, std::string_view what, size_t from) {
    for (size_t at = from; at < text.size(); ++at) {
        if (text[at] == Char(what[0]) && startsWith(text, at, what))
            return at;
    }
    return Text<Char>::npos;
}

QString shown(Text<char16_t> written) {
    return QString::fromUtf16(written.data(), qsizetype(written.size()));
}
QString shown(Text<char> written) {
    return QString::fromUtf8(written.data(), qsizetype(written.size()));
}

// Where a fault lies: the character (counted from 1) of a text, the byte (from 0, as the
// parser counts) of UTF-8 bytes.
QString place(Text<char16_t>, size_t at) {
    return QStringLiteral("character %1").arg(qulonglong(at + 1));
}
QString place(Text<char>, size_t at) {
    return QStringLiteral("byte %1").arg(qulonglong(at));
}

// What the character reference at text[at] ("&#...;") holds: where its digits end, the value
// they name (held at 0x110000 once past U+10FFFF) and whether a ';' closes it.
struct ReferenceScan {
    bool isReference = false;
    bool wellFormed = false;
    size_t end = 0;
    char32_t value = 0;
};

template <typename Char> ReferenceScan scanReference(Text<Char> text, size_t at) {
    ReferenceScan scan;
    const size_t size = text.size();
    if (at + 1 >= size || text[at + 1] != Char('#'))
        return scan;
    scan.isReference = true;
    size_t i = at + 2;
    const bool hex = i < size && text[i] == Char('x');
    if (hex)
        ++i;
    const size_t digitsStart = i;
    for (; i < size; ++i) {
        const Char c = text[i];
        int digit = -1;
        if (c >= Char('0') && c <= Char('9'))
            digit = c - Char('0');
        else if (hex && c >= Char('a') && c <= Char('f'))
            digit = c - Char('a') + 10;
        else if (hex && c >= Char('A') && c <= Char('F'))
            digit = c - Char('A') + 10;
        if (digit < 0)
            break;
        scan.value = std::min<char32_t>(scan.value * (hex ? 16 : 10) + char32_t(digit), 0x110000);
    }
    scan.end = i;
    scan.wellFormed = i > digitsStart && i < size && text[i] == Char(';');
    return scan;
}

// Whether text[at] begins a character reference that the parser would decode wrongly or not
// at all: one that is not well-formed, or names a character XML does not allow (a NUL cuts the
// value short, a surrogate or a number past U+10FFFF make bytes that are no UTF-8).
template <typename Char> bool isDoubtfulReference(Text<Char> text, size_t at) {
    if (text[at] != Char('&'))
        return false;
    const ReferenceScan scan = scanReference(text, at);
    return scan.isReference && !(scan.wellFormed && isXmlCharacter(scan.value));
}

// The refusal of the doubtful reference at text[at].
template <typename Char> Error referenceRefusal(Text<Char> text, size_t at) {
    const ReferenceScan scan = scanReference(text, at);
    const QString written =
        shown(text.substr(at, std::min(scan.end + 1, text.size()) - at)).left(16);
    if (!scan.wellFormed)
        return Error(QStringLiteral("The text holds '%1' at %2, which is not a well-formed "
                                    "character reference.")
                         .arg(written, place(text, at)));
    return Error(QStringLiteral("The text holds the character reference '%1' at %2, which is not "
                                "well-formed XML: it names %3, which XML does not allow.")
                     .arg(written, place(text, at),
                          scan.value > 0x10FFFF ? QStringLiteral("no Unicode character")
                                                : QStringLiteral("U+%1").arg(
                                                      QString::number(uint(scan.value), 16)
                                                          .toUpper()
                                                          .rightJustified(4, QLatin1Char('0')))));
}

// The first doubtful reference before `limit` that the parser reads as a reference: in text
// or in a tag (its attribute values), not inside a comment, a CDATA section or a processing
// instruction, where "&#" is plain text; npos when there is none. One walk from the start.
// Inside a tag, quoted attribute values are passed over whole, as the parser does ('<' may
// stand in them).
template <typename Char> size_t firstParsedDoubtfulReference(Text<Char> text, size_t limit) {
    struct Section {
        std::string_view open, close;
    };
    static constexpr Section sections[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
    size_t at = 0;
    while (at < limit) {
        if (isDoubtfulReference(text, at))
            return at;
        if (text[at] != Char('<')) {
            ++at;
            continue;
        }
        const auto section =
            std::find_if(std::begin(sections), std::end(sections), [&](const Section& candidate) {
                return startsWith(text, at, candidate.open);
            });
        if (section != std::end(sections)) {
            const size_t close = findFrom(text, section->close, at + section->open.size());
            at = close == Text<Char>::npos ? text.size() : close + section->close.size();
            continue;
        }
        // A tag, up to its '>' outside quotes.
        for (Char quote = 0; ++at < limit;) {
            const Char c = text[at];
            if (isDoubtfulReference(text, at))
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
    return Text<Char>::npos;
}

// Throws the first fault of `checks` (the ranges in order) in text order: a doubtful reference
// the parser would read, or else the first character refused as it stands.
template <typename Char>
void refuseFirstFault(Text<Char> text, const std::vector<RangeCheck>& checks) {
    bool doubtful = false;
    size_t limit = text.size();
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
        if (const size_t at = firstParsedDoubtfulReference(text, limit); at != Text<Char>::npos)
            throw referenceRefusal(text, at);
    }
    if (fault)
        std::rethrow_exception(fault);
}

// The UTF-8 length of text[start, end), character by character, into `check`, noting a
// doubtful reference; stops at the first character that XML does not allow, or U+FFFD, and
// answers false there. Each half of a surrogate pair counts two bytes, so that a pair split
// between two calls is counted once.
bool checkChars(const char16_t* text, qsizetype size, qsizetype start, qsizetype end,
                RangeCheck& check) {
    qsizetype& bytes = check.length;
    for (qsizetype i = start; i < end; ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            if (c >= 0x20 || c == 0x9 || c == 0xA || c == 0xD) {
                if (c == u'&' && isDoubtfulReference(Text<char16_t>(text, size_t(size)), size_t(i)))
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
        check.refuse(size_t(i), characterRefusal(c, i));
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

// The check of text[start, end), as checkChars does it: the quick pass (PlainText.h) over the
// blocks it takes, a block at a time after that.
RangeCheck checkedRange(const char16_t* text, qsizetype size, qsizetype start, qsizetype end) {
    RangeCheck check;
    size_t quickBytes = 0;
    qsizetype block =
        start + qsizetype(plainUtf16Length(text + start, size_t(end - start), quickBytes));
    check.length = qsizetype(quickBytes);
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
    return Error(
        QStringLiteral("The text holds the character U+%1 at byte %2, which XML does not allow.")
            .arg(QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')))
            .arg(qulonglong(at)));
}

// A bit per byte of bytes[at, at + 16) that is not a character below U+0080 that XML allows,
// or is '&': 0 for nearly every block of a list; the bytes marked are for checkedSequence to
// look at.
int doubtfulBytes(const unsigned char* bytes, size_t at) {
#if defined(__SSE2__)
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i control =
        _mm_cmpeq_epi8(_mm_subs_epu8(c, _mm_set1_epi8(0x1F)), _mm_setzero_si128());
    const __m128i whitespace = _mm_or_si128(
        _mm_cmpeq_epi8(c, _mm_set1_epi8(0x9)),
        _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8(0xA)), _mm_cmpeq_epi8(c, _mm_set1_epi8(0xD))));
    const __m128i ampersand = _mm_cmpeq_epi8(c, _mm_set1_epi8('&'));
    // The sign bit marks bytes from 0x80 on.
    return _mm_movemask_epi8(
        _mm_or_si128(_mm_or_si128(_mm_andnot_si128(whitespace, control), c), ampersand));
#else
    (void)bytes;
    (void)at;
    return 1;
#endif
}

// The length of the UTF-8 sequence at bytes[at], noting a doubtful reference in `check`; 0,
// with the fault in `check`, when it is not well-formed UTF-8 or its character is one XML does
// not allow, or U+FFFD.
size_t checkedSequence(const unsigned char* bytes, size_t size, size_t at, RangeCheck& check) {
    const auto refuse = [&](const Error& refusal) -> size_t {
        check.refuse(at, refusal);
        return 0;
    };
    const unsigned char lead = bytes[at];
    if (lead < 0x80) {
        if (lead == '&' &&
            isDoubtfulReference(Text<char>(reinterpret_cast<const char*>(bytes), size), at))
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

// Whether bytes[at] begins a well-formed three-byte sequence of U+1000 to U+CFFF (the CJK
// ideographs among them), which needs no further look: no overlong form, surrogate or
// noncharacter is among them.
bool isPlainThreeBytes(const unsigned char* bytes, size_t size, size_t at) {
    return bytes[at] >= 0xE1 && bytes[at] <= 0xEC && size - at >= 3 &&
           (bytes[at + 1] & 0xC0) == 0x80 && (bytes[at + 2] & 0xC0) == 0x80;
}

// Whether the block bytes[at, at + 16), which begins a sequence and whose doubtful bytes
// (doubtfulBytes) are `doubtful`, holds nothing but characters that need no further look:
// ASCII that XML allows other than '&', and plain three-byte characters (isPlainThreeBytes),
// the last of which may reach past the block. Then `next` is where the sequence after the
// block's last begins. Chinese text takes 16 bytes at once so, instead of a look per character.
bool isPlainBlock(const unsigned char* bytes, size_t size, size_t at, unsigned doubtful,
                  size_t& next) {
#if defined(__SSE2__)
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    // Compared as signed bytes: 0x80 to 0xBF are -128 to -65, 0xE1 to 0xEC are -31 to -20.
    const unsigned continuations =
        unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(c, _mm_set1_epi8(char(0xC0)))));
    const unsigned leads =
        unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8(char(0xE0))),
                                                 _mm_cmplt_epi8(c, _mm_set1_epi8(char(0xED))))));
    if ((doubtful & ~(leads | continuations)) != 0 ||
        continuations != ((leads << 1 | leads << 2) & 0xFFFF))
        return false;
    // A lead among the last two bytes has its continuations, or one of them, after the block.
    const size_t beyond = leads & 0x8000 ? 2 : leads & 0x4000 ? 1 : 0;
    if (size - at < 16 + beyond)
        return false;
    for (size_t i = 0; i < beyond; ++i) {
        if ((bytes[at + 16 + i] & 0xC0) != 0x80)
            return false;
    }
    next = at + 16 + beyond;
    return true;
#else
    (void)bytes;
    (void)size;
    (void)at;
    (void)doubtful;
    (void)next;
    return false;
#endif
}

// The check of the sequences that begin in bytes[start, end); the last may reach past `end`.
// The quick pass (PlainText.h) takes what it can, sequence by sequence does the rest.
RangeCheck checkedByteRange(const unsigned char* bytes, size_t size, size_t start, size_t end) {
    RangeCheck check;
    size_t at = start + plainUtf8Length(bytes + start, end - start);
    while (at < end && end - at >= 16) {
        const size_t block = at;
        unsigned doubtful = unsigned(doubtfulBytes(bytes, block));
        at = block + 16;
        if (doubtful != 0 && isPlainBlock(bytes, size, block, doubtful, at))
            continue;
        // Each doubtful byte not taken by the sequence before it begins one; the last may
        // reach past the block, and past the range.
        while (doubtful != 0) {
            const size_t lead = block + size_t(std::countr_zero(doubtful));
            const size_t length = isPlainThreeBytes(bytes, size, lead)
                                      ? 3
                                      : checkedSequence(bytes, size, lead, check);
            if (length == 0)
                return check;
            const size_t next = lead + length;
            if (next >= block + 16) {
                at = next;
                break;
            }
            doubtful &= ~0u << (next - block);
        }
    }
    while (at < end) {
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
    refuseFirstFault(utf8, checks);
}

namespace {

// Converts xml[from, to), measured at `length` UTF-8 bytes, to `out`.
void convertRange(QStringView xml, qsizetype from, qsizetype to, char* out, qsizetype length) {
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    const char* end = encoder.appendToBuffer(out, xml.sliced(from, to - from));
    if (end != out + length)
        throw std::logic_error("checkedUtf8: a range converted to another length than it was "
                               "measured at");
}

// checkedUtf8 on the calling thread alone: each range is converted right after its check,
// while its characters are still in the cache, instead of in a second pass over the whole text
// (a long text is far larger than the cache). The bytes grow as they come, room made for the
// whole text at the first range's bytes per character.
QByteArray checkedUtf8Alone(const QString& xml, const std::vector<qsizetype>& bounds) {
    const char16_t* text = reinterpret_cast<const char16_t*>(xml.utf16());
    const qsizetype size = xml.size();
    std::vector<RangeCheck> checks;
    QByteArray utf8;
    qsizetype written = 0;
    for (size_t range = 0; range + 1 < bounds.size(); ++range) {
        const qsizetype from = bounds[range];
        const qsizetype to = bounds[range + 1];
        checks.push_back(checkedRange(text, size, from, to));
        const qsizetype length = checks.back().length;
        if (checks.back().fault)
            break;
        if (range == 0 && to < size)
            utf8.reserve(qsizetype(double(length) / double(to) * double(size) * 17 / 16));
        utf8.resize(written + length);
        convertRange(xml, from, to, utf8.data() + written, length);
        written += length;
    }
    refuseFirstFault(Text<char16_t>(text, size_t(size)), checks);
    return utf8;
}

} // namespace

QByteArray checkedUtf8(const QString& xml) {
    const char16_t* text = reinterpret_cast<const char16_t*>(xml.utf16());
    const qsizetype size = xml.size();
    const std::vector<qsizetype> bounds = rangeBounds(text, size);
    if (rangeThreadsAtMost() == 1)
        return checkedUtf8Alone(xml, bounds);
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
    refuseFirstFault(Text<char16_t>(text, size_t(size)), checks);
    std::vector<qsizetype> offsets(bounds.size(), 0); // UTF-8 bytes before each range
    for (size_t range = 0; range < checks.size(); ++range)
        offsets[range + 1] = offsets[range] + checks[range].length;

    QByteArray utf8(offsets.back(), Qt::Uninitialized);
    char* out = utf8.data();
    forEachRange(ranges, [&]() -> RangeWork {
        return [&](int range) {
            convertRange(xml, bounds[size_t(range)], bounds[size_t(range) + 1],
                         out + offsets[size_t(range)], checks[size_t(range)].length);
        };
    });
    return utf8;
}

} // namespace ado::detail
