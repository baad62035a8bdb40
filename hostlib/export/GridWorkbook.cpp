/*
 * Exports a grid's rows to an .xlsx file in two stages. WriteGridWorkbook reserves a temporary
 * file beside the target, lets writeWorkbook fill it and renames it over the target only on
 * Written. writeWorkbook settles each column's kind and format once, in exportColumns, then writes
 * title, header and data rows from top to bottom, because constant-memory mode flushes a row once
 * a later one begins. Each data row is read inside an ActiveRowScope, which field values and
 * column texts both follow.
 */
#include "GridWorkbook.h"

#include "ExcelNumberFormat.h"
#include "data/ActiveRowScope.h"
#include "data/TDataSet.h"
#include "data/TField.h"
#include "grid/TColumnEh.h"
#include "grid/TDBGridColumnsEh.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <xlsxwriter.h>

namespace qz {

namespace {

constexpr lxw_row_t kTitleRow = 0;
// Progress is reported, and cancellation looked at, once per this many rows.
constexpr int kProgressStep = 500;
// A grid pixel in spreadsheet width units (characters of the default font).
constexpr double kPixelsPerCharacter = 7.0;

// Settled once per column by kindOf; it decides both the number format and the way writeCell
// writes the value.
enum class CellKind { Text, Number, Date, DateTime, Time };

/// One exported column: where its values come from and how its cells are written.
struct ExportColumn {
    // The column and field are borrowed from the grid and its data set. The format belongs to the
    // workbook and is valid only until workbook_close, which frees it.
    const vcl::TColumnEh* column;
    vcl::TField* field;
    CellKind kind;
    lxw_format* format;
};

CellKind kindOf(const vcl::TColumnEh& column, const vcl::TField& field) {
    // Tested before the field's type: a code kept in a numeric field would otherwise be written as
    // a number instead of the name shown for it.
    if (column.IsCoded())
        return CellKind::Text;
    if (dynamic_cast<const vcl::TNumericField*>(&field))
        return CellKind::Number;
    switch (field.DataType()) {
    case vcl::ftDate:
        return CellKind::Date;
    case vcl::ftDateTime:
        return CellKind::DateTime;
    case vcl::ftTime:
        return CellKind::Time;
    default:
        return CellKind::Text;
    }
}

QString numberFormatOf(const ExportColumn& column) {
    switch (column.kind) {
    case CellKind::Number: {
        // kindOf answers Number only when the dynamic_cast to TNumericField succeeded, so the
        // static_cast holds.
        const auto* numeric = static_cast<const vcl::TNumericField*>(column.field);
        return ExcelNumberFormat(numeric->DisplayFormat());
    }
    case CellKind::Date:
        return QStringLiteral("yyyy-mm-dd");
    case CellKind::DateTime:
        return QStringLiteral("yyyy-mm-dd hh:mm:ss");
    case CellKind::Time:
        return QStringLiteral("hh:mm:ss");
    case CellKind::Text:
        break;
    }
    // The spreadsheet's text format, under which an entry such as 00123 keeps its zeros even when
    // the cell is edited later.
    return QStringLiteral("@");
}

void alignFormat(lxw_format* format, vcl::TAlignment alignment) {
    switch (alignment) {
    case vcl::taRightJustify:
        format_set_align(format, LXW_ALIGN_RIGHT);
        break;
    case vcl::taCenter:
        format_set_align(format, LXW_ALIGN_CENTER);
        break;
    case vcl::taLeftJustify:
        format_set_align(format, LXW_ALIGN_LEFT);
        break;
    }
    // Horizontal and vertical alignment are separate settings of a format, so this adds to the one
    // chosen above.
    format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
}

std::vector<ExportColumn> exportColumns(const vcl::TDBGridColumnsEh& columns,
                                        lxw_workbook* workbook) {
    std::vector<ExportColumn> exported;
    for (int i = 0; i < columns.Count(); ++i) {
        const vcl::TColumnEh* column = columns[i];
        // Treating a hidden column as one without a field lets one test skip both. Sheet columns
        // are numbered by position in the result, so a skipped column leaves no gap.
        vcl::TField* field = column->Visible() ? column->Field() : nullptr;
        if (!field)
            continue;
        // numberFormatOf reads the kind and the field, so the entry is filled in before its format
        // is completed.
        ExportColumn out{column, field, kindOf(*column, *field), workbook_add_format(workbook)};
        format_set_num_format(out.format, numberFormatOf(out).toUtf8().constData());
        alignFormat(out.format, column->Alignment());
        if (column->WordWrap())
            format_set_text_wrap(out.format);
        exported.push_back(out);
    }
    return exported;
}

/// A sheet name as spreadsheets accept it: at most 31 characters, none of []:*?/\.
QString sheetNameOf(const QString& title) {
    QString name = title;
    for (QChar& c : name)
        if (QStringView(u"[]:*?/\\").contains(c) || c.category() == QChar::Other_Control)
            c = u'_';
    // Cutting comes before trimming, so a blank left at the end by the cut goes too. A title
    // "A/B:1" becomes "A_B_1", and an empty one "Sheet1".
    name = name.left(31).trimmed();
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

// An invalid part stays zero: no time means midnight, and no date gives a pure time of day.
// Milliseconds go into the seconds, so 30 s and 250 ms become 30.25.
lxw_datetime toLxw(const QDate& date, const QTime& time) {
    lxw_datetime out{};
    if (date.isValid()) {
        out.year = date.year();
        out.month = date.month();
        out.day = date.day();
    }
    if (time.isValid()) {
        out.hour = time.hour();
        out.min = time.minute();
        out.sec = time.second() + time.msec() / 1000.0;
    }
    return out;
}

lxw_error writeCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col,
                    const ExportColumn& column) {
    // A Null field leaves its cell unwritten, so it stays distinct from a zero or an empty text.
    if (column.field->IsNull())
        return LXW_NO_ERROR;
    switch (column.kind) {
    case CellKind::Number:
        return worksheet_write_number(sheet, row, col, column.field->AsFloat(), column.format);
    case CellKind::Date:
    case CellKind::DateTime:
    case CellKind::Time: {
        const QVariant value = column.field->Value();
        // The type of the value, not the column's kind, decides which parts are filled in; the
        // kind only chose the format that displays them.
        lxw_datetime stamp = value.typeId() == QMetaType::QDateTime
                                 ? toLxw(value.toDateTime().date(), value.toDateTime().time())
                             : value.typeId() == QMetaType::QTime ? toLxw({}, value.toTime())
                                                                  : toLxw(value.toDate(), {});
        return worksheet_write_datetime(sheet, row, col, &stamp, column.format);
    }
    case CellKind::Text:
        break;
    }
    const QByteArray text = column.column->DisplayText().toUtf8();
    return worksheet_write_string(sheet, row, col, text.constData(), column.format);
}

void writeTitle(lxw_workbook* workbook, lxw_worksheet* sheet, const QString& title,
                const std::vector<ExportColumn>& columns) {
    lxw_format* titleFormat = workbook_add_format(workbook);
    format_set_bold(titleFormat);
    format_set_font_size(titleFormat, 14);
    format_set_align(titleFormat, LXW_ALIGN_CENTER);
    format_set_align(titleFormat, LXW_ALIGN_VERTICAL_CENTER);
    const QByteArray titleText = title.toUtf8();
    // Raising the count to at least 1 keeps the unsigned subtraction from wrapping round when
    // there are no columns.
    const auto lastColumn = static_cast<lxw_col_t>(std::max<size_t>(columns.size(), 1) - 1);
    worksheet_set_row(sheet, kTitleRow, 24, nullptr);
    // libxlsxwriter refuses to merge a single cell, so a sheet of one column gets a plain cell
    // instead.
    if (lastColumn > 0)
        worksheet_merge_range(sheet, kTitleRow, 0, kTitleRow, lastColumn, titleText.constData(),
                              titleFormat);
    else
        worksheet_write_string(sheet, kTitleRow, 0, titleText.constData(), titleFormat);
}

void writeHeader(lxw_workbook* workbook, lxw_worksheet* sheet, lxw_row_t headerRow,
                 const std::vector<ExportColumn>& columns) {
    lxw_format* headerFormat = workbook_add_format(workbook);
    format_set_bold(headerFormat);
    format_set_bg_color(headerFormat, 0xE8E8E8);
    format_set_border(headerFormat, LXW_BORDER_THIN);
    format_set_align(headerFormat, LXW_ALIGN_CENTER);
    format_set_align(headerFormat, LXW_ALIGN_VERTICAL_CENTER);
    for (size_t i = 0; i < columns.size(); ++i) {
        const auto col = static_cast<lxw_col_t>(i);
        const QByteArray caption = columns[i].column->Title().Caption().toUtf8();
        worksheet_write_string(sheet, headerRow, col, caption.constData(), headerFormat);
        // A column of 140 pixels becomes 20 characters wide; one of 14 pixels would be 2 and is
        // raised to 4.
        const double width = std::max(columns[i].column->Width() / kPixelsPerCharacter, 4.0);
        worksheet_set_column(sheet, col, col, width, nullptr);
    }
    // Freezes everything above the first data row, the title row included when there is one.
    worksheet_freeze_panes(sheet, headerRow + 1, 0);
}

QString errorText(lxw_error code, const QString& path) {
    return QStringLiteral("无法写入文件 %1：%2")
        .arg(QDir::toNativeSeparators(path), QString::fromUtf8(lxw_strerror(code)));
}

/// Writes the workbook to `path` (the temporary file); answers Written, Cancelled or Failed.
WorkbookResult writeWorkbook(const vcl::TDBGridColumnsEh& gridColumns, vcl::TDataSet& dataSet,
                             const QString& title, TitleRow titleRow, const QString& path,
                             const WorkbookProgress& progress, QString* error) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray fileName = QFile::encodeName(path);
    lxw_workbook* workbook = workbook_new_opt(fileName.constData(), &options);
    if (!workbook) {
        if (error)
            *error = errorText(LXW_ERROR_MEMORY_MALLOC_FAILED, path);
        return WorkbookResult::Failed;
    }
    const QByteArray sheetName = sheetNameOf(title).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.constData());
    // The formats are created inside the workbook, so the columns can only be collected once it
    // exists.
    const std::vector<ExportColumn> columns = exportColumns(gridColumns, workbook);
    const lxw_row_t headerRow = titleRow == TitleRow::Shown ? kTitleRow + 1 : kTitleRow;
    if (titleRow == TitleRow::Shown)
        writeTitle(workbook, sheet, title, columns);
    writeHeader(workbook, sheet, headerRow, columns);

