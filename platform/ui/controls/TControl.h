#pragma once
// TControl: what every control publishes by name, whatever Qt widget draws it: Left, Top,
// Width and Height (in its parent), Anchors, Align, Visible and Enabled (its own flags, not its
// parent's), Hint, Color and Font. A control class derives from TControl<the Qt widget> and
// lists these as its Q_PROPERTYs; TWinControl adds what controls that take the focus publish.
//
// VCL_CONTROL_PROPERTIES lists the Q_PROPERTYs every control declares, VCL_COLOR_PROPERTY the
// colour of those that publish one (bevels, images and buttons do not).
//
// Color paints the control's background role (the window role of labels, panels and check
// boxes, the base role of edits and lists) and is kept as given, so that a system colour reads
// back as itself (clWindow, not its red, green and blue). Hint is shown as the tool tip; a
// hint of the form "short|long" shows the short part.

#include "ui/TAlign.h"
#include "ui/TColor.h"
#include "ui/controls/TAnchors.h"
#include "ui/controls/TControlFont.h"

#include <QGuiApplication>
#include <QPalette>
#include <QString>
#include <QWidget>

// clang-format off
#define VCL_CONTROL_PROPERTIES                                                                    \
    Q_PROPERTY(int Left READ Left WRITE SetLeft)                                                   \
    Q_PROPERTY(int Top READ Top WRITE SetTop)                                                      \
    Q_PROPERTY(int Width READ Width WRITE SetWidth)                                                \
    Q_PROPERTY(int Height READ Height WRITE SetHeight)                                             \
    Q_PROPERTY(int Anchors READ Anchors WRITE SetAnchors)                                          \
    Q_PROPERTY(int Align READ Align WRITE SetAlign)                                                \
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)                                         \
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)                                         \
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)                                               \
    Q_PROPERTY(vcl::TControlFont* Font READ Font WRITE SetFont)
#define VCL_COLOR_PROPERTY Q_PROPERTY(int Color READ Color WRITE SetColor)
// clang-format on

namespace vcl {

template <class QtWidget> class TControl : public QtWidget {
public:
    using QtWidget::QtWidget;

    // --- Position in the parent ---

    int Left() const { return this->x(); }
    void SetLeft(int left) { this->move(left, this->y()); }
    int Top() const { return this->y(); }
    void SetTop(int top) { this->move(this->x(), top); }
    int Width() const { return this->width(); }
    void SetWidth(int width) { this->resize(width, this->height()); }
    int Height() const { return this->height(); }
    void SetHeight(int height) { this->resize(this->width(), height); }
    /// The parent's edges the control keeps its distance to; see TAnchors.h.
    int Anchors() const { return ControlAnchors(this); }
    void SetAnchors(int anchors) { SetControlAnchors(this, anchors); }
    /// The side of the parent the control is docked to (a TAlign); see TAlign.h.
    int Align() const { return vcl::Align(this); }
    void SetAlign(int align) {
        if (align >= alNone && align <= alClient)
            vcl::SetAlign(this, static_cast<TAlign>(align));
    }

    // --- State ---

    /// The control's own flag: true for a control that is shown once its parent is.
    bool Visible() const { return !this->isHidden(); }
    void SetVisible(bool visible) { this->setVisible(visible); }
    /// The control's own flag: a control in a disabled parent may still say true.
    bool Enabled() const { return !this->testAttribute(Qt::WA_ForceDisabled); }
    void SetEnabled(bool enabled) { this->setEnabled(enabled); }
    QString Hint() const { return m_hint; }
    void SetHint(const QString& hint) {
        if (m_hint == hint)
            return;
        m_hint = hint;
        this->setToolTip(hint.section(u'|', 0, 0));
    }

    // --- Look ---

    TColor Color() const { return m_color; }
    void SetColor(TColor color) {
        if (m_color == color)
            return;
        m_color = color;
        paintColor();
    }
    /// The control's font; owned by the control, never null.
    TControlFont* Font() const { return m_font; }
    /// Takes the attributes of `font`; the control keeps its own font object.
    void SetFont(TControlFont* font) { m_font->Assign(font); }

protected:
    /// For constructors: the colour the control starts with, which its style already shows,
    /// and the palette role Color paints, with a second one for controls whose style paints
    /// their face with another role in some states (a combo box without an edit field).
    void InitColor(TColor color, QPalette::ColorRole role,
                   QPalette::ColorRole alsoRole = QPalette::NoRole) {
        m_color = color;
        m_colorRole = role;
        m_alsoColorRole = alsoRole;
    }
    /// Whether Color fills the background of a window-role control; a transparent label
    /// leaves it to its parent.
    void SetFillsBackground(bool fills) {
        m_fillsBackground = fills;
        paintColor();
    }

private:
    void paintColor() {
        QColor drawn = ToQColor(m_color);
        if (!drawn.isValid())
            drawn = QGuiApplication::palette().color(m_colorRole);
        QPalette palette = this->palette();
        palette.setColor(m_colorRole, drawn);
        if (m_alsoColorRole != QPalette::NoRole)
            palette.setColor(m_alsoColorRole, drawn);
        this->setPalette(palette);
        if (m_colorRole == QPalette::Window)
            this->setAutoFillBackground(m_fillsBackground);
    }

    TColor m_color = clBtnFace;
    QPalette::ColorRole m_colorRole = QPalette::Window;
    QPalette::ColorRole m_alsoColorRole = QPalette::NoRole;
    bool m_fillsBackground = true;
    QString m_hint;
    TControlFont* m_font = new TControlFont(this);
};

} // namespace vcl
