#pragma once
// HostSettingsBlock: the host's side of the shared settings block that every module of this
// process maps under "GlobalMemoryVariantOf<host handle>". The host creates it before any
// module loads, writes the grid colours into it and removes its name when it ends.

#include "sys/NamedSharedMemory.h"
#include "ui/TColor.h"

#include <QString>
#include <cstddef>

namespace qzhost {

/// The grid colours the host hands to its modules.
struct GridColours {
    vcl::TColor rowColor;
    vcl::TColor altRowColor;
    vcl::TColor selectedRowColor;
    vcl::TColor unreviewedFontColor;
};

/// The colours used when the host's settings give none.
GridColours DefaultGridColours();
/// The grid colours of the host's ini file, section "GridColors" (keys RowColor, AltRowColor,
/// SelectedRowColor, UnreviewedFontColor; colour values as decimal numbers, or hexadecimal with
/// "$" or "0x" in front, $00BBGGRR); a missing or unreadable key keeps its default.
GridColours GridColoursFromIni(const QString& iniFile);

class HostSettingsBlock {
public:
    static constexpr std::size_t kSize = 352;

    /// Creates (or opens) the block of host `handle`; throws std::runtime_error with the
    /// system's message when it cannot.
    explicit HostSettingsBlock(int handle);
    /// Removes the block's name; modules that still map it keep their bytes.
    ~HostSettingsBlock();
    HostSettingsBlock(const HostSettingsBlock&) = delete;
    HostSettingsBlock& operator=(const HostSettingsBlock&) = delete;

    void WriteGridColours(const GridColours& colours);

private:
    void writeColour(std::size_t offset, vcl::TColor colour);
    vcl::NamedSharedMemory m_memory;
};

} // namespace qzhost
