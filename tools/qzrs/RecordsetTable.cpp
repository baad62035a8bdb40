/*
 * Turns the rows of a record set into aligned text. Field names are first resolved to indexes,
 * then the rows are walked twice, once to measure and once to print, and both walks make their
 * cells through the same functions, so the widths fit exactly what is printed. Widths count
 * terminal columns, not characters, which keeps Chinese and Latin text aligned. Writing moves the
 * record set's current row and leaves it past the last one, so a caller that needs its position
 * must restore it.
 */
#include "RecordsetTable.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <vector>

namespace qzrs {

namespace {

// Takes a whole code point, not a UTF-16 unit, or the last range could never match. 华 (U+534E)
// lies between 0x2E80 and 0xA4CF and is wide; half-width katakana begin at U+FF61, just past
// 0xFF60, and stay narrow.
bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Fills up with spaces by display width: 基金 takes four columns, so a width of 6 adds two spaces. A
// text already wider is returned uncut.
QString padded(const QString& text, int width) {
    return text + QString(std::max(0, width - DisplayWidth(text)), u' ');
}

// Without a format, to_chars writes the fewest digits that read back as the same double, whatever
// the locale, so 0.1 stays 0.1. Such a text needs far less than 64 characters, and as it is not
// zero-terminated its length comes from the returned pointer.
QString shortestNumber(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// "HH:mm:ss", with ".zzz" when the milliseconds are not zero.
QString timeText(const QTime& time) {
    return time.toString(time.msec() == 0 ? QStringLiteral("HH:mm:ss")
                                          : QStringLiteral("HH:mm:ss.zzz"));
}

// A text on one line of the table: control characters as C escapes and the backslash doubled,
// so that a line break inside a value cannot break the table and every text reads back as one.
QString escapedText(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            shown += QStringLiteral("\\\\");
            break;
        case u'\n':
            shown += QStringLiteral("\\n");
            break;
        case u'\r':
            shown += QStringLiteral("\\r");
            break;
        case u'\t':
            shown += QStringLiteral("\\t");
            break;
        default:
            // Two hex digits are enough, as only codes below 0x20 and 0x7F come here: escape,
            // 0x1B, becomes \x1b. Other characters, surrogate halves included, pass unchanged.
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                shown += QStringLiteral("\\x%1").arg(uint(c.unicode()), 2, 16, QLatin1Char('0'));
            else
                shown += c;
        }
    }
    return shown;
}

// Gives field indexes in the order the names were asked for; a name given twice yields two
// columns. Names are trimmed, so "A, B" split at the comma still works. The first unknown name
// throws.
QList<int> chosenFields(const ado::Recordset& recordset, const QStringList& names) {
    QList<int> fields;
    if (names.isEmpty()) {
        for (int i = 0; i < recordset.FieldCount(); ++i)
            fields.append(i);
        return fields;
    }
    for (const QString& name : names) {
        const int index = recordset.FieldIndex(name.trimmed());
        if (index < 0)
            throw ado::Error(QStringLiteral("no field named %1 in the record set")
                                 .arg(name.trimmed())
                                 .toStdString());
        fields.append(index);
    }
    return fields;
}

} // namespace

QString DataTypeName(ado::DataTypeEnum type) {
    // There is no default case, so a compiler can warn when an enumerator is not handled; a value
    // without a case leaves the switch and is shown by its number.
    switch (type) {
    case ado::adEmpty:
        return QStringLiteral("adEmpty");
    case ado::adSmallInt:
        return QStringLiteral("adSmallInt");
    case ado::adInteger:
        return QStringLiteral("adInteger");
    case ado::adSingle:
        return QStringLiteral("adSingle");
    case ado::adDouble:
        return QStringLiteral("adDouble");
    case ado::adCurrency:
        return QStringLiteral("adCurrency");
    case ado::adDate:
        return QStringLiteral("adDate");
    case ado::adBoolean:
        return QStringLiteral("adBoolean");
    case ado::adDecimal:
        return QStringLiteral("adDecimal");
    case ado::adTinyInt:
        return QStringLiteral("adTinyInt");
    case ado::adUnsignedTinyInt:
        return QStringLiteral("adUnsignedTinyInt");
    case ado::adUnsignedSmallInt:
        return QStringLiteral("adUnsignedSmallInt");
    case ado::adUnsignedInt:
        return QStringLiteral("adUnsignedInt");
    case ado::adBigInt:
        return QStringLiteral("adBigInt");
    case ado::adUnsignedBigInt:
        return QStringLiteral("adUnsignedBigInt");
    case ado::adGUID:
        return QStringLiteral("adGUID");
    case ado::adBinary:
        return QStringLiteral("adBinary");
    case ado::adChar:
        return QStringLiteral("adChar");
    case ado::adWChar:
        return QStringLiteral("adWChar");
    case ado::adNumeric:
        return QStringLiteral("adNumeric");
    case ado::adDBDate:
        return QStringLiteral("adDBDate");
    case ado::adDBTime:
        return QStringLiteral("adDBTime");
    case ado::adDBTimeStamp:
        return QStringLiteral("adDBTimeStamp");
    case ado::adVarChar:
        return QStringLiteral("adVarChar");
    case ado::adLongVarChar:
        return QStringLiteral("adLongVarChar");
    case ado::adVarWChar:
        return QStringLiteral("adVarWChar");
    case ado::adLongVarWChar:
        return QStringLiteral("adLongVarWChar");
    case ado::adVarBinary:
        return QStringLiteral("adVarBinary");
    case ado::adLongVarBinary:
        return QStringLiteral("adLongVarBinary");
    }
    return QStringLiteral("type %1").arg(static_cast<int>(type));
}

