#include "TabOrder.h"

#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vcl {

namespace {

constexpr char kGraphicControl[] = "vcl.GraphicControl";

/// The order written for one parent, kept as a child object so that it dies with the parent.
/// It also watches the parent, so that a control joining or leaving it gets its place in the
/// focus chain. Every parent the walk passes gets one.
class TabList : public QObject {
public:
    explicit TabList(QWidget* parent) : QObject(parent) {
        setObjectName(QStringLiteral("vclTabList"));
        parent->installEventFilter(this);
    }

    QList<QPointer<QWidget>> order;

    bool eventFilter(QObject* watched, QEvent* event) override;
};

TabList* tabListOf(const QWidget* parent) {
    for (QObject* child : parent->children()) {
        if (auto* list = dynamic_cast<TabList*>(child))
            return list;
    }
    return nullptr;
}

TabList* ensureTabList(QWidget* parent) {
    TabList* list = tabListOf(parent);
    return list ? list : new TabList(parent);
}

/// The windowed controls of `parent` in tab order: those whose place was written, in that
/// order, then the others in the order they joined.
QList<QWidget*> tabControls(const QWidget* parent) {
    QList<QWidget*> controls;
    if (const TabList* list = tabListOf(parent)) {
        for (const QPointer<QWidget>& control : list->order) {
            if (control && control->parentWidget() == parent && IsWindowedControl(control))
                controls.append(control);
        }
    }
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && IsWindowedControl(widget) && !controls.contains(widget))
            controls.append(widget);
    }
    return controls;
}

/// A widget Tab can land on: it takes some focus and does not hand it to another widget.
bool isFocusTarget(const QWidget* widget) {
    return widget->focusPolicy() != Qt::NoFocus && !widget->focusProxy();
}

/// Whether the walk goes into `widget`: a container, a control of the toolkit's (even a panel
/// that takes the focus holds controls) or a widget that hands its focus inside. A Qt widget
/// that takes the focus itself keeps the order of what it holds (a calendar's buttons) to
/// itself.
bool walkedInto(const QWidget* widget) {
    return !isFocusTarget(widget) || widget->metaObject()->indexOfProperty("TabOrder") >= 0;
}

/// A control that hands its focus to a widget inside it (a date picker to its field).
bool isCompound(const QWidget* widget) {
    return widget->focusProxy() && widget->isAncestorOf(widget->focusProxy());
}

/// What the walk of a window finds: the widgets Tab lands on in order, and the compound
/// controls on the way.
struct FocusWalk {
    QList<QWidget*> targets;
    QList<QWidget*> compounds;
};

/// Walks `parent` depth-first and watches each container on the way, so that a control
/// joining it later gets its place.
void collectFocusTargets(QWidget* parent, FocusWalk& walk) {
    ensureTabList(parent);
    for (QWidget* control : tabControls(parent)) {
        if (isFocusTarget(control))
            walk.targets.append(control);
        if (isCompound(control))
            walk.compounds.append(control);
        if (walkedInto(control))
            collectFocusTargets(control, walk);
    }
}

/// Brings each compound control back in front of its inner widgets in the chain. Writing the
/// order moves the inner widgets, but setTabOrder does not move the control itself, which
/// takes no focus of its own; left behind, it is still a stop for Tab forwards, which gives
/// its field the focus out of turn (when Tab wraps from the last control, the first ones were
/// skipped). Qt puts a compound control right in front of its inner widgets when its focus
/// proxy is set, so the proxy is set again.
void placeCompoundsBeforeTheirInnerWidgets(const QList<QWidget*>& compounds) {
    for (QWidget* compound : compounds) {
        QWidget* proxy = compound->focusProxy();
        compound->setFocusProxy(nullptr);
        compound->setFocusProxy(proxy);
    }
}

constexpr char kChainPending[] = "vclTabChainPending";

