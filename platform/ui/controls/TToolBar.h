#pragma once
// TToolBar: a bar of tool buttons and other controls, laid out left to right in the order
// they joined it. Tool buttons are ButtonWidth by ButtonHeight (separators keep their own
// width, 8 by default); other controls keep their size; hidden controls take no room. With
// AutoSize the bar is as high as its buttons and its edge lines. Buttons take their pictures
// from Images, show their captions under them with ShowCaptions, and are flat (raised only
// under the mouse) with Flat. EdgeBorders draws etched lines along the chosen edges. The bar
// takes no focus. Backed by a QWidget that places its children itself.

#include "ui/TImageList.h"
#include "ui/controls/TWinControl.h"

#include <QPointer>
#include <QWidget>

namespace vcl {

class TToolBar : public TWinControl<QWidget> {
    Q_OBJECT
    VCL_CONTROL_PROPERTIES
    VCL_COLOR_PROPERTY
    VCL_WINCONTROL_PROPERTIES
    Q_PROPERTY(int ButtonWidth READ ButtonWidth WRITE SetButtonWidth)
    Q_PROPERTY(int ButtonHeight READ ButtonHeight WRITE SetButtonHeight)
    Q_PROPERTY(bool ShowCaptions READ ShowCaptions WRITE SetShowCaptions)
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(int EdgeBorders READ EdgeBorders WRITE SetEdgeBorders)
    Q_PROPERTY(vcl::TImageList* Images READ Images WRITE SetImages)

public:
    /// Bits of EdgeBorders.
    enum TEdgeBorder { ebLeft = 1, ebTop = 2, ebRight = 4, ebBottom = 8 };

    /// Buttons 23 by 22, no captions, not flat, a line along the top edge.
    explicit TToolBar(QWidget* parent = nullptr);

    int ButtonWidth() const { return m_buttonWidth; }
    void SetButtonWidth(int width);
    int ButtonHeight() const { return m_buttonHeight; }
    void SetButtonHeight(int height);
    bool ShowCaptions() const { return m_showCaptions; }
    void SetShowCaptions(bool show);
    bool Flat() const { return m_flat; }
    void SetFlat(bool flat);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);
    int EdgeBorders() const { return m_edgeBorders; }
    void SetEdgeBorders(int borders);
    /// The pictures of the buttons, by their ImageIndex; null for none. Not owned.
    TImageList* Images() const { return m_images; }
    void SetImages(TImageList* images);

    /// Places the controls now; the bar does it by itself whenever one joins, leaves, is shown,
    /// hidden or resized, so only a program that reads positions at once needs this.
    void Arrange();

protected:
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    /// Arranges on the next turn of the event loop, once however many changes came meanwhile.
    void scheduleArrange();
    /// Tells every tool button that the bar's look changed.
    void restyleButtons();
    QMargins edgeMargins() const;

    int m_buttonWidth = 23;
    int m_buttonHeight = 22;
    bool m_showCaptions = false;
    bool m_flat = false;
    bool m_autoSize = false;
    int m_edgeBorders = ebTop;
    QPointer<TImageList> m_images;
    bool m_arrangePending = false;
    bool m_arranging = false;
};

} // namespace vcl