QString CellText(const QVariant& value) {
    // Tested before the type, since a null that carries a type would otherwise print as that
    // type's default, such as 0 for a double. An empty text that is not null gives an empty cell.
    if (value.isNull())
        return QStringLiteral("(null)");
    switch (value.typeId()) {
    case QMetaType::Double:
        return shortestNumber(value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return timeText(value.toTime());
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        const QString date = dateTime.date().toString(QStringLiteral("yyyy-MM-dd"));
        // Only exact midnight drops the time; one millisecond past it prints as 00:00:00.001.
        return dateTime.time() == QTime(0, 0) ? date : date + u' ' + timeText(dateTime.time());
    }
    case QMetaType::QString:
        return escapedText(value.toString());
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toHex());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        // Integers and other types without a case use QVariant's own conversion, which yields an
        // empty text for a type that has none.
        return value.toString();
    }
}

int DisplayWidth(const QString& text) {
    int width = 0;
    // Converting to UCS-4 joins surrogate pairs, so a character beyond U+FFFF is counted once. 华夏A
    // gives 2 + 2 + 1 = 5.
    for (const char32_t c : text.toUcs4())
        width += isWide(c) ? 2 : 1;
    return width;
}

namespace {

// Names are escaped like values, because a line break in one would split the header line just the
// same.
QStringList headerCells(const ado::Recordset& recordset, const QList<int>& columns) {
    QStringList header;
    for (int field : columns) {
        const ado::FieldInfo& info = recordset.Field(field);
        header.append(
            QStringLiteral("%1 (%2)").arg(escapedText(info.name), DataTypeName(info.type)));
    }
    return header;
}

// Reads the row the record set stands on, so the caller must have moved to a valid one. Cells
// follow the order of the columns, which ties them to the header and the widths by position.
QStringList rowCells(const ado::Recordset& recordset, const QList<int>& columns) {
    QStringList cells;
    for (int field : columns)
        cells.append(CellText(recordset.Value(field)));
    return cells;
}

// Widths only grow, and there must be an entry for each cell. Widths 5 and 8 with cells 7 and 3
// wide become 7 and 8.
void widen(std::vector<int>& widths, const QStringList& cells) {
    for (qsizetype i = 0; i < cells.size(); ++i)
        widths[size_t(i)] = std::max(widths[size_t(i)], DisplayWidth(cells.at(i)));
}

void writeLine(QTextStream& out, const QStringList& cells, const std::vector<int>& widths) {
    QStringList paddedCells;
    for (qsizetype i = 0; i < cells.size(); ++i)
        paddedCells.append(padded(cells.at(i), widths[size_t(i)]));
    // Trimming removes the padding of the last column, so no line ends in blanks.
    out << paddedCells.join(QStringLiteral("  ")).trimmed() << '\n';
}

} // namespace

void WriteTable(ado::Recordset& recordset, const QStringList& fields, QTextStream& out) {
    // Done before any output, so an unknown field name throws with nothing written.
    const QList<int> columns = chosenFields(recordset, fields);
    const QStringList header = headerCells(recordset, columns);
    // Two walks over the rows: the first finds each column's width, the second writes the lines
    // one by one, so that no text of the whole table is ever held at once.
    std::vector<int> widths(size_t(columns.size()), 0);
    // Starting from the header keeps columns at least as wide as their titles, also when there are
    // no rows.
    widen(widths, header);
    int rows = 0;
    // The rows are counted on this walk for the closing line, which reads "(0 rows)" for an empty
    // record set.
    for (recordset.MoveFirst(); !recordset.Eof(); recordset.MoveNext(), ++rows)
        widen(widths, rowCells(recordset, columns));
    writeLine(out, header, widths);
    // MoveFirst rewinds after the measuring walk. The rows must be the same on both walks, or a
    // longer value would push its line out of alignment.
    for (recordset.MoveFirst(); !recordset.Eof(); recordset.MoveNext())
        writeLine(out, rowCells(recordset, columns), widths);
    out << QStringLiteral("(%1 rows)\n").arg(rows);
}

// Unlike WriteTable with a file or terminal stream, this holds the whole table in memory. The
// flush makes sure that nothing is left in the stream when the text is returned.
QString FormatTable(ado::Recordset& recordset, const QStringList& fields) {
    QString table;
    QTextStream out(&table);
    WriteTable(recordset, fields, out);
    out.flush();
    return table;
}

} // namespace qzrs
