/*
 * Tests the ini reader and writer on real files, comparing whole file contents byte for byte after
 * a change. The fixture gives each test a temporary folder, puts raw bytes into one file there and
 * reads them back without going through the class under test. Reads fall back to the caller's
 * default, while writes report success as a bool and leave a reason in ErrorString() when refused.
 * The parameterized tests cover number parsing and damaged files, where a refused write must leave
 * the file as it was.
 */
#include "sys/TIniFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>

namespace {

/// A fresh folder per test with one ini file name in it.
class TIniFileTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("host.ini")); }

    // A failed ASSERT returns from this helper only. The calling test goes on and is merely marked
    // as failed.
    void writeFile(const QByteArray& bytes) const {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // Gives the same empty result for a file that cannot be opened and for an empty one, so it
    // cannot prove that a file exists.
    QByteArray fileBytes() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Hidden entries are included so that a leftover temporary file with a leading dot would show
    // up too.
    QStringList folderEntries() const {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

private:
    QTemporaryDir m_dir;
};

// A missing file is a normal state, not a failure: reads give their defaults and no error text is
// set.
TEST_F(TIniFileTest, MissingFileReadsAsEmptyAndIsNotCreatedByReading) {
    const vcl::TIniFile ini(path());
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("SysInfo"), QStringLiteral("AccountDateStep"), 0), 0);
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("A"), QStringLiteral("k"), true));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("A")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("A"), QStringLiteral("k")));
    EXPECT_TRUE(ini.ReadSection(QStringLiteral("A")).isEmpty());
    EXPECT_TRUE(ini.ErrorString().isEmpty());
    EXPECT_FALSE(QFile::exists(path()));
}

struct IntegerCase {
    const char* name;
    const char* text;
    int expected; ///< with the default 99
};

std::ostream& operator<<(std::ostream& out, const IntegerCase& c) {
    return out << c.name;
}

class TIniFileIntegerTest : public TIniFileTest,
                            public ::testing::WithParamInterface<IntegerCase> {};

// The text goes into the file unchanged and anything that is not one whole number gives the
// default 99. Hexadecimal takes up to eight digits as a 32-bit pattern, so "$80000005" reads as
// -2147483643 and "$FFFFFFFF" as -1, while nine digits are refused. Decimal does not wrap:
// 2147483648, one past the largest int, gives 99.
TEST_P(TIniFileIntegerTest, ReadsWholeNumbersOnly) {
    const auto& c = GetParam();
    writeFile(QByteArray("[SysInfo]\nAccountDateStep=") + c.text + "\n");
    const vcl::TIniFile ini(path());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("SysInfo"), QStringLiteral("AccountDateStep"), 99),
              c.expected);
}

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// clang-format off
INSTANTIATE_TEST_SUITE_P(Values, TIniFileIntegerTest, ::testing::Values(
    IntegerCase{"Positive",        "42",          42},
    IntegerCase{"Negative",        "-1",          -1},
    IntegerCase{"PlusSign",        "+5",          5},
    IntegerCase{"SpacesTrimmed",   "  12  ",      12},
    IntegerCase{"Largest",         "2147483647",  kMax},
    IntegerCase{"Smallest",        "-2147483648", kMin},
    IntegerCase{"TooLarge",        "2147483648",  99},
    IntegerCase{"TooSmall",        "-2147483649", 99},
    IntegerCase{"TrailingText",    "12abc",       99},
    IntegerCase{"Fraction",        "1.5",         99},
    IntegerCase{"Hexadecimal",     "0x10",        16},
    IntegerCase{"DollarHexadecimal", "$10",       16},
    IntegerCase{"HexadecimalAnyCase", "0XfF",     255},
    IntegerCase{"NegativeHexadecimal", "-$10",    -16},
    IntegerCase{"HexadecimalColour", "$80000005", int(0x80000005u)},
    IntegerCase{"HexadecimalAllBits", "$FFFFFFFF", -1},
    IntegerCase{"NineHexDigits",   "$100000000",  99},
    IntegerCase{"PrefixWithoutDigits", "0x",      99},
    IntegerCase{"SignAfterPrefix", "$-1",         99},
    IntegerCase{"HexDigitsWithoutPrefix", "1f",   99},
    IntegerCase{"TwoSigns",        "+-1",         99},
    IntegerCase{"InQuotes",        "\"42\"",      42},
    IntegerCase{"Empty",           "",            99}),
    [](const ::testing::TestParamInfo<IntegerCase>& c) { return std::string(c.param.name); });
