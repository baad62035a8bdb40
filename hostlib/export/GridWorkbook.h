#pragma once
// Writing a grid's rows as a spreadsheet workbook (.xlsx, through libxlsxwriter): a title row
// (unless it is left out), a header row of the visible columns' title captions in grid order, then
// every row of the data set in its current sort and filter. Cells keep their kind: coded columns as
// the names they show (never the stored codes), numbers as numbers with the column's display format
// as their number format, dates and times as date cells, everything else as the text the grid
// shows. Column widths follow the grid; the header row stays in view when scrolling.
//
// The workbook is written in constant-memory mode, row by row, to a temporary file beside the
// target, which replaces the target only when the whole workbook is written: a cancelled or
// failed export leaves no file under the final name and an earlier file there untouched.

#include <QString>
#include <functional>

namespace vcl {
class TDBGridColumnsEh;
class TDataSet;
} // namespace vcl

namespace qz {

/// Called after each block of rows with the rows written and the rows in all; answers false to
/// cancel the export.
using WorkbookProgress = std::function<bool(int written, int total)>;

enum class WorkbookResult { Written, Cancelled, Failed };

/// Whether the sheet starts with a row holding the title above the header row. The title
/// names the sheet either way.
enum class TitleRow { Shown, Omitted };

/// Writes the visible columns of `columns` that have a field in `dataSet`, over every row of
/// `dataSet`, to `path`. The data set's cursor does not move. On Failed, `error` (when given)
/// holds the reason.
WorkbookResult WriteGridWorkbook(const vcl::TDBGridColumnsEh& columns, vcl::TDataSet& dataSet,
                                 const QString& title, TitleRow titleRow, const QString& path,
                                 const WorkbookProgress& progress = {}, QString* error = nullptr);

} // namespace qz
