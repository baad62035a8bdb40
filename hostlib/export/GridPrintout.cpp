/*
 * Draws a data set's rows as a table on printer pages. SetUpPage picks the orientation; Print then
 * takes the pages as they are, collects the columns, builds a PageLayout from them and hands both
 * to a PagePainter, which draws title, header, rows and footer page by page. Each row is drawn
 * inside an ActiveRowScope, so the columns' DisplayText answers for that row. The layout's vectors
 * and the column list share one index and must come from the same list.
 */
#include "GridPrintout.h"

#include "data/ActiveRowScope.h"
#include "data/TDataSet.h"
#include "grid/TColumnEh.h"
#include "grid/TDBGridColumnsEh.h"

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace qz {

namespace {

// Grid widths are screen pixels at 96 per inch; a page is measured in points, 72 per inch.
constexpr double kPointsPerGridPixel = 72.0 / 96.0;
constexpr double kBodyPointSize = 9;
constexpr double kTitlePointSize = 14;
constexpr double kFooterPointSize = 8;
// Space between a cell's text and its lines, in points at full scale.
constexpr double kCellPadding = 3;

/// The columns printed, with their grid widths.
std::vector<const vcl::TColumnEh*> printedColumns(const vcl::TDBGridColumnsEh& columns) {
    // Hidden columns and columns without a field drop out, so an index into this list need not
    // match the grid's own index.
    std::vector<const vcl::TColumnEh*> printed;
    for (int i = 0; i < columns.Count(); ++i)
        if (columns[i]->Visible() && columns[i]->Field())
            printed.push_back(columns[i]);
    return printed;
}

// Sums the unscaled widths: 800 grid pixels give 800 * 0.75 = 600 points.
double tableWidthInPoints(const std::vector<const vcl::TColumnEh*>& columns) {
    double width = 0;
    for (const vcl::TColumnEh* column : columns)
        width += column->Width() * kPointsPerGridPixel;
    return width;
}

QFont fontOf(double pointSize, bool bold) {
    QFont font = QApplication::font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

/// Where everything of a page goes, in the printer's device pixels, from its page as set up.
struct PageLayout {
    PageLayout(const std::vector<const vcl::TColumnEh*>& columns, QPrinter& printer) {
        // At 600 dots per inch this is 8.33, so a column of 100 grid pixels takes 75 points, or
        // 625 device pixels before scaling.
        const double devicePerPoint = printer.resolution() / 72.0;
        const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
        width = page.width();
        const double tableWidth = tableWidthInPoints(columns) * devicePerPoint;
        // A table wider than the page shrinks as a whole, fonts included, so that it stays
        // readable the way it looks on screen rather than losing its last columns.
        scale = tableWidth > width ? width / tableWidth : 1.0;
        double left = 0;
        for (const vcl::TColumnEh* column : columns) {
            const double columnWidth =
                column->Width() * kPointsPerGridPixel * devicePerPoint * scale;
            lefts.push_back(left);
            widths.push_back(columnWidth);
            left += columnWidth;
        }
        // Here left has grown to the scaled width of the whole table, so the table is centred; one
        // shrunk to fit starts at about 0.
        tableLeft = (width - left) / 2;
        padding = kCellPadding * devicePerPoint * scale;

        // Title and footer keep their size, while header and body shrink with the columns: a table
        // of 10000 pixels on a page of 8000 has scale 0.8 and a body font of 7.2 points.
        title = fontOf(kTitlePointSize, true);
        header = fontOf(kBodyPointSize * scale, true);
        body = fontOf(kBodyPointSize * scale, false);
        footer = fontOf(kFooterPointSize, false);
        // Measuring against the printer gives heights in device pixels, the unit of the widths;
        // the factors leave room around the letters.
        titleHeight = QFontMetricsF(title, &printer).height() * 2.0;
        headerHeight = QFontMetricsF(header, &printer).height() * 1.8;
        rowHeight = QFontMetricsF(body, &printer).height() * 1.6;
        footerHeight = QFontMetricsF(footer, &printer).height() * 2.0;
        footerTop = page.height() - footerHeight;
        // Rounding down keeps the last row clear of the footer. The minimum of 1 keeps Print's
        // division by rowsPerPage valid on a page too short for a row.
        rowsPerPage = std::max(
            1, static_cast<int>(std::floor((footerTop - titleHeight - headerHeight) / rowHeight)));
    }

    QRectF cell(size_t column, double top, double height) const {
        return QRectF(tableLeft + lefts[column], top, widths[column], height);
    }

    double width = 0;
    double scale = 1;
    double tableLeft = 0;
    double padding = 0;
    std::vector<double> lefts;
    std::vector<double> widths;
    QFont title, header, body, footer;
    double titleHeight = 0, headerHeight = 0, rowHeight = 0, footerHeight = 0, footerTop = 0;
    int rowsPerPage = 1;
};

// Measures with the font currently set on the painter, so callers set the font first.
void drawCellText(QPainter& painter, const QRectF& cell, double padding, const QString& text,
                  Qt::Alignment alignment) {
    const QRectF inner = cell.adjusted(padding, 0, -padding, 0);
    const QString shown =
        painter.fontMetrics().elidedText(text, Qt::ElideRight, static_cast<int>(inner.width()));
    painter.drawText(inner, static_cast<int>(alignment | Qt::AlignVCenter), shown);
}

// Holds references only: the painter, the layout and the column list must outlive it.
class PagePainter {
public:
    PagePainter(QPainter& painter, const PageLayout& layout,
                const std::vector<const vcl::TColumnEh*>& columns)
        : m_painter(painter), m_layout(layout), m_columns(columns) {
        m_lines = QPen(QColor(0x80, 0x80, 0x80));
        // A sixth of the padding is half a point at full scale, about 4 pixels at 600 dots per
        // inch; a strongly shrunk table still gets lines one pixel wide.
        m_lines.setWidthF(std::max(1.0, layout.padding / 6));
    }

    void title(const QString& text) {
        m_painter.setFont(m_layout.title);
        const QRectF area(0, 0, m_layout.width, m_layout.titleHeight);
        m_painter.drawText(area, Qt::AlignCenter,
                           m_painter.fontMetrics().elidedText(text, Qt::ElideRight,
                                                              static_cast<int>(area.width())));
    }

    void header() {
        m_painter.setFont(m_layout.header);
        const double top = m_layout.titleHeight;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            const QRectF cell = m_layout.cell(i, top, m_layout.headerHeight);
            // The fill comes first, as it would otherwise cover the outline and the caption.
            m_painter.fillRect(cell, QColor(0xE8, 0xE8, 0xE8));
            outline(cell);
            drawCellText(m_painter, cell, m_layout.padding, m_columns[i]->Title().Caption(),
                         Qt::AlignHCenter);
        }
    }

    /// The data set's current row as the `line`th row of the page.
    void row(int line) {
        m_painter.setFont(m_layout.body);
        const double top = m_layout.titleHeight + m_layout.headerHeight + line * m_layout.rowHeight;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            const QRectF cell = m_layout.cell(i, top, m_layout.rowHeight);
            outline(cell);
            drawCellText(m_painter, cell, m_layout.padding, m_columns[i]->DisplayText(),
                         vcl::ToQtAlignment(m_columns[i]->Alignment()) & Qt::AlignHorizontal_Mask);
        }
    }

    void footer(int page, int pages) {
        m_painter.setFont(m_layout.footer);
        const QRectF area(0, m_layout.footerTop, m_layout.width, m_layout.footerHeight);
        m_painter.drawText(area, Qt::AlignCenter,
                           QStringLiteral("第 %1 页，共 %2 页").arg(page).arg(pages));
    }

private:
    // The grey pen is set between save and restore, so that the cell texts drawn afterwards keep
    // the painter's own pen colour.
    void outline(const QRectF& cell) {
        m_painter.save();
        m_painter.setPen(m_lines);
        m_painter.drawRect(cell);
        m_painter.restore();
    }

    QPainter& m_painter;
    const PageLayout& m_layout;
    const std::vector<const vcl::TColumnEh*>& m_columns;
    QPen m_lines;
};

} // namespace

