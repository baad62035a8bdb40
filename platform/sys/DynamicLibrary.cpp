/*
 * Wraps the dl calls so that an object holds at most one handle and gives it up once, by closing
 * it or by moving it to another object. Opening a library and looking up a symbol both leave their
 * outcome in m_error, taken from dlerror right after the call it concerns.
 */
#include "DynamicLibrary.h"

#include <QFile>
#include <dlfcn.h>
#include <utility>

namespace vcl {

namespace {

QString loaderMessage() {
    // dlerror clears its message as it answers, so the text is copied at once.
    const char* message = ::dlerror();
    return message ? QString::fromLocal8Bit(message) : QString();
}

} // namespace

DynamicLibrary::~DynamicLibrary() {
    close();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_path(std::move(other.m_path)),
      m_error(std::move(other.m_error)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        // The library held so far has to go before its handle is overwritten, or nothing could
        // close it any more.
        close();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_path = std::move(other.m_path);
        m_error = std::move(other.m_error);
    }
    return *this;
}

bool DynamicLibrary::open(const QString& path) {
    close();
    m_path = path;
    m_error.clear();
    if (path.isEmpty()) {
        // dlopen(nullptr) would answer the program itself.
        m_error = QStringLiteral("no library file given");
        return false;
    }
    m_handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        m_error = loaderMessage();
    return m_handle != nullptr;
}

void DynamicLibrary::close() {
    if (!m_handle)
        return;
    ::dlclose(m_handle);
    // Makes a second close, or the destructor after it, do nothing.
    m_handle = nullptr;
}

void* DynamicLibrary::symbol(const char* name) {
    if (!m_handle) {
        m_error = QStringLiteral("library not open");
        return nullptr;
    }
    ::dlerror(); // a symbol may legitimately be null; only dlerror tells a miss apart
    void* address = ::dlsym(m_handle, name);
    m_error = loaderMessage();
    return m_error.isEmpty() ? address : nullptr;
}

} // namespace vcl
