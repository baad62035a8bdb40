/*
 * Checks two ways to reach a function in a shared library. vcl::ProcAddress takes a Windows-style
 * library name, maps it to a file in one folder and answers an address or null, with the reason
 * kept for vcl::ProcAddressError. vcl::DynamicLibrary opens a given path and closes it when
 * destroyed. Both are tried on a small library built beside the test program, on copies of it in
 * temporary folders, and on files that are no library. The search folder is shared by the whole
 * process, so tests that set it must put it back.
 */
#include "sys/DynamicLibrary.h"
#include "sys/LibraryLookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// Built beside the test program as libqzSysTestHost.so (see CMakeLists.txt).
const QString kTestLibraryPath = QStringLiteral(QZ_TEST_HOST_LIBRARY);
// The name as a caller gives it; the look-up must turn it into libqzSysTestHost.so.
const QString kTestLibrary = QStringLiteral("qzSysTestHost.dll");

using AnswerProc = int (*)();
using MarkerProc = const int* (*)();

// The address comes back without a type, so the caller names it. Nothing checks that the type fits
// the exported function, and calling through a wrong one is undefined behaviour.
template <typename Proc> Proc procAddress(const QString& library, const char* function) {
    return reinterpret_cast<Proc>(vcl::ProcAddress(library, QString::fromLatin1(function)));
}

/// A folder holding copies of the test library under other names, or other files.
class ScratchFolder {
public:
    // The checks in this class are EXPECT, not ASSERT, because ASSERT needs a function that
    // returns void. A test therefore goes on after a failure here.
    ScratchFolder() { EXPECT_TRUE(m_dir.isValid()); }

