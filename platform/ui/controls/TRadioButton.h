#pragma once
// TRadioButton: one choice of several; the radio buttons of one parent exclude each other.
// OnClick is raised when the button becomes checked, by the user or the program. The buttons
// of one parent are one Tab stop, on the checked button; the arrow keys move among them.
// Backed by QRadioButton.

#include "ui/TEvent.h"
#include "ui/controls/TWinControl.h"

#include <QRadioButton>

namespace vcl {

class TRadioButton : public TWinControl<QRadioButton> {
    Q_OBJECT
    VCL_CONTROL_PROPERTIES
    VCL_COLOR_PROPERTY
    VCL_WINCONTROL_PROPERTIES
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)

public:
    explicit TRadioButton(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }

    TNotifyEvent OnClick;

private:
    /// Makes this button, just checked, the Tab stop of its group.
    void takeTheGroupsTabStop();
};

} // namespace vcl
