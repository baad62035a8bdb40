// A stand-in module for tests: a library with its own copy of the shared utilities, so that
// two separately loaded copies can be compared as two modules of one host process.

#include "host/qzPubUtils.h"

#include <exception>

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

PROBE_EXPORT bool probeOpenGlobalMemory(int number) {
    try {
        tovrin::OpenGlobalMemory(number);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

PROBE_EXPORT void probeCloseGlobalMemory() {
    tovrin::CloseGlobalMemory();
}

/// The unreviewed-row text colour as this copy reads it; -1 while no block is mapped.
PROBE_EXPORT long long probeUnreviewedFontColor() {
    const auto block = tovrin::GlobalMemory();
    return block ? block->UnreviewedFontColor() : -1;
}
