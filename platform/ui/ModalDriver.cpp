#include "ModalDriver.h"

#include "KeyboardHandback.h"
#include "TForm.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>

namespace vcl {
namespace {

// Ends a modal form's run with mrCancel when its window is hidden by the program (close(),
// hide()); a hide by the window system (minimising) does not count.
class CloseWatcher : public QObject {
public:
    explicit CloseWatcher(TForm* form) : m_form(form) { form->installEventFilter(this); }
    ~CloseWatcher() override {
        if (m_form)
            m_form->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A result already chosen is kept: a form that sets mrOk and then hides still answers
        // mrOk.
        if (watched == m_form && event->type() == QEvent::Hide && !event->spontaneous() &&
            m_form->ModalResult() == mrNone)
            m_form->SetModalResult(mrCancel);
        return false;
    }

private:
    QPointer<TForm> m_form;
};

int runForm(TForm* form) {
    const QPointer<TForm> alive(form);
    QEventLoop loop;
    QObject::connect(form, &TForm::modalResultChanged, &loop, [&loop](int result) {
        if (result != mrNone)
            loop.quit();
    });
    // Without this, a form deleted during its run would leave the loop with nothing to end it.
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);

    // Modality takes effect when a window is shown.
    if (form->isVisible())
        form->hide();
    const Qt::WindowModality previousModality = form->windowModality();
    form->setWindowModality(Qt::ApplicationModal);
    {
        // The watcher lives only in this block, so neither the hide() before it nor the one after
        // it counts as a cancel.
        const CloseWatcher watcher(form);
        form->show();
        // The show hook may already have decided; a quit before exec() would be lost.
        if (alive && alive->ModalResult() == mrNone)
            loop.exec(QEventLoop::DialogExec);
    }
    // The form was deleted while it ran, so nothing of it may be touched, not even to restore its
    // modality.
    if (!alive)
        return mrCancel;
    form->hide();
    form->setWindowModality(previousModality);
    return form->ModalResult();
}

class RealModalDriver : public ModalDriver {
public:
    int Run(QWidget* dialog) override {
        if (auto* form = qobject_cast<TForm*>(dialog))
            return runForm(form);
        if (auto* box = qobject_cast<QDialog*>(dialog))
            return box->exec();
        return mrNone;
    }
};

RealModalDriver s_realDriver;
ModalDriver* s_driver = &s_realDriver;

} // namespace

ModalDriver* SetModalDriver(ModalDriver* driver) {
    ModalDriver* previous = s_driver;
    s_driver = driver ? driver : &s_realDriver;
    return previous;
}

ModalDriver& CurrentModalDriver() {
    return *s_driver;
}

int ShowModal(QWidget* dialog) {
    if (!dialog)
        return mrNone;
    if (auto* form = qobject_cast<TForm*>(dialog))
        return form->ShowModal();
    return RunModal(dialog);
}

int RunModal(QWidget* dialog) {
    // Hiding the dialog leaves no window active, and the window system need not hand the
    // activation back: without this the keyboard would reach nothing until a click.
    const KeyboardHolder holder = KeyboardHolderFor(dialog);
    const int result = CurrentModalDriver().Run(dialog);
    GiveKeyboardBack(holder, dialog);
    return result;
}

// Installs itself while being built and keeps the driver it replaced. Nested scopes must end in
// reverse order, or a restore brings back the wrong driver.
ScopedModalDriver::ScopedModalDriver(Script script)
    : m_script(std::move(script)), m_previous(SetModalDriver(this)) {}

ScopedModalDriver::~ScopedModalDriver() {
    SetModalDriver(m_previous);
}

int ScopedModalDriver::Run(QWidget* dialog) {
    ++m_runs;
    // An empty script answers mrNone, though the run has been counted.
    return m_script ? m_script(dialog) : mrNone;
}

} // namespace vcl
