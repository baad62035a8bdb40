// The export action as a user meets it: where the workbook goes (the export folder without a
// dialog, the save dialog in the documents folder, straight into the documents folder with a
// note), what it holds, names from outside that must stay inside the folder, cancelling through
// the progress dialog and failures shown in the host's message box. Then the print action's
// three ways out: a PDF in the export folder, the preview dialog and the print dialog.

#include "ExportFixture.h"
#include "FakeHost.h"
#include "ParamName.h"
#include "QtPrinters.h"
#include "Qzexportutils.h"
#include "SheetReader.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using qztest::ExportFolderScope;
using qztest::SheetRows;

// These tests run the export and print actions against a fake host and then read back what landed
// on disk. Each fixture builds a small grid, hands it to the action and calls Execute; dialogs are
// answered by queued callbacks, and messages are collected as boxes. An export folder set for the
// scope of a test takes the place of the dialogs. The workbook is compared with this list, one
// string per row: cells are split by bars, "s:" marks text, "n:" a number and "d:" a date serial,
// with the number format after the first "#". So 45352 is 2024-03-01 and an empty cell leaves
// nothing between its bars.
const QStringList kListWithTitle = {
    QStringLiteral("s:单位业绩报酬|||"),
    QStringLiteral("s:状态|s:名称|s:登记日期|s:金额"),
    QStringLiteral("s:删除|s:<&\"'>|d:36525#yyyy-mm-dd|"),
    QStringLiteral("s:复核|s:稳健成长||n:-0.25##,##0.00"),
    QStringLiteral("s:未复核|s:Alpha|d:45352#yyyy-mm-dd|n:1234.5##,##0.00"),
};

// Hidden files count too, so a leftover temporary file with a leading dot would fail the tests
// that expect one exact name or an empty folder.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

class ExportAction : public ::testing::Test {
protected:
    // The old HOME is saved in the initializer list, before the body overwrites it; the destructor
    // puts it back, so later tests in the process see the original value.
    ExportAction() : home(qgetenv("HOME")) {
        // The documents folder is the user's: point it into the test's own folder.
        qputenv("HOME", folder.path().toUtf8());
        // These are the defaults of the fixture: title row on, file name given, save dialog asked
        // for. A test changes just the one setting it is about.
        exporter.SetSource(list.grid);
        exporter.SetTitle(QStringLiteral("单位业绩报酬"));
        exporter.SetFileName(QStringLiteral("单位业绩报酬_1_稳健"));
        exporter.SetShowTitle(true);
        exporter.SetAskFileName(true);
    }
    ~ExportAction() override { qputenv("HOME", home); }

    // Asked anew at each call, because the answer depends on HOME, which the constructor has
    // redirected.
    QString documents() const {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
    // Takes UTF-8 text, so Chinese file names can be written as plain literals, and resolves it
    // below the temporary folder.
    QString path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }

    // Member order matters: the folder must exist before the constructor body points HOME at it,
    // and the list before the exporter that is given its window. Destruction runs the other way,
    // so the exporter goes before the grid and host it works with.
    QTemporaryDir folder;
    QByteArray home;
    qztest::FakeHost host;
    qztest::ExportGrid list;
    qz::TRepExportExcel exporter{&list.window};
};

TEST_F(ExportAction, WithAnExportFolderWritesTheGridThereWithoutAskingAnything) {
    const ExportFolderScope exportFolder(path("out/unattended"));
    // Puts the current row in the middle of the three records. Writing the sheet has to visit
    // every row, so the check at the end shows that the position is restored and not left at the
    // last row.
    list.dataSet.SetRecNo(2);
    // The fixture has asking switched on, yet no dialog may appear: the export folder takes
    // precedence over that option.
    EXPECT_TRUE(exporter.Execute());
    EXPECT_TRUE(host.dialogsShown().isEmpty());
    EXPECT_TRUE(host.boxes().isEmpty());
    EXPECT_EQ(filesIn(path("out/unattended")), QStringList{"单位业绩报酬_1_稳健.xlsx"});
    EXPECT_EQ(SheetRows(path("out/unattended/单位业绩报酬_1_稳健.xlsx")), kListWithTitle);
    EXPECT_EQ(list.dataSet.RecNo(), 2) << "the grid's current row stays where it was";
}

