#include "TActionList.h"

#include "ExceptionBarrier.h"
#include "FormShortcuts.h"
#include "TAction.h"
#include "TApplication.h"
#include "TComponent.h"
#include "TImageList.h"

#include <QWidget>

namespace vcl {
namespace {

// Every list in the order it was made, for the idle step. Never destroyed, like the lists'
// shared state elsewhere: entries leave as their lists are destroyed.
QList<QPointer<TActionList>>& allLists() {
    static auto* lists = new QList<QPointer<TActionList>>;
    return *lists;
}

QWidget* ownerWidget(const TActionList* list) {
    return qobject_cast<QWidget*>(Owner(list));
}

} // namespace

TActionList::TActionList(QObject* owner) : QObject(owner) {
    SetOwner(this, owner);
    allLists().append(this);
    // The application object runs the idle updates and the resolver the keys; make sure both
    // are there to run them.
    Application();
    InstallShortcutResolver();
}

TActionList::~TActionList() {
    allLists().removeIf(
        [this](const QPointer<TActionList>& list) { return !list || list == this; });
    // The list frees its actions, last first.
    while (!m_actions.isEmpty()) {
        const QPointer<TAction> action = m_actions.takeLast();
        if (!action)
            continue;
        action->m_actionList = nullptr;
        delete action.data();
    }
}

TAction* TActionList::Action(int index) const {
    return index >= 0 && index < ActionCount() ? m_actions.at(index).data() : nullptr;
}

QList<TAction*> TActionList::Actions() const {
    QList<TAction*> result;
    result.reserve(m_actions.size());
    for (const QPointer<TAction>& action : m_actions)
        result.append(action.data());
    return result;
}

int TActionList::IndexOf(const TAction* action) const {
    for (int i = 0; i < ActionCount(); ++i)
        if (m_actions.at(i) == action)
            return i;
    return -1;
}

TImageList* TActionList::Images() const {
    return m_images;
}

void TActionList::SetImages(TImageList* images) {
    if (images == m_images)
        return;
    disconnect(m_imagesConnection);
    m_images = images;
    if (images)
        m_imagesConnection =
            connect(images, &TImageList::changed, this, &TActionList::imagesChanged);
    imagesChanged();
}

void TActionList::UpdateActions() {
    // A copy: an update handler may add or remove actions.
    const QList<QPointer<TAction>> actions = m_actions;
    for (const QPointer<TAction>& action : actions)
        if (action)
            action->Update();
}

void TActionList::UpdateVisibleLists() {
    const QList<QPointer<TActionList>> lists = allLists();
    for (const QPointer<TActionList>& list : lists) {
        if (!list)
            continue;
        const QWidget* owner = ownerWidget(list);
        if (!owner || !owner->isVisible())
            continue;
        // Each action on its own: one failing update handler must not keep the others of the
        // window from following the state.
        const QList<QPointer<TAction>> actions = list->m_actions;
        for (const QPointer<TAction>& action : actions)
            if (action)
                idleUpdate(action);
    }
}

void TActionList::idleUpdate(TAction* action) {
    try {
        action->Update();
        action->m_idleUpdateFailing = false;
    } catch (...) {
        // The idle step comes again as soon as the error box closes; an update that keeps
        // failing is reported once, not once per idle step, so that the user can go on.
        if (!action->m_idleUpdateFailing) {
            action->m_idleUpdateFailing = true;
            HandleCurrentException(action);
        }
    }
}

QList<TActionList*> TActionList::Lists() {
    QList<TActionList*> result;
    for (const QPointer<TActionList>& list : std::as_const(allLists()))
        if (list)
            result.append(list.data());
    return result;
}

void TActionList::insert(TAction* action) {
    m_actions.append(action);
}

void TActionList::remove(TAction* action) {
    m_actions.removeIf([action](const QPointer<TAction>& a) { return !a || a == action; });
}

void TActionList::imagesChanged() {
    for (const QPointer<TAction>& action : std::as_const(m_actions))
        if (action)
            action->applyImage();
}

} // namespace vcl
