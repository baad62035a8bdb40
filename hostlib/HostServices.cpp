/*
 * Keeps one set of host services, overwritten in place by each install and read by reference, and
 * splits dictionary entries into parallel lists.
 */
#include "HostServices.h"

#include "ui/TStrings.h"

namespace qz {

namespace {

HostServices& services() {
    // Built on first use, so even a call during static initialisation finds an empty set.
    static HostServices installed;
    return installed;
}

} // namespace

int FillDictionaryLists(const QList<DictionaryEntry>& entries, vcl::TStrings* codes,
                        vcl::TStrings* captions) {
    QStringList codeTexts;
    QStringList captionTexts;
    for (const DictionaryEntry& entry : entries) {
        codeTexts.append(entry.code);
        captionTexts.append(entry.caption);
    }
    if (codes)
        codes->Assign(codeTexts);
    if (captions)
        captions->Assign(captionTexts);
    return static_cast<int>(entries.size());
}

void InstallHostServices(HostServices installed) {
    // References handed out earlier stay valid and now show the new set.
    services() = std::move(installed);
}

const HostServices& InstalledHostServices() {
    return services();
}

} // namespace qz
