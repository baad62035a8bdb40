/*
 * Turns a click into a modal result for the form and an OnClick call, and lets a Cancel button
 * answer Esc. Clicks by the user, by Click() and by the Esc filter alike arrive through
 * QPushButton's clicked signal at the private clicked().
 */
#include "TButton.h"

#include "ui/ExceptionBarrier.h"
#include "ui/TForm.h"

#include <QKeyEvent>

namespace vcl {

TButton::TButton(QWidget* parent) : TWinControl<QPushButton>(parent) {
    connect(this, &QPushButton::clicked, this, GuardedSlot(this, [this] { clicked(); }));
}

void TButton::SetCancel(bool cancel) {
    if (m_cancel == cancel)
        return;
    m_cancel = cancel;
    watchWindow();
}

void TButton::Click() {
    if (isVisible() && isEnabled())
        click();
}

void TButton::clicked() {
    // The result is written before OnClick runs, so a handler already finds it in the form.
    if (TForm* form = GetParentForm(this))
        form->SetModalResult(m_modalResult);
    OnClick(this);
}

void TButton::watchWindow() {
    QWidget* wanted = m_cancel ? window() : nullptr;
    if (wanted == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = wanted;
    // A button without a parent is its own window and installs no filter on itself.
    if (wanted && wanted != this)
        wanted->installEventFilter(this);
}

bool TButton::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange)
        watchWindow();
    return TWinControl<QPushButton>::event(event);
}

bool TButton::eventFilter(QObject* watched, QEvent* event) {
    // A key reaches the window itself only when the focused control and its parents left it.
    if (watched == m_watchedWindow && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && isVisible() &&
        isEnabled()) {
        click();
        return true;
    }
    return false;
}

} // namespace vcl