    // An inactive data set gives a workbook with headings alone, and progress is then never
    // called.
    const int total = dataSet.Active() ? dataSet.RecordCount() : 0;
    lxw_error failure = LXW_NO_ERROR;
    bool cancelled = false;
    for (int recNo = 1; recNo <= total && failure == LXW_NO_ERROR && !cancelled; ++recNo) {
        const vcl::ActiveRowScope row(&dataSet, recNo);
        // Sheet rows count from 0 and records from 1: below a title the header is row 1 and record
        // 1 goes to row 2; without a title they are rows 0 and 1.
        const auto sheetRow = static_cast<lxw_row_t>(headerRow + recNo);
        for (size_t i = 0; i < columns.size() && failure == LXW_NO_ERROR; ++i)
            failure = writeCell(sheet, sheetRow, static_cast<lxw_col_t>(i), columns[i]);
        // For 1200 rows progress is called at 500, 1000 and 1200. Answering false at the last call
        // still cancels, although every row has been written by then.
        if (progress && (recNo % kProgressStep == 0 || recNo == total))
            cancelled = !progress(recNo, total);
    }
    // Closing also frees the workbook, so it happens after a failure or a cancellation too.
    const lxw_error closed = workbook_close(workbook);
    // An earlier write error is kept, as it is the cause; the result of closing counts only when
    // the rows went well. A failed close outranks a cancellation.
    if (failure == LXW_NO_ERROR)
        failure = closed;
    if (failure != LXW_NO_ERROR) {
        if (error)
            *error = errorText(failure, path);
        return WorkbookResult::Failed;
    }
    return cancelled ? WorkbookResult::Cancelled : WorkbookResult::Written;
}

} // namespace

