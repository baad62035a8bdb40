#pragma once
// The host's side of the shared settings block for tests: creates the block under a test's
// number, writes colours into it, and removes its name at the end.

#include "host/qzPubUtils.h"
#include "sys/NamedSharedMemory.h"

#include <QString>
#include <cstdint>
#include <sys/mman.h>

inline void removeBlockName(const QString& name) {
    shm_unlink(('/' + name).toUtf8().constData());
}

class HostBlock {
public:
    explicit HostBlock(int number, std::size_t size = tovrin::TGlobalMemoryBlock::kSize) {
        removeBlockName(tovrin::GlobalMemoryName(number));
        m_memory.open(tovrin::GlobalMemoryName(number), size);
    }
    ~HostBlock() { m_memory.removeName(); }
    HostBlock(const HostBlock&) = delete;
    HostBlock& operator=(const HostBlock&) = delete;

    void writeColour(std::size_t offset, std::uint32_t colour) {
        auto* bytes = static_cast<unsigned char*>(m_memory.data());
        for (std::size_t i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<unsigned char>(colour >> (8 * i));
    }

private:
    vcl::NamedSharedMemory m_memory;
};