TEST_F(ExportAction, OnlyTheRowsTheGridsFilterShowsAreWritten) {
    const ExportFolderScope exportFolder(folder.path());
    // The filter drops the Alpha record, which is the last of the three data rows. What remains is
    // the title, the header and two records, hence the first four entries of the expected list.
    list.dataSet.SetFilter(QStringLiteral("L_ID > 1"));
    list.dataSet.SetFiltered(true);
    exporter.Execute();
    EXPECT_EQ(SheetRows(path("单位业绩报酬_1_稳健.xlsx")), kListWithTitle.mid(0, 4));
}

TEST_F(ExportAction, WithoutTheTitleOptionTheHeaderIsTheFirstRow) {
    const ExportFolderScope exportFolder(folder.path());
    exporter.SetShowTitle(false);
    exporter.Execute();
    // Skipping entry 0, the title, leaves the header as the first row; the data rows must follow
    // unchanged.
    EXPECT_EQ(SheetRows(path("单位业绩报酬_1_稳健.xlsx")), kListWithTitle.mid(1));
}

TEST_F(ExportAction, WithoutAFileNameTheTitleNamesTheWorkbook) {
    const ExportFolderScope exportFolder(folder.path());
    // An empty name counts as not given, so the title "单位业绩报酬" becomes the base name and the
    // extension is added to it.
    exporter.SetFileName({});
    exporter.Execute();
    EXPECT_EQ(filesIn(folder.path()), QStringList{"单位业绩报酬.xlsx"});
}

TEST_F(ExportAction, TheSaveDialogOffersTheFileNameInTheDocumentsFolder) {
    QString offeredFolder;
    QStringList offeredFiles;
    // The callback runs inside Execute, when the save dialog comes up, and its return value is the
    // dialog's result. The offered values are copied out to locals because the dialog may not be
    // touched once Execute has returned.
    host.queueDialog([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        // EXPECT with an explicit return is used because ASSERT returns without a value, which
        // does not compile in a lambda that returns int.
        EXPECT_NE(files, nullptr);
        if (!files)
            return vcl::mrCancel;
        EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptSave);
        // The callback steers the dialog through its widget interface, which needs Qt's own dialog
        // and not the platform's.
        EXPECT_TRUE(files->testOption(QFileDialog::DontUseNativeDialog));
        offeredFolder = files->directory().absolutePath();
        // Read before selectFile below, which replaces the offered selection.
        offeredFiles = files->selectedFiles();
        // Chosen without an extension on purpose: the workbook must still arrive as list.xlsx.
        files->selectFile(path("chosen/list"));
        return int(QDialog::Accepted);
    });
    // The folder has to exist before Execute, since the callback selects a file in it.
    QDir().mkpath(path("chosen"));
    exporter.Execute();
    EXPECT_EQ(host.dialogsShown(), QStringList{"导出到Excel文件"});
    EXPECT_EQ(offeredFolder, documents());
    EXPECT_EQ(offeredFiles, QStringList{documents() + QStringLiteral("/单位业绩报酬_1_稳健.xlsx")});
    EXPECT_EQ(filesIn(path("chosen")), QStringList{"list.xlsx"}) << "the extension is added";
    EXPECT_EQ(SheetRows(path("chosen/list.xlsx")), kListWithTitle);
    EXPECT_TRUE(host.boxes().isEmpty());
}

TEST_F(ExportAction, CancellingTheSaveDialogWritesNothing) {
    // No dialog answer is queued here, and the fake host then ends the dialog as cancelled. The
    // dialog must have been shown once, and no message may follow, because cancelling is the
    // user's own choice.
    exporter.Execute();
    EXPECT_EQ(host.dialogsShown().size(), 1);
    EXPECT_TRUE(filesIn(documents()).isEmpty());
    EXPECT_TRUE(host.boxes().isEmpty());
}

TEST_F(ExportAction, WithoutAskingItWritesIntoTheDocumentsFolderAndSaysWhere) {
    exporter.SetAskFileName(false);
    exporter.Execute();
    EXPECT_TRUE(host.dialogsShown().isEmpty());
    // With asking switched off and no export folder set, the base name from the fixture goes
    // straight into the redirected documents folder.
    const QString written = documents() + QStringLiteral("/单位业绩报酬_1_稳健.xlsx");
    EXPECT_EQ(SheetRows(written), kListWithTitle);
    // ASSERT stops the test here if there is no box, since first() on an empty list is not
    // allowed.
    ASSERT_EQ(host.boxes().size(), 1);
    EXPECT_TRUE(host.boxes().first().text.contains(written))
        << host.boxes().first().text.toStdString();
    // 64 is the information icon of the Windows message box: a note, in contrast to the 16 used
    // for errors.
    EXPECT_EQ(host.boxes().first().flags, 64);
}

