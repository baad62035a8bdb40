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

void TButton::SetDefault(bool isDefault) {
    if (m_default == isDefault)
        return;
    m_default = isDefault;
    setDefault(isDefault);
    watchWindow();
}

void TButton::Click() {
    if (isVisible() && isEnabled())
        click();
}

void TButton::clicked() {
    if (TForm* form = GetParentForm(this))
        form->SetModalResult(m_modalResult);
    OnClick(this);
}

void TButton::watchWindow() {
    QWidget* wanted = m_cancel || m_default ? window() : nullptr;
    if (wanted == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = wanted;
    if (wanted && wanted != this)
        wanted->installEventFilter(this);
}

bool TButton::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange)
        watchWindow();
    return TWinControl<QPushButton>::event(event);
}

bool TButton::answers(const QKeyEvent& key) const {
    const Qt::KeyboardModifiers held = key.modifiers() & ~Qt::KeypadModifier;
    if (held != Qt::NoModifier)
        return false;
    if (key.key() == Qt::Key_Escape)
        return m_cancel;
    return m_default && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter);
}

bool TButton::eventFilter(QObject* watched, QEvent* event) {
    // A key reaches the window itself only when the focused control and its parents left it.
    if (watched == m_watchedWindow && event->type() == QEvent::KeyPress &&
        answers(*static_cast<QKeyEvent*>(event)) && isVisible() && isEnabled()) {
        click();
        return true;
    }
    return false;
}

} // namespace vcl
