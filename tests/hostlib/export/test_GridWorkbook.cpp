// A grid's rows written as a workbook and read back from the file: the header, each cell's
// kind, value and number format, and the row order; cancelling and failing leave no file.

#include "ExportFixture.h"
#include "QtPrinters.h"
#include "SheetReader.h"
#include "data/Recordset.h"
#include "data/TCustomADODataSet.h"
#include "data/TDataSource.h"
#include "data/TField.h"
#include "export/GridWorkbook.h"
#include "grid/TColumnEh.h"
#include "grid/TDBGridColumnsEh.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using qztest::SheetRows;
using qztest::UnzipMember;

// Holds the data and columns for each test without a window or grid: the column collection is
// bound to the data source directly, which is all that WriteGridWorkbook is given. Every test gets
// its own temporary folder.
class GridWorkbook : public ::testing::Test {
protected:
    GridWorkbook() {
        ado::RecordsetPtr rows = ado::Recordset::Create({
            qztest::exportColumn("L_ID", ado::adInteger),
            qztest::exportColumn("state", ado::adInteger),
            qztest::exportColumn("vc_name", ado::adVarWChar),
            qztest::exportColumn("d_djrq", ado::adDBDate),
            qztest::exportColumn("en_je", ado::adDecimal),
            qztest::exportColumn("vc_secret", ado::adVarWChar, true),
        });
        rows->AppendRow({1, 0, "Alpha", "2024-03-01", 1234.5, "s1"});
        rows->AppendRow({2, 1, "稳健成长", QVariant(), -0.25, "s2"});
        rows->AppendRow({3, 4, "<&\"'>", "1999-12-31", QVariant(), "s3"});
        dataSet.SetRecordset(rows);
        // Rows are appended as 1, 2, 3 but sorted downwards, so the workbook must list 3, 2, 1. A
        // writer that followed the order of appending would fail the tests.
        dataSet.SetSort(QStringLiteral("L_ID DESC"));
        // The cast is unchecked, so en_je has to stay a column whose field is numeric. Its mask
        // ",##0.00" comes back from the file as "#,##0.00".
        static_cast<vcl::TNumericField*>(dataSet.FieldByName(QStringLiteral("en_je")))
            ->SetDisplayFormat(QStringLiteral(",##0.00"));
        source.SetDataSet(&dataSet);
        columns.SetDataSource(&source);

        add("L_ID", "编号")->SetVisible(false);
        vcl::TColumnEh* state = add("state", "状态");
        // Each state shows the text at its key's position, so 4 is exported as 删除 and not as a
        // number.
        state->KeyList().Assign({"0", "1", "4"});
        state->PickList().Assign({"未复核", "复核", "删除"});
        add("vc_name", "名称")->SetWidth(140);
        add("d_djrq", "登记日期");
        add("en_je", "金额");
        add("_Select", "选择");     // no such field: nothing to export
        add("vc_secret", "secret"); // a hidden column has no field either
    }

    vcl::TColumnEh* add(const char* field, const char* title) {
        vcl::TColumnEh* added = columns.Add();
        added->SetFieldName(QString::fromLatin1(field));
        added->Title().SetCaption(QString::fromUtf8(title));
        return added;
    }

    QString path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }

    vcl::TADODataSet dataSet;
    vcl::TDataSource source;
    vcl::TDBGridColumnsEh columns;
    QTemporaryDir folder;
};

