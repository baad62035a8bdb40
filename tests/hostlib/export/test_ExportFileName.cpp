// File names from outside text land inside the chosen folder.

#include "QtPrinters.h"
#include "export/ExportFileName.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* name;
    const char* text;
    const char* file;
};

class ExportFileNameTable : public ::testing::TestWithParam<NameCase> {};

// The second check resolves any ".." in the path and compares the parent folder, so even a wrong
// expectation in the table could not let a name leave the folder unnoticed.
TEST_P(ExportFileNameTable, StaysOneFileInTheFolder) {
    const QString folder = QStringLiteral("/home/user/Documents");
    const QString path =
        qz::ExportFilePath(folder, QString::fromUtf8(GetParam().text), QStringLiteral(".xlsx"));
    EXPECT_EQ(path, folder + u'/' + QString::fromUtf8(GetParam().file));
    EXPECT_EQ(QFileInfo(QDir::cleanPath(path)).path(), folder);
}

// Separators and control characters each become "_", while dots inside a longer name stay:
// "../../etc/passwd" ends as ".._.._etc_passwd". A name of dots alone or an empty one falls back
// to "export".
INSTANTIATE_TEST_SUITE_P(
    Table, ExportFileNameTable,
    ::testing::Values(NameCase{"Plain", "单位业绩报酬_1_稳健成长", "单位业绩报酬_1_稳健成长.xlsx"},
                      NameCase{"Slashes", "单位业绩报酬_2_../../etc/passwd",
                               "单位业绩报酬_2_.._.._etc_passwd.xlsx"},
                      NameCase{"Backslash", "a\\b", "a_b.xlsx"},
                      NameCase{"ControlCharacters", "a\nb\tc\x1b", "a_b_c_.xlsx"},
                      NameCase{"OnlyDots", "..", "export.xlsx"},
                      NameCase{"Empty", "", "export.xlsx"},
                      NameCase{"BlanksAround", "  名称  ", "名称.xlsx"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ExportFileName, ALongNameIsCutBetweenCharactersToFitTheFileSystem) {
    // Every account set's name joined: far more than a file system takes in one name.
    QString name = QStringLiteral("单位业绩报酬_1,2,3_");
    // Each round adds 20 bytes of UTF-8, so the name reaches 1225 bytes with its prefix.
    for (int i = 0; i < 60; ++i)
        name += QStringLiteral("稳健配置FOF😀,");
    const QString path =
        qz::ExportFilePath(QStringLiteral("/exports"), name, QStringLiteral(".xlsx"));
    const QString file = QFileInfo(path).fileName();
    // Length counts in UTF-8 bytes, not in characters, with seven bytes kept free below 255. The
    // lower bound after it catches a cut that throws away far more than needed.
    EXPECT_LE(file.toUtf8().size() + 7, 255);
    EXPECT_GT(file.toUtf8().size(), 200);
    ASSERT_TRUE(file.endsWith(QStringLiteral(".xlsx")));
    const QString kept = file.chopped(5);
    EXPECT_TRUE(name.startsWith(kept));
    // The emoji takes two UTF-16 units, so a cut by units could leave only its first half at the
    // end.
    EXPECT_FALSE(kept.back().isHighSurrogate()) << "no half of a character is left";
}

} // namespace
