#include "data/RowScanner.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ado::detail {

namespace {

// Byte classes, as pugixml's parser sees them for a document in UTF-8.
enum ByteClass : unsigned char {
    blank = 1,      // space, tab, line feed, carriage return
    nameStart = 2,  // may begin a name: letters, '_', ':' and every byte from 0x80 on
    nameByte = 4,   // may stand in a name: those, digits, '-' and '.'
    plainValue = 8, // stands for itself in a quoted value (neither quote, see below)
};

constexpr std::array<unsigned char, 256> byteClasses() {
    std::array<unsigned char, 256> classes{};
    for (int c : {' ', '\t', '\n', '\r'})
        classes[size_t(c)] |= blank;
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter || c == '_' || c == ':' || c >= 0x80)
            classes[size_t(c)] |= nameStart | nameByte;
        if ((c >= '0' && c <= '9') || c == '-' || c == '.')
            classes[size_t(c)] |= nameByte;
        // Quotes are looked at one by one (only the value's own quote ends it); '&' begins a
        // reference, tab, line feed and carriage return become blanks, '<' is not plain, nor
        // are control bytes, which XML does not allow.
        if (c >= 0x20 && c != '"' && c != '\'' && c != '&' && c != '<')
            classes[size_t(c)] |= plainValue;
    }
    return classes;
}

constexpr std::array<unsigned char, 256> classes = byteClasses();

bool is(char c, ByteClass byteClass) {
    return (classes[static_cast<unsigned char>(c)] & byteClass) != 0;
}

char* skipBlanks(char* at) {
    while (is(*at, blank))
        ++at;
    return at;
}

#if defined(__SSE2__)
__m128i bytesAt(const char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// A bit per byte of `c` that is no name byte.
unsigned notNameBytes(__m128i c) {
    // x <= limit, unsigned, for each byte.
    const auto atMost = [](__m128i x, char limit) {
        const __m128i bound = _mm_set1_epi8(limit);
        return _mm_cmpeq_epi8(_mm_max_epu8(x, bound), bound);
    };
    const __m128i letter =
        atMost(_mm_sub_epi8(_mm_or_si128(c, _mm_set1_epi8(0x20)), _mm_set1_epi8('a')), 25);
    const __m128i digitOrColon = atMost(_mm_sub_epi8(c, _mm_set1_epi8('0')), 10);
    const __m128i dashOrDot = atMost(_mm_sub_epi8(c, _mm_set1_epi8('-')), 1);
    const __m128i underscore = _mm_cmpeq_epi8(c, _mm_set1_epi8('_'));
    const __m128i name =
        _mm_or_si128(_mm_or_si128(letter, digitOrColon), _mm_or_si128(dashOrDot, underscore));
    // Bytes from 0x80 on (their sign bit) are name bytes too.
    return ~unsigned(_mm_movemask_epi8(name) | _mm_movemask_epi8(c)) & 0xFFFF;
}

// A bit per byte of `c` that a value's plain run stops at, its quotes aside: '&', '<' and
// every byte below 0x20 (the zero after the text among them).
unsigned valueStops(__m128i c) {
    const __m128i control =
        _mm_cmpeq_epi8(_mm_max_epu8(c, _mm_set1_epi8(0x1F)), _mm_set1_epi8(0x1F));
    const __m128i marks =
        _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8('&')), _mm_cmpeq_epi8(c, _mm_set1_epi8('<')));
    return unsigned(_mm_movemask_epi8(_mm_or_si128(control, marks)));
}

unsigned bytesEqual(__m128i c, char byte) {
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(c, _mm_set1_epi8(byte))));
}

// The bytes of a 32-byte window, a bit per byte for each kind; names are classified in its
// first 16 bytes only (the classification is the dearest of the kinds, and a name longer than
// 15 bytes is for the general scan).
struct Window {
    uint64_t equals = 0, singleQuotes = 0, doubleQuotes = 0, notName = 0, stops = 0;
    static constexpr int nameBytes = 16;

