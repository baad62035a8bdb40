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
    // The result is written before OnClick runs, so a handler already finds it in the form.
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

namespace {

bool withoutModifiers(const QKeyEvent& key) {
    return (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool isEnter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

} // namespace

bool TButton::answers(const QKeyEvent& key) const {
    if (!withoutModifiers(key))
        return false;
    if (key.key() == Qt::Key_Escape)
        return m_cancel;
    return m_default && isEnter(key);
}

void TButton::keyPressEvent(QKeyEvent* event) {
    // Without this a focused button that is not the Default one would leave Enter to its
    // window, where the Default button would take it: Tab to 取消 and Enter would press 确定.
    if (withoutModifiers(*event) && isEnter(*event)) {
        click();
        event->accept();
        return;
    }
    TWinControl<QPushButton>::keyPressEvent(event);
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
