#include "HostSettingsBlock.h"

#include <QString>
#include <cstdint>

namespace qzhost {

namespace {
constexpr std::size_t kRowColorOffset = 256;
constexpr std::size_t kAltRowColorOffset = 260;
constexpr std::size_t kSelectedRowColorOffset = 268;
constexpr std::size_t kUnreviewedFontColorOffset = 308;
} // namespace

GridColours DefaultGridColours() {
    return {vcl::clWindow, static_cast<vcl::TColor>(0x00F7F3F0),
            static_cast<vcl::TColor>(0x00F0D8C0), vcl::clRed};
}

HostSettingsBlock::HostSettingsBlock(int handle) {
    m_memory.open(QStringLiteral("GlobalMemoryVariantOf%1").arg(handle), kSize);
}

HostSettingsBlock::~HostSettingsBlock() {
    m_memory.removeName();
}

void HostSettingsBlock::WriteGridColours(const GridColours& colours) {
    writeColour(kRowColorOffset, colours.rowColor);
    writeColour(kAltRowColorOffset, colours.altRowColor);
    writeColour(kSelectedRowColorOffset, colours.selectedRowColor);
    writeColour(kUnreviewedFontColorOffset, colours.unreviewedFontColor);
}

void HostSettingsBlock::writeColour(std::size_t offset, vcl::TColor colour) {
    // The block stores colours little-endian, whatever this machine's order is.
    auto* bytes = static_cast<std::uint8_t*>(m_memory.data());
    const auto value = static_cast<std::uint32_t>(colour);
    for (std::size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace qzhost
