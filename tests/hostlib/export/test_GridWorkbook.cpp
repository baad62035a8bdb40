// A grid's rows written as a workbook and read back from the file: the header, each cell's
// kind, value and number format, and the row order; cancelling and failing leave no file.

#include "QtPrinters.h"
#include "data/Recordset.h"
#include "data/TCustomADODataSet.h"
#include "data/TDataSource.h"
#include "data/TField.h"
#include "export/GridWorkbook.h"
#include "grid/TColumnEh.h"
#include "grid/TDBGridColumnsEh.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

QByteArray unzipMember(const QString& archive, const char* member) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), archive, QString::fromLatin1(member)});
    EXPECT_TRUE(unzip.waitForFinished(30000));
    return unzip.readAllStandardOutput();
}

/// The number format of every cell style of a workbook, by style index.
QStringList cellFormats(const QString& archive) {
    const QByteArray styles = unzipMember(archive, "xl/styles.xml");
    pugi::xml_document document;
    EXPECT_TRUE(document.load_buffer(styles.constData(), styles.size()));
    QHash<int, QString> custom;
    for (const pugi::xml_node format : document.child("styleSheet").child("numFmts").children())
        custom.insert(format.attribute("numFmtId").as_int(),
                      QString::fromUtf8(format.attribute("formatCode").value()));
    QStringList formats;
    for (const pugi::xml_node xf : document.child("styleSheet").child("cellXfs").children()) {
        const int id = xf.attribute("numFmtId").as_int();
        formats << (id == 0    ? QStringLiteral("General")
                    : id == 49 ? QStringLiteral("@")
                               : custom.value(id, QString::number(id)));
    }
    return formats;
}

/// Each row of the first sheet as "cell|cell|…", a cell written "kind:value" with the kind
/// s (text), n (number) or d (a number with a date format), and the number format after "#"
/// for numbers.
QStringList sheetRows(const QString& archive) {
    const QStringList formats = cellFormats(archive);
    const QByteArray sheet = unzipMember(archive, "xl/worksheets/sheet1.xml");
    pugi::xml_document document;
    EXPECT_TRUE(document.load_buffer(sheet.constData(), sheet.size()));
    QList<QStringList> rows;
    for (const pugi::xml_node row : document.child("worksheet").child("sheetData").children()) {
        QStringList cells;
        for (const pugi::xml_node cell : row.children("c")) {
            // Empty cells are not written: the column letter of the reference says where
            // this one stands.
            const int column = cell.attribute("r").value()[0] - 'A';
            while (cells.size() < column)
                cells << QString();
            const QString type = QString::fromUtf8(cell.attribute("t").value());
            const QString format = formats.value(cell.attribute("s").as_int());
            if (type == u"inlineStr")
                cells << QStringLiteral("s:") +
                             QString::fromUtf8(cell.child("is").child("t").text().get());
            else if (!cell.child("v"))
                cells << QString();
            else if (format.contains(u"yy") || format.contains(u"hh"))
                cells << QStringLiteral("d:") + QString::fromUtf8(cell.child("v").text().get()) +
                             u'#' + format;
            else
                cells << QStringLiteral("n:") + QString::fromUtf8(cell.child("v").text().get()) +
                             u'#' + format;
        }
        rows << cells;
    }
    // Empty cells at a row's end are not written either: every row is as wide as the widest.
    qsizetype width = 0;
    for (const QStringList& cells : rows)
        width = std::max(width, cells.size());
    QStringList out;
    for (QStringList cells : rows) {
        while (cells.size() < width)
            cells << QString();
        out << cells.join(u'|');
    }
    return out;
}

ado::FieldInfo column(const char* name, ado::DataTypeEnum type, bool hidden = false) {
    ado::FieldInfo info;
    info.name = QString::fromLatin1(name);
    info.type = type;
    info.attributes = ado::adFldIsNullable | ado::adFldUpdatable;
    info.hidden = hidden;
    if (type == ado::adDecimal) {
        info.precision = 18;
        info.numericScale = 2;
    }
    return info;
}

class GridWorkbook : public ::testing::Test {
protected:
    GridWorkbook() {
        ado::RecordsetPtr rows = ado::Recordset::Create({
            column("L_ID", ado::adInteger),
            column("state", ado::adInteger),
            column("vc_name", ado::adVarWChar),
            column("d_djrq", ado::adDBDate),
            column("en_je", ado::adDecimal),
            column("vc_secret", ado::adVarWChar, true),
        });
        rows->AppendRow({1, 0, "Alpha", "2024-03-01", 1234.5, "s1"});
        rows->AppendRow({2, 1, "稳健成长", QVariant(), -0.25, "s2"});
        rows->AppendRow({3, 4, "<&\"'>", "1999-12-31", QVariant(), "s3"});
        dataSet.SetRecordset(rows);
        dataSet.SetSort(QStringLiteral("L_ID DESC"));
        static_cast<vcl::TNumericField*>(dataSet.FieldByName(QStringLiteral("en_je")))
            ->SetDisplayFormat(QStringLiteral(",##0.00"));
        source.SetDataSet(&dataSet);
        columns.SetDataSource(&source);

        add("L_ID", "编号")->SetVisible(false);
        vcl::TColumnEh* state = add("state", "状态");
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
    dataSet.SetRecNo(2);
    QString error;
    ASSERT_EQ(qz::WriteGridWorkbook(columns, dataSet, QStringLiteral("单位业绩报酬"),
                                    path("list.xlsx"), {}, &error),
              qz::WorkbookResult::Written)
        << error.toStdString();
    EXPECT_EQ(dataSet.RecNo(), 2);
    const QStringList expected = {
        QStringLiteral("s:单位业绩报酬|||"),
        QStringLiteral("s:状态|s:名称|s:登记日期|s:金额"),
        QStringLiteral("s:删除|s:<&\"'>|d:36525#yyyy-mm-dd|"),
        QStringLiteral("s:复核|s:稳健成长||n:-0.25##,##0.00"),
        QStringLiteral("s:未复核|s:Alpha|d:45352#yyyy-mm-dd|n:1234.5##,##0.00"),
    };
    EXPECT_EQ(sheetRows(path("list.xlsx")), expected);
    const QByteArray sheet = unzipMember(path("list.xlsx"), "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains("<pane ySplit=\"2\"")) << "the header row stays in view";
    EXPECT_TRUE(sheet.contains("width=\"20")) << "140 pixels are 20 characters";
}

TEST_F(GridWorkbook, ACancelledExportLeavesTheEarlierFileAndNoOther) {
    QFile earlier(path("list.xlsx"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    int calls = 0;
    EXPECT_EQ(qz::WriteGridWorkbook(columns, dataSet, QStringLiteral("t"), path("list.xlsx"),
                                    [&](int written, int total) {
                                        ++calls;
                                        EXPECT_EQ(written, total);
                                        return false;
                                    }),
              qz::WorkbookResult::Cancelled);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"list.xlsx"});
}

TEST_F(GridWorkbook, AFolderThatCannotBeWrittenIsAnErrorNamingThePath) {
    QString error;
    const QString target = path("missing/list.xlsx");
    EXPECT_EQ(qz::WriteGridWorkbook(columns, dataSet, QStringLiteral("t"), target, {}, &error),
              qz::WorkbookResult::Failed);
    EXPECT_TRUE(error.contains(target)) << error.toStdString();
}

} // namespace
