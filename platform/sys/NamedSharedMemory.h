#pragma once
// NamedSharedMemory: a block of memory that every process of this user can map under one name,
// backed by POSIX shared memory (shm_open, mmap). It stands in for a named file mapping: the
// first process to open a name creates the block zero-filled, later ones map the same bytes.
//
// Unlike a file mapping, a name outlives the processes that use it until it is removed, so
// whoever created a block is the one to remove its name (removeName) when it is done with it.
//
// Not copyable; one object maps one block at a time. Use from one thread at a time; the bytes
// themselves are shared without any lock.

#include <QString>
#include <cstddef>

namespace vcl {

class NamedSharedMemory {
public:
    NamedSharedMemory() = default;
    /// Unmaps the block; the name stays (see removeName).
    ~NamedSharedMemory();
    NamedSharedMemory(const NamedSharedMemory&) = delete;
    NamedSharedMemory& operator=(const NamedSharedMemory&) = delete;

    /// Maps the first `size` bytes of the block called `name` (a plain name such as
    /// "GlobalMemoryVariantOf1234", without the leading '/'), creating the block zero-filled
    /// with `size` bytes, readable and writable by this user only, when none of that name exists.
    /// Answers whether this call created it (exclusively: of two processes starting together
    /// exactly one creates). An existing block is taken only when it belongs to this user and
    /// its mode is 0600. An object that is already open stays as it is,
    /// whatever the arguments, and answers false.
    /// Throws std::system_error, carrying errno and the system's message, when the block can be
    /// neither opened nor created or not mapped, or for an invalid name (empty, holding '/') or
    /// a size of 0 or a block of another owner or mode (EACCES); and std::runtime_error when an
    /// existing block is smaller than `size` (mapping past its end would crash the first reader).
    /// Both derive from std::runtime_error. After a failure the object is closed and no descriptor
    /// is left open.
    bool open(const QString& name, std::size_t size);
    /// Unmaps the block; does nothing when not open.
    void close();

    bool isOpen() const { return m_data != nullptr; }
    /// The mapped bytes; null while not open.
    void* data() const { return m_data; }
    /// The number of bytes mapped; 0 while not open.
    std::size_t size() const { return m_size; }
    /// The name given to the last successful open; empty before.
    QString name() const { return m_name; }
    /// Whether the last successful open created the block.
    bool created() const { return m_created; }

    /// Removes the name of the block last opened, so that the next open of it creates a new
    /// block; the bytes stay mapped for everyone who has them mapped. Answers false when there
    /// is no such name (any more) or it cannot be removed.
    bool removeName();

private:
    void* m_data = nullptr;
    std::size_t m_size = 0;
    QString m_name;
    bool m_created = false;
};

} // namespace vcl
