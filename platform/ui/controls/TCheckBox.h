#pragma once
// TCheckBox: a check box with its caption. OnClick follows every change of Checked, by the
// user or the program, as the toolkit raises it. Backed by QCheckBox.

#include "ui/TEvent.h"
#include "ui/controls/TWinControl.h"

#include <QCheckBox>

namespace vcl {

class TCheckBox : public TWinControl<QCheckBox> {
    Q_OBJECT
    VCL_CONTROL_PROPERTIES
    VCL_COLOR_PROPERTY
    VCL_WINCONTROL_PROPERTIES
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)

public:
    explicit TCheckBox(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }

    TNotifyEvent OnClick;
};

} // namespace vcl
