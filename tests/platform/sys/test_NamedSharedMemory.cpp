/*
 * Tests the named shared block against the real system calls. Most tests open a block under a name
 * derived from the process and the running test, then check it through a second object, a forked
 * process or a block prepared by hand with shm_open. The first open of a name makes the block and
 * returns true. Joining an existing block returns false, and a refusal is thrown, so false is no
 * error. Checks for leaks compare the number of open descriptors before and after a refused open.
 */
#include "sys/NamedSharedMemory.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr std::size_t kBlockSize = 352;

// Gives writable bytes even through a const block. The pointer is good only while that object
// stays open, because data() is null after close().
std::uint8_t* bytes(const vcl::NamedSharedMemory& block) {
    return static_cast<std::uint8_t*>(block.data());
}

// The listing also holds entries such as "." and "..", so the number means nothing by itself. Only
// two counts taken in the same way may be compared.
qsizetype openDescriptorCount() {
    return QDir(QStringLiteral("/proc/self/fd")).count();
}

/// Each test gets a block name of its own and leaves no name behind.
class NamedSharedMemoryTest : public ::testing::Test {
protected:
    // The result is ignored on purpose: a test may already have removed the name, or never have
    // made it.
    void TearDown() override { ::shm_unlink(QFile::encodeName(u'/' + m_name).constData()); }

    const QString& name() const { return m_name; }

private:
    // The process id keeps parallel runs apart. Names of parameterized tests contain a slash, as
    // in "IsRefusedWithoutBeingMapped/OfAnotherUser", and open() refuses a slash, so it becomes an
    // underscore.
    QString m_name =
        QStringLiteral("qzSysTest%1_%2")
            .arg(::getpid())
            .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name())
                     .replace(u'/', u'_'));
};

TEST_F(NamedSharedMemoryTest, FirstOpenCreatesZeroFilledBlockThatLaterOpensShare) {
    vcl::NamedSharedMemory host;
    ASSERT_TRUE(host.open(name(), kBlockSize));
    EXPECT_TRUE(host.created());
    EXPECT_EQ(host.size(), kBlockSize);
    for (std::size_t i = 0; i < kBlockSize; ++i)
        ASSERT_EQ(bytes(host)[i], 0) << "at " << i;

    vcl::NamedSharedMemory module;
    EXPECT_FALSE(module.open(name(), kBlockSize));
    EXPECT_FALSE(module.created());
    // Differing addresses show that the bytes compared below are shared through the system and not
    // through one common pointer.
    EXPECT_NE(module.data(), host.data()) << "a mapping of its own";
    bytes(host)[308] = 0xFF;
    bytes(host)[311] = 0x7E;
    EXPECT_EQ(bytes(module)[308], 0xFF);
    EXPECT_EQ(bytes(module)[311], 0x7E);
}

TEST_F(NamedSharedMemoryTest, AnotherProcessSeesTheSameBytes) {
    vcl::NamedSharedMemory host;
    ASSERT_TRUE(host.open(name(), kBlockSize));

    // The child reports 0 if it joined the block, 1 if it created one and 2 if open threw. It
    // leaves through _exit, so neither destructors nor the fixture's TearDown run in it and the
    // name stays for the parent.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
        // The child maps the block by name, as a second host module would, and reports by
        // exit code only: gtest assertions do not cross the fork.
        try {
            vcl::NamedSharedMemory other;
            const bool created = other.open(name(), kBlockSize);
            bytes(other)[256] = 0xA4;
            bytes(other)[257] = 0xA0;
            ::_exit(created ? 1 : 0);
        } catch (...) {
            ::_exit(2);
        }
    }
    int status = 0;
    // Waiting for the child to end also ensures that its two writes are done before the parent
    // reads them.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child must find the block, not create one";
    EXPECT_EQ(bytes(host)[256], 0xA4);
    EXPECT_EQ(bytes(host)[257], 0xA0);
}

TEST_F(NamedSharedMemoryTest, ExistingBlockTooSmallIsRefusedWithoutLeak) {
    vcl::NamedSharedMemory small;
    ASSERT_TRUE(small.open(name(), 16));
    // Counted after the small block is open, so that only what the refused open leaves behind can
    // change the number.
    const qsizetype descriptorsBefore = openDescriptorCount();

    vcl::NamedSharedMemory reader;
    try {
        reader.open(name(), kBlockSize);
        FAIL() << "a block of 16 bytes mapped as 352";
    } catch (const std::runtime_error& error) {
        // std::system_error is also a runtime_error and would land here, so the exact text is what
        // tells the size refusal from a failed system call.
        EXPECT_STREQ(
            error.what(),
            qPrintable(
                QStringLiteral("shared block /%1 holds 16 bytes, 352 expected").arg(name())));
    }
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(reader.data(), nullptr);
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
}

struct ForeignBlock {
    const char* name;
    mode_t mode;
    bool otherOwner; // made for another user (needs root to arrange)
};

// Takes the parameter through WithParamInterface, since TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class ForeignBlockTest : public NamedSharedMemoryTest,
                         public ::testing::WithParamInterface<ForeignBlock> {};

