#include "ModuleLoader.h"

#include "sys/DynamicLibrary.h"

#include <array>
#include <dlfcn.h>

namespace qz {

struct LoadedModule::Library {
    vcl::DynamicLibrary library;
};

LoadedModule::LoadedModule(std::unique_ptr<Library> library) : m_library(std::move(library)) {}

LoadedModule::~LoadedModule() {
    if (auto detach = reinterpret_cast<ModuleDetachProc>(procAddress(kModuleDetachName)))
        detach();
}

QString LoadedModule::path() const {
    return m_library->library.path();
}

void* LoadedModule::procAddress(const char* name) const {
    return m_library->library.symbol(name);
}

namespace {

/// Keeps a module's code and data mapped after it is unloaded. Texts and tables of the module
/// live on in host objects (a window title, a caption copied without a deep copy), so unmapping
/// them would leave the host pointing into nothing; the module's finalisation still runs.
void keepMapped(const QString& path) {
    if (void* handle =
            dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
        dlclose(handle);
}

} // namespace

std::unique_ptr<LoadedModule> LoadModule(const QString& path, QString* error) {
    auto report = [error](const QString& reason) {
        if (error)
            *error = reason;
        return nullptr;
    };
    auto library = std::make_unique<LoadedModule::Library>();
    if (!library->library.open(path))
        return report(library->library.errorString());
    keepMapped(path);
    const auto attach =
        reinterpret_cast<ModuleAttachProc>(library->library.symbol(kModuleAttachName));
    if (!attach)
        return report(
            QStringLiteral("%1 不是可加载的模块：%2").arg(path, library->library.errorString()));
    std::array<char, 1024> attachError{};
    if (!attach(attachError.data(), attachError.size()))
        return report(QStringLiteral("模块 %1 启动失败：%2")
                          .arg(path, QString::fromUtf8(attachError.data())));
    if (error)
        error->clear();
    return std::unique_ptr<LoadedModule>(new LoadedModule(std::move(library)));
}

} // namespace qz
