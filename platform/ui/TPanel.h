#pragma once
// TPanel: a flat container without bevels that shows its caption centred (an empty caption
// shows nothing). A panel is a windowed control that takes no focus itself (TabStop off);
// its controls have their own tab order inside it. Backed by QFrame without a frame.

#include "ui/controls/TWinControl.h"

#include <QFrame>
#include <QString>

class QPaintEvent;

namespace vcl {

class TPanel : public TWinControl<QFrame> {
    Q_OBJECT
    VCL_CONTROL_PROPERTIES
    VCL_COLOR_PROPERTY
    VCL_WINCONTROL_PROPERTIES
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TPanel(QWidget* parent = nullptr);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
};

} // namespace vcl
