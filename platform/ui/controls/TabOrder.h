#pragma once
// Tab order per parent, as the toolkit keeps it, on top of Qt's one focus chain per window.
//
// Every parent holds an ordered list of its windowed controls: its direct child widgets that
// are neither windows nor graphic controls (labels, bevels, images, which take no focus).
// A control's TabOrder is its index in that list; a control that joins a parent comes last.
// Writing TabOrder moves the control to that place (a place beyond the end puts it last) and
// the others close up behind it. Tab then walks the window depth-first: a parent's controls
// in their order, each container's own controls right after the container, whatever order
// the widgets were created in. The walk is written into Qt's chain with QWidget::setTabOrder
// whenever an order is written, and again, on the next turn of the event loop, when a
// control joins or leaves a parent that such a walk passed. A control that hands its focus to
// a widget inside it stands right in front of that widget in the chain, so that Tab, also when
// it wraps from the last control to the first, reaches it in its turn.
//
// TabStop is the Tab bit of the focus policy: a control without it is skipped by Tab but can
// still be clicked into; one that takes no focus at all (a panel) gains Tab and click focus
// with it. A control that hands its focus to an inner widget (a focus proxy: a spin box's
// edit, a date picker's field and check box) reads the setting from that widget and writes
// it to all its inner widgets that take focus, leaving controls with a TabStop of their own.

class QObject;
class QWidget;

namespace vcl {

/// Whether `object` is a windowed control: a widget that is no window and no graphic control.
bool IsWindowedControl(const QObject* object);
/// The index of `control` among its parent's windowed controls; -1 without a parent or for a
/// control that is not windowed.
int ControlTabOrder(const QWidget* control);
/// Moves `control` to `order` among its parent's windowed controls (a negative order is
/// taken as 0) and rewrites the window's focus chain. Does nothing without a parent.
void SetControlTabOrder(QWidget* control, int order);
bool ControlTabStop(const QWidget* control);
void SetControlTabStop(QWidget* control, bool tabStop);
/// Writes the depth-first walk of `widget`'s window into Qt's focus chain now.
void UpdateTabOrder(QWidget* widget);

} // namespace vcl
