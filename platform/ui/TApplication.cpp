#include "TApplication.h"

#include "ModalDriver.h"
#include "TActionList.h"
#include "TComponent.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QtGlobal>
#include <stdexcept>

namespace vcl {
namespace {

TApplication* s_application = nullptr;

QString unknownErrorText() {
    return QStringLiteral("发生了未知的错误。");
}

// Runs from the QApplication destructor before it tears down the widget system, so the forms
// the application object owns are destroyed while they still can be.
void destroyApplication() {
    delete s_application;
    s_application = nullptr;
}

} // namespace

TApplication::TApplication() {
    setObjectName(QStringLiteral("Application"));
    qAddPostRoutine(destroyApplication);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { DestroyComponents(this); });
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TApplication::Idle);
}

TApplication::~TApplication() {
    // Explicitly, while this object is whole: the forms' destructors may still ask for it.
    DestroyComponents(this);
}

TApplication* Application() {
    if (!s_application && QCoreApplication::instance())
        s_application = new TApplication;
    return s_application;
}

int TApplication::Handle() const {
    return static_cast<int>(QCoreApplication::applicationPid());
}

QString TApplication::ExeName() const {
    return QCoreApplication::applicationFilePath();
}

void TApplication::SetMainForm(QWidget* form) {
    m_mainForm = form;
}

QWidget* TApplication::ActiveMDIChild() const {
    if (!m_mainForm)
        return nullptr;
    auto* area = qobject_cast<QMdiArea*>(m_mainForm.data());
    if (!area)
        area = m_mainForm->findChild<QMdiArea*>();
    if (!area)
        return nullptr;
    // The current subwindow, not the active one: a subwindow stays current while another
    // application has the focus, as an MDI child stays active in the toolkit.
    QMdiSubWindow* current = area->currentSubWindow();
    return current ? current->widget() : nullptr;
}

void TApplication::ProcessMessages() {
    QCoreApplication::processEvents();
}

void TApplication::Idle() {
    if (m_inIdle)
        return;
    const QScopedValueRollback<bool> busy(m_inIdle, true);
    TActionList::UpdateVisibleLists();
}

QString ExceptionText(std::exception_ptr error) {
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return unknownErrorText();
    }
}

void TApplication::HandleException(QObject* sender, std::exception_ptr error) noexcept {
    if (!error)
        return;
    try {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            report(sender, e);
        } catch (...) {
            report(sender, std::runtime_error(unknownErrorText().toStdString()));
        }
    } catch (...) {
        // The handler or the error box failed in turn; there is no one left to tell but the log.
        qCritical("error while handling \"%s\": %s", qPrintable(ExceptionText(error)),
                  qPrintable(ExceptionText(std::current_exception())));
    }
}

void TApplication::report(QObject* sender, const std::exception& error) {
    if (OnException) {
        const TExceptionEvent handler = OnException;
        handler(sender, error);
        return;
    }
    ShowException(error);
}

void TApplication::ShowException(const std::exception& error) {
    // Over the window the user works in, so that it is seen where the failed command was given.
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                    QString::fromUtf8(error.what()), QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ExceptionBox"));
    // Worded as the host's own boxes are, beside the Chinese texts the errors carry.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    ShowModal(&box);
}

} // namespace vcl
