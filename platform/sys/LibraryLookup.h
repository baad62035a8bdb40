#pragma once
// LibraryLookup: functions of the host's libraries found by library and function name at run
// time, the libraries being named as the host names them ("qzCommon.dll"). On this system such
// a library is "libqzCommon.so" in the running program's folder
// (QCoreApplication::applicationDirPath), never somewhere on the loader's search path.
//
// A library is loaded on first use (dlopen with RTLD_NOW | RTLD_LOCAL) and stays loaded for the
// rest of the process: the addresses handed out must stay valid. A library that is absent is
// tried again on the next look-up.
//
// Call from the user-interface thread only; the cache has no lock.

#include <QString>

namespace vcl {

/// The file a host library has on this system: a trailing ".dll" (any case) is dropped, "lib"
/// put in front and ".so" behind: "qzCommon.dll" gives "libqzCommon.so".
QString HostLibraryFileName(const QString& library);

/// The folder host libraries are looked up in: the one set by SetHostLibraryFolder, otherwise
/// the running program's folder; empty when neither is known (no application object yet).
QString HostLibraryFolder();
/// Looks up host libraries in `folder` from now on (tests use it); an empty folder returns to
/// the running program's folder. Libraries loaded before stay loaded.
void SetHostLibraryFolder(const QString& folder);

/// The address of `function` in the host library `library` (as "qzCommon.dll"); null when the
/// library is absent or cannot be loaded, or does not export the function. Never throws.
void* ProcAddress(const QString& library, const QString& function);
/// Why the last ProcAddress answered null: the loader's message, or which name was unusable;
/// empty after a look-up that succeeded.
QString ProcAddressError();

} // namespace vcl