GridPrintout::GridPrintout(const vcl::TDBGridColumnsEh& columns, vcl::TDataSet& dataSet,
                           QString title)
    : m_columns(columns), m_dataSet(dataSet), m_title(std::move(title)) {}

void GridPrintout::SetUpPage(QPrinter& printer) const {
    // The printable width depends on the orientation, so the page is turned to portrait before it
    // is measured.
    printer.setPageOrientation(QPageLayout::Portrait);
    const double portraitWidth = printer.pageLayout().paintRect(QPageLayout::Point).width();
    printer.setPageOrientation(tableWidthInPoints(printedColumns(m_columns)) > portraitWidth
                                   ? QPageLayout::Landscape
                                   : QPageLayout::Portrait);
}

bool GridPrintout::Print(QPrinter& printer, QString* error) const {
    const std::vector<const vcl::TColumnEh*> columns = printedColumns(m_columns);
    QPainter painter;
    if (!painter.begin(&printer)) {
        // An output file name means the pages go to a file, and the message then names that file
        // instead of the printer.
        if (error)
            *error = printer.outputFileName().isEmpty()
                         ? QStringLiteral("无法打印：打印机不可用")
                         : QStringLiteral("无法写入文件 %1")
                               .arg(QDir::toNativeSeparators(printer.outputFileName()));
        return false;
    }
    const PageLayout layout(columns, printer);
    // An inactive data set prints like an empty one: a single page with title, header and footer.
    const int rows = m_dataSet.Active() ? m_dataSet.RecordCount() : 0;
    // Rounds up: 101 rows at 50 per page give (101 + 49) / 50 = 3 pages.
    const int pages = std::max(1, (rows + layout.rowsPerPage - 1) / layout.rowsPerPage);
    PagePainter page(painter, layout, columns);
    for (int pageNo = 1; pageNo <= pages; ++pageNo) {
        if (pageNo > 1)
            printer.newPage();
        page.title(m_title);
        page.header();
        // Record numbers count from 1. In that example page 3 runs from 101 to min(101, 150) =
        // 101; without rows last is 0 and the loop does not run.
        const int first = (pageNo - 1) * layout.rowsPerPage + 1;
        const int last = std::min(rows, pageNo * layout.rowsPerPage);
        for (int recNo = first; recNo <= last; ++recNo) {
            // The scope must live until the row is drawn, because the cell texts are fetched
            // during drawing.
            const vcl::ActiveRowScope scope(&m_dataSet, recNo);
            page.row(recNo - first);
        }
        page.footer(pageNo, pages);
    }
    painter.end();
    return true;
}

} // namespace qz