/// Rewrites the window's chain on the next turn of the event loop, once however many controls
/// joined meanwhile; a control that has just joined is not fully made yet.
void scheduleChainUpdate(QWidget* window) {
    if (window->property(kChainPending).toBool())
        return;
    window->setProperty(kChainPending, true);
    QTimer::singleShot(0, window, [window] {
        window->setProperty(kChainPending, QVariant());
        UpdateTabOrder(window);
    });
}

bool TabList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved) {
        auto* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            scheduleChainUpdate(static_cast<QWidget*>(watched)->window());
    }
    return false;
}

/// The focus policy with the Tab bit set or cleared; a widget that keeps no click focus
/// without Tab takes no focus at all.
Qt::FocusPolicy withTabStop(Qt::FocusPolicy policy, bool tabStop) {
    if (tabStop)
        return (policy & Qt::TabFocus) ? policy : Qt::StrongFocus;
    return (policy & Qt::ClickFocus) ? Qt::ClickFocus : Qt::NoFocus;
}

/// The inner widget that takes the focus for `control`, or `control` itself.
const QWidget* focusTaker(const QWidget* control) {
    const QWidget* taker = control;
    while (taker->focusProxy() && control->isAncestorOf(taker->focusProxy()))
        taker = taker->focusProxy();
    return taker;
}

/// The inner widgets of a control that hands its focus to one of them: those that take focus
/// and are no controls with a TabStop of their own.
QList<QWidget*> innerFocusWidgets(QWidget* control) {
    QList<QWidget*> inner;
    if (focusTaker(control) == control)
        return inner;
    for (QWidget* child : control->findChildren<QWidget*>()) {
        if (!child->isWindow() && child->focusPolicy() != Qt::NoFocus &&
            child->metaObject()->indexOfProperty("TabStop") < 0)
            inner.append(child);
    }
    return inner;
}

} // namespace

bool IsWindowedControl(const QObject* object) {
    if (!object || !object->isWidgetType())
        return false;
    const auto* widget = static_cast<const QWidget*>(object);
    return !widget->isWindow() && widget->metaObject()->indexOfClassInfo(kGraphicControl) < 0;
}

int ControlTabOrder(const QWidget* control) {
    const QWidget* parent = control ? control->parentWidget() : nullptr;
    if (!parent || !IsWindowedControl(control))
        return -1;
    return static_cast<int>(tabControls(parent).indexOf(const_cast<QWidget*>(control)));
}

void SetControlTabOrder(QWidget* control, int order) {
    QWidget* parent = control ? control->parentWidget() : nullptr;
    if (!parent || !IsWindowedControl(control))
        return;
    QList<QWidget*> controls = tabControls(parent);
    const qsizetype from = controls.indexOf(control);
    const qsizetype to = std::clamp<qsizetype>(order, 0, controls.size() - 1);
    if (from == to)
        return;
    controls.move(from, to);
    TabList* list = ensureTabList(parent);
    list->order.clear();
    for (QWidget* widget : controls)
        list->order.append(widget);
    UpdateTabOrder(parent);
}

bool ControlTabStop(const QWidget* control) {
    return control && (focusTaker(control)->focusPolicy() & Qt::TabFocus);
}

void SetControlTabStop(QWidget* control, bool tabStop) {
    if (!control || ControlTabStop(control) == tabStop)
        return;
    const QList<QWidget*> inner = innerFocusWidgets(control);
    if (inner.isEmpty())
        control->setFocusPolicy(withTabStop(control->focusPolicy(), tabStop));
    for (QWidget* widget : inner)
        widget->setFocusPolicy(withTabStop(widget->focusPolicy(), tabStop));
}

void UpdateTabOrder(QWidget* widget) {
    if (!widget)
        return;
    FocusWalk walk;
    collectFocusTargets(widget->window(), walk);
    for (qsizetype i = 1; i < walk.targets.size(); ++i)
        QWidget::setTabOrder(walk.targets.at(i - 1), walk.targets.at(i));
    placeCompoundsBeforeTheirInnerWidgets(walk.compounds);
}

} // namespace vcl
