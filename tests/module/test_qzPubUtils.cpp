// The shared utilities reach the host through its library procedures, its settings file and
// its shared settings block; each must fall back cleanly when the host lacks a piece.

#include "FakeHost.h"
#include "HostBlock.h"
#include "ParamName.h"
#include "QtPrinters.h"
#include "host/qzPubUtils.h"
#include "sys/NamedSharedMemory.h"
#include "ui/TStrings.h"

#include <QFile>
#include <QWidget>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>

using qz::DictionaryEntry;

namespace {

// ---- Dictionaries ------------------------------------------------------------------------------

struct DictionaryCase {
    // Becomes the test's name suffix through qztest::ParamName, so it must be unique within the
    // table.
    const char* name;
    const char* dictionary;
    QList<DictionaryEntry> entries;
    // With nullopt the dictionary's name decides whether captions carry their code: the rows for
    // 基金账套 and 用户账套 join, the one for 用户列表 does not. An explicit true or false overrides the name.
    std::optional<bool> joinCode;
    bool addAll;
    // Counts the host's entries, not the lines in the lists: two users filled with addAll return 2
    // while codes holds "0", "1" and "2".
    int expectedCount;
    QStringList expectedCodes;
    QStringList expectedCaptions;
};

class FillDictionaryFills : public testing::TestWithParam<DictionaryCase> {};

TEST_P(FillDictionaryFills, CodesAndCaptions) {
    const DictionaryCase& row = GetParam();
    qztest::FakeHost host;
    host.dictionaries.insert(QString::fromUtf8(row.dictionary), row.entries);
    vcl::TStrings codes;
    vcl::TStrings captions;
    int codeChanges = 0;
    // Attached before the fill, so that a notification per added line would show up as a count
    // above one. A fill of no entries must not notify at all.
    codes.OnChange = vcl::TNotifyEvent(nullptr, [&](QObject*) { ++codeChanges; });

    EXPECT_EQ(tovrin::FillDictionary(row.dictionary, &codes, &captions, row.joinCode, row.addAll),
              row.expectedCount);
    EXPECT_EQ(codes.toStringList(), row.expectedCodes);
    EXPECT_EQ(captions.toStringList(), row.expectedCaptions);
    // The whole fill is one change for anyone listening to the list.
    EXPECT_EQ(codeChanges, row.expectedCodes.isEmpty() ? 0 : 1);
}

// Two entries are the smallest fill that gets the <全部> line in these tests; a single entry is left
// without it even when addAll is set.
const QList<DictionaryEntry> kTwoUsers{{"1", "张三"}, {"2", "李四"}};

// The row whose name ends in a space pins an exact comparison: "用户账套" turns 3 into "3_三号账套", while
// "用户账套 " leaves the caption plain. Trimming names before comparing them would break that row.
INSTANTIATE_TEST_SUITE_P(
    Dictionaries, FillDictionaryFills,
    testing::Values(DictionaryCase{"OneEntryGetsNoAllEntry",
                                   "用户列表",
                                   {{"1", "张三"}},
                                   std::nullopt,
                                   true,
                                   1,
                                   {"1"},
                                   {"张三"}},
                    DictionaryCase{"TwoEntriesAreHeadedByAll",
                                   "用户列表",
                                   kTwoUsers,
                                   std::nullopt,
                                   true,
                                   2,
                                   {"0", "1", "2"},
                                   {"<全部>", "张三", "李四"}},
                    DictionaryCase{"AccountSetCaptionsCarryTheirCode",
                                   "基金账套",
                                   {{"001", "甲基金"}},
                                   std::nullopt,
                                   false,
                                   1,
                                   {"001"},
                                   {"001_甲基金"}},
                    DictionaryCase{"JoinCodeFalseKeepsThePlainCaption",
                                   "基金账套",
                                   {{"001", "甲基金"}},
                                   false,
                                   false,
                                   1,
                                   {"001"},
                                   {"甲基金"}},
                    DictionaryCase{"JoinCodeTrueJoinsAnyDictionary",
                                   "用户列表",
                                   kTwoUsers,
                                   true,
                                   false,
                                   2,
                                   {"1", "2"},
                                   {"1_张三", "2_李四"}},
                    DictionaryCase{"OperatorAccountSetsJoinByDefault",
                                   "用户账套",
                                   {{"3", "三号账套"}},
                                   std::nullopt,
                                   false,
                                   1,
                                   {"3"},
                                   {"3_三号账套"}},
                    DictionaryCase{"OtherNamesDoNotJoinByDefault",
                                   "用户账套 ",
                                   {{"3", "三号账套"}},
                                   std::nullopt,
                                   false,
                                   1,
                                   {"3"},
                                   {"三号账套"}},
                    DictionaryCase{
                        "ZeroEntriesChangeNothing", "用户列表", {}, std::nullopt, true, 0, {}, {}}),
    qztest::ParamName());

TEST(FillDictionary, WithoutTheHostFunctionTheListsStayAsTheyWere) {
    qztest::FakeHost host;
    host.dictionaries.insert(QStringLiteral("用户列表"), kTwoUsers);
    // The dictionary is registered above, so the 0 can come only from the absent host function and
    // not from an unknown name.
    host.setDictionaryFillAvailable(false);
    vcl::TStrings codes;
    // A line put in beforehand tells "left alone" from "cleared": a fill that emptied the list
    // before finding the function absent would lose it.
    codes.Add(QStringLiteral("kept"));
    EXPECT_EQ(tovrin::FillDictionary("用户列表", &codes, nullptr, true), 0);
    EXPECT_EQ(codes.toStringList(), QStringList{QStringLiteral("kept")});
}

TEST(FillDictionary, FillsOneListWhenOnlyOneIsGiven) {
    qztest::FakeHost host;
    host.dictionaries.insert(QStringLiteral("用户账套"), kTwoUsers);
    vcl::TStrings captions;
    // The count is still 2 although three captions are written. The captions stay plain here,
    // while the table above joins this same name under nullopt; this call differs in passing no
    // code list and in asking for the <全部> line.
    EXPECT_EQ(tovrin::FillDictionary("用户账套", nullptr, &captions, std::nullopt, true), 2);
    EXPECT_EQ(
        captions.toStringList(),
        (QStringList{QStringLiteral("<全部>"), QStringLiteral("张三"), QStringLiteral("李四")}));
}

// ---- Accounting date ---------------------------------------------------------------------------

/// Writes the host's own settings file for one test and removes it afterwards.
class HostIniFile {
public:
    // Truncating drops whatever an earlier run left behind. The local QFile closes as the
    // constructor ends, so the content is on disk before the test reads it. Empty content still
    // creates a file, of zero length, and that is what the "NoFile" row runs against. EXPECT is
    // used because ASSERT returns from the function, which a constructor does not allow.
    explicit HostIniFile(const QByteArray& content) : m_path(tovrin::HostIniFileName()) {
        QFile file(m_path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    ~HostIniFile() { QFile::remove(m_path); }
    // A copy would delete the file when it went out of scope, while the first object still needed
    // it.
    HostIniFile(const HostIniFile&) = delete;
    HostIniFile& operator=(const HostIniFile&) = delete;

private:
    QString m_path;
};

struct AccountDateCase {
    const char* name;
    QByteArray ini;
    QDate expected;
};

// One test walks the whole table: every case writes the same settings file, the host's own,
// so the cases must not run side by side.
TEST(AccountDate, MovesTheDatabaseDateByTheConfiguredStep) {
    // The start is 1 March 2024, so a step of -1 lands on 29 February and a step of 2 on 3 March.
    // The second row also varies the spelling: lower-case section and key, spaces round the equals
    // sign and CRLF line ends must still be understood. An absent or non-numeric step counts as
    // zero.
    const AccountDateCase cases[] = {
        {"BackOneDayIntoALeapDay", "[SysInfo]\nAccountDateStep=-1\n", QDate(2024, 2, 29)},
        {"ForwardTwoDays", "[sysinfo]\r\naccountdatestep = 2\r\n", QDate(2024, 3, 3)},
        {"AbsentKey", "[SysInfo]\nOther=5\n", QDate(2024, 3, 1)},
        {"NotANumber", "[SysInfo]\nAccountDateStep=abc\n", QDate(2024, 3, 1)},
        {"NoFile", QByteArray(), QDate(2024, 3, 1)},
    };
    qztest::FakeHost host;
    // The afternoon time is deliberate input: the expected values are all at midnight, so a result
    // that kept 14:30 would fail.
    host.setDatabaseDate(vcl::toDateTime(QDateTime(QDate(2024, 3, 1), QTime(14, 30))));
    for (const AccountDateCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Lives for one pass of the loop, so each row's file is gone before the next is written,
        // and no step is configured any more when the local clock is tested below.
        const HostIniFile ini(row.ini);
        EXPECT_EQ(vcl::toQDateTime(tovrin::GetAccountDate()), QDateTime(row.expected, QTime(0, 0)));
    }

    // Without the database date the local clock is the start.
    host.setDatabaseDate(std::nullopt);
    // The day is read on both sides of the call because midnight may pass in between; the result
    // must then match one of the two readings.
    const QDate before = QDate::currentDate();
    const QDate date = vcl::toQDate(tovrin::GetAccountDate());
    const QDate after = QDate::currentDate();
    EXPECT_TRUE(date == before || date == after);
    EXPECT_EQ(tovrin::GetAccountDate(), vcl::DateOf(tovrin::GetAccountDate()));
}

// ---- Shared settings block ---------------------------------------------------------------------

int testNumber(int offset) {
    // The process id keeps test processes that run at the same time on separate blocks: process
    // 4321 with offset 6 gives 43216. Offsets must stay within 0 to 9, since 10 would give the
    // number that process 4322 has for offset 0. Each test takes its own offset.
    return static_cast<int>(getpid()) * 10 + offset;
}

class GlobalMemory : public testing::Test {
protected:
    // Runs even when an ASSERT ends a test early. A mapping left open would turn the next test's
    // OpenGlobalMemory into a no-op. It also runs after tests that closed the block themselves or
    // never got one open, so closing has to be harmless then.
    void TearDown() override { tovrin::CloseGlobalMemory(); }
};

TEST_F(GlobalMemory, ReadsTheColoursTheHostWrote) {
    HostBlock host(testNumber(1));
    // The first argument is a byte offset into the block, and the checks below tie each one to its
    // accessor: 256 to RowColor, 260 to AltRowColor, 268 to SelectedRowColor and 308 to
    // UnreviewedFontColor. These offsets are a layout shared with the host.
    host.writeColour(256, 0x00FFFFFF);
    host.writeColour(260, 0x00F0F0F0);
    host.writeColour(268, 0x00FF0000);
    host.writeColour(308, 0x000000FF);
    tovrin::OpenGlobalMemory(testNumber(1));
    const auto block = tovrin::GlobalMemory();
    ASSERT_TRUE(block);
    EXPECT_EQ(block->RowColor(), 0x00FFFFFF);
    EXPECT_EQ(block->AltRowColor(), 0x00F0F0F0);
    EXPECT_EQ(block->SelectedRowColor(), 0x00FF0000);
    EXPECT_EQ(block->UnreviewedFontColor(), 0x000000FF);
    // Written after the block was opened and read through the same object, so the accessor has to
    // read the mapped memory each time and not a copy taken at opening.
    host.writeColour(308, 0x00123456);
    EXPECT_EQ(block->UnreviewedFontColor(), 0x00123456);
}

TEST_F(GlobalMemory, ASecondOpenDoesNothingWhateverItsNumber) {
    HostBlock first(testNumber(2));
    HostBlock second(testNumber(3));
    // Different values in the two blocks show which one is mapped: 1 means that the first open
    // still holds.
    first.writeColour(308, 1);
    second.writeColour(308, 2);
    tovrin::OpenGlobalMemory(testNumber(2));
    tovrin::OpenGlobalMemory(testNumber(3));
    EXPECT_EQ(tovrin::GlobalMemory()->UnreviewedFontColor(), 1);
}

TEST_F(GlobalMemory, ABlockTheModuleMadeIsZeroAndLosesItsNameAtClose) {
    const QString name = tovrin::GlobalMemoryName(testNumber(4));
    // A block of this name left by an earlier process would be opened instead of created, and then
    // neither the zero content nor the removal at close would be tested.
    removeBlockName(name);
    tovrin::OpenGlobalMemory(testNumber(4));
    ASSERT_TRUE(tovrin::GlobalMemory());
    EXPECT_EQ(tovrin::GlobalMemory()->UnreviewedFontColor(), 0);
    // Linux lists POSIX shared memory objects under /dev/shm, so the name can be checked there as
    // a file.
    EXPECT_TRUE(QFile::exists(QStringLiteral("/dev/shm/") + name));
    tovrin::CloseGlobalMemory();
    EXPECT_FALSE(tovrin::GlobalMemory());
    EXPECT_FALSE(QFile::exists(QStringLiteral("/dev/shm/") + name));
}

TEST_F(GlobalMemory, ABlockSmallerThanTheLayoutIsRefusedAndNothingIsMapped) {
    // The block has 16 bytes, while the colour at offset 308 alone needs the layout to reach
    // beyond that.
    HostBlock host(testNumber(5), 16);
    EXPECT_THROW(tovrin::OpenGlobalMemory(testNumber(5)), std::runtime_error);
    EXPECT_FALSE(tovrin::GlobalMemory());
}

/// A separately loaded library with its own copy of the utilities.
class ProbeModule {
public:
    // RTLD_LOCAL keeps one probe's symbols out of the lookup for libraries loaded later, so that
    // each keeps its own state. RTLD_NOW makes an unresolved symbol fail here and not at a later
    // call.
    explicit ProbeModule(const char* path) : m_handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
        EXPECT_NE(m_handle, nullptr) << dlerror();
    }
    ~ProbeModule() {
        if (m_handle) {
            // The mapping is released while the library's code is still loaded; after dlclose the
            // function could no longer be called.
            call<void (*)()>("probeCloseGlobalMemory")();
            dlclose(m_handle);
        }
    }
    ProbeModule(const ProbeModule&) = delete;
    ProbeModule& operator=(const ProbeModule&) = delete;

    bool open(int number) { return call<bool (*)(int)>("probeOpenGlobalMemory")(number); }
    long long unreviewedFontColor() { return call<long long (*)()>("probeUnreviewedFontColor")(); }

private:
    // Proc must match the exported function's real signature, because the cast from dlsym's
    // untyped pointer checks nothing.
    template <typename Proc> Proc call(const char* name) {
        return reinterpret_cast<Proc>(dlsym(m_handle, name));
    }
    void* m_handle;
};

TEST_F(GlobalMemory, TwoModulesOfOneHostMapTheSameBytes) {
    HostBlock host(testNumber(6));
    ProbeModule first(QZ_PROBE_A_PATH);
    // A second path is needed because dlopen on a library that is already loaded returns the same
    // instance, and with it the same mapping.
    ProbeModule second(QZ_PROBE_B_PATH);
    ASSERT_TRUE(first.open(testNumber(6)));
    ASSERT_TRUE(second.open(testNumber(6)));
    // Written only after both probes have opened the block, so both see the value only if they map
    // the host's own bytes.
    host.writeColour(308, 0x000000FF);
    EXPECT_EQ(first.unreviewedFontColor(), 0x000000FF);
    EXPECT_EQ(second.unreviewedFontColor(), 0x000000FF);
}

// ---- Skinning ----------------------------------------------------------------------------------

TEST_F(GlobalMemory, SkinFormAsksTheHostOnlyWhileTheBlockIsMapped) {
    qztest::FakeHost fake;
    QWidget form;
    // Skinning is available in the fake host here, so the empty list shows that the unmapped block
    // alone holds the request back.
    tovrin::SkinForm(&form, 0);
    EXPECT_TRUE(fake.skinnedForms.isEmpty());

    HostBlock host(testNumber(7));
    tovrin::OpenGlobalMemory(testNumber(7));
    tovrin::SkinForm(&form, 0);
    ASSERT_EQ(fake.skinnedForms.size(), 1);
    EXPECT_EQ(fake.skinnedForms.first().first, &form);
    EXPECT_EQ(fake.skinnedForms.first().second, 0);

    // Now the block is mapped but the host lacks the procedure: the call must return quietly and
    // the count stays at 1.
    fake.setSkinAvailable(false);
    tovrin::SkinForm(&form, 0);
    EXPECT_EQ(fake.skinnedForms.size(), 1);
}

} // namespace
