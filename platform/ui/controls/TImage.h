#pragma once
// TImage: a picture on a form; a graphic control. The picture is drawn at the top left, in
// the middle with Center, or scaled to the whole control with Stretch. A Transparent picture
// without an alpha channel leaves out the colour of its bottom-left pixel, as the toolkit
// treats bitmaps. Backed by a QWidget that paints a QPixmap.

#include "ui/controls/TControl.h"

#include <QPixmap>
#include <QWidget>

namespace vcl {

class TImage : public TControl<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("vcl.GraphicControl", "true")
    VCL_CONTROL_PROPERTIES
    Q_PROPERTY(QPixmap Picture READ Picture WRITE SetPicture)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)

public:
    explicit TImage(QWidget* parent = nullptr);

    QPixmap Picture() const { return m_picture; }
    void SetPicture(const QPixmap& picture);
    /// Whether a picture is set; false for a null pixmap.
    bool HasPicture() const { return !m_picture.isNull(); }
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool stretch);
    bool Center() const { return m_center; }
    void SetCenter(bool center);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// The picture as painted: with its background left out when transparent.
    void preparePicture();

    QPixmap m_picture;
    QPixmap m_painted;
    bool m_stretch = false;
    bool m_center = false;
    bool m_transparent = false;
};

} // namespace vcl
