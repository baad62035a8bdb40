#pragma once
// Anchors: the edges of its parent a control keeps its distance to. A control anchored left
// and top (the default) stays where it is when the parent is resized; anchored right it
// moves with the parent's right edge, anchored left and right it stretches with it; the same
// for top and bottom. What the program moves or resizes meanwhile stays where the program
// put it: the parent's change in size is added to the control's place at each resize. A
// hidden parent's resize reaches its controls when it is shown. Backed by an event filter on
// the parent.

class QWidget;

namespace vcl {

enum TAnchorKind { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

/// The anchors of `control`: an OR of TAnchorKind; akLeft | akTop for one never anchored.
int ControlAnchors(const QWidget* control);
void SetControlAnchors(QWidget* control, int anchors);

} // namespace vcl