WorkbookResult WriteGridWorkbook(const vcl::TDBGridColumnsEh& columns, vcl::TDataSet& dataSet,
                                 const QString& title, TitleRow titleRow, const QString& path,
                                 const WorkbookProgress& progress, QString* error) {
    // The temporary file's name is reserved beside the target, so the final rename stays on
    // one file system and replaces the target in one step.
    const QFileInfo target(path);
    // The suffix adds seven characters to the file name, for which ExportFilePath leaves room.
    QTemporaryFile partial(target.dir().filePath(target.fileName() + QStringLiteral(".XXXXXX")));
    if (!partial.open()) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1：%2")
                         .arg(QDir::toNativeSeparators(path), partial.errorString());
        return WorkbookResult::Failed;
    }
    // Only the reserved name is needed from here on, since libxlsxwriter opens the file itself by
    // path.
    partial.close();
    const WorkbookResult result =
        writeWorkbook(columns, dataSet, title, titleRow, partial.fileName(), progress, error);
    // On this and the other early returns the destructor of partial removes the temporary file.
    if (result != WorkbookResult::Written)
        return result;
    const QByteArray from = QFile::encodeName(partial.fileName());
    const QByteArray to = QFile::encodeName(path);
    if (std::rename(from.constData(), to.constData()) != 0) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(path));
        return WorkbookResult::Failed;
    }
    // After the rename the file lives under the target's name, so partial must no longer try to
    // remove it.
    partial.setAutoRemove(false);
    return WorkbookResult::Written;
}

} // namespace qz
