#include "data/PlainText.h"

#include <QtGlobal>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ado::detail {

namespace {

#if defined(__x86_64__)

// The faults a pair of bytes (the byte before, this one) can show, a bit each. Each of three
// tables says, for one nibble (the high and the low one of the byte before, the high one of
// this byte), which faults that nibble is part of; the pair shows a fault when all three agree
// (Keiser and Lemire, "Validating UTF-8 in less than one instruction per byte", 2021).
constexpr uint8_t tooShort = 1 << 0;         // a lead byte, then no continuation byte
constexpr uint8_t tooLong = 1 << 1;          // an ASCII byte, then a continuation byte
constexpr uint8_t overlong3 = 1 << 2;        // E0, then 80-9F
constexpr uint8_t tooLarge = 1 << 3;         // F4 to FF, then 90-BF
constexpr uint8_t surrogate = 1 << 4;        // ED, then A0-BF
constexpr uint8_t overlong2 = 1 << 5;        // C0 or C1, then a continuation byte
constexpr uint8_t tooLarge1000 = 1 << 6;     // F5 to FF, then 80-8F
constexpr uint8_t overlong4 = 1 << 6;        // F0, then 80-8F
constexpr uint8_t twoContinuations = 1 << 7; // right only as a sequence's third or fourth byte
constexpr uint8_t anyAfterLow = tooShort | tooLong | twoContinuations; // no low nibble decides

#define QZ_AVX2 [[gnu::target("avx2")]]

QZ_AVX2 __m256i table(const uint8_t (&entries)[16]) {
    const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entries));
    return _mm256_broadcastsi128_si256(half);
}

// The faults each nibble of a byte pair is part of, as the tables above say.
struct PairFaults {
    __m256i byHighBefore, byLowBefore, byHigh;

    QZ_AVX2 PairFaults() {
        constexpr uint8_t leadFaults = tooShort;
        static constexpr uint8_t highBefore[16] = {tooLong,
                                                   tooLong,
                                                   tooLong,
                                                   tooLong,
                                                   tooLong,
                                                   tooLong,
                                                   tooLong,
                                                   tooLong,
                                                   twoContinuations,
                                                   twoContinuations,
                                                   twoContinuations,
                                                   twoContinuations,
                                                   leadFaults | overlong2,
                                                   leadFaults,
                                                   leadFaults | overlong3 | surrogate,
                                                   leadFaults | tooLarge | tooLarge1000 |
                                                       overlong4};
        constexpr uint8_t large = anyAfterLow | tooLarge | tooLarge1000;
        static constexpr uint8_t lowBefore[16] = {anyAfterLow | overlong3 | overlong2 | overlong4,
                                                  anyAfterLow | overlong2,
                                                  anyAfterLow,
                                                  anyAfterLow,
                                                  anyAfterLow | tooLarge,
                                                  large,
                                                  large,
                                                  large,
                                                  large,
                                                  large,
                                                  large,
                                                  large,
                                                  large,
                                                  large | surrogate,
                                                  large,
                                                  large};
        constexpr uint8_t continuation = tooLong | overlong2 | twoContinuations;
        static constexpr uint8_t high[16] = {tooShort,
                                             tooShort,
                                             tooShort,
                                             tooShort,
                                             tooShort,
                                             tooShort,
                                             tooShort,
                                             tooShort,
                                             continuation | overlong3 | tooLarge1000 | overlong4,
                                             continuation | overlong3 | tooLarge,
                                             continuation | surrogate | tooLarge,
                                             continuation | surrogate | tooLarge,
                                             tooShort,
                                             tooShort,
                                             tooShort,
                                             tooShort};
        byHighBefore = table(highBefore);
        byLowBefore = table(lowBefore);
        byHigh = table(high);
    }
};

// The 32 bytes that end `count` bytes before `bytes`, the last of `before` among them.
template <int count> QZ_AVX2 __m256i shiftedIn(__m256i bytes, __m256i before) {
    const __m256i straddling = _mm256_permute2x128_si256(before, bytes, 0x21);
    return _mm256_alignr_epi8(bytes, straddling, 16 - count);
}

QZ_AVX2 __m256i highNibbles(__m256i bytes) {
    return _mm256_and_si256(_mm256_srli_epi16(bytes, 4), _mm256_set1_epi8(0x0F));
}

QZ_AVX2 __m256i atMost(__m256i bytes, uint8_t limit) {
    return _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, _mm256_set1_epi8(char(limit))), bytes);
}

QZ_AVX2 __m256i atLeast(__m256i bytes, uint8_t limit) {
    return _mm256_cmpeq_epi8(_mm256_max_epu8(bytes, _mm256_set1_epi8(char(limit))), bytes);
}

