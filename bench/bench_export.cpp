// Exporting the record list's grid to a workbook: WriteGridWorkbook over the list's nine
// columns (two coded, two dates, three decimals with display formats, two texts), against
// libxlsxwriter writing the same cells with the same formats directly, from values extracted
// beforehand (coded columns already as their names, texts already as UTF-8, dates already
// split). Both write in constant-memory mode to a file in the same temporary folder; ours also
// reserves its temporary file and renames it over the target.
//
// Memory: each side samples the heap in use (glibc's mallinfo2) every 500 rows and reports its
// growth over the heap at the start as "heap_MiB": constant-memory writing keeps it flat from
// 10^4 to 10^6 rows.
// Outside the timing: the data set, the grid's columns and the peer's extracted cells.

#include "ListData.h"
#include "SideBySide.h"
#include "data/ActiveRowScope.h"
#include "data/TDataSource.h"
#include "data/TField.h"
#include "export/ExcelNumberFormat.h"
#include "export/GridWorkbook.h"
#include "grid/TColumnEh.h"
#include "grid/TDBGridColumnsEh.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <algorithm>
#include <malloc.h>
#include <map>
#include <memory>
#include <variant>
#include <vector>
#include <xlsxwriter.h>

namespace {

// Used by the peer's row loop only; our side samples whenever the exporter calls back.
constexpr int kSampleStep = 500;

// One table describes the columns for both sides, so the grid and the peer's sheet get the same
// fields, titles and widths.
struct ColumnSpec {
    const char* field;
    const char* title;
    int width;
    lxw_format_alignments align;
    // Being set also marks the column as numeric: addColumns() then casts its field to
    // TNumericField without a check.
    const char* displayFormat; // decimals only
};

// Positions matter: addColumns(), extract() and columnFormat() refer to columns by index, so
// inserting or moving an entry means adjusting all three.
const ColumnSpec kColumns[] = {
    {"L_ZTBH", "账套", 200, LXW_ALIGN_LEFT, nullptr},
    {"L_TYPE", "权益类型", 80, LXW_ALIGN_CENTER, nullptr},
    {"D_DJRQ", "登记日", 80, LXW_ALIGN_CENTER, nullptr},
    {"D_CQRQ", "除权日", 80, LXW_ALIGN_CENTER, nullptr},
    {"vc_fundname", "基金代码", 160, LXW_ALIGN_LEFT, nullptr},
    {"EN_DWSQJE", "单位业绩报酬金额", 120, LXW_ALIGN_RIGHT, "0.0000#####;-,0.0000#####"},
    {"en_qyfe", "权益份额", 120, LXW_ALIGN_RIGHT, ",##0.00"},
    {"en_qyje", "权益金额", 120, LXW_ALIGN_RIGHT, ",##0.00"},
    {"vc_llr", "修改人", 80, LXW_ALIGN_LEFT, nullptr},
};
constexpr size_t kColumnCount = std::size(kColumns);

// Both placeholders take the same number, so 7 gives "7-账套7". The grid's pick list and the peer's
// cells both use it and therefore hold equal text.
QString accountSetName(int number) {
    return QStringLiteral("%1-账套%1").arg(number);
}

// Indexed by type minus one, in the order of the keys "1", "2", "3" given to the grid.
const QStringList kTypeNames = {QStringLiteral("分红"), QStringLiteral("拆分"),
                                QStringLiteral("业绩报酬")};

// Large blocks are mapped separately by glibc and counted in hblkhd, not in uordblks, so both are
// needed. The figure covers the whole process, including the fixtures; HeapWatch removes that
// share by subtracting its starting value.
size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

/// The largest growth of the heap over its size when made, sampled by the caller.
class HeapWatch {
public:
    HeapWatch() : m_start(heapInUse()) {}
    void sample() { m_peak = std::max(m_peak, heapInUse()); }
    double growthMiB() const {
        // The sizes are unsigned, so the comparison comes first: without it a heap that shrank, or
        // a watch that was never sampled, would wrap round to a huge number.
        return m_peak > m_start ? double(m_peak - m_start) / (1024 * 1024) : 0.0;
    }

private:
    size_t m_start;
    size_t m_peak = 0;
};

/// One cell as the peer writes it.
using Cell = std::variant<std::monostate, QByteArray, double, lxw_datetime>;

// Members are destroyed in reverse order, so the columns go before the source they point to, and
// the source before its data set. The fixture must also stay at one address, because the columns
// keep a pointer to `source`.
struct ExportFixture {
    std::unique_ptr<vcl::TADODataSet> dataSet;
    vcl::TDataSource source;
    vcl::TDBGridColumnsEh columns;
    std::vector<Cell> cells; // row by row
    QTemporaryDir folder;
};

lxw_datetime toLxw(const QDateTime& stamp) {
    lxw_datetime out{};
    out.year = stamp.date().year();
    out.month = stamp.date().month();
    out.day = stamp.date().day();
    out.hour = stamp.time().hour();
    out.min = stamp.time().minute();
    out.sec = stamp.time().second();
    return out;
}

// Expects the columns to have their data source already, as fixture() arranges, because the
// display format is set on the field behind each column.
void addColumns(ExportFixture& made) {
    for (const ColumnSpec& spec : kColumns) {
        vcl::TColumnEh* column = made.columns.Add();
        column->SetFieldName(QString::fromLatin1(spec.field));
        column->Title().SetCaption(QString::fromUtf8(spec.title));
        column->SetWidth(spec.width);
        if (spec.displayFormat)
            static_cast<vcl::TNumericField*>(column->Field())
                ->SetDisplayFormat(QString::fromLatin1(spec.displayFormat));
    }
    // Keys and names are matched by position. The 40 entries cover the whole range of account sets
    // that the generated rows can have.
    vcl::TColumnEh* book = made.columns[0];
    vcl::TColumnEh* type = made.columns[1];
    QStringList bookKeys, bookNames;
    for (int number = 1; number <= 40; ++number) {
        bookKeys << QString::number(number);
        bookNames << accountSetName(number);
    }
    book->KeyList().Assign(bookKeys);
    book->PickList().Assign(bookNames);
    type->KeyList().Assign({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    type->PickList().Assign(kTypeNames);
}

Cell extract(size_t column, const vcl::TField& field) {
    // Null becomes the empty alternative, for which the peer writes no cell.
    if (field.IsNull())
        return std::monostate();
    switch (column) {
    case 0:
        return accountSetName(field.AsInteger()).toUtf8();
    case 1:
        // value() answers an empty string for an index out of range, where at() would assert.
        return kTypeNames.value(field.AsInteger() - 1).toUtf8();
    case 2:
    case 3: {
        // The two date columns can hold different types; a plain date is given midnight so that
        // one conversion serves both.
        const QVariant value = field.Value();
        return toLxw(value.typeId() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0))
                                                        : value.toDateTime());
    }
    case 4:
    case 8:
        return field.AsString().toUtf8();
    // Columns 5 to 7, the decimals.
    default:
        return field.AsFloat();
    }
}

// Builds the data once per row count and keeps it, so both sides and all repetitions share it. The
// benchmarks call it ahead of their timing loop, which keeps the building out of the measured
// time.
ExportFixture& fixture(int rows) {
    static std::map<int, std::unique_ptr<ExportFixture>> fixtures;
    auto& made = fixtures[rows];
    if (made)
        return *made;
    made = std::make_unique<ExportFixture>();
    made->dataSet = qzbench::openDataSet(qzbench::listRecordset(rows));
    made->source.SetDataSet(made->dataSet.get());
    made->columns.SetDataSource(&made->source);
    addColumns(*made);
    made->cells.reserve(static_cast<size_t>(rows) * kColumnCount);
    for (int recNo = 1; recNo <= rows; ++recNo) {
        // Record numbers start at 1. The scope lasts for one pass of the loop, during which the
        // row's nine fields are read.
        const vcl::ActiveRowScope row(made->dataSet.get(), recNo);
        for (size_t i = 0; i < kColumnCount; ++i)
            made->cells.push_back(extract(i, *made->columns[static_cast<int>(i)]->Field()));
    }
    return *made;
}

void exportGrid(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    ExportFixture& data = fixture(rows);
    const QString path = data.folder.filePath(QStringLiteral("ours.xlsx"));
    double heap = 0;
    for (auto _ : state) {
        // A new watch for each iteration measures growth from that iteration's own start; the
        // largest value is reported.
        HeapWatch watch;
        const auto result =
            qz::WriteGridWorkbook(data.columns, *data.dataSet, QStringLiteral("单位业绩报酬"),
                                  qz::TitleRow::Shown, path, [&watch](int, int) {
                                      watch.sample();
                                      return true;
                                  });
        // A run marked as failed is skipped by the side-by-side reporter, so it cannot show up as
        // a fast time.
        if (result != qz::WorkbookResult::Written)
            state.SkipWithError("the export failed");
        heap = std::max(heap, watch.growthMiB());
    }
    state.counters["heap_MiB"] = heap;
    state.SetItemsProcessed(state.iterations() * rows);
}

lxw_format* columnFormat(lxw_workbook* workbook, size_t column) {
    lxw_format* format = workbook_add_format(workbook);
    const ColumnSpec& spec = kColumns[column];
    // A display format takes precedence and goes through the project's own converter, so the
    // decimals look the same on both sides. The two date columns follow by index, and the rest get
    // "@", Excel's text format.
    const QByteArray numberFormat =
        spec.displayFormat ? qz::ExcelNumberFormat(QString::fromLatin1(spec.displayFormat)).toUtf8()
        : column == 2      ? QByteArray("yyyy-mm-dd hh:mm:ss")
        : column == 3      ? QByteArray("yyyy-mm-dd")
                           : QByteArray("@");
    format_set_num_format(format, numberFormat.constData());
    format_set_align(format, spec.align);
    format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
    return format;
}

// Fills sheet rows 0 and 1 and must run before the data rows: in constant-memory mode a row is
// flushed once a later one is begun, so rows have to be written from top to bottom.
void writeTitleAndHeader(lxw_workbook* workbook, lxw_worksheet* sheet) {
    lxw_format* title = workbook_add_format(workbook);
    format_set_bold(title);
    format_set_font_size(title, 14);
    format_set_align(title, LXW_ALIGN_CENTER);
    format_set_align(title, LXW_ALIGN_VERTICAL_CENTER);
    worksheet_set_row(sheet, 0, 24, nullptr);
    worksheet_merge_range(sheet, 0, 0, 0, kColumnCount - 1, "单位业绩报酬", title);
    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);
    format_set_bg_color(header, 0xE8E8E8);
    format_set_border(header, LXW_BORDER_THIN);
    format_set_align(header, LXW_ALIGN_CENTER);
    format_set_align(header, LXW_ALIGN_VERTICAL_CENTER);
    for (size_t i = 0; i < kColumnCount; ++i) {
        const auto col = static_cast<lxw_col_t>(i);
        worksheet_write_string(sheet, 1, col, kColumns[i].title, header);
        // Converts the grid's pixel width to Excel's character units at 7 pixels each: 80 becomes
        // about 11.4.
        worksheet_set_column(sheet, col, col, kColumns[i].width / 7.0, nullptr);
    }
    worksheet_freeze_panes(sheet, 2, 0);
}

