#pragma once
// ParsedTexts: the attribute names and values a parse leaves zero-terminated in its buffer,
// compared and measured eight bytes at a time where the words lie wholly in the buffer (byte
// by byte near its end, and throughout when no buffer is known). A row's dozen names and values
// cost a loop of a few words each instead of a loop over every byte or a call of strlen.
// Private to the XML reader.

#include "data/WordLoads.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace ado::detail {

/// A name the texts are compared against: its bytes, its terminating zero and zeros up to a
/// whole number of words, so that it is read a word at a time too.
class KnownName {
public:
    explicit KnownName(std::string_view name);
    size_t size() const { return m_size; }
    const char* words() const { return m_padded.data(); }

private:
    std::string m_padded;
    size_t m_size;
};

class ParsedTexts {
public:
    /// No buffer known: every text is read byte by byte.
    ParsedTexts() = default;
    /// Texts that lie in buffer[0, size).
    ParsedTexts(const char* buffer, size_t size) : m_begin(buffer), m_end(buffer + size) {}

    /// The length of the zero-terminated `text`.
    size_t length(const char* text) const;
    /// Whether the zero-terminated `text` is `name`.
    bool isName(const char* text, const KnownName& name) const;

private:
    // Whether the eight bytes at p lie in the buffer. Compared as addresses: p may point outside
    // it (pugixml's shared empty text), where comparing pointers is not defined.
    bool holdsWordAt(const char* p) const {
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        const auto begin = reinterpret_cast<std::uintptr_t>(m_begin);
        const auto end = reinterpret_cast<std::uintptr_t>(m_end);
        return at >= begin && at <= end && end - at >= 8;
    }

    const char* m_begin = nullptr;
    const char* m_end = nullptr;
};

// ---- Implementation ----

// The words are read with their first byte lowest.
static_assert(std::endian::native == std::endian::little);

inline size_t ParsedTexts::length(const char* text) const {
    const char* p = text;
    while (holdsWordAt(p)) {
        if (const quint64 zeros = words::zeroBytes(words::load64(p)))
            return size_t(p - text) + size_t(std::countr_zero(zeros) / 8);
        p += 8;
    }
    return size_t(p - text) + std::strlen(p);
}

inline bool ParsedTexts::isName(const char* text, const KnownName& name) const {
    // The name's bytes and its zero, compared a word at a time: a text that is longer differs
    // where the name has its zero, one that is shorter where the text has its own.
    const size_t compared = name.size() + 1;
    size_t at = 0;
    for (; at < compared && holdsWordAt(text + at); at += 8) {
        const quint64 differing = words::load64(text + at) ^ words::load64(name.words() + at);
        const size_t left = compared - at;
        const quint64 inName = left >= 8 ? ~quint64(0) : (quint64(1) << (8 * left)) - 1;
        if ((differing & inName) != 0)
            return false;
    }
    for (; at < compared; ++at) {
        if (text[at] != name.words()[at])
            return false; // also where the text ends first: its zero differs
    }
    return true;
}

} // namespace ado::detail
