/*
 * Runs the host's export and print actions on a grid. Execute enters the shared run, which checks
 * the source and hands the grid to the subclass's ExecuteTarget; that settles the destination,
 * passes the columns, data set and title to the workbook or page writer, and reports a failure in
 * a message box. One process-wide export folder, read afresh at each run, overrides the dialogs of
 * both actions, so it must be set before the action executes.
 */
#include "Qzexportutils.h"

#include "Qzwaitform.h"
#include "Qzwinutils.h"
#include "data/TDataSet.h"
#include "export/ExportFileName.h"
#include "export/GridPrintout.h"
#include "export/GridWorkbook.h"
#include "grid/TDBGridEh.h"
#include "ui/ModalDriver.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QStandardPaths>

namespace qz {

namespace {

// A progress dialog shows only for an export that has run this long (milliseconds), so that a
// short one does not flash a window.
constexpr int kProgressDelay = 500;

// Empty until SetExportFolder assigns through this reference; emptiness is what selects the
// interactive paths.
QString& exportFolder() {
    static QString folder;
    return folder;
}

/// The user's documents folder, made when missing; the home folder when it cannot be.
QString documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir().mkpath(documents) ? documents : QDir::homePath();
}

/// The export folder, made when missing. A folder that cannot be made is still answered: the
/// write then fails with a message that names it.
QString preparedExportFolder() {
    QDir().mkpath(ExportFolder());
    return ExportFolder();
}

// Splits the suggested path into the folder to open and the name to offer. Answers an empty text
// on cancel, which ExecuteTarget takes as the sign to stop.
QString askSavePath(QWidget* window, const QString& suggested) {
    QFileDialog dialog(window, QStringLiteral("导出到Excel文件"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Excel 工作簿 (*.xlsx)"));
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.setDirectory(QFileInfo(suggested).absolutePath());
    dialog.selectFile(QFileInfo(suggested).fileName());
    if (vcl::ShowModal(&dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace

void SetExportFolder(const QString& folder) {
    exportFolder() = folder;
}

QString ExportFolder() {
    return exportFolder();
}

// ---- TRepExportAction ----------------------------------------------------------------------

TRepExportAction::TRepExportAction(QObject* owner) : vcl::TAction(owner) {
    OnExecute = vcl::TNotifyEvent(this, &TRepExportAction::run);
}

void TRepExportAction::SetSource(vcl::TDBGridEh* source) {
    m_source = source;
}

void TRepExportAction::SetTitle(const QString& title) {
    m_title = title;
}

void TRepExportAction::run(QObject*) {
    // The QPointer turns null when the grid is destroyed. Both checks belong here because the
    // ExecuteTarget overrides dereference DataSet() unchecked.
    if (m_source && m_source->DataSet())
        ExecuteTarget(*m_source);
}

// ---- TRepExportExcel -----------------------------------------------------------------------

TRepExportExcel::TRepExportExcel(QObject* owner) : TRepExportAction(owner) {}

void TRepExportExcel::SetFileName(const QString& fileName) {
    m_fileName = fileName;
}

void TRepExportExcel::SetShowTitle(bool showTitle) {
    m_showTitle = showTitle;
}

void TRepExportExcel::SetAskFileName(bool askFileName) {
    m_askFileName = askFileName;
}

QString TRepExportExcel::targetPath(QWidget* window) const {
    const QString extension = QStringLiteral(".xlsx");
    const QString name = m_fileName.isEmpty() ? Title() : m_fileName;
    // A set folder wins over AskFileName: with the folder "/out", an empty file name and the title
    // "Stock", the parts passed on are "/out", "Stock" and ".xlsx", and no dialog opens.
    if (!ExportFolder().isEmpty())
        return ExportFilePath(preparedExportFolder(), name, extension);
    const QString suggested = ExportFilePath(documentsFolder(), name, extension);
    return m_askFileName ? askSavePath(window, suggested) : suggested;
}

void TRepExportExcel::ExecuteTarget(vcl::TDBGridEh& source) {
    QWidget* window = source.window();
    const QString path = targetPath(window);
    if (path.isEmpty())
        return;
    vcl::TDataSet& dataSet = *source.DataSet();
    // The range 0 to 1 is only a placeholder; the first progress report sets the real total.
    QProgressDialog progress(QStringLiteral("正在导出到 %1 …").arg(QFileInfo(path).fileName()),
                             QStringLiteral("取消"), 0, 1, window);
    progress.setWindowTitle(QStringLiteral("导出"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(kProgressDelay);
    // Left on, these two would reset and hide the dialog as soon as the value reached the maximum,
    // while the writer may still be busy.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    const auto report = [&progress](int written, int total) {
        progress.setMaximum(total);
        progress.setValue(written);
        // Lets the cancel button be pressed even where a non-modal run shows the dialog.
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    };
    QString error;
    const WorkbookResult result =
        WriteGridWorkbook(source.Columns(), dataSet, Title(),
                          m_showTitle ? TitleRow::Shown : TitleRow::Omitted, path, report, &error);
    // Closed before any message box, so that the application-modal dialog does not stand in its
    // way. The result is already fixed, so closing cannot turn into a cancel.
    progress.close();
    // The success message is for a path that neither the user nor an export folder chose; a result
    // other than these two ends silently.
    if (result == WorkbookResult::Failed)
        qzMsgBox(error, QStringLiteral("导出"), MB_ICONHAND);
    else if (result == WorkbookResult::Written && !m_askFileName && ExportFolder().isEmpty())
        qzMsgBox(QStringLiteral("已导出到 %1").arg(QDir::toNativeSeparators(path)),
                 QStringLiteral("导出"), MB_ICONASTERISK);
}

// ---- TRepPrintAction -----------------------------------------------------------------------

void TRepPrintAction::SetPreview(bool preview) {
    m_preview = preview;
}

void TRepPrintAction::ExecuteTarget(vcl::TDBGridEh& source) {
    QWidget* window = source.window();
    const GridPrintout printout(source.Columns(), *source.DataSet(), Title());
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(Title());
    printout.SetUpPage(printer);
    QString error;
    // Starts true so that a dismissed dialog, which prints nothing, is not reported as a failure.
    bool printed = true;
    // Laying out a long list's pages takes a while, with no way to show how far it got.
    const auto printPages = [&](QPrinter& pages) {
        const WaitFormScope wait(QStringLiteral("正在准备打印页面，请稍候…"));
        return printout.Print(pages, &error);
    };
    if (!ExportFolder().isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(
            ExportFilePath(preparedExportFolder(), Title(), QStringLiteral(".pdf")));
        printed = printPages(printer);
    } else if (m_preview) {
        QPrintPreviewDialog dialog(&printer, window);
        dialog.setWindowTitle(QStringLiteral("打印预览"));
        // The preview may ask for its pages repeatedly. printPages stands first so that it runs
        // each time, and one failure sticks: false, then true, leaves printed false.
        connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                [&](QPrinter* pages) { printed = printPages(*pages) && printed; });
        vcl::ShowModal(&dialog);
    } else {
        QPrintDialog dialog(&printer, window);
        if (vcl::ShowModal(&dialog) == QDialog::Accepted)
            printed = printPages(printer);
    }
    if (!printed)
        qzMsgBox(error, QStringLiteral("打印"), MB_ICONHAND);
}

} // namespace qz
