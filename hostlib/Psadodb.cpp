#include "Psadodb.h"

namespace qz {

void TpsADOData::SetIndexFields(const QString& fields) {
    QStringList names;
    for (const QString& name : fields.split(u',', Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty())
            names.append(name.trimmed());
    m_indexFieldNames = names;
    resolveIndexFields();
}

void TpsADOData::SetRecordset(ado::RecordsetPtr recordset) {
    m_recordset = std::move(recordset);
    resolveIndexFields();
}

void TpsADOData::resolveIndexFields() {
    m_indexFields.clear();
    if (!m_recordset)
        return;
    for (const QString& name : m_indexFieldNames) {
        const int index = m_recordset->FieldIndex(name);
        if (index < 0) {
            m_indexFields.clear();
            return;
        }
        m_indexFields.append(index);
    }
}

bool TpsADOData::Locate(const QVariant& key, int searchType) {
    if (searchType != kExactSearch || !m_recordset || m_indexFields.isEmpty())
        return false;
    // One index field and a plain key: the key itself is the look-up, with nothing to build
    // (the rules of the main window locate every selected row at each idle step).
    if (m_indexFields.size() == 1 && key.typeId() != QMetaType::QVariantList)
        return m_recordset->LocatePosition(m_indexFields, std::span(&key, 1), false) > 0;
    const QVariantList values = key.toList();
    if (values.size() != m_indexFields.size())
        return false;
    return m_recordset->Locate(m_indexFields, values, false);
}

QVariant TpsADOData::GetFieldValue(const QString& fieldName) const {
    return m_recordset ? GetFieldValue(*m_recordset, fieldName) : QVariant();
}

QVariant TpsADOData::GetFieldValue(const ado::Recordset& recordset, const QString& fieldName) {
    return recordset.Value(fieldName);
}

} // namespace qz
