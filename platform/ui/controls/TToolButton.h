#pragma once
// TToolButton: a button of a TToolBar, a graphic control (it takes no focus). Bound to an
// Action it shows the action's caption, hint and image, is enabled and shown as the action
// says whenever that changes, and a click executes the action (which updates it first and
// does nothing while it is disabled). Its picture is the tool bar's Images at ImageIndex (the
// action's, when it has one). A tbsSeparator button is a gap with a line in a flat bar.
// Backed by QToolButton.

#include "ui/TAction.h"
#include "ui/TEvent.h"
#include "ui/controls/TControl.h"

#include <QPointer>
#include <QToolButton>

namespace vcl {

class TToolBar;

class TToolButton : public TControl<QToolButton> {
    Q_OBJECT
    Q_CLASSINFO("vcl.GraphicControl", "true")
    VCL_CONTROL_PROPERTIES
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(int Style READ Style WRITE SetStyle)
    Q_PROPERTY(vcl::TAction* Action READ Action WRITE SetAction)

public:
    enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

    explicit TToolButton(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    /// The picture's index in the tool bar's Images; -1 for none.
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    int Style() const { return m_style; }
    void SetStyle(int style);
    bool IsSeparator() const { return m_style == tbsSeparator || m_style == tbsDivider; }

    /// The action it shows and executes; null for none. Not owned; a destroyed action lets go.
    TAction* Action() const { return m_action; }
    void SetAction(TAction* action);

    /// The tool bar it sits on; null when its parent is none.
    TToolBar* ToolBar() const;
    /// Takes the picture and look the tool bar gives; the bar calls it when they change.
    void Restyle();

    /// Raised by a click of a button that has no action.
    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// Follows the action's visibility and image after any change of it.
    void followAction();

    int m_imageIndex = -1;
    int m_style = tbsButton;
    QPointer<TAction> m_action;
};

} // namespace vcl
