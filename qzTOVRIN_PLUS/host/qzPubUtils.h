#pragma once
// qzPubUtils: the small services that several screens share and that reach outside the module:
// dictionary fills, the default accounting date, the host's shared settings block, dialog
// skinning and the asset-type table.
//
// The host functions behind them ("qzCommon.dll" FillDictionaryToItems and GetDatabaseDate,
// "qzSkin.dll" SkinDialogForm) are looked up by name each time; a missing one is never an
// error, each service falls back as documented.

#include "ui/TColor.h"
#include "sys/TDateTime.h"

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

class QWidget;

namespace vcl {
class TStrings;
}

namespace tovrin {

// ---- Dictionaries --------------------------------------------------------------------------

/// Fills `Codes` and `Captions` (either may be null) from the host dictionary `DictName` and
/// answers the number of entries. Captions get their code in front ("001_甲基金") when
/// `JoinCode` says so, or, without it, for the account-set dictionaries "用户账套", "基金账套"
/// and "管理账套". With `AddAll` and two or more entries, "0" / "<全部>" head the lists (not
/// counted). Without the host function the lists stay as they were and the answer is 0.
int FillDictionary(const char* DictName, vcl::TStrings* Codes, vcl::TStrings* Captions,
                   std::optional<bool> JoinCode, bool AddAll);
int FillDictionary(const char* DictName, vcl::TStrings* Codes, vcl::TStrings* Captions);
int FillDictionary(const char* DictName, vcl::TStrings* Codes, vcl::TStrings* Captions, bool Join);

// ---- Dates ---------------------------------------------------------------------------------

/// The database server's current date and time; the local clock's without the host function.
vcl::TDateTime DatabaseDate();
/// The default accounting date: the whole day of DatabaseDate() moved by the host's
/// "SysInfo"/"AccountDateStep" days (0 when absent or not a whole number).
vcl::TDateTime GetAccountDate();
/// The host's own settings file: its executable's path with the extension ".ini".
QString HostIniFileName();

// ---- Shared settings block -----------------------------------------------------------------

/// The host's 352-byte settings block as the module reads it: four grid colours, stored as
/// little-endian 32-bit colour values at fixed offsets.
class TGlobalMemoryBlock {
public:
    static constexpr std::size_t kSize = 352;
    static constexpr std::size_t kRowColorOffset = 256;
    static constexpr std::size_t kAltRowColorOffset = 260;
    static constexpr std::size_t kSelectedRowColorOffset = 268;
    static constexpr std::size_t kUnreviewedFontColorOffset = 308;

    explicit TGlobalMemoryBlock(const volatile std::uint8_t* bytes) : m_bytes(bytes) {}

    /// Background of ordinary grid rows.
    vcl::TColor RowColor() const { return colourAt(kRowColorOffset); }
    /// Background of grid rows with an even record number.
    vcl::TColor AltRowColor() const { return colourAt(kAltRowColorOffset); }
    /// Background of selected grid rows.
    vcl::TColor SelectedRowColor() const { return colourAt(kSelectedRowColorOffset); }
    /// Text colour of rows that are not reviewed.
    vcl::TColor UnreviewedFontColor() const { return colourAt(kUnreviewedFontColorOffset); }

private:
    vcl::TColor colourAt(std::size_t offset) const;
    const volatile std::uint8_t* m_bytes;
};

/// The block's name for a host: "GlobalMemoryVariantOf" and the number in decimal.
QString GlobalMemoryName(int Number);
/// Opens the block named after `Number`, creating it zero-filled when the host has not.
/// Does nothing when a block is already open. Throws std::system_error with the operating
/// system's message when the block can be neither opened nor created, or not mapped.
void OpenGlobalMemory(int Number);
/// Releases the block; a block this module had to create loses its name too.
void CloseGlobalMemory();
/// The mapped block; empty while none is mapped.
std::optional<TGlobalMemoryBlock> GlobalMemory();

// ---- Skinning ------------------------------------------------------------------------------

/// Asks the host to skin a dialog form. Does nothing without the host function or while the
/// block is not mapped: a mapped block is the sign that the module runs inside the host.
void SkinForm(QWidget* Form, int Flag);

// ---- Asset types ---------------------------------------------------------------------------

struct TKeyValueNode {
    const char* Key;
    const char* Value;
};

/// The asset-type codes and names, in their stored order (not by code).
extern const std::array<TKeyValueNode, 16> AssetTypes;

} // namespace tovrin
