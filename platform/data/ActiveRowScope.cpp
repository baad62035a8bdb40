/*
 * Swaps a data set's scoped row in and later restores the saved one, calling followCursor after
 * each change; nested scopes must therefore end in reverse order.
 */
#include "ActiveRowScope.h"

#include "TDataSet.h"

namespace vcl {

ActiveRowScope::ActiveRowScope(TDataSet* dataSet, int recNo) : m_dataSet(dataSet) {
    if (!m_dataSet)
        return;
    m_wasScoped = m_dataSet->m_scoped;
    m_previousRecNo = m_dataSet->m_scopeRecNo;
    m_dataSet->m_scoped = true;
    m_dataSet->m_scopeRecNo = recNo;
    m_dataSet->followCursor();
}

ActiveRowScope::~ActiveRowScope() {
    if (!m_dataSet)
        return;
    m_dataSet->m_scoped = m_wasScoped;
    m_dataSet->m_scopeRecNo = m_previousRecNo;
    m_dataSet->followCursor();
}

} // namespace vcl
