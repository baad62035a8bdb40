#pragma once
// RecordsetTable: a record set as a plain-text table for a terminal: a header of field names
// with their types, one line per row, columns padded to the widest value (East Asian wide
// characters count as two columns).

#include "data/Recordset.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace qzrs {

/// The ADO name of a data type ("adInteger"); "type N" for a number without a name.
QString DataTypeName(ado::DataTypeEnum type);

/// A value as the table shows it: "(null)" for Null, dates as yyyy-MM-dd (with the time when
/// it is not midnight), times as HH:mm:ss (with .zzz when the milliseconds are not zero),
/// numbers in their shortest form, texts with control characters as C escapes ("\n", "\r",
/// "\t", "\x01") and a backslash doubled, so that every row stays one line.
QString CellText(const QVariant& value);

/// Columns a text takes in a terminal.
int DisplayWidth(const QString& text);

/// Writes to `out` the table of the rows `recordset` sees, from its first row, with the fields
/// named in `fields` (all when empty), a line at a time: what it holds at once is one row's
/// texts, not the table's. Throws ado::Error for a field name the record set lacks.
void WriteTable(ado::Recordset& recordset, const QStringList& fields, QTextStream& out);
/// The same table as one text.
QString FormatTable(ado::Recordset& recordset, const QStringList& fields);

} // namespace qzrs
