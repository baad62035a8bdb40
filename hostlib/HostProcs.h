#pragma once
// The procedures that the host libraries "qzCommon.dll" and "qzSkin.dll" export for modules,
// looked up by name at run time (GetLibProcAddress). Host and modules share one toolkit
// runtime, so lists and forms travel as the toolkit's own objects.

#include "sys/TDateTime.h"

class QWidget;

namespace vcl {
class TStrings;
}

namespace qz {

/// "qzCommon.dll" FillDictionaryToItems: fills `codes` and `captions` index by index with the
/// entries of the dictionary `dictName` (UTF-8) and answers their number.
using FillDictionaryToItemsProc = int (*)(const char* dictName, vcl::TStrings* codes,
                                          vcl::TStrings* captions);
/// "qzCommon.dll" GetDatabaseDate: the database server's current date and time.
using GetDatabaseDateProc = vcl::TDateTime (*)();
/// "qzSkin.dll" SkinDialogForm: gives a dialog form the host's look.
using SkinDialogFormProc = void (*)(QWidget* form, int flag);

inline constexpr const char* kCommonLibrary = "qzCommon.dll";
inline constexpr const char* kSkinLibrary = "qzSkin.dll";

} // namespace qz