// clang-format on

TEST_F(TIniFileTest, ReadsBooleansAsWholeNumbers) {
    writeFile("[A]\none=1\nzero=0\ntwo=2\nword=true\n");
    const vcl::TIniFile ini(path());
    const QString a = QStringLiteral("A");
    EXPECT_TRUE(ini.ReadBool(a, QStringLiteral("one"), false));
    EXPECT_FALSE(ini.ReadBool(a, QStringLiteral("zero"), true));
    EXPECT_TRUE(ini.ReadBool(a, QStringLiteral("two"), false));
    // "true" is not a number, so the result follows the default. Asking with both defaults shows
    // that the word itself has no effect.
    EXPECT_TRUE(ini.ReadBool(a, QStringLiteral("word"), true));
    EXPECT_FALSE(ini.ReadBool(a, QStringLiteral("word"), false));
}

TEST_F(TIniFileTest, WritesKeepTheRestOfTheFileAndLeaveNoTemporaryFiles) {
    // The sample mixes a comment, a blank line, spaces around an equals sign and CRLF endings,
    // which are what a careless rewrite would lose.
    writeFile("; host settings\r\n[SysInfo]\r\nAccountDateStep = 0\r\n\r\n[LastSelect]\r\n"
              "Count=1\r\nField0=vc_fundcode\r\n");
    vcl::TIniFile ini(path());
    EXPECT_TRUE(ini.WriteInteger(QStringLiteral("LastSelect"), QStringLiteral("Count"), 2));
    EXPECT_TRUE(ini.WriteString(QStringLiteral("LastSelect"), QStringLiteral("Field1"),
                                QStringLiteral("d_djrq")));
    // Section and key names match in any case: this adds to [LastSelect] instead of starting a new
    // section, and the lower-case key below removes "AccountDateStep = 0".
    EXPECT_TRUE(ini.WriteString(QStringLiteral("lastselect"), QStringLiteral("Value1"),
                                QStringLiteral("2024-02-29, 2024-03-01")));
    EXPECT_TRUE(ini.DeleteKey(QStringLiteral("SysInfo"), QStringLiteral("accountdatestep")));
    EXPECT_TRUE(ini.ErrorString().isEmpty()) << qPrintable(ini.ErrorString());

    // Count changes in place, new keys follow the last key of their section, and added lines take
    // the CRLF of the file.
    EXPECT_EQ(fileBytes(), QByteArray("; host settings\r\n[SysInfo]\r\n\r\n[LastSelect]\r\n"
                                      "Count=2\r\nField0=vc_fundcode\r\nField1=d_djrq\r\n"
                                      "Value1=2024-02-29, 2024-03-01\r\n"));
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("host.ini")});

    EXPECT_TRUE(ini.EraseSection(QStringLiteral("LASTSELECT")));
    EXPECT_EQ(fileBytes(), QByteArray("; host settings\r\n[SysInfo]\r\n\r\n"));
}

TEST_F(TIniFileTest, FirstWriteCreatesTheFile) {
    vcl::TIniFile ini(path());
    // With no file to copy the line ending from, the new one is written with plain LF, and the
    // text is stored as UTF-8.
    EXPECT_TRUE(
        ini.WriteString(QStringLiteral("筛选"), QStringLiteral("字段"), QStringLiteral("值")));
    EXPECT_EQ(QString::fromUtf8(fileBytes()), QStringLiteral("[筛选]\n字段=值\n"));
}

TEST_F(TIniFileTest, ObjectsOnOneFileSeeEachOthersChanges) {
    vcl::TIniFile writer(path());
    // Opened while the file does not exist yet. It must still see 1 and then 2, so a read may not
    // rely on what was there at construction or at the previous read.
    const vcl::TIniFile reader(path());
    EXPECT_TRUE(writer.WriteInteger(QStringLiteral("A"), QStringLiteral("k"), 1));
    EXPECT_EQ(reader.ReadInteger(QStringLiteral("A"), QStringLiteral("k"), 0), 1);
    EXPECT_TRUE(writer.WriteInteger(QStringLiteral("A"), QStringLiteral("k"), 2));
    EXPECT_EQ(reader.ReadInteger(QStringLiteral("A"), QStringLiteral("k"), 0), 2);
}

