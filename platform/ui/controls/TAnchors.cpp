/*
 * Moves and stretches controls as their parent is resized. A control gets an AnchorKeeper child
 * the first time its anchors are set to something other than left and top; until then
 * ControlAnchors answers that default. The keeper filters the events of the control, to notice a
 * new parent, and those of the parent, to add each change in size to the geometry the control has
 * at that moment.
 */
#include "TAnchors.h"

#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QWidget>

namespace vcl {

namespace {

constexpr int kDefaultAnchors = akLeft | akTop;

/// Keeps one control's anchors, as a child of the control, and follows its parent's size.
class AnchorKeeper : public QObject {
public:
    explicit AnchorKeeper(QWidget* control) : QObject(control), m_control(control) {
        control->installEventFilter(this);
        watchParent();
    }

    int anchors = kDefaultAnchors;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_control && event->type() == QEvent::ParentChange)
            watchParent();
        else if (watched == m_parent && event->type() == QEvent::Resize)
            follow(static_cast<QResizeEvent*>(event)->size());
        return false;
    }

private:
    void watchParent() {
        if (m_parent)
            m_parent->removeEventFilter(this);
        m_parent = m_control->parentWidget();
        if (m_parent) {
            m_parent->installEventFilter(this);
            // The new parent's present size becomes the baseline, so a difference in size between
            // the old and the new parent does not move the control.
            m_parentSize = m_parent->size();
        }
    }

    /// Adds the parent's change in size to the control's place along its anchored edges.
    void follow(const QSize& size) {
        // A parent going from 400 to 460 wide gives dw 60: a control 80 wide at x 300 moves to x
        // 360 when anchored right only, and grows to 140 wide when anchored left and right.
        const int dw = size.width() - m_parentSize.width();
        const int dh = size.height() - m_parentSize.height();
        m_parentSize = size;
        QRect geometry = m_control->geometry();
        if (anchors & akRight) {
            if (anchors & akLeft)
                geometry.setWidth(geometry.width() + dw);
            else
                geometry.translate(dw, 0);
        }
        if (anchors & akBottom) {
            if (anchors & akTop)
                geometry.setHeight(geometry.height() + dh);
            else
                geometry.translate(0, dh);
        }
        if (geometry != m_control->geometry())
            m_control->setGeometry(geometry);
    }

    QWidget* m_control;
    QPointer<QWidget> m_parent;
    QSize m_parentSize;
};

AnchorKeeper* keeperOf(const QWidget* control) {
    for (QObject* child : control->children()) {
        // AnchorKeeper has no Q_OBJECT, so qobject_cast could not pick it out among the children.
        if (auto* keeper = dynamic_cast<AnchorKeeper*>(child))
            return keeper;
    }
    return nullptr;
}

} // namespace

int ControlAnchors(const QWidget* control) {
    const AnchorKeeper* keeper = control ? keeperOf(control) : nullptr;
    return keeper ? keeper->anchors : kDefaultAnchors;
}

void SetControlAnchors(QWidget* control, int anchors) {
    if (!control || ControlAnchors(control) == anchors)
        return;
    AnchorKeeper* keeper = keeperOf(control);
    if (!keeper)
        keeper = new AnchorKeeper(control);
    keeper->anchors = anchors;
}

} // namespace vcl