TEST_F(GridWorkbook, WritesTitleHeaderAndTypedCellsInTheGridsOrder) {
    // Moves to the second record first, so the later check of RecNo shows that writing all the
    // rows brings the data set back to where it stood.
    dataSet.SetRecNo(2);
    QString error;
    ASSERT_EQ(qz::WriteGridWorkbook(columns, dataSet, QStringLiteral("单位业绩报酬"),
                                    qz::TitleRow::Shown, path("list.xlsx"), {}, &error),
              qz::WorkbookResult::Written)
        << error.toStdString();
    EXPECT_EQ(dataSet.RecNo(), 2);
    // Each string is one sheet row with cells parted by "|": a letter for the kind, the value,
    // then "#" and the number format if there is one. In "n:1234.5##,##0.00" the first "#" is the
    // separator and the second belongs to the format. Null fields give empty cells, and dates are
    // day numbers: 45352 is 2024-03-01.
    const QStringList expected = {
        QStringLiteral("s:单位业绩报酬|||"),
        QStringLiteral("s:状态|s:名称|s:登记日期|s:金额"),
        QStringLiteral("s:删除|s:<&\"'>|d:36525#yyyy-mm-dd|"),
        QStringLiteral("s:复核|s:稳健成长||n:-0.25##,##0.00"),
        QStringLiteral("s:未复核|s:Alpha|d:45352#yyyy-mm-dd|n:1234.5##,##0.00"),
    };
    EXPECT_EQ(SheetRows(path("list.xlsx")), expected);
    const QByteArray sheet = UnzipMember(path("list.xlsx"), "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains("<pane ySplit=\"2\"")) << "the header row stays in view";
    // 140 pixels over 20 characters makes 7 pixels for each. The closing quote is left out of the
    // search so that decimals may follow.
    EXPECT_TRUE(sheet.contains("width=\"20")) << "140 pixels are 20 characters";
}

TEST_F(GridWorkbook, TheWorkbookIsAnOrdinaryFileOfTheUsers) {
    // A new file's usual mode 0666 without the bits of 027 is 0640: the owner reads and writes,
    // the group reads, others get nothing. The umask belongs to the whole process, so it is put
    // back before the assertion, which could leave the test early.
    const mode_t previous = umask(027);
    const auto result = qz::WriteGridWorkbook(columns, dataSet, QStringLiteral("t"),
                                              qz::TitleRow::Shown, path("list.xlsx"));
    umask(previous);
    ASSERT_EQ(result, qz::WorkbookResult::Written);
    EXPECT_EQ(QFile::permissions(path("list.xlsx")),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser | QFileDevice::ReadGroup)
        << "readable as the umask allows, not only by its owner as a temporary file is";
}

TEST_F(GridWorkbook, WithoutTheTitleRowTheHeaderComesFirstAndStaysInView) {
    ASSERT_EQ(qz::WriteGridWorkbook(columns, dataSet, QStringLiteral("单位业绩报酬"),
                                    qz::TitleRow::Omitted, path("list.xlsx")),
              qz::WorkbookResult::Written);
    const QStringList rows = SheetRows(path("list.xlsx"));
    // One header and three records; with the title omitted, the frozen part shrinks from two rows
    // to one.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.first(), QStringLiteral("s:状态|s:名称|s:登记日期|s:金额"));
    EXPECT_EQ(rows.last(), QStringLiteral("s:未复核|s:Alpha|d:45352#yyyy-mm-dd|n:1234.5##,##0.00"));
    const QByteArray sheet = UnzipMember(path("list.xlsx"), "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains("<pane ySplit=\"1\""));
    EXPECT_TRUE(UnzipMember(path("list.xlsx"), "xl/workbook.xml").contains("name=\"单位业绩报酬\""))
        << "the title still names the sheet";
}

TEST_F(GridWorkbook, ACancelledExportLeavesTheEarlierFileAndNoOther) {
    QFile earlier(path("list.xlsx"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    int calls = 0;
    // The callback gets the rows written and the total, and answering false cancels. With three
    // rows it is called just once, when all are written, so even a cancel at that last moment must
    // not replace the earlier file.
    EXPECT_EQ(qz::WriteGridWorkbook(columns, dataSet, QStringLiteral("t"), qz::TitleRow::Shown,
                                    path("list.xlsx"),
                                    [&](int written, int total) {
                                        ++calls;
                                        EXPECT_EQ(written, total);
                                        return false;
                                    }),
              qz::WorkbookResult::Cancelled);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
    // The folder listing would also show a half-written or temporary file left behind by the
    // cancelled export.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"list.xlsx"});
}

TEST_F(GridWorkbook, AFolderThatCannotBeWrittenIsAnErrorNamingThePath) {
    QString error;
    // The folder "missing" is never created, so the write fails whatever rights the user running
    // the tests has.
    const QString target = path("missing/list.xlsx");
    EXPECT_EQ(qz::WriteGridWorkbook(columns, dataSet, QStringLiteral("t"), qz::TitleRow::Shown,
                                    target, {}, &error),
              qz::WorkbookResult::Failed);
    EXPECT_TRUE(error.contains(target)) << error.toStdString();
}

} // namespace
