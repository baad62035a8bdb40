#pragma once
// The record list the benchmarks run on: the list screen's columns (L_ID, L_ZTBH, L_TYPE,
// D_DJRQ, D_CQRQ, vc_fundname, EN_DWSQJE, en_qyfe, en_qyje, vc_llr, state, VC_FHR), with rows
// made from a fixed seed, so that every run and every machine measures the same data.
//
// The same rows come as ADO XML text (what the list service sends), as a record set built
// directly (for sizes beyond what the XML reader accepts) and as an open data set.

#include "data/Recordset.h"
#include "data/TCustomADODataSet.h"

#include <QString>
#include <memory>

namespace qzbench {

/// Column numbers of the record list, in schema order.
enum ListColumn : int {
    colId,         // L_ID        int, unique, in shuffled order
    colAccountSet, // L_ZTBH      int, 1..40
    colType,       // L_TYPE      i2, 1..3
    colRegistered, // D_DJRQ      date-time, days of 2015-2025 at midnight
    colConfirmed,  // D_CQRQ      date, Null in one row of ten
    colFundName,   // vc_fundname text, names from a few hundred, "成长" in about one of six
    colAmount,     // EN_DWSQJE   decimal(18,4)
    colShares,     // en_qyfe     decimal(18,2)
    colMoney,      // en_qyje     currency
    colMaker,      // vc_llr      text
    colState,      // state       int, 1..4 (1 current, 2-4 pending)
    colReviewer,   // VC_FHR      text, Null while pending
    listColumnCount
};

/// The record list's fields as the list service declares them.
QList<ado::FieldInfo> listFields();

/// `rows` rows in the ADO XML persistence format, as the list service writes them.
QString listXml(int rows);

/// The same rows in a record set built row by row.
ado::RecordsetPtr listRecordset(int rows);

/// The values of `column` in storage order (read through a clone, so no cursor moves): what a
/// peer works on.
QVariantList columnValues(const ado::Recordset& recordset, int column);

/// An open data set on `recordset`.
std::unique_ptr<vcl::TADODataSet> openDataSet(ado::RecordsetPtr recordset);

} // namespace qzbench
