#pragma once
// TDataSource: the link between a data set and the controls that show it. While Enabled it
// passes the data set's notifications on (their meaning is TDataSet's), as Qt signals of the
// same names for views and item models, and as method-reference events for toolkit-style
// handlers: OnStateChange with activeChanged, OnDataChange with layoutChanged, dataSetChanged,
// recordChanged and currentRecordChanged. While the data set's controls are disabled only
// controlsDisabled arrives: the data set holds the rest back until EnableControls, which
// announces what changed meanwhile and then controlsEnabled.

#include "TDataSet.h"
#include "ui/TEvent.h"

#include <QObject>
#include <QPointer>

namespace vcl {

/// OnDataChange(Sender, Field): Field is the field whose value was written, or null when the
/// layout or the rows changed, the cursor moved, or a row's values changed while the controls
/// were disabled.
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
    /// State changed (the data set opened or closed, was linked or unlinked, Enabled switched).
    void activeChanged();
    /// The data set's fields, or how they are shown, changed; its rows did not.
    void layoutChanged();
    /// The data set's rows, their order or their number changed, or another open data set was
    /// linked: read everything again.
    void dataSetChanged();
    /// The values of row `recNo` changed (`field`: the field written, or null).
    void recordChanged(int recNo, vcl::TField* field);
    /// The data set's cursor moved to another row.
    void currentRecordChanged();
    /// The data set's controls were disabled: what changes is announced at their enabling.
    /// Also when a data set with its controls disabled is linked or the link is enabled.
    void controlsDisabled();
    /// The data set's controls were enabled again, after the announcement of what changed.
    /// Also when such a data set is unlinked or destroyed or the link disabled: the two always
    /// come in pairs.
    void controlsEnabled();

private:
    void updateState();
    /// Sends controlsDisabled or controlsEnabled when whether notifications are held back for
    /// this link changed.
    void updateHeldBack();
    /// Connects `signal` of the data set to `pass`, which runs only while Enabled.
    template <typename Signal, typename Pass> void follow(Signal signal, Pass pass);
    void passDataChange(void (TDataSource::*signal)());

    QPointer<TDataSet> m_dataSet;
    bool m_enabled = true;
    TDataSetState m_state = dsInactive;
    bool m_heldBack = false; // controlsDisabled was passed on, controlsEnabled not yet
};

} // namespace vcl
