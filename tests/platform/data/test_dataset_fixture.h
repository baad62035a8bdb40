#pragma once
// The rows the data-set tests share: five fund records with a key, texts that differ only in
// case, an exact decimal with nine places, a date with a Null, and a hidden column.

#include "data/Recordset.h"
#include "data/TCustomADODataSet.h"
#include "data/TField.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace dataset_test {

constexpr int kNullableUpdatable = ado::adFldIsNullable | ado::adFldUpdatable;

inline ado::FieldInfo column(const QString& name, ado::DataTypeEnum type,
                             int attributes = kNullableUpdatable, bool hidden = false) {
    ado::FieldInfo info;
    info.name = name;
    info.type = type;
    info.attributes = attributes;
    info.hidden = hidden;
    if (type == ado::adDecimal) {
        info.precision = 18;
        info.numericScale = 9;
    }
    return info;
}

/// L_ID | vc_code | vc_name | en_je            | d_djrq     | vc_secret (hidden)
///    1 | A01     | Alpha   | 1.5              | 2024-03-01 | s1
///    2 | A02     | Beta    | -1234.123456789  | 2024-03-02 | s2
///    3 | B01     | beta    | 0                | Null       | s3
///    4 | B02     | Gamma   | Null             | 2024-01-15 | s4
///    5 | C01     | Delta   | 1234567.891      | 2023-12-31 | s5
inline ado::RecordsetPtr fundRows() {
    ado::RecordsetPtr rows = ado::Recordset::Create({
        column(QStringLiteral("L_ID"), ado::adInteger, ado::adFldUpdatable),
        column(QStringLiteral("vc_code"), ado::adVarWChar),
        column(QStringLiteral("vc_name"), ado::adVarWChar),
        column(QStringLiteral("en_je"), ado::adDecimal),
        column(QStringLiteral("d_djrq"), ado::adDBDate),
        column(QStringLiteral("vc_secret"), ado::adVarWChar, kNullableUpdatable, true),
    });
    rows->AppendRow({1, "A01", "Alpha", 1.5, "2024-03-01", "s1"});
    rows->AppendRow({2, "A02", "Beta", -1234.123456789, "2024-03-02", "s2"});
    rows->AppendRow({3, "B01", "beta", 0, QVariant(), "s3"});
    rows->AppendRow({4, "B02", "Gamma", QVariant(), "2024-01-15", "s4"});
    rows->AppendRow({5, "C01", "Delta", 1234567.891, "2023-12-31", "s5"});
    return rows;
}

/// Rows with L_ID 1..count and nothing else.
inline ado::RecordsetPtr numberedRows(int count) {
    ado::RecordsetPtr rows =
        ado::Recordset::Create({column(QStringLiteral("L_ID"), ado::adInteger)});
    for (int id = 1; id <= count; ++id)
        rows->AppendRow({id});
    return rows;
}

/// The cursor as one short text: RecNo, then "B" for Bof and "E" for Eof ("1B", "3", "5E",
/// "-1BE" when empty).
inline QString cursorState(const vcl::TDataSet& dataSet) {
    return QString::number(dataSet.RecNo()) + (dataSet.Bof() ? QStringLiteral("B") : QString()) +
           (dataSet.Eof() ? QStringLiteral("E") : QString());
}

/// The L_ID of every row the data set sees, in its order, joined by commas ("1,2,3"). Walks
/// the cursor, and leaves it on the first row.
inline QString ids(vcl::TDataSet& dataSet) {
    QStringList out;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        out << dataSet.FieldByName(QStringLiteral("L_ID"))->AsString();
    dataSet.First();
    return out.join(u',');
}

inline int currentId(const vcl::TDataSet& dataSet) {
    return dataSet.FieldByName(QStringLiteral("L_ID"))->AsInteger();
}

} // namespace dataset_test
