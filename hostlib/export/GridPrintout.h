#pragma once
// Printing a grid's rows as a paginated table (Qt PrintSupport). Every page shows the title,
// the header row of the visible columns' title captions in grid order, as many rows as fit and
// "第 n 页，共 m 页" at its foot; every cell shows the text the grid shows for it, aligned as
// the grid aligns it, in the data set's current sort and filter. Columns keep the grid's
// widths (a screen pixel as 1/96 inch); a table wider than a portrait page is printed on
// landscape pages, and one wider than a landscape page is scaled down, letters and all, until
// it fits, so that no column is cut off at the page's edge. A text longer than its cell ends
// in "…", as the grid cuts it at the cell's edge.

#include <QString>

class QPrinter;

namespace vcl {
class TDBGridColumnsEh;
class TDataSet;
} // namespace vcl

namespace qz {

class GridPrintout {
public:
    /// The visible columns of `columns` that have a field in `dataSet` (as an export takes
    /// them), over every row of `dataSet`. Both must outlive the printout.
    GridPrintout(const vcl::TDBGridColumnsEh& columns, vcl::TDataSet& dataSet, QString title);

    /// Turns `printer`'s pages to landscape when the table is wider than a portrait page,
    /// else to portrait. Called before a print or preview dialog shows the pages.
    void SetUpPage(QPrinter& printer) const;

    /// Paints the table on `printer`'s pages as they are set up. The data set's cursor does not
    /// move. Answers false, with the reason in `error` when given, when the printer cannot be
    /// painted on (a PDF file whose folder cannot be written).
    bool Print(QPrinter& printer, QString* error = nullptr) const;

private:
    const vcl::TDBGridColumnsEh& m_columns;
    vcl::TDataSet& m_dataSet;
    QString m_title;
};

} // namespace qz
