/*
 * Builds a command on QAction: setters that skip unchanged values, and a run path from Qt's
 * trigger to the handlers. A trigger reaches onTriggered, which restores the check mark and calls
 * Execute; that runs Update first, so ExecuteUpdated tests the enabled state the update has just
 * left. Membership is held on both sides, here as m_actionList and in the list's own entries, and
 * the two must change together.
 */
#include "TAction.h"

#include "ExceptionBarrier.h"
#include "TActionList.h"
#include "TComponent.h"
#include "TImageList.h"

#include <QSignalBlocker>

namespace vcl {

TAction::TAction(QObject* owner) : QAction(owner) {
    SetOwner(this, owner);
    connect(this, &QAction::triggered, this, &TAction::onTriggered);
}

TAction::~TAction() {
    // The list's destructor clears m_actionList before deleting an action, so this runs only when
    // the action goes first.
    if (m_actionList)
        m_actionList->remove(this);
}

void TAction::SetCaption(const QString& caption) {
    if (caption == text())
        return;
    setText(caption);
}

void TAction::SetHint(const QString& hint) {
    if (hint == m_hint)
        return;
    m_hint = hint;
    {
        // Two QAction fields change; listeners hear of it once, below.
        const QSignalBlocker quiet(this);
        setToolTip(GetShortHint(hint));
        setStatusTip(GetLongHint(hint));
    }
    emit changed();
}

void TAction::SetImageIndex(int index) {
    if (index == m_imageIndex)
        return;
    m_imageIndex = index;
    applyImage();
}

void TAction::SetShortCut(const QKeySequence& shortCut) {
    if (shortCut == m_shortCut)
        return;
    m_shortCut = shortCut;
    // QAction is not given the key, so no setter of its own announces the change.
    emit changed();
}

void TAction::SetEnabled(bool enabled) {
    if (enabled == isEnabled())
        return;
    setEnabled(enabled);
}

void TAction::SetVisible(bool visible) {
    if (visible == isVisible())
        return;
    setVisible(visible);
}

void TAction::SetChecked(bool checked) {
    if (checked == isChecked())
        return;
    if (!isCheckable()) {
        // Qt shows a check mark only on checkable actions; the change is announced once below.
        const QSignalBlocker quiet(this);
        setCheckable(true);
    }
    setChecked(checked);
}

void TAction::SetTag(int tag) {
    if (tag == m_tag)
        return;
    m_tag = tag;
}

TActionList* TAction::ActionList() const {
    return m_actionList;
}

void TAction::SetActionList(TActionList* list) {
    if (list == m_actionList)
        return;
    if (m_actionList)
        m_actionList->remove(this);
    m_actionList = list;
    if (list)
        list->insert(this);
    // ImageIndex now refers to another list's images; without a list the icon becomes empty.
    applyImage();
}

bool TAction::Execute() {
    // If the update deletes this action, the pointer turns null and Execute answers false instead
    // of going on to ExecuteUpdated.
    const QPointer<TAction> self(this);
    Update();
    return self && ExecuteUpdated();
}

bool TAction::ExecuteUpdated() {
    if (!isEnabled() || !OnExecute)
        return false;
    // A copy, so that a handler may replace itself while it runs.
    const TNotifyEvent handler = OnExecute;
    handler(this);
    return true;
}

bool TAction::Update() {
    if (m_actionList && m_actionList->OnUpdate) {
        // A list handler that leaves handled false lets the action's own OnUpdate run too.
        const TActionEvent listHandler = m_actionList->OnUpdate;
        bool handled = false;
        listHandler(this, handled);
        if (handled)
            return true;
    }
    if (!OnUpdate)
        return false;
    const TNotifyEvent handler = OnUpdate;
    handler(this);
    return true;
}

void TAction::onTriggered() {
    // Qt has already toggled a checkable action when it reports the trigger; the check mark is
    // the handlers' to change.
    if (isCheckable()) {
        const QSignalBlocker quiet(this);
        // A checked action, unchecked by Qt on the click, is checked again here before Execute
        // runs.
        setChecked(!isChecked());
    }
    Guarded(this, [this] { Execute(); });
}

void TAction::applyImage() {
    const TImageList* images = m_actionList ? m_actionList->Images() : nullptr;
    setIcon(images ? images->Icon(m_imageIndex) : QIcon());
}

QString GetShortHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.left(bar);
}

QString GetLongHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(u'|');
    // Only the first bar splits: "a|b|c" has the short part "a" and the long part "b|c".
    return bar < 0 ? hint : hint.mid(bar + 1);
}

} // namespace vcl
