// libqzCommon.so: the host's common procedures for modules, looked up by name at run time.
// They answer from the host services the host installed, so a module sees the same
// dictionaries and database date as the host itself.

#include "HostProcs.h"
#include "HostServices.h"
#include "ui/TStrings.h"

#include <type_traits>

#define QZ_HOST_PROC extern "C" __attribute__((visibility("default")))

QZ_HOST_PROC int FillDictionaryToItems(const char* dictName, vcl::TStrings* codes,
                                       vcl::TStrings* captions) {
    static_assert(std::is_same_v<decltype(&FillDictionaryToItems), qz::FillDictionaryToItemsProc>);
    const auto& dictionary = qz::InstalledHostServices().dictionary;
    if (!dictName || !dictionary)
        return 0;
    // The caller relies on codes and captions standing index by index from the start.
    return qz::FillDictionaryLists(dictionary(QString::fromUtf8(dictName)), codes, captions);
}

QZ_HOST_PROC vcl::TDateTime GetDatabaseDate() {
    static_assert(std::is_same_v<decltype(&GetDatabaseDate), qz::GetDatabaseDateProc>);
    const auto& databaseDate = qz::InstalledHostServices().databaseDate;
    return databaseDate ? databaseDate() : vcl::Now();
}
