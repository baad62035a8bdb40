#include "HostServices.h"

namespace qz {

namespace {

HostServices& services() {
    static HostServices installed;
    return installed;
}

} // namespace

void InstallHostServices(HostServices installed) {
    services() = std::move(installed);
}

const HostServices& InstalledHostServices() {
    return services();
}

} // namespace qz
