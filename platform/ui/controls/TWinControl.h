#pragma once
// TWinControl: a control that can take the focus and so sits in its parent's tab order. It
// publishes, beside TControl's, TabStop (whether Tab stops on it) and TabOrder (its place
// among its parent's windowed controls); see TabOrder.h for how both map onto Qt.
// VCL_WINCONTROL_PROPERTIES lists both as Q_PROPERTYs, after VCL_CONTROL_PROPERTIES.

#include "ui/controls/TControl.h"
#include "ui/controls/TabOrder.h"

// clang-format off
#define VCL_WINCONTROL_PROPERTIES                                                                 \
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)                                         \
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
// clang-format on

namespace vcl {

template <class QtWidget> class TWinControl : public TControl<QtWidget> {
public:
    using TControl<QtWidget>::TControl;

    bool TabStop() const { return ControlTabStop(this); }
    void SetTabStop(bool tabStop) { SetControlTabStop(this, tabStop); }
    /// The place among the parent's windowed controls, from 0; -1 without a parent.
    int TabOrder() const { return ControlTabOrder(this); }
    void SetTabOrder(int order) { SetControlTabOrder(this, order); }
};

} // namespace vcl
