// The picture galleries as a person runs them: every picture written into the folder, each
// dialog under a title bar with its caption as the screen shows it, and a non-zero status when a
// picture cannot be written.

#include "ParamName.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct GalleryRun {
    int status;
    QString err;
};

GalleryRun runGallery(const char* tool, const QString& folder) {
    QProcess process;
    process.start(QStringLiteral("./") + QLatin1String(tool), {folder});
    EXPECT_TRUE(process.waitForFinished(60000)) << tool;
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

struct GalleryCase {
    const char* name;
    const char* tool;
    QStringList pictures;
    QStringList dialogs; // those of the pictures that show a dialog
    friend void PrintTo(const GalleryCase& row, std::ostream* out) { *out << row.name; }
};

class Gallery : public testing::TestWithParam<GalleryCase> {};

TEST_P(Gallery, WritesEveryPictureWithTheDialogsUnderATitleBar) {
    QTemporaryDir folder;
    const GalleryRun run = runGallery(GetParam().tool, folder.path());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QStringList expected = GetParam().pictures;
    expected.sort();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files, QDir::Name), expected);
    // The drawn bar: a frame of the shadow colour around a bar of the highlight colour, an active
    // window's (the gallery's dialogs are not active), where a bare grab shows the dialog's own
    // background.
    const QPalette palette = QApplication::palette();
    for (const QString& dialog : GetParam().dialogs) {
        const QImage picture(folder.filePath(dialog));
        ASSERT_FALSE(picture.isNull()) << dialog.toStdString();
        EXPECT_EQ(picture.pixel(0, 0), palette.color(QPalette::Active, QPalette::Shadow).rgb())
            << dialog.toStdString();
        EXPECT_EQ(picture.pixel(1, 1), palette.color(QPalette::Active, QPalette::Highlight).rgb())
            << dialog.toStdString();
    }
}

const QStringList kEditorPictures{"editor-new.png", "editor-edit.png", "editor-view.png",
                                  "editor-review.png", "editor-review-original.png"};
const QStringList kFilterDialogs{"filter-dialog-1-rows.png", "filter-dialog-3-rows.png",
                                 "filter-dialog-10-rows.png"};

INSTANTIATE_TEST_SUITE_P(Tools, Gallery,
                         testing::Values(GalleryCase{"RecordEditor", "qzdialoggallery",
                                                     kEditorPictures, kEditorPictures},
                                         GalleryCase{"ListFrame", "qzgallery",
                                                     kFilterDialogs +
                                                         QStringList{"listframe-review.png",
                                                                     "listframe-multiselect.png",
                                                                     "listframe-frozen-sorted.png",
                                                                     "listframe-column-menu.png"},
                                                     kFilterDialogs}),
                         qztest::ParamName());

struct UnwritableCase {
    const char* name;
    const char* tool;
    const char* picture; // one the tool writes, made a folder here so it cannot be written
    friend void PrintTo(const UnwritableCase& row, std::ostream* out) { *out << row.name; }
};

class GalleryRefusal : public testing::TestWithParam<UnwritableCase> {};

TEST_P(GalleryRefusal, FailsWhenAPictureCannotBeWritten) {
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QLatin1String(GetParam().picture)));
    const GalleryRun run = runGallery(GetParam().tool, folder.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("cannot write"))) << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Tools, GalleryRefusal,
    testing::Values(UnwritableCase{"RecordEditor", "qzdialoggallery", "editor-view.png"},
                    UnwritableCase{"ListFrameDialog", "qzgallery", "filter-dialog-3-rows.png"},
                    UnwritableCase{"ListFrame", "qzgallery", "listframe-column-menu.png"}),
    qztest::ParamName());

} // namespace
