// The built module as a host meets it: loaded through the host library's loader, called through
// its two exported entry points, unloaded again.

#include "FakeHost.h"
#include "ModuleLoader.h"
#include "QtPrinters.h"
#include "data/AdoXml.h"
#include "data/Recordset.h"
#include "module/qzTOVRIN_PLUS.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QWidget>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Puts the process number into the name, so process 1234 gets GlobalMemoryVariantOf1234 and test
// processes running side by side do not meet in one block.
QString blockName() {
    return QStringLiteral("GlobalMemoryVariantOf%1").arg(getpid());
}
// On Linux a POSIX shared memory object appears as a file in this folder. That lets the tests look
// for the block with QFile and occupy its name with a directory.
QString blockFile() {
    return QStringLiteral("/dev/shm/") + blockName();
}

class ModuleEntry : public testing::Test {
protected:
    // Runs before every test of the fixture, so each one gets a fresh load. A failed assertion
    // here keeps the test body from running, and so from calling through a null pointer.
    void SetUp() override {
        QString error;
        m_module = qz::LoadModule(QStringLiteral(QZ_MODULE_PATH), &error);
        ASSERT_TRUE(m_module) << error.toStdString();
        // The address carries no type, so the cast relies on the signatures declared in the
        // module's header; a mismatch would not be noticed at compile time.
        m_showWindow =
            reinterpret_cast<ShowTovrinPlusProc>(m_module->procAddress("SHOW_TOVRIN_PLUS"));
        m_showList = reinterpret_cast<ShowTovrinPlusListProc>(
            m_module->procAddress("SHOW_TOVRIN_PLUS_LIST"));
        ASSERT_NE(m_showWindow, nullptr);
        ASSERT_NE(m_showList, nullptr);
    }

    // Holds the library while its code is in use. Windows and frames are locals of the tests and
    // are gone before this member is destroyed.
    std::unique_ptr<qz::LoadedModule> m_module;
    ShowTovrinPlusProc m_showWindow = nullptr;
    ShowTovrinPlusListProc m_showList = nullptr;
};

TEST_F(ModuleEntry, TheWindowIsMadeHiddenAndZeroIsStoredThroughTheResult) {
    // Starts at 5, so that the 0 read later proves a write.
    std::int32_t result = 5;
    std::unique_ptr<QWidget> window(m_showWindow(u"", 0, &result));
    ASSERT_TRUE(window);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->parentWidget(), nullptr);
    // Reads the property by name, which needs no knowledge of the window's class. The validity
    // check matters because a missing property would also read as false.
    EXPECT_TRUE(window->property("IsVerifyEnabled").isValid());
    EXPECT_FALSE(window->property("IsVerifyEnabled").toBool());
    window->show();
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ModuleEntry, ANullResultPointerIsNotWritten) {
    std::unique_ptr<QWidget> window(m_showWindow(nullptr, 7, nullptr));
    EXPECT_TRUE(window);
}

// The control is shown before the frames are made, and they must be visible without a show call of
// their own. Both cover the full 400 by 300 area, one over the other, and follow when it becomes
// 640 by 480.
TEST_F(ModuleEntry, TwoListFramesInOneControlBothHaveNoNameAndFillIt) {
    QWidget control;
    control.resize(400, 300);
    control.show();
    QWidget* first = m_showList(&control, 1, nullptr, nullptr);
    QWidget* second = m_showList(&control, 1, nullptr, &control);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    for (QWidget* frame : {first, second}) {
        EXPECT_EQ(frame->parentWidget(), &control);
        EXPECT_TRUE(frame->objectName().isEmpty());
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(frame->geometry(), control.rect());
    }
    control.resize(640, 480);
    EXPECT_EQ(first->geometry(), control.rect());
    EXPECT_EQ(second->geometry(), control.rect());
}

/// A list owner whose answer the test sets.
struct ListOwner {
    bool declines = true;
    int asked = 0;
};

// Counts the question before answering, so a refusal is counted too. The parameters are written
// only when the owner accepts.
bool listOwnerParams(void* context, QString& params) {
    auto* owner = static_cast<ListOwner*>(context);
    ++owner->asked;
    if (owner->declines)
        return false;
    params = QStringLiteral("<param FundID=\"1\" Verify=\"0\"/>");
    return true;
}

// Builds the XML a list answer carries, from a record set with the single integer column L_ID and
// one row of 7.
QString oneRecordList() {
    ado::FieldInfo id;
    id.name = QStringLiteral("L_ID");
    id.type = ado::adInteger;
    ado::RecordsetPtr rows = ado::Recordset::Create({id});
    rows->AppendRow({7});
    return ado::RecordsetToXml(*rows);
}

