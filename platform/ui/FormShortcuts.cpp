#include "FormShortcuts.h"

#include "ExceptionBarrier.h"
#include "TAction.h"
#include "TActionList.h"
#include "TComponent.h"
#include "TForm.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace vcl {
namespace {

bool isResolvingWidget(const QWidget* widget) {
    return qobject_cast<const TForm*>(widget) || widget->isWindow();
}

// Claims keys on the way up from the focused widget and runs the claimed action when the key
// press arrives. The key press is looked for at whatever object it reaches first (the window,
// then the focused widget), and swallowed there.
class ShortcutResolver : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride)
            return shortcutOverride(watched, static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::KeyPress)
            return keyPress(static_cast<QKeyEvent*>(event));
        return false;
    }

private:
    bool shortcutOverride(QObject* watched, QKeyEvent* event) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !isResolvingWidget(widget) || event->isAccepted())
            return false;
        const QKeyCombination key = NormalizedKey(event->keyCombination());
        TAction* found = FindShortcutAction(widget, key);
        if (!found)
            return false;
        const QPointer<TAction> action(found);
        Guarded(action, [&action] { action->Update(); });
        // The key is this action's either way: no other list, no Qt shortcut gets it.
        event->accept();
        m_pending = action && action->Enabled() ? action : nullptr;
        m_pendingKey = key;
        return true;
    }

    bool keyPress(QKeyEvent* event) {
        if (!m_pending)
            return false;
        const QPointer<TAction> action = m_pending;
        m_pending = nullptr;
        if (NormalizedKey(event->keyCombination()) != m_pendingKey)
            return false;
        // Updated when the key was claimed; an update between claim and run would be a second.
        Guarded(action, [&action] { action->ExecuteUpdated(); });
        return true;
    }

    QPointer<TAction> m_pending;
    QKeyCombination m_pendingKey;
};

} // namespace

QWidget* ShortcutRoot(const TActionList* list) {
    auto* owner = qobject_cast<QWidget*>(Owner(list));
    if (!owner)
        return nullptr;
    if (TForm* form = GetParentForm(owner))
        return form;
    return owner->window();
}

QList<TActionList*> ShortcutLists(QWidget* root) {
    if (auto* form = qobject_cast<TForm*>(root))
        return form->ActionLists();
    QList<TActionList*> result;
    for (TActionList* list : TActionList::Lists())
        if (ShortcutRoot(list) == root)
            result.append(list);
    return result;
}

TAction* FindShortcutAction(QWidget* root, QKeyCombination key) {
    if (!root)
        return nullptr;
    for (TActionList* list : ShortcutLists(root)) {
        const auto* owner = qobject_cast<QWidget*>(Owner(list));
        if (!owner || !owner->isVisible())
            continue;
        for (TAction* action : list->Actions())
            if (action && action->Visible() && ShortcutKey(action->ShortCut()) == key)
                return action;
    }
    return nullptr;
}

QKeyCombination NormalizedKey(QKeyCombination key) {
    const Qt::Key code = key.key() == Qt::Key_Enter ? Qt::Key_Return : key.key();
    return QKeyCombination(key.keyboardModifiers() & ~Qt::KeypadModifier, code);
}

QKeyCombination ShortcutKey(const QKeySequence& sequence) {
    return sequence.count() == 1 ? NormalizedKey(sequence[0]) : QKeyCombination();
}

void InstallShortcutResolver() {
    static QPointer<ShortcutResolver> resolver;
    if (resolver || !QCoreApplication::instance())
        return;
    resolver = new ShortcutResolver;
    resolver->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(resolver);
}

} // namespace vcl
