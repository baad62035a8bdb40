#include "KeyboardHandback.h"

#include "TApplication.h"

#include <QApplication>
#include <QEvent>

namespace vcl {
namespace {

/// The last hand-back while its activation is on its way. It watches the window and forgets
/// the holder once the window is active, so that a later moment with no window active (the
/// operator switched to another application) does not pull the keyboard back to it.
class PendingHandback : public QObject {
public:
    void Set(const KeyboardHolder& holder) {
        if (m_holder.window)
            m_holder.window->removeEventFilter(this);
        m_holder = holder;
        if (m_holder.window)
            m_holder.window->installEventFilter(this);
    }

    /// The holder, while its window is still shown.
    KeyboardHolder Holder() const {
        return m_holder.window && m_holder.window->isVisible() ? m_holder : KeyboardHolder{};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_holder.window && event->type() == QEvent::WindowActivate)
            Set({});
        return false;
    }

private:
    KeyboardHolder m_holder;
};

PendingHandback& pendingHandback() {
    static auto* pending = new PendingHandback;
    return *pending;
}

bool isShownOtherThan(const QWidget* window, const QWidget* transient) {
    return window && window != transient && window->isVisible();
}

KeyboardHolder holderOf(QWidget* window) {
    return {window, window->focusWidget()};
}

} // namespace

KeyboardHolder KeyboardHolderFor(const QWidget* transient) {
    QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible())
        return active == transient ? KeyboardHolder{} : holderOf(active);
    if (const KeyboardHolder pending = pendingHandback().Holder();
        isShownOtherThan(pending.window, transient))
        return pending;
    if (QWidget* parent =
            transient && transient->parentWidget() ? transient->parentWidget()->window() : nullptr;
        isShownOtherThan(parent, transient))
        return holderOf(parent);
    if (QWidget* mainForm = Application()->MainForm(); isShownOtherThan(mainForm, transient))
        return holderOf(mainForm);
    return {};
}

void GiveKeyboardBack(const KeyboardHolder& holder, const QWidget* transient) {
    QWidget* window = holder.window;
    if (!isShownOtherThan(window, transient))
        return;
    window->activateWindow();
    if (QWidget* focus = holder.focus;
        focus && focus->window() == window && focus->isVisible() && focus->isEnabled())
        focus->setFocus(Qt::ActiveWindowFocusReason);
    pendingHandback().Set(window->isActiveWindow() ? KeyboardHolder{} : holder);
}

} // namespace vcl
