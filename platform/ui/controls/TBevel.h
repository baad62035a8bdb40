#pragma once
// TBevel: a sunken or raised box, frame or line that only decorates; a graphic control. The
// line shapes draw a two-pixel etched line along one edge (a dark line and a light one), the
// box shapes the same around the whole rectangle, bsSpacer nothing. Backed by a QWidget that
// paints itself with the palette's dark and light roles.

#include "ui/controls/TControl.h"

#include <QWidget>

namespace vcl {

class TBevel : public TControl<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("vcl.GraphicControl", "true")
    VCL_CONTROL_PROPERTIES
    Q_PROPERTY(int Shape READ Shape WRITE SetShape)
    Q_PROPERTY(int Style READ Style WRITE SetStyle)

public:
    enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
    enum TBevelStyle { bsLowered, bsRaised };

    /// A lowered box.
    explicit TBevel(QWidget* parent = nullptr);

    int Shape() const { return m_shape; }
    void SetShape(int shape);
    int Style() const { return m_style; }
    void SetStyle(int style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_shape = bsBox;
    int m_style = bsLowered;
};

} // namespace vcl