TEST_F(TIniFileTest, TextALineCannotHoldIsRefused) {
    writeFile("[A]\nk=v\n");
    vcl::TIniFile ini(path());
    // Written as is, this value would end its line and start a section of its own, so the write is
    // refused and the file keeps its bytes.
    EXPECT_FALSE(ini.WriteString(QStringLiteral("A"), QStringLiteral("k"),
                                 QStringLiteral("x\n[Injected]\nk=y")));
    EXPECT_FALSE(ini.ErrorString().isEmpty());
    EXPECT_EQ(fileBytes(), QByteArray("[A]\nk=v\n"));
}

TEST_F(TIniFileTest, FileInAMissingFolderCannotBeWritten) {
    // Uses the path of the ini file, which does not exist, as if it were a folder, so there is no
    // place to write to.
    vcl::TIniFile ini(path() + QStringLiteral("/nested/host.ini"));
    EXPECT_FALSE(ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_TRUE(ini.ErrorString().contains(QStringLiteral("nested/host.ini")))
        << qPrintable(ini.ErrorString());
}

// The setting takes 8 bytes and the filler a full kMaxFileSize, so the file is 8 bytes over the
// bound. Its first lines are valid, yet the expected value is the default "d": such a file is not
// read in part.
QByteArray oversized() {
    QByteArray bytes("[A]\nk=v\n");
    bytes.append(QByteArray(vcl::TIniFile::kMaxFileSize, ';'));
    return bytes;
}

QByteArray binaryGarbage() {
    QByteArray bytes(64 * 1024, '\0');
    // The fixed seed yields the same bytes on each run, so a failure can be repeated.
    QRandomGenerator generator(1234);
    for (char& byte : bytes)
        byte = static_cast<char>(generator.bounded(256));
    // The readable setting comes first, so the test can tell that it is still found although noise
    // follows.
    return "[A]\nk=v\n" + bytes;
}

struct BadFile {
    const char* name;
    QByteArray bytes;
    const char* readValue; ///< what [A] k reads as, with the default "d"
};

std::ostream& operator<<(std::ostream& out, const BadFile& bad) {
    return out << bad.name;
}

class TIniFileBadInputTest : public TIniFileTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(TIniFileBadInputTest, ReadsWhatItCanAndNeverRewrites) {
    const auto& bad = GetParam();
    writeFile(bad.bytes);
    vcl::TIniFile ini(path());
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("d")),
              QString::fromUtf8(bad.readValue));
    // Reading may still work on such a file, but a rewrite could not be trusted to give back the
    // parts that do not decode or were not read, so every change is refused.
    EXPECT_FALSE(ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("w")));
    EXPECT_FALSE(ini.ErrorString().isEmpty());
    EXPECT_FALSE(ini.EraseSection(QStringLiteral("A")));
    EXPECT_EQ(fileBytes(), bad.bytes) << "nothing of the file is lost";
}

INSTANTIATE_TEST_SUITE_P(
    Files, TIniFileBadInputTest,
    ::testing::Values(BadFile{"Oversized", oversized(), "d"},
                      BadFile{"NotUtf8", QByteArray("[A]\nk=v\nname=\xC4\xE3\xBA\xC3\n"), "v"},
                      BadFile{"BinaryGarbage", binaryGarbage(), "v"}),
    [](const ::testing::TestParamInfo<BadFile>& bad) { return std::string(bad.param.name); });

TEST_F(TIniFileTest, FileAtTheSizeBoundStillReads) {
    QByteArray bytes("[A]\nk=v\n");
    // Fills up to exactly kMaxFileSize, setting included, which shows that the bound itself is
    // still allowed.
    bytes.append(QByteArray(vcl::TIniFile::kMaxFileSize - bytes.size(), ';'));
    writeFile(bytes);
    const vcl::TIniFile ini(path());
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()),
              QStringLiteral("v"));
    EXPECT_TRUE(ini.ErrorString().isEmpty());
}

TEST_F(TIniFileTest, AFolderInPlaceOfTheFileReadsAsEmptyWithAReason) {
    // Creates a folder with the name of the ini file. Unlike a missing file, this must leave an
    // error text even though the read still returns its default.
    ASSERT_TRUE(QDir().mkpath(path()));
    vcl::TIniFile ini(path());
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_FALSE(ini.ErrorString().isEmpty());
    EXPECT_FALSE(ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v")));
}

} // namespace
