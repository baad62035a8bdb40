/*
 * Reads grid colours from the ini file and writes them at fixed offsets into a named shared memory
 * block that modules map. Values start from the defaults and are replaced only by keys that parse.
 * The block is created by the constructor, so writing needs no further setup, and its name is
 * removed on destruction.
 */
#include "HostSettingsBlock.h"

#include "sys/TIniFile.h"

#include <QString>
#include <cstdint>

namespace qzhost {

namespace {
// These offsets are a layout shared with the modules and cannot move on one side alone. Each
// colour takes four bytes; the last ends at 312, inside the 352 of kSize.
constexpr std::size_t kRowColorOffset = 256;
constexpr std::size_t kAltRowColorOffset = 260;
constexpr std::size_t kSelectedRowColorOffset = 268;
constexpr std::size_t kUnreviewedFontColorOffset = 308;
} // namespace

GridColours DefaultGridColours() {
    return {vcl::clWindow, static_cast<vcl::TColor>(0x00F7F3F0),
            static_cast<vcl::TColor>(0x00F0D8C0), vcl::clRed};
}

namespace {

void readColour(const vcl::TIniFile& ini, const char* key, vcl::TColor& colour) {
    QString text =
        ini.ReadString(QStringLiteral("GridColors"), QString::fromLatin1(key), {}).trimmed();
    // Without a prefix the number is decimal, even with leading zeros. "$00F7F3F0" loses its "$"
    // and is read in base 16 as 16249840.
    int base = 10;
    if (text.startsWith(u'$')) {
        text.remove(0, 1);
        base = 16;
    } else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        text.remove(0, 2);
        base = 16;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, base);
    // The range covers signed and unsigned spellings of 32 bits, so -1 and 4294967295 give the
    // same colour. Empty or malformed text leaves the caller's default in place.
    if (ok && value >= INT32_MIN && value <= UINT32_MAX)
        colour = static_cast<vcl::TColor>(static_cast<std::uint32_t>(value));
}

} // namespace

GridColours GridColoursFromIni(const QString& iniFile) {
    const vcl::TIniFile ini(iniFile);
    GridColours colours = DefaultGridColours();
    readColour(ini, "RowColor", colours.rowColor);
    readColour(ini, "AltRowColor", colours.altRowColor);
    readColour(ini, "SelectedRowColor", colours.selectedRowColor);
    readColour(ini, "UnreviewedFontColor", colours.unreviewedFontColor);
    return colours;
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
    // Lowest byte first: 0x00F7F3F0 is stored as F0 F3 F7 00.
    for (std::size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace qzhost
