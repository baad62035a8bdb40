#pragma once
// TApplication: the application object that host and module share. It names the process, knows
// the main form and its active MDI child, owns forms (vcl::SetOwner(form, vcl::Application())),
// and runs the idle step in which actions update themselves.
//
// Its owned components are destroyed when the event loop quits (QCoreApplication::aboutToQuit)
// or, at the latest, when the QApplication is destroyed (a post routine, which runs while the
// widget system still works). Backed by QCoreApplication, QAbstractEventDispatcher::aboutToBlock
// and QMdiArea.

#include "TEvent.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>

namespace vcl {

/// An application's exception handler: (sender, the exception).
using TExceptionEvent = TEvent<void(QObject* Sender, const std::exception& E)>;

class TApplication : public QObject {
    Q_OBJECT
public:
    // --- the process ---

    /// The host process id; names the host's shared settings block.
    int Handle() const;
    /// The full path of the running executable.
    QString ExeName() const;

    // --- forms ---

    /// The application's main form; null before one is set or after it is destroyed.
    QWidget* MainForm() const { return m_mainForm; }
    void SetMainForm(QWidget* form);
    /// The widget of the current subwindow of the QMdiArea in the main form (the main form
    /// itself or its first QMdiArea descendant); null without a main form, an MDI area or a
    /// current subwindow.
    QWidget* ActiveMDIChild() const;

    // --- the event loop ---

    /// Handles the events waiting now, then returns; does not wait for more.
    void ProcessMessages();
    /// The idle step: raises the update of every action of every action list whose owning
    /// widget is visible, each under the exception barrier. Runs each time the event loop is
    /// about to wait; re-entrant calls (an update handler that processes events, the error box
    /// of a failed update) return at once.
    void Idle();

    // --- exceptions ---

    /// Handles `error` (by default the exception being handled now) that reached a place where
    /// Qt called our code on behalf of `sender`: raises OnException when it is assigned,
    /// otherwise ShowException. An exception that is not a std::exception reaches them as one
    /// with a general text. Never raises: an error in the handler itself goes to Qt's critical
    /// log.
    void HandleException(QObject* sender,
                         std::exception_ptr error = std::current_exception()) noexcept;
    /// Shows the exception's text in a modal error box (through the modal driver, so a scripted
    /// driver answers it in tests) titled with the application's display name.
    void ShowException(const std::exception& error);

    /// Raised instead of the error box; tests install one to record what went wrong.
    TExceptionEvent OnException;

    ~TApplication() override;

private:
    friend TApplication* Application();
    TApplication();
    void report(QObject* sender, const std::exception& error);

    QPointer<QWidget> m_mainForm;
    bool m_inIdle = false;
};

/// The text of `error`: its what() for a std::exception (read as UTF-8), a general text for any
/// other exception, empty for none.
QString ExceptionText(std::exception_ptr error);

/// The application object, made on first use; requires a QApplication and answers null when
/// there is none.
TApplication* Application();

} // namespace vcl
