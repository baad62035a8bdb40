#pragma once
// TDataSource: the link between a data set and the controls that show it. While Enabled it
// passes the data set's notifications on, both as method-reference events for toolkit-style
// handlers (OnDataChange, OnStateChange) and as Qt signals for item models (dataSetChanged,
// currentRecordChanged, activeChanged). While the data set's controls are disabled nothing
// arrives: the data set holds its notifications back until EnableControls.

#include "TDataSet.h"
#include "ui/TEvent.h"

#include <QObject>
#include <QPointer>

namespace vcl {

class TField;

/// OnDataChange(Sender, Field): Field is the field whose value changed, or null when the rows
/// changed or the cursor moved (always null here: fields are never edited).
using TDataChangeEvent = TEvent<void(QObject*, TField*)>;

class TDataSource : public QObject {
    Q_OBJECT
    Q_PROPERTY(vcl::TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
public:
    /// A data source without data set, enabled, owned by `owner` (also its Qt parent).
    explicit TDataSource(QObject* owner = nullptr);

    // --- the link ---

    /// The linked data set; null when none is linked or it was destroyed.
    TDataSet* DataSet() const { return m_dataSet; }
    /// Links `dataSet` (null: none). When State changes the controls hear OnStateChange and
    /// activeChanged; when it stays open they hear OnDataChange and dataSetChanged.
    void SetDataSet(TDataSet* dataSet);
    /// While off, State is dsInactive and nothing is passed on; switching changes State as
    /// SetDataSet does.
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    /// dsInactive without data set, while not Enabled and while the data set is closed;
    /// otherwise the data set's state.
    TDataSetState State() const;

    // --- events ---

    /// Raised with this data source as sender when the rows change or the cursor moves.
    TDataChangeEvent OnDataChange;
    /// Raised with this data source as sender when State changes.
    TNotifyEvent OnStateChange;

signals:
    /// The data set's rows, their order or its fields changed: read everything again.
    void dataSetChanged();
    /// The data set's cursor moved to another row.
    void currentRecordChanged();
    /// State changed (the data set opened or closed, was linked or unlinked, Enabled switched).
    void activeChanged();

private:
    void updateState();
    void passDataSetChanged();
    void passCurrentRecordChanged();

    QPointer<TDataSet> m_dataSet;
    bool m_enabled = true;
    TDataSetState m_state = dsInactive;
};

} // namespace vcl
