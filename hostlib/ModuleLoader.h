#pragma once
// Loading and unloading modules (shared libraries that the host calls into).
//
// A module exports two functions besides its own entry points: qzModuleAttach, its start-up,
// which may fail with a message, and qzModuleDetach, its finalisation. Loading a module opens
// the library and runs its start-up; a failed start-up unloads the library again and the
// failure, with the operating system's message, reaches the host, which keeps running.
// Unloading runs the finalisation and closes the library. The library's code stays mapped
// for the rest of the process, as the host may still hold texts the module made; its windows
// and frames should still be gone by then, since the module has finalised.

#include <QString>
#include <cstddef>
#include <memory>

namespace qz {

/// Module start-up: answers false with a message in `errorText` (UTF-8, at most `errorSize`
/// bytes with the terminating zero) to fail the load.
using ModuleAttachProc = bool (*)(char* errorText, std::size_t errorSize);
/// Module finalisation.
using ModuleDetachProc = void (*)();

inline constexpr const char* kModuleAttachName = "qzModuleAttach";
inline constexpr const char* kModuleDetachName = "qzModuleDetach";

class LoadedModule {
public:
    /// Runs the module's finalisation and unloads it.
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    QString path() const;
    /// The address of an exported function; null when the module does not export it.
    void* procAddress(const char* name) const;

private:
    friend std::unique_ptr<LoadedModule> LoadModule(const QString&, QString*);
    struct Library;
    explicit LoadedModule(std::unique_ptr<Library> library);
    std::unique_ptr<Library> m_library;
};

/// Loads the module at `path` and runs its start-up. Answers null, with the reason in `error`
/// when given, when the library cannot be opened or its start-up fails.
std::unique_ptr<LoadedModule> LoadModule(const QString& path, QString* error = nullptr);

} // namespace qz
