// Feeds column settings texts to listframe::ApplyColumnSpec on the middle one of three
// grid columns. Input: the settings text itself.
//
// A settings text never fails: whatever it holds, the three columns are still there, each once,
// the one under test keeps its field, its position stays within the columns, its width is not
// negative, and applying the same text again changes nothing more.

#include "FuzzSupport.h"
#include "grid/TColumnEh.h"
#include "grid/TDBGridColumnsEh.h"
#include "listframe/ColumnSpec.h"

#include <QSet>

namespace {

QString describe(const vcl::TColumnEh& column) {
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(column.Width())
        .arg(column.Title().Caption())
        .arg(column.Alignment())
        .arg(column.WordWrap())
        .arg(column.Checkboxes())
        .arg(column.AutoFitColWidth())
        .arg(column.Index())
        .arg(column.FieldName());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString spec =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    vcl::TDBGridColumnsEh columns;
    for (const char* field : {"A", "B", "C"})
        columns.Add()->SetFieldName(QString::fromLatin1(field));
    vcl::TColumnEh* column = columns[1];
    listframe::ApplyColumnSpec(column, spec);

    qzfuzz::check(columns.Count() == 3, "the columns stay three");
    QSet<const vcl::TColumnEh*> seen;
    for (int i = 0; i < columns.Count(); ++i)
        seen.insert(columns[i]);
    qzfuzz::check(seen.size() == 3 && seen.contains(column), "every column stays, each once");
    qzfuzz::check(column->FieldName() == u"B", "the field name is never set", spec);
    qzfuzz::check(column->Index() >= 0 && column->Index() < 3, "the position stays in range");
    qzfuzz::check(column->Width() >= 0, "the width is not negative", describe(*column));

    const QString once = describe(*column);
    listframe::ApplyColumnSpec(column, spec);
    qzfuzz::check(describe(*column) == once, "applying a settings text twice changes no more",
                  qzfuzz::versus(describe(*column), once));
    return 0;
}
