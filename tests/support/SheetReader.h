#pragma once
// Reading back what a spreadsheet export wrote, straight from the .xlsx archive (unzip and the
// sheet's XML), so that tests check the file itself and not what the writer meant to write.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qztest {

/// The bytes of `member` ("xl/styles.xml") of the zip archive `archive`; empty when missing.
QByteArray UnzipMember(const QString& archive, const char* member);

/// The number format of every cell style of a workbook, by style index ("General", "@" for
/// text, else the format code).
QStringList CellFormats(const QString& archive);

/// Each row of the first sheet as "cell|cell|…", a cell written "kind:value" with the kind
/// s (text), n (number) or d (a number with a date format), and the number format after "#"
/// for numbers. Every row is as wide as the widest.
QStringList SheetRows(const QString& archive);

} // namespace qztest