    // QFile::copy does not overwrite, so a name can be used once in each folder.
    QString copyLibraryAs(const QString& fileName) const {
        const QString target = m_dir.filePath(fileName);
        EXPECT_TRUE(QFile::copy(kTestLibraryPath, target));
        return target;
    }
    QString writeFile(const QString& fileName, const QByteArray& contents) const {
        // The file is closed when this local goes out of scope, so the contents are on disk before
        // the caller opens the returned path.
        QFile file(m_dir.filePath(fileName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return file.fileName();
    }
    QString path() const { return m_dir.path(); }

private:
    // Deletes the folder with its files on destruction, so the object must outlive each use of its
    // paths.
    QTemporaryDir m_dir;
};

// The ending is matched whatever its case, and a name without one is accepted too; the rest of the
// name keeps its spelling, which matters on a file system that tells cases apart.
TEST(HostLibraryFileName, MapsTheHostsNamesToThisSystemsFiles) {
    EXPECT_EQ(vcl::HostLibraryFileName(QStringLiteral("qzCommon.dll")),
              QStringLiteral("libqzCommon.so"));
    EXPECT_EQ(vcl::HostLibraryFileName(QStringLiteral("qzSkin.DLL")),
              QStringLiteral("libqzSkin.so"));
    EXPECT_EQ(vcl::HostLibraryFileName(QStringLiteral("qzCommon")),
              QStringLiteral("libqzCommon.so"));
}

/// Every test starts and ends looking beside the program.
class ProcAddressTest : public ::testing::Test {
protected:
    // An empty folder name stands for the program's own folder. Resetting before and after keeps a
    // test that ends early from sending the next one to a deleted folder.
    void SetUp() override { vcl::SetHostLibraryFolder(QString()); }
    void TearDown() override { vcl::SetHostLibraryFolder(QString()); }
};

TEST_F(ProcAddressTest, FindsAFunctionOfALibraryBesideTheProgram) {
    EXPECT_EQ(vcl::HostLibraryFolder(), QCoreApplication::applicationDirPath());
    const auto answer = procAddress<AnswerProc>(kTestLibrary, "qzSysTestAnswer");
    ASSERT_NE(answer, nullptr) << qPrintable(vcl::ProcAddressError());
    EXPECT_EQ(answer(), 42);
    EXPECT_TRUE(vcl::ProcAddressError().isEmpty());
    // A second look-up must give the same address, so callers may ask again instead of keeping the
    // pointer.
    EXPECT_EQ(procAddress<AnswerProc>(kTestLibrary, "qzSysTestAnswer"), answer);
}

TEST_F(ProcAddressTest, MissingPiecesAnswerNullWithTheReason) {
    struct Miss {
        const char* scenario;
        QString library;
        const char* function;
        QString reason;
    };
    // Each reason is a part of the message that tells the failures apart: the missing function,
    // the mapped file name, or a name that is refused. A path is refused because it could lead out
    // of the search folder.
    const Miss misses[] = {
        {"absent function", kTestLibrary, "qzNoSuchFunction", QStringLiteral("qzNoSuchFunction")},
        {"absent library", QStringLiteral("qzNoSuchLibrary.dll"), "qzSysTestAnswer",
         QStringLiteral("libqzNoSuchLibrary.so")},
        {"name with a path", QStringLiteral("../bin/qzSysTestHost.dll"), "qzSysTestAnswer",
         QStringLiteral("not a library name")},
        {"empty name", QString(), "qzSysTestAnswer", QStringLiteral("not a library name")},
    };
    for (const auto& miss : misses) {
        SCOPED_TRACE(miss.scenario);
        EXPECT_EQ(vcl::ProcAddress(miss.library, QString::fromLatin1(miss.function)), nullptr);
        EXPECT_TRUE(vcl::ProcAddressError().contains(miss.reason))
            << qPrintable(vcl::ProcAddressError());
    }
}

TEST_F(ProcAddressTest, AFolderSetForTestsReplacesTheProgramsFolder) {
    const ScratchFolder folder;
    folder.copyLibraryAs(QStringLiteral("libqzSysTestCopy.so"));
    // The original is loaded first on purpose: the copy holds the same code, so a look-up that
    // reused the loaded library would otherwise go unnoticed.
    const auto beside = procAddress<MarkerProc>(kTestLibrary, "qzSysTestMarker");
    ASSERT_NE(beside, nullptr);

    vcl::SetHostLibraryFolder(folder.path());
    EXPECT_EQ(vcl::HostLibraryFolder(), folder.path());
    const auto copy =
        procAddress<MarkerProc>(QStringLiteral("qzSysTestCopy.dll"), "qzSysTestMarker");
    ASSERT_NE(copy, nullptr) << qPrintable(vcl::ProcAddressError());
    // Each loaded copy has its own static marker, so different addresses prove that two libraries
    // are present. Comparing the answer 42 could not show this.
    EXPECT_NE(copy(), beside()) << "the copy in the folder, not the library loaded before";
    // The original is already in the process, but its file is not in the set folder, so the answer
    // must still be null.
    EXPECT_EQ(vcl::ProcAddress(kTestLibrary, QStringLiteral("qzSysTestMarker")), nullptr)
        << "only the set folder is searched";

    vcl::SetHostLibraryFolder(QString());
    // Back in the program's folder, the first address must come out again, so changing the folder
    // does not invalidate pointers already handed out.
    EXPECT_EQ(procAddress<MarkerProc>(kTestLibrary, "qzSysTestMarker"), beside);
}

TEST_F(ProcAddressTest, AFileThatIsNoLibraryAnswersNull) {
    const ScratchFolder folder;
    // The file exists under the mapped name, so the failure comes from loading it and not from
    // finding it.
    folder.writeFile(QStringLiteral("libqzSysTestText.so"), QByteArrayLiteral("[SysInfo]\n"));
    vcl::SetHostLibraryFolder(folder.path());
    EXPECT_EQ(vcl::ProcAddress(QStringLiteral("qzSysTestText.dll"), QStringLiteral("x")), nullptr);
    EXPECT_TRUE(vcl::ProcAddressError().contains(QStringLiteral("libqzSysTestText.so")))
        << qPrintable(vcl::ProcAddressError());
}

/// Whether the library at `path` is in the process at all, without loading it.
bool isLoaded(const QString& path) {
    // RTLD_NOLOAD gives a handle only for a library that is already loaded, but it still adds a
    // reference. Without the matching dlclose this check itself would keep the library loaded, and
    // the test of unloading below would fail.
    void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

TEST(DynamicLibrary, OpensResolvesAndUnloads) {
    const ScratchFolder folder;
    // A copy under its own name is used because another test may have loaded the original, which
    // would then stay in the process after this object closes.
    const QString path = folder.copyLibraryAs(QStringLiteral("libqzSysTestModule.so"));
    {
        vcl::DynamicLibrary library;
        ASSERT_TRUE(library.open(path)) << qPrintable(library.errorString());
        EXPECT_TRUE(library.isOpen());
        EXPECT_EQ(library.path(), path);
        const auto answer = reinterpret_cast<AnswerProc>(library.symbol("qzSysTestAnswer"));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(), 42);
        EXPECT_TRUE(library.errorString().isEmpty());

        EXPECT_EQ(library.symbol("qzNoSuchFunction"), nullptr);
        // A missing function leaves the library open but replaces the empty error text with one
        // that names the function.
        EXPECT_TRUE(library.errorString().contains(QStringLiteral("qzNoSuchFunction")));

        // The move hands over the handle, so just one of the two objects closes the library. The
        // library must stay loaded after the move and go when the inner block ends.
        vcl::DynamicLibrary moved(std::move(library));
        EXPECT_FALSE(library.isOpen()); // NOLINT(bugprone-use-after-move): the moved-from state
        EXPECT_TRUE(moved.isOpen());
        EXPECT_TRUE(isLoaded(path));
    }
    EXPECT_FALSE(isLoaded(path)) << "the destructor closes the library";
}

TEST(DynamicLibrary, FailedOpensCarryTheLoadersMessage) {
    const ScratchFolder folder;
    struct BadFile {
        const char* scenario;
        QString path;
        QString reason;
    };
    // The files are written while this array is filled. The folder is declared before it and so
    // still exists when the loop opens them.
    const BadFile badFiles[] = {
        {"missing file", folder.path() + QStringLiteral("/libqzAbsent.so"),
         QStringLiteral("No such file or directory")},
        {"text file", folder.writeFile(QStringLiteral("libqzText.so"), "not a library"),
         QStringLiteral("libqzText.so")},
        {"empty file", folder.writeFile(QStringLiteral("libqzEmpty.so"), QByteArray()),
         QStringLiteral("libqzEmpty.so")},
        {"no path", QString(), QStringLiteral("no library file given")},
    };
    for (const auto& bad : badFiles) {
        SCOPED_TRACE(bad.scenario);
        vcl::DynamicLibrary library;
        EXPECT_FALSE(library.open(bad.path));
        EXPECT_FALSE(library.isOpen());
        EXPECT_TRUE(library.errorString().contains(bad.reason))
            << qPrintable(library.errorString());
        // Asking a library that did not open must answer null with an error text, so a caller that
        // skipped the result of open still gets a reason.
        EXPECT_EQ(library.symbol("qzSysTestAnswer"), nullptr);
        EXPECT_FALSE(library.errorString().isEmpty());
    }
}

} // namespace
