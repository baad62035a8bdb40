#pragma once
// TextCodes: the codes of one text column's block while the XML reader fills it.
//
// List columns (names, operators, states) repeat a few texts over many rows. A text whose bytes
// were met recently has its QString made then: it is added once to each block it occurs in,
// and every further cell of the block gets its code (TextColumn), so that a cell costs neither
// a decoding, an allocation nor a reference count of its own. It keeps a copy of the bytes it
// compares against, so that the document they came from can go as soon as its rows are read.
// Private to the XML reader.

#include "data/TextColumn.h"
#include "data/WordLoads.h"
#include "sys/Utf8Text.h"

#include <QString>
#include <QtGlobal>
#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

namespace ado::detail {

/// Hashes the bytes of a text for TextCodes: eight bytes at a time, the last word overlapping
/// the one before, so that no byte loop stores what a word load then waits for.
struct TextBytesHash {
    quint64 operator()(std::string_view bytes) const;
};

template <typename Hash = TextBytesHash> class TextCodesWith {
public:
    /// Codes answered from now on name texts of `block`, until the next block starts.
    void startBlock(TextColumn& block) {
        m_block = &block;
        ++m_blockNumber;
    }
    /// The code in the block of the text of the UTF-8 `bytes`.
    quint32 code(std::string_view bytes);

private:
    // Longer texts are rarely list values; comparing them would cost more than it saves.
    static constexpr size_t maximumKeptBytes = 64;
    static constexpr size_t firstSlots = 64;
    static constexpr size_t maximumSlots = 4096;

    struct Slot {
        QString text;
        quint32 blockNumber = 0; // of the block that holds the text at codeInBlock
        quint32 codeInBlock = 0;
        quint8 size = 0;
        bool used = false;
        char kept[maximumKeptBytes]; // the text's bytes, size of them
        std::string_view bytes() const { return {kept, size}; }
    };

    quint32 grownWith(std::string_view bytes);
    quint32 codeOf(Slot& slot);
    size_t slotOf(std::string_view bytes) const { return size_t(Hash()(bytes) >> m_shift); }
    static bool sameBytes(std::string_view a, std::string_view b);

    // A direct-mapped table by the hash of the bytes. A slot's text is only ever handed back
    // after comparing the bytes themselves, so texts that share a slot (or a hash) just
    // displace each other. The table starts small, so that a column of a few texts stays in
    // the fastest cache, and doubles while texts keep displacing each other.
    std::vector<Slot> m_slots = std::vector<Slot>(firstSlots);
    int m_shift = 64 - std::countr_zero(firstSlots);
    size_t m_displaced = 0; // texts displaced from their slot since the table last grew
    TextColumn* m_block = nullptr;
    quint32 m_blockNumber = 0; // slots of no block have 0
};

using TextCodes = TextCodesWith<>;

// ---- Implementation ----

inline quint64 TextBytesHash::operator()(std::string_view bytes) const {
    using words::load32;
    using words::load64;
    constexpr quint64 factor = 0x9E3779B97F4A7C15ULL;
    const char* p = bytes.data();
    const size_t size = bytes.size();
    quint64 hash = quint64(size) * factor;
    auto mix = [&](quint64 word) {
        hash = (hash ^ word) * factor;
        hash ^= hash >> 29;
    };
    if (size >= 8) {
        for (size_t i = 0; i + 8 < size; i += 8)
            mix(load64(p + i));
        mix(load64(p + size - 8));
    } else if (size >= 4) {
        mix(load32(p) << 32 | load32(p + size - 4));
    } else if (size > 0) {
        mix(quint64(quint8(p[0])) << 16 | quint64(quint8(p[size / 2])) << 8 | quint8(p[size - 1]));
    }
    hash *= factor;
    return hash ^ (hash >> 32);
}

template <typename Hash> quint32 TextCodesWith<Hash>::code(std::string_view bytes) {
    if (bytes.empty())
        return 0;
    if (bytes.size() > maximumKeptBytes)
        return m_block->addText(vcl::textOfUtf8(bytes));
    Slot& slot = m_slots[slotOf(bytes)];
    if (slot.used && sameBytes(slot.bytes(), bytes))
        return codeOf(slot);
    if (slot.used && ++m_displaced > m_slots.size() / 2 && m_slots.size() < maximumSlots)
        return grownWith(bytes);
    slot.used = true;
    slot.size = quint8(bytes.size());
    std::memcpy(slot.kept, bytes.data(), bytes.size());
    slot.text = vcl::textOfUtf8(bytes);
    slot.blockNumber = 0;
    return codeOf(slot);
}

template <typename Hash> quint32 TextCodesWith<Hash>::codeOf(Slot& slot) {
    if (slot.blockNumber != m_blockNumber) {
        slot.blockNumber = m_blockNumber;
        slot.codeInBlock = m_block->addText(slot.text);
    }
    return slot.codeInBlock;
}

template <typename Hash> quint32 TextCodesWith<Hash>::grownWith(std::string_view bytes) {
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    --m_shift;
    m_displaced = 0;
    for (Slot& slot : old) {
        if (slot.used)
            m_slots[slotOf(slot.bytes())] = std::move(slot);
    }
    return code(bytes);
}

template <typename Hash>
bool TextCodesWith<Hash>::sameBytes(std::string_view a, std::string_view b) {
    using words::load32;
    using words::load64;
    const size_t size = a.size();
    if (size != b.size())
        return false;
    if (size < 4) {
        for (size_t i = 0; i < size; ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }
    if (size < 8)
        return load32(a.data()) == load32(b.data()) &&
               load32(a.data() + size - 4) == load32(b.data() + size - 4);
    for (size_t i = 0; i + 8 < size; i += 8) {
        if (load64(a.data() + i) != load64(b.data() + i))
            return false;
    }
    return load64(a.data() + size - 8) == load64(b.data() + size - 8);
}

} // namespace ado::detail
