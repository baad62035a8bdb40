#include "TAlign.h"

#include <QEvent>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace vcl {
namespace {

struct Alignment {
    TAlign align = alNone;
    /// When the alignment was set; children of one side stack in this order.
    quint64 order = 0;
};

// The one event filter behind every aligned child and every parent of one. Keyed by address;
// entries leave from the objects' destroyed signals.
class Aligner : public QObject {
public:
    QHash<const QObject*, Alignment> alignments;
    QSet<const QObject*> parents;
    quint64 nextOrder = 0;

    void watch(QWidget* widget) {
        widget->installEventFilter(this);
        connect(widget, &QObject::destroyed, this, &Aligner::forget, Qt::UniqueConnection);
    }

    void watchParent(QWidget* parent) {
        watch(parent);
        parents.insert(parent);
    }

    bool isAligned(const QWidget* widget) const { return alignments.contains(widget); }

    void layout(QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void forget(QObject* object) {
        alignments.remove(object);
        parents.remove(object);
    }

    /// Parents being laid out now: the resize events of their children come from us.
    QSet<const QWidget*> m_busy;
};

Aligner& aligner() {
    static auto* instance = new Aligner;
    return *instance;
}

// A child takes room unless it was hidden explicitly: one added to a visible parent and not yet
// shown still counts, as a new control is visible in the toolkit.
bool takesRoom(const QWidget* child) {
    return !child->isHidden() || !child->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

void place(QWidget* child, const QRect& target) {
    if (child->geometry() != target)
        child->setGeometry(target);
}

void Aligner::layout(QWidget* parent) {
    if (!parent || m_busy.contains(parent))
        return;
    QList<QWidget*> children;
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow() && isAligned(child) && takesRoom(child))
            children.append(child);
    }
    if (children.isEmpty())
        return;
    std::stable_sort(children.begin(), children.end(), [this](QWidget* a, QWidget* b) {
        return alignments.value(a).order < alignments.value(b).order;
    });

    m_busy.insert(parent);
    const QRect area = parent->contentsRect();
    // The rectangle left over, edges exclusive on the right and bottom.
    int left = area.left();
    int top = area.top();
    int right = left + area.width();
    int bottom = top + area.height();
    const auto width = [&] {
        return std::max(0, right - left);
    };
    const auto height = [&] {
        return std::max(0, bottom - top);
    };
    for (const TAlign side : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (QWidget* child : std::as_const(children)) {
            if (alignments.value(child).align != side)
                continue;
            switch (side) {
            case alTop:
                place(child, QRect(left, top, width(), child->height()));
                top += child->height();
                break;
            case alBottom:
                place(child, QRect(left, bottom - child->height(), width(), child->height()));
                bottom -= child->height();
                break;
            case alLeft:
                place(child, QRect(left, top, child->width(), height()));
                left += child->width();
                break;
            case alRight:
                place(child, QRect(right - child->width(), top, child->width(), height()));
                right -= child->width();
                break;
            case alClient:
                place(child, QRect(left, top, width(), height()));
                break;
            case alNone:
                break;
            }
        }
    }
    m_busy.remove(parent);
}

bool Aligner::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    QWidget* parent = widget->parentWidget();
    const bool aligned = isAligned(widget);
    switch (event->type()) {
    case QEvent::Resize:
        // A widget may be an aligned child and a parent of aligned children at once.
        if (aligned && parent && !m_busy.contains(parent))
            layout(parent);
        if (parents.contains(widget))
            layout(widget);
        break;
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        if (aligned)
            layout(parent);
        break;
    case QEvent::ParentChange:
        if (aligned && parent) {
            watchParent(parent);
            layout(parent);
        }
        break;
    case QEvent::ChildRemoved:
        if (parents.contains(widget))
            layout(widget);
        break;
    default:
        break;
    }
    return false;
}

} // namespace

void SetAlign(QWidget* control, TAlign align) {
    if (!control)
        return;
    Aligner& a = aligner();
    QWidget* parent = control->parentWidget();
    if (align == alNone) {
        if (a.alignments.remove(control) && parent)
            a.layout(parent);
        return;
    }
    const auto current = a.alignments.constFind(control);
    if (current == a.alignments.cend() || current->align != align)
        a.alignments.insert(control, Alignment{align, a.nextOrder++});
    a.watch(control);
    if (parent) {
        a.watchParent(parent);
        a.layout(parent);
    }
}

TAlign Align(const QWidget* control) {
    return aligner().alignments.value(control).align;
}

void Realign(QWidget* parent) {
    if (!parent)
        return;
    Aligner& a = aligner();
    a.layout(parent);
    // Pre-order: each parent is laid out before the children whose size it just set.
    for (QWidget* descendant : parent->findChildren<QWidget*>())
        if (a.parents.contains(descendant))
            a.layout(descendant);
}

} // namespace vcl
