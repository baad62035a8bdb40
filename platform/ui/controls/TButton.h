#pragma once
// TButton: a push button with a caption. A click first gives the form the button sits on the
// button's ModalResult, which ends a modal run when it is not mrNone, then raises OnClick. A
// Cancel button is also pressed by an Esc that no control of its window took for itself, a
// Default button by such an Enter (a focused button takes Enter itself). Buttons publish no
// Color. Backed by QPushButton.

#include "ui/TEvent.h"
#include "ui/controls/TWinControl.h"

#include <QPointer>
#include <QPushButton>

namespace vcl {

class TButton : public TWinControl<QPushButton> {
    Q_OBJECT
    VCL_CONTROL_PROPERTIES
    VCL_WINCONTROL_PROPERTIES
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_PROPERTY(bool Cancel READ Cancel WRITE SetCancel)
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)

public:
    explicit TButton(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    /// mrNone (0) by default. A click writes it into the form either way, as the toolkit does;
    /// writing mrNone into an open form ends nothing.
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result) { m_modalResult = result; }
    bool Cancel() const { return m_cancel; }
    void SetCancel(bool cancel);
    /// Off by default; on, the button is drawn as the window's default and pressed by Enter.
    bool Default() const { return m_default; }
    void SetDefault(bool isDefault);

    /// Clicks the button as the user does; nothing happens while it is disabled or hidden.
    void Click();

    TNotifyEvent OnClick;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// Enter on the focused button presses it (the form is no QDialog, where Qt would).
    void keyPressEvent(QKeyEvent* event) override;

private:
    void clicked();
    /// Watches the button's window for an Esc or Enter nobody took, while the button is a
    /// Cancel or a Default one.
    void watchWindow();
    /// Whether `key` is the one this button answers for its window.
    bool answers(const QKeyEvent& key) const;

    int m_modalResult = 0;
    bool m_cancel = false;
    bool m_default = false;
    QPointer<QWidget> m_watchedWindow;
};

} // namespace vcl
