/*
 * Reads a workbook by running the external unzip program for one archive member at a time and
 * parsing its XML with pugixml. SheetRows first has CellFormats build the list of formats, then
 * looks up each cell's style index in it to tell dates from numbers. A failed unzip or parse is a
 * non-fatal GoogleTest failure, so the functions still return what they have.
 */
#include "SheetReader.h"

#include <QHash>
#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace qztest {

QByteArray UnzipMember(const QString& archive, const char* member) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), archive, QString::fromLatin1(member)});
    EXPECT_TRUE(unzip.waitForFinished(30000));
    return unzip.readAllStandardOutput();
}

QStringList CellFormats(const QString& archive) {
    const QByteArray styles = UnzipMember(archive, "xl/styles.xml");
    pugi::xml_document document;
    EXPECT_TRUE(document.load_buffer(styles.constData(), styles.size()));
    QHash<int, QString> custom;
    for (const pugi::xml_node format : document.child("styleSheet").child("numFmts").children())
        custom.insert(format.attribute("numFmtId").as_int(),
                      QString::fromUtf8(format.attribute("formatCode").value()));
    QStringList formats;
    // A cell refers to its style by position in cellXfs, so one entry is added per element, in
    // order.
    for (const pugi::xml_node xf : document.child("styleSheet").child("cellXfs").children()) {
        const int id = xf.attribute("numFmtId").as_int();
        // Ids 0 and 49 are built in and not listed in numFmts. An id listed there gives its format
        // code; one that is not gives the number itself, so 14 becomes "14".
        formats << (id == 0    ? QStringLiteral("General")
                    : id == 49 ? QStringLiteral("@")
                               : custom.value(id, QString::number(id)));
    }
    return formats;
}

QStringList SheetRows(const QString& archive) {
    const QStringList formats = CellFormats(archive);
    const QByteArray sheet = UnzipMember(archive, "xl/worksheets/sheet1.xml");
    pugi::xml_document document;
    EXPECT_TRUE(document.load_buffer(sheet.constData(), sheet.size()));
    QList<QStringList> rows;
    for (const pugi::xml_node row : document.child("worksheet").child("sheetData").children()) {
        QStringList cells;
        for (const pugi::xml_node cell : row.children("c")) {
            // Empty cells are not written: the column letter of the reference says where
            // this one stands.
            const int column = cell.attribute("r").value()[0] - 'A';
            // For reference C5 the column is 2, so a row holding one cell gets one empty string
            // first. Only the first letter is read, which holds for columns A to Z.
            while (cells.size() < column)
                cells << QString();
            const QString type = QString::fromUtf8(cell.attribute("t").value());
            const QString format = formats.value(cell.attribute("s").as_int());
            // The order matters: inline text has no v element and would otherwise count as empty.
            // A cell with a style but no value is empty, and a format with yy or hh marks a date,
            // whose raw number is kept.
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
    // Empty cells at a row's end are not written either.
    qsizetype width = 0;
    for (const QStringList& cells : rows)
        width = std::max(width, cells.size());
    QStringList out;
    // The width is known only after all rows are read, so padding is a second pass over copies. At
    // width 3, a lone "s:x" becomes "s:x||".
    for (QStringList cells : rows) {
        while (cells.size() < width)
            cells << QString();
        out << cells.join(u'|');
    }
    return out;
}

} // namespace qztest
