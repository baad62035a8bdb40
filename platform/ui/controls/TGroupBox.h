#pragma once
// TGroupBox: a framed container with a caption; its controls keep their own tab order
// inside it. Backed by QGroupBox.

#include "ui/controls/TWinControl.h"

#include <QGroupBox>

namespace vcl {

class TGroupBox : public TWinControl<QGroupBox> {
    Q_OBJECT
    VCL_CONTROL_PROPERTIES
    VCL_COLOR_PROPERTY
    VCL_WINCONTROL_PROPERTIES
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
    explicit TGroupBox(QWidget* parent = nullptr);

    QString Caption() const { return title(); }
    void SetCaption(const QString& caption) { setTitle(caption); }
};

} // namespace vcl
