#include "NamedSharedMemory.h"

#include <QFile>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vcl {

namespace {

/// Closes a descriptor on every way out of open(); the mapping does not need it once made.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { ::close(m_fd); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }

private:
    int m_fd;
};

[[noreturn]] void throwSystemError(int error, const QString& what) {
    throw std::system_error(error, std::generic_category(), what.toStdString());
}

/// Opens the block, or creates it when there is none. Opening first and creating only
/// exclusively means that of two processes starting together exactly one is the creator.
int openOrCreate(const QByteArray& path, bool& created) {
    for (;;) {
        const int existing = ::shm_open(path.constData(), O_RDWR, 0);
        if (existing >= 0 || errno != ENOENT)
            return existing;
        const int fresh =
            ::shm_open(path.constData(), O_RDWR | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
        if (fresh >= 0 || errno != EEXIST) {
            created = fresh >= 0;
            return fresh;
        }
    }
}

} // namespace

NamedSharedMemory::~NamedSharedMemory() {
    close();
}

bool NamedSharedMemory::open(const QString& name, std::size_t size) {
    if (isOpen())
        return false;
    if (name.isEmpty() || name.contains(u'/') || name.contains(QChar(u'\0')))
        throwSystemError(EINVAL, QStringLiteral("shared block name \"%1\"").arg(name));
    const QString shown = u'/' + name;
    if (size == 0 || size > static_cast<std::size_t>(INTPTR_MAX))
        throwSystemError(EINVAL,
                         QStringLiteral("shared block %1 of %2 bytes").arg(shown).arg(size));

    const QByteArray path = QFile::encodeName(shown);
    bool created = false;
    const int fd = openOrCreate(path, created);
    if (fd < 0) {
        const int error = errno;
        throwSystemError(error, QStringLiteral("shm_open %1").arg(shown));
    }
    const FileDescriptor descriptor(fd);

    // A block made here and not made usable must not keep its name: the next opener would find
    // a block of the wrong size.
    const auto fail = [&](const QString& step) {
        const int error = errno;
        if (created)
            ::shm_unlink(path.constData());
        throwSystemError(error, QStringLiteral("%1 %2").arg(step, shown));
    };
    if (created) {
        if (::ftruncate(descriptor.get(), static_cast<off_t>(size)) != 0)
            fail(QStringLiteral("ftruncate"));
    } else {
        struct stat status {};
        if (::fstat(descriptor.get(), &status) != 0)
            fail(QStringLiteral("fstat"));
        // A block another user made first, or one others may read or write, could feed this
        // process whatever its maker likes: it is not taken.
        if (status.st_uid != ::geteuid() || (status.st_mode & 07777) != (S_IRUSR | S_IWUSR))
            throwSystemError(EACCES,
                             QStringLiteral("shared block %1 belongs to user %2 with mode %3, "
                                            "not to this user with mode 0600")
                                 .arg(shown)
                                 .arg(status.st_uid)
                                 .arg(status.st_mode & 07777, 4, 8, QLatin1Char('0')));
        if (static_cast<std::uintmax_t>(status.st_size) < size)
            throw std::runtime_error(QStringLiteral("shared block %1 holds %2 bytes, %3 expected")
                                         .arg(shown)
                                         .arg(status.st_size)
                                         .arg(size)
                                         .toStdString());
    }
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor.get(), 0);
    if (data == MAP_FAILED)
        fail(QStringLiteral("mmap"));

    m_data = data;
    m_size = size;
    m_name = name;
    m_created = created;
    return created;
}

void NamedSharedMemory::close() {
    if (!m_data)
        return;
    ::munmap(m_data, m_size);
    m_data = nullptr;
    m_size = 0;
}

bool NamedSharedMemory::removeName() {
    if (m_name.isEmpty())
        return false;
    return ::shm_unlink(QFile::encodeName(u'/' + m_name).constData()) == 0;
}

} // namespace vcl
