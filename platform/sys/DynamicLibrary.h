#pragma once
// DynamicLibrary: one shared library opened with dlopen and closed with dlclose, owned by this
// object. Used where a library must be loaded from an exact file, its load failure reported
// with the loader's own message and the library unloaded again (a module that fails to start).
// QLibrary does not fit there: it tries other file names, prefixes its messages and never
// unloads on destruction.
//
// Symbols resolve when the library is opened (RTLD_NOW), so a missing dependency fails the
// open rather than a later call, and stay local to it (RTLD_LOCAL), so two libraries may export
// the same names.

#include <QString>

namespace vcl {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    /// Closes the library when open.
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;

    /// Opens the library file at `path` (an open library is closed first). Answers false, with
    /// the loader's message in errorString(), when the file is missing, not a library for this
    /// machine, or one of its dependencies or symbols cannot be resolved.
    bool open(const QString& path);
    /// Closes the library; its code and data are gone unless something else holds it open.
    void close();

    bool isOpen() const { return m_handle != nullptr; }
    /// The path given to the last open; empty before.
    QString path() const { return m_path; }

    /// The address of the exported symbol `name`; null, with the reason in errorString(), when
    /// the library is not open or does not export it.
    void* symbol(const char* name);
    /// The loader's message for the last failed open or symbol; empty after a success.
    QString errorString() const { return m_error; }

private:
    void* m_handle = nullptr;
    QString m_path;
    QString m_error;
};

} // namespace vcl
