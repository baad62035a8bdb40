#include "LibraryLookup.h"

#include "DynamicLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <map>
#include <utility>

namespace vcl {

namespace {

struct LookupState {
    QString folder;
    QString lastError;
    /// By absolute file path, so that a changed folder finds its own copy of a library.
    std::map<QString, DynamicLibrary> loaded;
};

LookupState& state() {
    // Never destroyed: unloading host libraries at exit, while objects they made may still be
    // alive in static storage elsewhere, would pull code out from under them.
    static auto* lookup = new LookupState;
    return *lookup;
}

/// The loaded library at `path`, loading it now when needed; null with the error noted when
/// it cannot be loaded.
DynamicLibrary* loadedLibrary(const QString& path) {
    auto& lookup = state();
    if (const auto found = lookup.loaded.find(path); found != lookup.loaded.end())
        return &found->second;
    DynamicLibrary library;
    if (!library.open(path)) {
        lookup.lastError = library.errorString();
        return nullptr;
    }
    return &lookup.loaded.emplace(path, std::move(library)).first->second;
}

} // namespace

QString HostLibraryFileName(const QString& library) {
    QString base = library;
    if (base.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        base.chop(4);
    return QStringLiteral("lib%1.so").arg(base);
}

QString HostLibraryFolder() {
    const auto& lookup = state();
    if (!lookup.folder.isEmpty())
        return lookup.folder;
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

void SetHostLibraryFolder(const QString& folder) {
    state().folder = folder;
}

void* ProcAddress(const QString& library, const QString& function) {
    auto& lookup = state();
    lookup.lastError.clear();
    if (library.isEmpty() || library.contains(u'/')) {
        lookup.lastError = QStringLiteral("\"%1\" is not a library name").arg(library);
        return nullptr;
    }
    const QString folder = HostLibraryFolder();
    if (folder.isEmpty()) {
        // A bare file name would send the loader through its whole search path.
        lookup.lastError = QStringLiteral("the program's folder is not known yet");
        return nullptr;
    }
    DynamicLibrary* loaded =
        loadedLibrary(QDir(folder).absoluteFilePath(HostLibraryFileName(library)));
    if (!loaded)
        return nullptr;
    void* address = loaded->symbol(function.toUtf8().constData());
    lookup.lastError = loaded->errorString();
    return address;
}

QString ProcAddressError() {
    return state().lastError;
}

} // namespace vcl
