#pragma once
// Loads of two, four and eight bytes from any address, for the code that reads texts a word at
// a time (memcpy: unaligned loads are allowed and compile to one instruction).

#include <QtGlobal>
#include <cstring>

namespace ado::detail::words {

inline quint64 load64(const char* p) {
    quint64 word;
    std::memcpy(&word, p, 8);
    return word;
}

inline quint64 load32(const char* p) {
    quint32 word;
    std::memcpy(&word, p, 4);
    return word;
}

/// A word with the high bit set in each byte of `word` that is 0 (and in no other byte below
/// the first such byte, which is all its users look at).
constexpr quint64 zeroBytes(quint64 word) {
    return (word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL;
}

} // namespace ado::detail::words