void writeDirectly(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    ExportFixture& data = fixture(rows);
    const QByteArray path = QFile::encodeName(data.folder.filePath(QStringLiteral("peer.xlsx")));
    double heap = 0;
    for (auto _ : state) {
        HeapWatch watch;
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook* workbook = workbook_new_opt(path.constData(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, "单位业绩报酬");
        // Formats belong to their workbook and are freed with it, so they are made anew in each
        // iteration.
        lxw_format* formats[kColumnCount];
        for (size_t i = 0; i < kColumnCount; ++i)
            formats[i] = columnFormat(workbook, i);
        writeTitleAndHeader(workbook, sheet);
        const Cell* cell = data.cells.data();
        for (int row = 0; row < rows; ++row) {
            // The title and the header take the first two rows, so data row 0 lands on sheet row
            // 2.
            const auto sheetRow = static_cast<lxw_row_t>(row + 2);
            // The cell pointer moves on for Nulls too; otherwise the rest of the sheet would shift
            // by one column.
            for (size_t i = 0; i < kColumnCount; ++i, ++cell) {
                const auto col = static_cast<lxw_col_t>(i);
                if (const auto* text = std::get_if<QByteArray>(cell))
                    worksheet_write_string(sheet, sheetRow, col, text->constData(), formats[i]);
                else if (const auto* number = std::get_if<double>(cell))
                    worksheet_write_number(sheet, sheetRow, col, *number, formats[i]);
                else if (const auto* stamp = std::get_if<lxw_datetime>(cell))
                    worksheet_write_datetime(sheet, sheetRow, col, const_cast<lxw_datetime*>(stamp),
                                             formats[i]);
            }
            if ((row + 1) % kSampleStep == 0)
                watch.sample();
        }
        // Closing assembles the file and frees the workbook, so it belongs to the measured time.
        // The last heap sample is taken before it.
        if (workbook_close(workbook) != LXW_NO_ERROR)
            state.SkipWithError("the peer's workbook failed");
        heap = std::max(heap, watch.growthMiB());
    }
    state.counters["heap_MiB"] = heap;
    state.SetItemsProcessed(state.iterations() * rows);
}

} // namespace

int main(int argc, char** argv) {
    qzbench::registerPair("export", {10'000, 100'000, 1'000'000}, exportGrid, writeDirectly);
    // The goal uses the default clock, real time, and applies to 100000 rows only; the other sizes
    // are printed without a verdict.
    return qzbench::runSideBySide(argc, argv, {{"export", 1.5, 100'000}});
}