    explicit Window(const char* at) {
        for (int half = 0; half < 2; ++half) {
            const __m128i c = bytesAt(at + 16 * half);
            const int shift = 16 * half;
            equals |= uint64_t(bytesEqual(c, '=')) << shift;
            singleQuotes |= uint64_t(bytesEqual(c, '\'')) << shift;
            doubleQuotes |= uint64_t(bytesEqual(c, '"')) << shift;
            stops |= uint64_t(valueStops(c)) << shift;
        }
        notName = notNameBytes(bytesAt(at));
    }
};

// The attribute at `name` (a byte that may begin a name) when it is written as most are and
// fits in 32 bytes: name bytes, '=', a quoted value that needs no decoding. Its name and value
// are then zero-terminated, as the general scan leaves them, the value put into `value`, and
// the byte after its closing quote answered; null for any other attribute, which the general
// scan then reads. The bytes of the window are looked at all at once, so that finding the
// parts does not wait on loading the bytes of each in turn.
char* simpleAttribute(char* name, std::string_view& value) {
    const Window window(name);
    if (window.equals == 0)
        return nullptr;
    const int equals = std::countr_zero(window.equals);
    if (equals >= Window::nameBytes)
        return nullptr;
    const uint64_t before = (uint64_t(1) << equals) - 1;
    const int open = equals + 1;
    if ((window.notName & before) != 0)
        return nullptr;
    const uint64_t openBit = uint64_t(1) << open;
    const uint64_t quotes = (window.singleQuotes & openBit) != 0   ? window.singleQuotes
                            : (window.doubleQuotes & openBit) != 0 ? window.doubleQuotes
                                                                   : 0;
    const uint64_t after = quotes & ~(openBit | (openBit - 1));
    if (after == 0)
        return nullptr;
    const int close = std::countr_zero(after);
    const uint64_t inside = (uint64_t(1) << close) - 1 - (openBit | (openBit - 1));
    if ((window.stops & inside) != 0)
        return nullptr;
    name[equals] = 0;
    name[close] = 0;
    value = std::string_view(name + open + 1, size_t(close - open - 1));
    return name + close + 1;
}

// A bit per byte of the 16 at `at` that ends a run of name bytes.
unsigned notNameBytes(const char* at) {
    return notNameBytes(bytesAt(at));
}

// A bit per byte of the 16 at `at` that a value quoted by `quote` stops at.
unsigned valueStops(const char* at, char quote) {
    const __m128i c = bytesAt(at);
    return valueStops(c) | bytesEqual(c, quote);
}
#endif

// Past the name bytes from `at` on.
char* skipNameBytes(char* at) {
#if defined(__SSE2__)
    for (;; at += 16) {
        if (const unsigned stops = notNameBytes(at))
            return at + std::countr_zero(stops);
    }
#else
    while (is(*at, nameByte))
        ++at;
    return at;
#endif
}

// Past the bytes from `at` on that stand for themselves in a value quoted by `quote` (the
// other quote among them).
char* skipPlainValue(char* at, char quote) {
#if defined(__SSE2__)
    for (;; at += 16) {
        if (const unsigned stops = valueStops(at, quote))
            return at + std::countr_zero(stops);
    }
#else
    while (is(*at, plainValue) || (*at != quote && (*at == '"' || *at == '\'')))
        ++at;
    return at;
#endif
}