QZ_AVX2 __m256i equal(__m256i bytes, uint8_t value) {
    return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(char(value)));
}

// Bytes that no document holds as they stand, whatever surrounds them: control characters
// other than tab, line feed and carriage return; and '&', which is for the closer check.
QZ_AVX2 __m256i refusedAsTheyStand(__m256i bytes) {
    const __m256i allowedControl = _mm256_or_si256(
        equal(bytes, '\t'), _mm256_or_si256(equal(bytes, '\n'), equal(bytes, '\r')));
    const __m256i control = _mm256_andnot_si256(allowedControl, atMost(bytes, 0x1F));
    return _mm256_or_si256(control, equal(bytes, '&'));
}

// Checks blocks of 32 bytes in turn, each against the last three bytes of the one before.
class BlockChecker {
public:
    QZ_AVX2 BlockChecker() : m_before(_mm256_setzero_si256()), m_cutShort(_mm256_setzero_si256()) {}

    /// Whether `bytes`, following the blocks checked before, holds no fault.
    QZ_AVX2 bool isPlain(__m256i bytes) {
        __m256i faults = refusedAsTheyStand(bytes);
        if (_mm256_movemask_epi8(bytes) == 0) {
            faults = _mm256_or_si256(faults, m_cutShort); // a sequence left open before
        } else {
            faults = _mm256_or_si256(faults, sequenceFaults(bytes));
            m_cutShort = leftOpen(bytes);
        }
        m_before = bytes;
        return _mm256_testz_si256(faults, faults) != 0;
    }

private:
    QZ_AVX2 __m256i sequenceFaults(__m256i bytes) const {
        const __m256i before1 = shiftedIn<1>(bytes, m_before);
        const __m256i before2 = shiftedIn<2>(bytes, m_before);
        const __m256i before3 = shiftedIn<3>(bytes, m_before);
        const __m256i pairFaults = _mm256_and_si256(
            _mm256_and_si256(
                _mm256_shuffle_epi8(m_tables.byHighBefore, highNibbles(before1)),
                _mm256_shuffle_epi8(m_tables.byLowBefore,
                                    _mm256_and_si256(before1, _mm256_set1_epi8(0x0F)))),
            _mm256_shuffle_epi8(m_tables.byHigh, highNibbles(bytes)));
        // The third byte of a sequence of three or four, and the fourth of four, must be
        // continuation bytes: that is where two continuation bytes in a row are right.
        const __m256i third = _mm256_subs_epu8(before2, _mm256_set1_epi8(char(0xE0 - 0x80)));
        const __m256i fourth = _mm256_subs_epu8(before3, _mm256_set1_epi8(char(0xF0 - 0x80)));
        const __m256i mustContinue =
            _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(0x80)));
        // EF BF BD to EF BF BF: U+FFFD, the mark of bytes decoded before that were not UTF-8,
        // and the noncharacters U+FFFE and U+FFFF.
        const __m256i lastOfBmp = _mm256_and_si256(
            _mm256_and_si256(equal(before2, 0xEF), equal(before1, 0xBF)), atLeast(bytes, 0xBD));
        return _mm256_or_si256(_mm256_xor_si256(mustContinue, pairFaults), lastOfBmp);
    }

    // Nonzero when the block's last bytes begin a sequence that goes on past it.
    QZ_AVX2 static __m256i leftOpen(__m256i bytes) {
        const __m256i lastLeads = _mm256_setr_epi8(
            char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF),
            char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF),
            char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF),
            char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF),
            char(0xFF), char(0xF0 - 1), char(0xE0 - 1), char(0xC0 - 1));
        return _mm256_subs_epu8(bytes, lastLeads);
    }

    PairFaults m_tables;
    __m256i m_before;
    __m256i m_cutShort;
};

// Where the closer check begins when the block at `block` shows a fault: at the first sequence
// that begins within four bytes before it. Every sequence that begins earlier ends before the
// block, and the checks of its bytes found no fault.
size_t closerCheckFrom(const unsigned char* bytes, size_t block) {
    size_t from = block >= 4 ? block - 4 : 0;
    while (from < block && (bytes[from] & 0xC0) == 0x80)
        ++from;
    return from;
}

