// The host libraries beside the host answer modules from the host services, found the way a
// module finds them: by library and procedure name in the program's folder.

#include "FakeHost.h"
#include "HostProcs.h"
#include "QtPrinters.h"
#include "sys/LibraryLookup.h"
#include "ui/TStrings.h"

#include <QDateTime>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Turns the untyped address into a function pointer without any check, so Proc has to match the
// exported function's signature. A procedure that is not found gives null, which the tests assert
// on before calling.
template <typename Proc> Proc hostProc(const char* library, const char* name) {
    return reinterpret_cast<Proc>(
        vcl::ProcAddress(QString::fromLatin1(library), QString::fromLatin1(name)));
}

TEST(CommonLibrary, FillsDictionariesIndexByIndexFromTheHost) {
    qztest::FakeHost host;
    host.setHostLibrariesOnDisk(true);
    host.dictionaries.insert(QStringLiteral("用户列表"),
                             {{QStringLiteral("1"), QStringLiteral("张三")},
                              {QStringLiteral("2"), QStringLiteral("李四")}});
    const auto fill =
        hostProc<qz::FillDictionaryToItemsProc>(qz::kCommonLibrary, "FillDictionaryToItems");
    ASSERT_NE(fill, nullptr) << vcl::ProcAddressError().toStdString();
    vcl::TStrings codes;
    vcl::TStrings captions;
    // A leftover entry, to show that filling replaces the list's contents instead of appending to
    // them.
    codes.Add(QStringLiteral("stale"));
    // The return value is the number of entries. Code and caption share an index, so code "2" at
    // index 1 belongs to the caption at index 1.
    EXPECT_EQ(fill("用户列表", &codes, &captions), 2);
    EXPECT_EQ(codes.toStringList(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(captions.toStringList(),
              (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
    // An unknown dictionary gives 0 and still empties the list, and the captions may be left out
    // by passing null.
    EXPECT_EQ(fill("没有的字典", &codes, nullptr), 0);
    EXPECT_EQ(codes.Count(), 0);
}

TEST(CommonLibrary, AnswersTheHostsDatabaseDate) {
    qztest::FakeHost host;
    host.setHostLibrariesOnDisk(true);
    // The time of day is the fractional part of the value, so an answer cut down to the date alone
    // would fail the comparison.
    const vcl::TDateTime date = vcl::toDateTime(QDateTime(QDate(2024, 3, 1), QTime(14, 30)));
    host.setDatabaseDate(date);
    const auto databaseDate =
        hostProc<qz::GetDatabaseDateProc>(qz::kCommonLibrary, "GetDatabaseDate");
    ASSERT_NE(databaseDate, nullptr);
    EXPECT_DOUBLE_EQ(databaseDate(), date);
}

TEST(SkinLibrary, GivesADialogTheHostsLook) {
    // No host is set up here: the look is applied without one.
    const auto skin = hostProc<qz::SkinDialogFormProc>(qz::kSkinLibrary, "SkinDialogForm");
    ASSERT_NE(skin, nullptr);
    QWidget dialog;
    skin(&dialog, 0);
    EXPECT_EQ(dialog.font().pixelSize(), 13);
    EXPECT_TRUE(dialog.autoFillBackground());
    EXPECT_TRUE(dialog.styleSheet().contains(QStringLiteral("QPushButton")));
    skin(nullptr, 0); // nothing to skin, nothing happens
}

} // namespace