bool isXmlCharacter(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Writes `c` as UTF-8 at `out`; answers the end of what it wrote.
char* writeUtf8(char* out, char32_t c) {
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    } else {
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

int digitValue(char c, bool hex) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The character reference at `at` ("&#" seen): its character and the byte after its ';'; a
// null end for one that is not well-formed or names a character XML does not allow. Only a
// lower-case 'x' makes a reference hexadecimal, as in pugixml.
std::pair<char32_t, char*> characterReference(char* at) {
    char* digits = at + 2;
    const bool hex = *digits == 'x';
    if (hex)
        ++digits;
    char32_t value = 0;
    char* end = digits;
    for (int digit; (digit = digitValue(*end, hex)) >= 0; ++end) {
        value = value * (hex ? 16 : 10) + char32_t(digit);
        if (value > 0x10FFFF)
            return {0, nullptr};
    }
    if (end == digits || *end != ';' || !isXmlCharacter(value))
        return {0, nullptr};
    return {value, end + 1};
}

// The entity at `at` ('&' seen, no '#' after it): its character and the byte after its ';';
// a null end for any but XML's five.
std::pair<char, char*> predefinedEntity(char* at) {
    static constexpr std::pair<std::string_view, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& [written, character] : entities) {
        if (std::strncmp(at, written.data(), written.size()) == 0)
            return {character, at + written.size()};
    }
    return {0, nullptr};
}

// Scans the quoted value at `at` (its quote) in place into `value`: references decoded, raw
// tabs, line feeds, carriage returns and CR LF pairs made one blank each, a zero after it.
// Answers the byte after its closing quote; null when it is not plain.
char* scannedValue(char* at, std::string_view& value) {
    const char quote = *at;
    if (quote != '"' && quote != '\'')
        return nullptr;
    char* const start = ++at;
    char* out = start; // where the value's next byte goes: behind `at` once a reference is decoded
    while (true) {
        char* const run = at;
        at = skipPlainValue(at, quote);
        if (out != run)
            std::memmove(out, run, size_t(at - run));
        out += at - run;
        const char c = *at;
        if (c == quote) {
            *out = 0;
            value = std::string_view(start, size_t(out - start));
            return at + 1;
        }
        if (c == '"' || c == '\'') {
            *out++ = c;
            ++at;
        } else if (c == '\t' || c == '\n') {
            *out++ = ' ';
            ++at;
        } else if (c == '\r') {
            *out++ = ' ';
            at += at[1] == '\n' ? 2 : 1;
        } else if (c == '&' && at[1] == '#') {
            const auto [character, end] = characterReference(at);
            if (!end)
                return nullptr;
            out = writeUtf8(out, character); // never longer than the reference
            at = end;
        } else if (c == '&') {
            const auto [character, end] = predefinedEntity(at);
            if (!end)
                return nullptr;
            *out++ = character;
            at = end;
        } else {
            return nullptr; // '<', a control byte, or the end of the text
        }
    }
}

} // namespace

RowScanner::RowScanner(char* text, size_t size, RowNameTest isRowName)
    : m_begin(text), m_at(text), m_end(text + size), m_isRowName(std::move(isRowName)) {}

bool RowScanner::isRowName(std::string_view name) {
    if (!m_rowName.empty() && name == m_rowName)
        return true;
    if (!m_isRowName(name))
        return false;
    m_rowName = name;
    return true;
}

RowScanner::Step RowScanner::next(std::vector<ScannedAttribute>& attributes) {
    attributes.clear();
    char* at = m_at;
    if (*at != '<') {
        at = skipBlanks(at);
        if (*at != '<')
            return *at == 0 && at == m_end ? Step::End : Step::NotPlain;
    }
    char* const name = ++at;
    if (!is(*name, nameStart))
        return Step::NotPlain;
    at = skipNameBytes(name + 1);
    if (!isRowName(std::string_view(name, size_t(at - name))))
        return Step::NotPlain;
    // Attributes, each after at least one blank, up to "/>". Most separators are one byte (a
    // blank, '='): each is tried as such before blanks are skipped.
    while (true) {
        if (*at == '/') {
            if (at[1] != '>')
                return Step::NotPlain;
            m_at = at + 2;
            return Step::Row;
        }
        if (!is(*at, blank))
            return Step::NotPlain;
        if (is(*++at, blank))
            at = skipBlanks(at);
        if (*at == '/')
            continue;
        if (!is(*at, nameStart))
            return Step::NotPlain;
        // The attribute is found straight into its place: a copy of a name and value just
        // stored would wait for the stores.
        ScannedAttribute& attribute = attributes.emplace_back();
        attribute.name = at;
#if defined(__SSE2__)
        if (char* const next = simpleAttribute(at, attribute.value)) {
            at = next;
            continue;
        }
#endif
        at = skipNameBytes(at + 1);
        char* const nameEnd = at;
        if (*at != '=') {
            at = skipBlanks(at);
            if (*at != '=')
                return Step::NotPlain;
        }
        *nameEnd = 0;
        if (is(*++at, blank))
            at = skipBlanks(at);
        at = scannedValue(at, attribute.value);
        if (!at)
            return Step::NotPlain;
    }
}

} // namespace ado::detail