TEST_F(ExportAction, CancellingInTheProgressDialogLeavesNoFile) {
    const ExportFolderScope exportFolder(path("out"));
    bool cancelled = false;
    // The first time the export lets events through, its progress dialog exists: press
    // its cancel button.
    QTimer::singleShot(0, [&] {
        // The progress dialog is found among the application's top-level windows because the
        // exporter offers no access to it here. The timer must be started before Execute, which
        // does not return until the export is over.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(window)) {
                progress->cancel();
                // Proves that the dialog was really found, so that the missing file below can be
                // put down to the cancelling.
                cancelled = true;
            }
    });
    exporter.Execute();
    EXPECT_TRUE(cancelled);
    // The folder must be empty, so a partly written workbook may not stay behind either.
    EXPECT_TRUE(filesIn(path("out")).isEmpty());
    EXPECT_TRUE(host.boxes().isEmpty()) << "cancelling is no failure";
}

TEST_F(ExportAction, AFolderThatCannotBeWrittenIsShownAsAnErrorNamingTheFile) {
    // A plain file sits where the export folder should be, so the folder can neither be created
    // nor written into. This fails for every user, whereas removed write permission would not stop
    // root.
    QFile blocker(path("taken"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ExportFolderScope exportFolder(path("taken"));
    exporter.Execute();
    ASSERT_EQ(host.boxes().size(), 1);
    // The message has to carry the full target path, so that the user learns which file failed and
    // where.
    EXPECT_TRUE(host.boxes().first().text.contains(path("taken/单位业绩报酬_1_稳健.xlsx")))
        << host.boxes().first().text.toStdString();
    // 16 is the error icon of the Windows message box.
    EXPECT_EQ(host.boxes().first().flags, 16);
    EXPECT_EQ(host.boxes().first().caption, QStringLiteral("导出"));
}

TEST_F(ExportAction, WithoutASourceGridNothingHappens) {
    const ExportFolderScope exportFolder(folder.path());
    // A missing source is a quiet no-op: no file, no message and no crash on the null grid.
    exporter.SetSource(nullptr);
    exporter.Execute();
    EXPECT_TRUE(filesIn(folder.path()).isEmpty());
    EXPECT_TRUE(host.boxes().isEmpty());
}

// ---- Names from outside --------------------------------------------------------------------

struct NameCase {
    // Becomes the readable part of the test's name.
    const char* name;
    // The base name as it comes from outside, in UTF-8 and without an extension.
    const char* fileName;
    // The one file expected in the export folder, extension included.
    const char* written;
};

class ExportFileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ExportFileNames, StayInsideTheExportFolder) {
    QTemporaryDir root;
    // Two levels below the root, so that a name climbing by one or two steps would still land
    // inside the temporary tree, where the listings below can see it.
    const QString exportFolder = root.filePath(QStringLiteral("a/b"));
    const ExportFolderScope scope(exportFolder);
    qztest::FakeHost host;
    qztest::ExportGrid list;
    qz::TRepExportExcel exporter(&list.window);
    exporter.SetSource(list.grid);
    // No title is set in this test, so an empty name cannot fall back to it and has to end as
    // "export.xlsx".
    exporter.SetFileName(QString::fromUtf8(GetParam().fileName));
    exporter.Execute();
    EXPECT_EQ(filesIn(exportFolder), QStringList{QString::fromUtf8(GetParam().written)});
    // The root may hold nothing but "a", and "a" nothing but "b". A file that escaped by two steps
    // would show up in the first listing, by one step in the second.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"a"});
    EXPECT_EQ(
        QDir(root.filePath(QStringLiteral("a"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList{"b"});
}

// Slashes, backslashes and control characters each become an underscore, while dots stay: without
// a separator they no longer form a path step. So "../.." turns into ".._.." and, with ".xlsx"
// added, into ".._...xlsx". A name that is just ".." or empty has nothing usable left and is
// replaced by "export".
INSTANTIATE_TEST_SUITE_P(FromTheServer, ExportFileNames,
                         ::testing::Values(NameCase{"PlainName", "单位业绩报酬_1_稳健",
                                                    "单位业绩报酬_1_稳健.xlsx"},
                                           NameCase{"SlashesInTheName", "单位业绩报酬_1_a/../../b",
                                                    "单位业绩报酬_1_a_.._.._b.xlsx"},
                                           NameCase{"OnlyParentFolders", "../..", ".._...xlsx"},
                                           NameCase{"DotDot", "..", "export.xlsx"},
                                           NameCase{"Backslashes", "..\\..\\x", ".._.._x.xlsx"},
                                           NameCase{"ControlCharacters", "a\nb\tc", "a_b_c.xlsx"},
                                           NameCase{"Empty", "", "export.xlsx"}),
                         qztest::ParamName());

// ---- Printing ------------------------------------------------------------------------------

int pdfPages(const QString& pdf) {
    // Counts pages with the external pdfinfo tool, which must be installed where the tests run.
    // Its output has a line such as "Pages:  1"; the six characters of the label are cut off and
    // the rest is read as a number. If the tool fails or there is no such line, the result is 0,
    // which no test here expects.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.waitForFinished(30000));
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return 0;
}

class PrintAction : public ::testing::Test {
protected:
    PrintAction() {
        // No file name is set for printing: the PDF is named after the title.
        printer.SetSource(list.grid);
        printer.SetTitle(QStringLiteral("单位业绩报酬"));
    }

    QTemporaryDir folder;
    qztest::FakeHost host;
    qztest::ExportGrid list;
    qz::TRepPrintAction printer{&list.window};
};

TEST_F(PrintAction, WithAnExportFolderPrintsToAPdfThereWithoutADialog) {
    const ExportFolderScope exportFolder(folder.path());
    // Preview is asked for on purpose, to show that the export folder wins over it and no dialog
    // opens.
    printer.SetPreview(true);
    printer.Execute();
    EXPECT_TRUE(host.dialogsShown().isEmpty());
    EXPECT_TRUE(host.boxes().isEmpty());
    EXPECT_EQ(filesIn(folder.path()), QStringList{"单位业绩报酬.pdf"});
    EXPECT_EQ(pdfPages(folder.filePath(QStringLiteral("单位业绩报酬.pdf"))), 1);
    EXPECT_EQ(host.waitShown, 1) << "the wait notice shows while the pages are laid out";
    // Each notice shown must be closed again, or it would stay up after the action ends.
    EXPECT_EQ(host.waitClosed, 1);
}

TEST_F(PrintAction, PreviewShowsThePagesInThePreviewDialog) {
    printer.SetPreview(true);
    host.queueDialog([](QWidget* dialog) {
        EXPECT_NE(qobject_cast<QPrintPreviewDialog*>(dialog), nullptr);
        // The preview is closed by rejecting it, which must count as a normal end and bring up no
        // error box.
        return int(QDialog::Rejected);
    });
    printer.Execute();
    EXPECT_EQ(host.dialogsShown(), QStringList{"打印预览"});
    EXPECT_TRUE(host.boxes().isEmpty());
}

TEST_F(PrintAction, WithoutPreviewThePrintDialogChoosesThePrinter) {
    const QString pdf = folder.filePath(QStringLiteral("printed.pdf"));
    host.queueDialog([&](QWidget* dialog) {
        auto* print = qobject_cast<QPrintDialog*>(dialog);
        EXPECT_NE(print, nullptr);
        if (!print)
            return int(QDialog::Rejected);
        // The dialog works on the printer that the action goes on to use, so redirecting it to a
        // PDF here makes the printed pages countable without a real printer.
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    printer.Execute();
    EXPECT_EQ(host.dialogsShown().size(), 1);
    EXPECT_EQ(pdfPages(pdf), 1);
}

TEST_F(PrintAction, AFileThatCannotBeWrittenIsShownAsAnError) {
    // Same obstacle as in the export test: a file of that name stands in the way of the folder, so
    // the PDF cannot be created and the error box must name it.
    QFile blocker(folder.filePath(QStringLiteral("taken")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ExportFolderScope exportFolder(folder.filePath(QStringLiteral("taken")));
    printer.Execute();
    ASSERT_EQ(host.boxes().size(), 1);
    EXPECT_TRUE(host.boxes().first().text.contains(QStringLiteral("单位业绩报酬.pdf")))
        << host.boxes().first().text.toStdString();
    EXPECT_EQ(host.boxes().first().flags, 16);
}

} // namespace