// A frame made through the second export loads nothing while its owner declines, and, as made
// (no MultiSelectAction), deletes nothing.
TEST_F(ModuleEntry, AListFrameFollowsItsOwnersParameterFunctionAndDeletesNothingAsMade) {
    qztest::FakeHost host;
    host.setAnswer(QStringLiteral("QZTOVRIN_PLUS_LIST"), {0, oneRecordList(), {}});
    QWidget control;
    ListOwner owner;
    QWidget* frame = m_showList(&control, 0, &listOwnerParams, &owner);
    ASSERT_TRUE(frame);
    auto* refresh = frame->findChild<QAction*>(QStringLiteral("acRefresh"));
    auto* remove = frame->findChild<QAction*>(QStringLiteral("acDel"));
    ASSERT_TRUE(refresh && remove);
    refresh->trigger();
    // The owner was asked, yet no list request may reach the host, because the function returned
    // false.
    EXPECT_EQ(owner.asked, 1);
    EXPECT_TRUE(host.callsOf(QStringLiteral("QZTOVRIN_PLUS_LIST")).isEmpty());
    owner.declines = false;
    refresh->trigger();
    EXPECT_EQ(host.callsOf(QStringLiteral("QZTOVRIN_PLUS_LIST")).size(), 1);
    remove->trigger();
    EXPECT_TRUE(host.boxes().isEmpty());
    EXPECT_TRUE(host.callsOf(QStringLiteral("QZTOVRIN_PLUS_DEL")).isEmpty());
}

// Asks nm for the dynamic symbols the library defines. A helper that becomes visible by accident
// makes the list longer and fails the test.
TEST(ModuleExports, OnlyTheEntryPointsAndTheLoaderStepsAreExported) {
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                    QStringLiteral(QZ_MODULE_PATH)});
    ASSERT_TRUE(nm.waitForFinished(30000));
    QStringList exported;
    for (const QString& line : QString::fromUtf8(nm.readAllStandardOutput()).split(u'\n')) {
        // A line of nm reads address, type, name, so it splits into three parts; blank lines give
        // fewer and drop out.
        const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
        // Code and data symbols of the module itself; the version node of the export map is
        // an absolute symbol ('A') and says nothing about the module's code.
        if (parts.size() == 3 && parts.at(1) != QStringLiteral("A"))
            exported.append(parts.at(2));
    }
    // Makes the comparison independent of the order nm prints. Capitals sort before small letters,
    // which puts the SHOW names first.
    exported.sort();
    EXPECT_EQ(
        exported,
        (QStringList{QStringLiteral("SHOW_TOVRIN_PLUS"), QStringLiteral("SHOW_TOVRIN_PLUS_LIST"),
                     QStringLiteral("qzModuleAttach"), QStringLiteral("qzModuleDetach")}));
}

/// A name in the shared-memory folder that makes opening the block fail, removed at the end.
class BlockedName {
public:
    // Creates a directory under the block's name, which cannot be opened for reading and writing
    // as shared memory.
    BlockedName() { EXPECT_TRUE(QDir().mkpath(blockFile())); }
    ~BlockedName() { QDir().rmdir(blockFile()); }
    BlockedName(const BlockedName&) = delete;
    BlockedName& operator=(const BlockedName&) = delete;
};

// Provokes the same failure directly first, so the expected message comes from the running system
// and is not fixed in the test.
TEST(ModuleLoad, ABlockThatCannotBeOpenedFailsTheLoadWithTheSystemsMessage) {
    QString error;
    QString systemMessage;
    {
        const BlockedName blocked;
        EXPECT_LT(shm_open(('/' + blockName()).toUtf8().constData(), O_RDWR, 0), 0);
        // Must be read before LoadModule runs, since later calls may overwrite errno.
        systemMessage = QString::fromLocal8Bit(std::strerror(errno));
        EXPECT_FALSE(qz::LoadModule(QStringLiteral(QZ_MODULE_PATH), &error));
    }
    EXPECT_TRUE(error.contains(systemMessage)) << error.toStdString();
    // The host goes on, and the module loads once the block can be had.
    EXPECT_TRUE(qz::LoadModule(QStringLiteral(QZ_MODULE_PATH), &error)) << error.toStdString();
}

TEST(ModuleLoad, ABlockTooSmallFailsTheLoadWithAClearMessage) {
    const QByteArray name = ('/' + blockName()).toUtf8();
    // O_EXCL makes this fail if a block of that name is left over, so the size set below is
    // certain to belong to a new one.
    const int fd = shm_open(name.constData(), O_CREAT | O_EXCL | O_RDWR, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 16), 0);
    // Closing the descriptor does not remove the block; it keeps its 16 bytes under its name until
    // shm_unlink.
    close(fd);
    QString error;
    EXPECT_FALSE(qz::LoadModule(QStringLiteral(QZ_MODULE_PATH), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("352"))) << error.toStdString();
    // Frees the name, or later loads in this process would meet the small block again.
    shm_unlink(name.constData());
}

TEST(ModuleLoad, AMissingLibraryFailsWithTheLoadersMessage) {
    QString error;
    EXPECT_FALSE(qz::LoadModule(QStringLiteral("/nonexistent/libqzNothing.so"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("libqzNothing.so"))) << error.toStdString();
}

TEST(ModuleLoad, AModuleThatMadeTheBlockRemovesItsNameAtUnload) {
    // The block must not exist yet. Otherwise the module would find it rather than make it, and
    // the check after unloading would prove nothing.
    ASSERT_FALSE(QFile::exists(blockFile()));
    auto module = qz::LoadModule(QStringLiteral(QZ_MODULE_PATH));
    ASSERT_TRUE(module);
    EXPECT_TRUE(QFile::exists(blockFile()));
    // Destroying the loaded module unloads it, and the name must be gone right afterwards.
    module.reset();
    EXPECT_FALSE(QFile::exists(blockFile()));
}

} // namespace
