#pragma once
// The host's output actions: TRepExportExcel writes its source grid's rows to a spreadsheet
// workbook (.xlsx), TRepPrintAction prints or previews them as a paginated table. Both run on
// Execute, as every action does, so a tool button or menu item shows them directly; what
// they write and print is described in export/GridWorkbook.h and export/GridPrintout.h.
//
// Where their output goes: normally the user says (a save dialog, the print or preview
// dialog). A host that runs without a person (a scripted run, the screenshot run) sets an export
// folder at start-up; then the workbook, and the print as a PDF file, go straight into that
// folder under their own names, without any dialog. Failures are shown in the host's message
// box; nothing is left under the final name by a failed or cancelled export.

#include "grid/TDBGridEh.h"
#include "ui/TAction.h"

#include <QPointer>
#include <QString>

namespace qz {

/// The folder every later export and print is written to without a dialog; empty (the
/// start) means the user is asked. The host sets it at start-up from its settings.
void SetExportFolder(const QString& folder);
QString ExportFolder();

/// What the export and the print action share: the grid they take their rows from and the
/// title they give them. Execute (through OnExecute, which the action sets to its own run)
/// does nothing without a source grid.
class TRepExportAction : public vcl::TAction {
    Q_OBJECT
    Q_PROPERTY(vcl::TDBGridEh* Source READ Source WRITE SetSource)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
public:
    explicit TRepExportAction(QObject* owner = nullptr);

    /// The grid whose visible columns and rows are output; null for none. Forgotten when the
    /// grid is destroyed.
    vcl::TDBGridEh* Source() const { return m_source; }
    void SetSource(vcl::TDBGridEh* source);
    QString Title() const { return m_title; }
    void SetTitle(const QString& title);

protected:
    /// The output itself, run by Execute when there is a source grid with a data set.
    virtual void ExecuteTarget(vcl::TDBGridEh& source) = 0;

private:
    void run(QObject* sender);

    QPointer<vcl::TDBGridEh> m_source;
    QString m_title;
};

/// Exports the source grid to a workbook. Its two options:
/// - ShowTitle: the sheet starts with the title in a row of its own above the header row
///   (off: the header row comes first; the title still names the sheet);
/// - AskFileName: a save dialog, opened in the user's documents folder with FileName + ".xlsx",
///   asks where the workbook goes (off: it goes straight there under that name, replacing an
///   earlier file, and a message box says where it went).
/// With an export folder set, neither dialog nor message box: the workbook goes into that
/// folder. A file name from outside text never leaves the folder it is meant for: path
/// separators and control characters become "_".
class TRepExportExcel : public TRepExportAction {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(bool ShowTitle READ ShowTitle WRITE SetShowTitle)
    Q_PROPERTY(bool AskFileName READ AskFileName WRITE SetAskFileName)
public:
    /// Both options off.
    explicit TRepExportExcel(QObject* owner = nullptr);

    /// The workbook's name without folder and extension; "export" when it is empty.
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& fileName);
    bool ShowTitle() const { return m_showTitle; }
    void SetShowTitle(bool showTitle);
    bool AskFileName() const { return m_askFileName; }
    void SetAskFileName(bool askFileName);

protected:
    void ExecuteTarget(vcl::TDBGridEh& source) override;

private:
    /// Where the workbook goes; empty when the user cancels the dialog.
    QString targetPath(QWidget* window) const;

    QString m_fileName;
    bool m_showTitle = false;
    bool m_askFileName = false;
};

/// Prints the source grid. Its option:
/// - Preview: the print-preview dialog shows the pages, from which the user prints (off: the
///   print dialog asks for the printer, then the pages are printed).
/// With an export folder set, no dialog: the pages go to Title + ".pdf" in that folder.
class TRepPrintAction : public TRepExportAction {
    Q_OBJECT
    Q_PROPERTY(bool Preview READ Preview WRITE SetPreview)
public:
    /// Preview off.
    using TRepExportAction::TRepExportAction;

    bool Preview() const { return m_preview; }
    void SetPreview(bool preview);

protected:
    void ExecuteTarget(vcl::TDBGridEh& source) override;

private:
    bool m_preview = false;
};

} // namespace qz