// The length plainUtf8Length answers; with `to`, a copy of the bytes goes there on the way.
template <bool copying>
QZ_AVX2 size_t plainLengthAvx2(unsigned char* to, const unsigned char* bytes, size_t size) {
    BlockChecker checker;
    size_t block = 0;
    for (; size - block >= 32; block += 32) {
        const __m256i blockBytes =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + block));
        if constexpr (copying)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + block), blockBytes);
        if (!checker.isPlain(blockBytes)) {
            if constexpr (copying)
                std::memcpy(to + block, bytes + block, size - block);
            return closerCheckFrom(bytes, block);
        }
    }
    // The last bytes, followed by blanks: a sequence cut short by the end meets a blank, which
    // no continuation byte is.
    unsigned char last[32];
    std::memset(last, ' ', sizeof last);
    if (size > block) {
        std::memcpy(last, bytes + block, size - block);
        if constexpr (copying)
            std::memcpy(to + block, bytes + block, size - block);
    }
    if (!checker.isPlain(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(last))))
        return closerCheckFrom(bytes, block);
    return size;
}

// What plainUtf16Length answers, 64 characters at a time.
QZ_AVX2 size_t plainUtf16LengthAvx2(const char16_t* text, size_t count, size_t& utf8Bytes) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i shorterByLane = zero; // minus the bytes fewer than three per character, by lane
    size_t block = 0;
    for (; count - block >= 64; block += 64) {
        __m256i doubtful = zero;
        __m256i shorter = zero; // -1 per character below U+0080 and per one below U+0800
        for (size_t i = block; i < block + 64; i += 16) {
            const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i));
            const __m256i control =
                _mm256_cmpeq_epi16(_mm256_subs_epu16(c, _mm256_set1_epi16(0x1F)), zero);
            const __m256i whitespace =
                _mm256_or_si256(_mm256_cmpeq_epi16(c, _mm256_set1_epi16(0x9)),
                                _mm256_or_si256(_mm256_cmpeq_epi16(c, _mm256_set1_epi16(0xA)),
                                                _mm256_cmpeq_epi16(c, _mm256_set1_epi16(0xD))));
            const __m256i fromD800 = _mm256_subs_epu16(c, _mm256_set1_epi16(short(0xD7FF)));
            const __m256i ampersand = _mm256_cmpeq_epi16(c, _mm256_set1_epi16('&'));
            doubtful = _mm256_or_si256(
                doubtful,
                _mm256_or_si256(_mm256_or_si256(_mm256_andnot_si256(whitespace, control), fromD800),
                                ampersand));
            shorter = _mm256_add_epi16(
                shorter, _mm256_cmpeq_epi16(_mm256_subs_epu16(c, _mm256_set1_epi16(0x7F)), zero));
            shorter = _mm256_add_epi16(
                shorter, _mm256_cmpeq_epi16(_mm256_subs_epu16(c, _mm256_set1_epi16(0x7FF)), zero));
        }
        if (!_mm256_testz_si256(doubtful, doubtful))
            break;
        shorterByLane =
            _mm256_add_epi32(shorterByLane, _mm256_madd_epi16(shorter, _mm256_set1_epi16(1)));
    }
    __m128i sums = _mm_add_epi32(_mm256_castsi256_si128(shorterByLane),
                                 _mm256_extracti128_si256(shorterByLane, 1));
    sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(1, 0, 3, 2)));
    sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(2, 3, 0, 1)));
    utf8Bytes = 3 * block + size_t(qint64(_mm_cvtsi128_si32(sums)));
    return block;
}

#undef QZ_AVX2

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#endif

// Whether the quick pass is on: unless QZ_XML_QUICK_CHECK is 0.
bool quickPassOn() {
    bool set = false;
    const int value = qEnvironmentVariableIntValue("QZ_XML_QUICK_CHECK", &set);
    return !set || value != 0;
}

} // namespace

size_t plainUtf8Length(const unsigned char* bytes, size_t size) {
#if defined(__x86_64__)
    if (hasAvx2() && quickPassOn())
        return plainLengthAvx2<false>(nullptr, bytes, size);
#else
    (void)bytes;
    (void)size;
#endif
    return 0;
}

size_t plainUtf16Length(const char16_t* text, size_t count, size_t& utf8Bytes) {
    utf8Bytes = 0;
#if defined(__x86_64__)
    if (hasAvx2() && quickPassOn())
        return plainUtf16LengthAvx2(text, count, utf8Bytes);
#else
    (void)text;
    (void)count;
#endif
    return 0;
}

size_t plainUtf8Copy(char* to, const char* bytes, size_t size) {
#if defined(__x86_64__)
    if (hasAvx2() && quickPassOn())
        return plainLengthAvx2<true>(reinterpret_cast<unsigned char*>(to),
                                     reinterpret_cast<const unsigned char*>(bytes), size);
#endif
    if (size > 0)
        std::memcpy(to, bytes, size);
    return 0;
}

} // namespace ado::detail
