// The host's shared settings block: the grid colours from the host's ini file, written where
// the modules read them, little-endian; the name goes away with the host.

#include "HostSettingsBlock.h"
#include "QtPrinters.h"
#include "sys/NamedSharedMemory.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Builds the number from single bytes, lowest first, so the result shows the stored byte order
// whatever the machine's own: 04 03 02 01 reads as 0x01020304. Each byte is widened to unsigned
// before its shift, as a byte of 0x80 or more moved up by 24 would not fit a signed int. There is
// no bounds check; offset + 3 must lie inside the block.
std::uint32_t colourAt(const vcl::NamedSharedMemory& block, std::size_t offset) {
    const auto* bytes = static_cast<const std::uint8_t*>(block.data());
    return std::uint32_t(bytes[offset]) | std::uint32_t(bytes[offset + 1]) << 8 |
           std::uint32_t(bytes[offset + 2]) << 16 | std::uint32_t(bytes[offset + 3]) << 24;
}

TEST(HostSettingsBlock, ColoursComeFromTheIniFileWithDefaultsForTheRest) {
    QTemporaryDir folder;
    const QString ini = folder.filePath(QStringLiteral("qzhost.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One value in each spelling: `$` hex, `0x` hex, decimal (16711680 = 255 * 65536 = 0x00FF0000)
    // and a word that is no number, which must fall back to the default.
    file.write("[GridColors]\nRowColor=$00FFFFFF\nAltRowColor=0x00EEEEEE\n"
               "SelectedRowColor=16711680\nUnreviewedFontColor=red\n");
    file.close();
    const qzhost::GridColours colours = qzhost::GridColoursFromIni(ini);
    EXPECT_EQ(colours.rowColor, 0x00FFFFFF);
    EXPECT_EQ(colours.altRowColor, 0x00EEEEEE);
    EXPECT_EQ(colours.selectedRowColor, 0x00FF0000);
    EXPECT_EQ(colours.unreviewedFontColor, qzhost::DefaultGridColours().unreviewedFontColor);
    EXPECT_EQ(qzhost::GridColoursFromIni(folder.filePath(QStringLiteral("none.ini"))).rowColor,
              qzhost::DefaultGridColours().rowColor);
}

TEST(HostSettingsBlock, WritesTheColoursWhereModulesReadThemAndRemovesTheNameAtTheEnd) {
    const int handle = static_cast<int>(getpid());
    const QString name = QStringLiteral("GlobalMemoryVariantOf%1").arg(handle);
    // Declared outside the inner scope so that its mapping outlives the block that created the
    // name.
    vcl::NamedSharedMemory reader;
    {
        qzhost::HostSettingsBlock block(handle);
        block.WriteGridColours({0x01020304, 0x05060708, 0x090A0B0C, 0x000000FF});
        // Opened after the block exists, so the reader must attach to it rather than create it.
        reader.open(name, qzhost::HostSettingsBlock::kSize);
        EXPECT_FALSE(reader.created());
        EXPECT_EQ(colourAt(reader, 256), 0x01020304u);
        EXPECT_EQ(colourAt(reader, 260), 0x05060708u);
        EXPECT_EQ(colourAt(reader, 268), 0x090A0B0Cu);
        EXPECT_EQ(colourAt(reader, 308), 0x000000FFu);
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/dev/shm/") + name));
    // A module that still maps the block keeps its bytes.
    EXPECT_EQ(colourAt(reader, 308), 0x000000FFu);
}

} // namespace
