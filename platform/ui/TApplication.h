#pragma once
// TApplication: the application object that host and module share. It names the process, knows
// the main form and its active MDI child, owns forms (vcl::SetOwner(form, vcl::Application())),
// and runs the idle step in which actions update themselves.
//
// Its owned components are destroyed when the event loop quits (QCoreApplication::aboutToQuit)
// or, at the latest, when the QApplication is destroyed (a post routine, which runs while the
// widget system still works). Backed by QCoreApplication, QAbstractEventDispatcher::aboutToBlock
// and QMdiArea.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace vcl {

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
    /// widget is visible. Runs each time the event loop is about to wait; re-entrant calls (an
    /// update handler that processes events) return at once.
    void Idle();

    ~TApplication() override;

private:
    friend TApplication* Application();
    TApplication();

    QPointer<QWidget> m_mainForm;
    bool m_inIdle = false;
};

/// The application object, made on first use; requires a QApplication and answers null when
/// there is none.
TApplication* Application();

} // namespace vcl
