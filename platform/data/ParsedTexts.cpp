/*
 * Copies a name into zero-filled whole words.
 */
#include "data/ParsedTexts.h"

#include <cstring>

namespace ado::detail {

// Size 7 pads to 8, but 8 to 16, keeping a terminating zero.
KnownName::KnownName(std::string_view name)
    : m_padded(name.size() / 8 * 8 + 8, '\0'), m_size(name.size()) {
    std::memcpy(m_padded.data(), name.data(), name.size());
}

} // namespace ado::detail
