/*
 * Keeps a column's description as given and finds definitions by name with a linear scan, so the
 * first of two names differing only in case wins.
 */
#include "TFieldDef.h"

#include "DataErrors.h"

#include <utility>

namespace vcl {

TFieldDef::TFieldDef(QString name, TFieldType dataType, int size, int precision,
                     TFieldAttributes attributes, int fieldNo)
    : m_name(std::move(name)), m_dataType(dataType), m_size(size), m_precision(precision),
      m_attributes(attributes), m_fieldNo(fieldNo) {}

int TFieldDefs::IndexOf(const QString& name) const {
    for (int i = 0; i < Count(); ++i)
        if (m_defs.at(i).Name().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The reference points into the list itself, so hold it no longer than the next Clear or Add.
const TFieldDef& TFieldDefs::Find(const QString& name) const {
    const int index = IndexOf(name);
    if (index < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name).toStdString());
    return m_defs.at(index);
}

} // namespace vcl
