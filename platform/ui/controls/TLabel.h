#pragma once
// TLabel: a caption on a form, a graphic control (it takes no focus and has no tab order).
// With AutoSize, on by default, it takes the size of its caption whenever caption or font
// change; without it, it keeps the size given, which lets a one-pixel-high label with a
// Color serve as a line. A Transparent label shows its parent behind the caption; otherwise
// a Color given fills its background. Backed by QLabel.

#include "ui/TCanvas.h" // TAlignment, where the caption stands
#include "ui/controls/TControl.h"

#include <QLabel>

namespace vcl {

class TLabel : public TControl<QLabel> {
    Q_OBJECT
    Q_CLASSINFO("vcl.GraphicControl", "true")
    VCL_CONTROL_PROPERTIES
    VCL_COLOR_PROPERTY
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(int Alignment READ Alignment WRITE SetAlignment)

public:
    explicit TLabel(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent);
    int Alignment() const { return m_alignment; }
    void SetAlignment(int alignment);

private:
    void fitCaption();

    bool m_autoSize = true;
    bool m_transparent = false;
    int m_alignment = taLeftJustify;
};

} // namespace vcl
