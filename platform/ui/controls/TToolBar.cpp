/*
 * Lays its child widgets out in one row, left to right in child order, and paints the edge lines
 * around them. Setters arrange at once, going through restyleButtons where the look of the buttons
 * changes too. Child events and the event filter only schedule a pass for later, and two flags
 * keep passes from nesting or piling up.
 */
#include "TToolBar.h"

#include "ui/TImageList.h"
#include "ui/controls/TToolButton.h"

#include <QChildEvent>
#include <QPainter>
#include <QTimer>

namespace vcl {

TToolBar::TToolBar(QWidget* parent) : TWinControl<QWidget>(parent) {
    InitColor(clBtnFace, QPalette::Window);
    resize(width(), m_buttonHeight + edgeMargins().top() + edgeMargins().bottom());
}

void TToolBar::SetButtonWidth(int width) {
    if (m_buttonWidth == width || width <= 0)
        return;
    m_buttonWidth = width;
    Arrange();
}

void TToolBar::SetButtonHeight(int height) {
    if (m_buttonHeight == height || height <= 0)
        return;
    m_buttonHeight = height;
    Arrange();
}

void TToolBar::SetShowCaptions(bool show) {
    if (m_showCaptions == show)
        return;
    m_showCaptions = show;
    restyleButtons();
}

void TToolBar::SetFlat(bool flat) {
    if (m_flat == flat)
        return;
    m_flat = flat;
    restyleButtons();
}

void TToolBar::SetAutoSize(bool autoSize) {
    if (m_autoSize == autoSize)
        return;
    m_autoSize = autoSize;
    Arrange();
}

void TToolBar::SetEdgeBorders(int borders) {
    if (m_edgeBorders == borders)
        return;
    m_edgeBorders = borders;
    Arrange();
    // Arrange may leave the size as it was, so the changed lines need their own repaint.
    update();
}

void TToolBar::SetImages(TImageList* images) {
    if (m_images == images)
        return;
    // Otherwise the former list would go on restyling the buttons of this bar.
    if (m_images)
        disconnect(m_images, nullptr, this, nullptr);
    m_images = images;
    if (images)
        connect(images, &TImageList::changed, this, &TToolBar::restyleButtons);
    restyleButtons();
}

void TToolBar::restyleButtons() {
    for (QObject* child : children()) {
        if (auto* button = qobject_cast<TToolButton*>(child))
            button->Restyle();
    }
    Arrange();
}

QMargins TToolBar::edgeMargins() const {
    // Each edge line is two pixels: a dark one and a light one.
    return {m_edgeBorders & ebLeft ? 2 : 0, m_edgeBorders & ebTop ? 2 : 0,
            m_edgeBorders & ebRight ? 2 : 0, m_edgeBorders & ebBottom ? 2 : 0};
}

void TToolBar::Arrange() {
    if (m_arranging)
        return;
    m_arranging = true;
    const QMargins edges = edgeMargins();
    int x = edges.left();
    for (QObject* child : children()) {
        auto* control = qobject_cast<QWidget*>(child);
        // Testing isHidden instead of isVisible keeps controls in the row while the bar itself is
        // not shown yet.
        if (!control || control->isWindow() || control->isHidden())
            continue;
        QSize size = control->size();
        if (auto* button = qobject_cast<TToolButton*>(control)) {
            size.setHeight(m_buttonHeight);
            // A separator keeps its own width, and a control that is no tool button keeps its
            // whole size.
            if (!button->IsSeparator())
                size.setWidth(m_buttonWidth);
        }
        // A size changed here can come back through eventFilter as a Resize and schedule one more
        // pass; that pass finds the sizes settled.
        control->setGeometry(x, edges.top(), size.width(), size.height());
        x += size.width();
    }
    // With 22 pixel buttons and lines at top and bottom, the height becomes 22 + 2 + 2 = 26.
    if (m_autoSize)
        resize(width(), m_buttonHeight + edges.top() + edges.bottom());
    m_arranging = false;
}

void TToolBar::scheduleArrange() {
    if (m_arrangePending)
        return;
    m_arrangePending = true;
    // The zero timer fires once control is back in the event loop, so a burst of events ends in a
    // single pass.
    QTimer::singleShot(0, this, [this] {
        // Cleared before arranging, so that changes made during the pass can schedule the next
        // one.
        m_arrangePending = false;
        Arrange();
    });
}

void TToolBar::childEvent(QChildEvent* event) {
    TWinControl<QWidget>::childEvent(event);
    // A control that has just joined is not fully made yet; it is placed once it is.
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    // Removal counts as well: the remaining controls close the gap.
    if (event->child()->isWidgetType())
        scheduleArrange();
}

bool TToolBar::eventFilter(QObject* watched, QEvent* event) {
    // The filter stays on a control that moved to another parent, whose events no longer concern
    // this bar.
    if (watched->parent() == this) {
        switch (event->type()) {
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::Resize:
            scheduleArrange();
            break;
        default:
            break;
        }
    }
    return TWinControl<QWidget>::eventFilter(watched, event);
}

void TToolBar::showEvent(QShowEvent* event) {
    TWinControl<QWidget>::showEvent(event);
    Arrange();
}

void TToolBar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect r = rect();
    const QColor dark = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    auto etched = [&](QPoint from, QPoint to, QPoint step) {
        painter.setPen(dark);
        painter.drawLine(from, to);
        painter.setPen(light);
        painter.drawLine(from + step, to + step);
    };
    if (m_edgeBorders & ebTop)
        etched(r.topLeft(), r.topRight(), {0, 1});
    // The dark line starts one pixel further in, so that the light one still fits: in a bar 26
    // high they fall on rows 24 and 25.
    if (m_edgeBorders & ebBottom)
        etched(r.bottomLeft() - QPoint(0, 1), r.bottomRight() - QPoint(0, 1), {0, 1});
    if (m_edgeBorders & ebLeft)
        etched(r.topLeft(), r.bottomLeft(), {1, 0});
    if (m_edgeBorders & ebRight)
        etched(r.topRight() - QPoint(1, 0), r.bottomRight() - QPoint(1, 0), {1, 0});
}

} // namespace vcl
