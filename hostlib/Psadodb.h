#pragma once
// TpsADOData: key look-up over a record set by a fixed list of index fields, as the list
// frame's owner uses it to find each selected row in a read-only copy of the list.

#include "data/Recordset.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace qz {

class TpsADOData {
public:
    /// Exact comparison of every index field, the only search type there is.
    static constexpr int kExactSearch = 1;

    TpsADOData() = default;

    /// The index fields, separated by commas ("L_ID" or "L_ZTBH,L_ID").
    QString IndexFields() const { return m_indexFieldNames.join(u','); }
    void SetIndexFields(const QString& fields);

    ado::RecordsetPtr Recordset() const { return m_recordset; }
    void SetRecordset(ado::RecordsetPtr recordset);

    /// Makes the row whose index fields equal `key` current: one value for one index field, a
    /// QVariantList of one value per field for several. Answers false, leaving the cursor, when
    /// there is no such row, no record set, an index field the record set lacks, a key of the
    /// wrong length, or a search type other than kExactSearch.
    bool Locate(const QVariant& key, int searchType = kExactSearch);

    /// The value of `fieldName` in the current row; Null when there is no row or no such field.
    QVariant GetFieldValue(const QString& fieldName) const;
    /// The same for any record set.
    static QVariant GetFieldValue(const ado::Recordset& recordset, const QString& fieldName);

private:
    void resolveIndexFields();

    QStringList m_indexFieldNames;
    QList<int> m_indexFields; // resolved against m_recordset; empty when one is missing
    ado::RecordsetPtr m_recordset;
};

} // namespace qz