// A block someone else put in place first, or one others may read or write, is not taken: its
// maker could read the operator's settings or feed the modules whatever they like.
TEST_P(ForeignBlockTest, IsRefusedWithoutBeingMapped) {
    const ForeignBlock& row = GetParam();
    if (row.otherOwner && ::geteuid() != 0)
        GTEST_SKIP() << "only root can make a block for another user";
    const QByteArray path = QFile::encodeName(u'/' + name());
    // O_EXCL makes the setup fail if the name is already taken, so the block under test is surely
    // the one prepared here.
    const int fd = ::shm_open(path.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(::ftruncate(fd, kBlockSize), 0);
    // The mode given to shm_open is cut by the umask: with 022, a request for 0620 would end up as
    // 0600. fchmod sets the exact bits.
    ASSERT_EQ(::fchmod(fd, row.mode), 0);
    if (row.otherOwner) {
        ASSERT_EQ(::fchown(fd, 65534, 65534), 0) << std::strerror(errno);
    }
    ::close(fd);

    vcl::NamedSharedMemory block;
    try {
        block.open(name(), kBlockSize);
        FAIL() << "a foreign block was taken";
    } catch (const std::system_error& error) {
        // In the rows that differ only by mode, this process owns the block and may read and write
        // it, so the system's permission check alone would let the open through.
        EXPECT_EQ(error.code().value(), EACCES);
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("not to this user")))
            << error.what();
    }
    EXPECT_FALSE(block.isOpen());
}

INSTANTIATE_TEST_SUITE_P(Blocks, ForeignBlockTest,
                         ::testing::Values(ForeignBlock{"ReadableByOthers", 0644, false},
                                           ForeignBlock{"WritableByTheGroup", 0620, false},
                                           ForeignBlock{"OfAnotherUser", 0600, true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(NamedSharedMemoryTest, SecondOpenOfAnOpenObjectKeepsItsBlock) {
    vcl::NamedSharedMemory block;
    ASSERT_TRUE(block.open(name(), kBlockSize));
    void* mapped = block.data();

    // Asks for another name and size to show that both are ignored while a block is open. TearDown
    // does not unlink this second name, so it must never come into being.
    EXPECT_FALSE(block.open(QStringLiteral("qzSysTestNeverMade"), 16));
    EXPECT_EQ(block.data(), mapped);
    EXPECT_EQ(block.size(), kBlockSize);
    EXPECT_EQ(block.name(), name());
    EXPECT_TRUE(block.created()) << "the first open's answer stays";
}

TEST_F(NamedSharedMemoryTest, RemovedNameGivesTheNextOpenAFreshBlock) {
    vcl::NamedSharedMemory first;
    ASSERT_TRUE(first.open(name(), kBlockSize));
    bytes(first)[0] = 42;
    EXPECT_TRUE(first.removeName());
    EXPECT_FALSE(first.removeName()) << "already gone";
    EXPECT_EQ(bytes(first)[0], 42) << "the mapping outlives the name";

    vcl::NamedSharedMemory second;
    // The first object still maps the old block, but the name is free, so this open creates one.
    // The zero byte below, against 42 in the old block, proves they are separate.
    EXPECT_TRUE(second.open(name(), kBlockSize));
    EXPECT_EQ(bytes(second)[0], 0);
}

TEST_F(NamedSharedMemoryTest, CloseUnmapsAndAllowsReopening) {
    vcl::NamedSharedMemory block;
    ASSERT_TRUE(block.open(name(), kBlockSize));
    bytes(block)[10] = 7;
    // Closing drops the mapping but not the name, so the reopening below joins the same block and
    // finds the 7 again.
    block.close();
    EXPECT_FALSE(block.isOpen());
    EXPECT_EQ(block.data(), nullptr);
    EXPECT_EQ(block.size(), 0U);

    EXPECT_FALSE(block.open(name(), kBlockSize)) << "the name outlives the mapping";
    EXPECT_EQ(bytes(block)[10], 7);
}

struct BadOpen {
    const char* name;
    QString blockName;
    std::size_t size;
    int error;
};

// Lets gtest print a failing row by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const BadOpen& bad) {
    return out << bad.name;
}

// Needs no block name or cleanup from the other fixture, because each row must fail before a block
// exists.
class NamedSharedMemoryErrorTest : public ::testing::TestWithParam<BadOpen> {};

TEST_P(NamedSharedMemoryErrorTest, FailsWithTheSystemsMessage) {
    const auto& bad = GetParam();
    const qsizetype descriptorsBefore = openDescriptorCount();
    vcl::NamedSharedMemory block;
    try {
        block.open(bad.blockName, bad.size);
        FAIL() << "opened";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), bad.error);
        // Looks for the system's own wording inside the message, since the exception may put its
        // context around it.
        EXPECT_NE(std::string(error.what()).find(std::strerror(bad.error)), std::string::npos)
            << error.what();
    }
    EXPECT_FALSE(block.isOpen());
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
}

INSTANTIATE_TEST_SUITE_P(
    InvalidRequests, NamedSharedMemoryErrorTest,
    ::testing::Values(BadOpen{"EmptyName", QString(), kBlockSize, EINVAL},
                      BadOpen{"NameWithSlash", QStringLiteral("a/b"), kBlockSize, EINVAL},
                      BadOpen{"NameTooLong", QString(300, u'x'), kBlockSize, EINVAL},
                      BadOpen{"ZeroSize", QStringLiteral("qzSysTestZeroSize"), 0, EINVAL}),
    [](const ::testing::TestParamInfo<BadOpen>& bad) { return std::string(bad.param.name); });

} // namespace
