#include "FormShortcuts.h"

#include "ExceptionBarrier.h"
#include "TAction.h"
#include "TActionList.h"
#include "TComponent.h"
#include "TForm.h"
#include "menu/TMenuItem.h"
#include "menu/TPopupMenu.h"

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
        if (!widget || event->isAccepted())
            return false;
        const QKeyCombination key = NormalizedKey(event->keyCombination());
        if (const TPopupMenu* menu = PopupMenuOf(widget))
            if (TMenuItem* item = menu->FindShortcutItem(key))
                return claim(event, key, item->Action(), item);
        if (isResolvingWidget(widget))
            if (TAction* action = FindShortcutAction(widget, key))
                return claim(event, key, action, nullptr);
        return false;
    }

    // The key is the action's or the item's either way: no other list, no Qt shortcut gets it.
    // It runs when the key press comes if the update (as Execute would run it) enables it.
    bool claim(QKeyEvent* event, QKeyCombination key, TAction* found, TMenuItem* item) {
        const QPointer<TAction> action(found);
        if (action)
            Guarded(action, [&action] { action->Update(); });
        event->accept();
        const bool enabled = item ? item->Enabled() : action && action->Enabled();
        m_pendingAction = enabled && !item ? action : nullptr;
        m_pendingItem = enabled ? item : nullptr;
        m_pendingKey = key;
        return true;
    }

    bool keyPress(QKeyEvent* event) {
        if (!m_pendingAction && !m_pendingItem)
            return false;
        const QPointer<TAction> action = m_pendingAction;
        const QPointer<TMenuItem> item = m_pendingItem;
        m_pendingAction = nullptr;
        m_pendingItem = nullptr;
        if (NormalizedKey(event->keyCombination()) != m_pendingKey)
            return false;
        // Updated when the key was claimed; an update between claim and run would be a second.
        if (item)
            Guarded(item, [&item] { clickUpdated(item); });
        else if (action)
            Guarded(action, [&action] { action->ExecuteUpdated(); });
        return true;
    }

    static void clickUpdated(TMenuItem* item) {
        if (item->OnClick || !item->Action())
            item->Click();
        else
            item->Action()->ExecuteUpdated();
    }

    QPointer<TAction> m_pendingAction;
    QPointer<TMenuItem> m_pendingItem;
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
