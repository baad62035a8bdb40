#include "TDataSource.h"

#include "ui/TComponent.h"

namespace vcl {

TDataSource::TDataSource(QObject* owner) : QObject(owner) {
    SetOwner(this, owner);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (m_dataSet) {
        connect(m_dataSet, &TDataSet::activeChanged, this, &TDataSource::updateState);
        connect(m_dataSet, &TDataSet::dataSetChanged, this, &TDataSource::passDataSetChanged);
        connect(m_dataSet, &TDataSet::currentRecordChanged, this,
                &TDataSource::passCurrentRecordChanged);
        // By the time destroyed arrives the pointer is already null; State follows.
        connect(m_dataSet, &QObject::destroyed, this, &TDataSource::updateState);
    }
    const TDataSetState before = m_state;
    updateState();
    if (m_state == before && m_state != dsInactive)
        passDataSetChanged();
}

void TDataSource::SetEnabled(bool enabled) {
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    updateState();
}

TDataSetState TDataSource::State() const {
    return m_enabled && m_dataSet ? m_dataSet->State() : dsInactive;
}

void TDataSource::updateState() {
    const TDataSetState state = State();
    if (state == m_state)
        return;
    m_state = state;
    OnStateChange(this);
    emit activeChanged();
}

void TDataSource::passDataSetChanged() {
    if (!m_enabled)
        return;
    OnDataChange(this, nullptr);
    emit dataSetChanged();
}

void TDataSource::passCurrentRecordChanged() {
    if (!m_enabled)
        return;
    OnDataChange(this, nullptr);
    emit currentRecordChanged();
}

} // namespace vcl
