/*
 * Relays what the linked data set announces. SetDataSet makes the connections; row, cursor and
 * layout notifications run through follow, which drops them while the link is off, and state and
 * held-back changes run through updateState and updateHeldBack. Those two recompute a condition
 * and compare it with the last one announced, so calling them again without a change sends
 * nothing.
 */
#include "TDataSource.h"

#include "ui/TComponent.h"

namespace vcl {

TDataSource::TDataSource(QObject* owner) : QObject(owner) {
    SetOwner(this, owner);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet == m_dataSet)
        return;
    // The null signal and slot are wildcards that also drop the lambda connections, since this is
    // their context object. Otherwise the former data set would go on reporting here.
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (m_dataSet) {
        connect(m_dataSet, &TDataSet::activeChanged, this, &TDataSource::updateState);
        follow(&TDataSet::layoutChanged, [this] { passDataChange(&TDataSource::layoutChanged); });
        follow(&TDataSet::dataSetChanged, [this] { passDataChange(&TDataSource::dataSetChanged); });
        follow(&TDataSet::currentRecordChanged,
               [this] { passDataChange(&TDataSource::currentRecordChanged); });
        follow(&TDataSet::recordChanged, [this](int recNo, TField* field) {
            OnDataChange(this, field);
            emit recordChanged(recNo, field);
        });
        connect(m_dataSet, &TDataSet::controlsDisabled, this, &TDataSource::updateHeldBack);
        connect(m_dataSet, &TDataSet::controlsEnabled, this, &TDataSource::updateHeldBack);
        // By the time destroyed arrives the pointer is already null; State follows.
        connect(m_dataSet, &QObject::destroyed, this, [this] {
            updateState();
            updateHeldBack();
        });
    }
    const TDataSetState before = m_state;
    updateState();
    // When one open data set replaces another in the same state, updateState stays silent, so the
    // views are told here to read the new rows.
    if (m_state == before && m_state != dsInactive)
        passDataChange(&TDataSource::dataSetChanged);
    updateHeldBack();
}

// m_enabled is tested at delivery, so SetEnabled need not reconnect anything.
template <typename Signal, typename Pass> void TDataSource::follow(Signal signal, Pass pass) {
    connect(m_dataSet, signal, this, [this, pass](auto... arguments) {
        if (m_enabled)
            pass(arguments...);
    });
}

void TDataSource::SetEnabled(bool enabled) {
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    updateState();
    updateHeldBack();
}

TDataSetState TDataSource::State() const {
    return m_enabled && m_dataSet ? m_dataSet->State() : dsInactive;
}

void TDataSource::updateState() {
    const TDataSetState state = State();
    if (state == m_state)
        return;
    // Stored before the handlers run, so one that leads back here compares against the new state.
    m_state = state;
    OnStateChange(this);
    emit activeChanged();
}

void TDataSource::updateHeldBack() {
    // Views hear controlsDisabled and controlsEnabled in pairs, also when the link changes in
    // between: a view that paused for a data set's batch is never left paused.
    const bool heldBack = m_enabled && m_dataSet && m_dataSet->ControlsDisabled();
    if (heldBack == m_heldBack)
        return;
    m_heldBack = heldBack;
    if (heldBack)
        emit controlsDisabled();
    else
        emit controlsEnabled();
}

void TDataSource::passDataChange(void (TDataSource::*signal)()) {
    if (!m_enabled)
        return;
    OnDataChange(this, nullptr);
    emit(this->*signal)();
}

} // namespace vcl
