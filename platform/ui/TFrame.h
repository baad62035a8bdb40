#pragma once
// TFrame: a container of controls that is placed inside another control and owned apart from
// it (the owner may be the control it sits in, or the form). Brought to the front, its action
// lists go to the front of its form's lists, so that its shortcuts win over those of the other
// frames on the form. Backed by QFrame without a frame.

#include <QFrame>

namespace vcl {

class TFrame : public QFrame {
    Q_OBJECT
public:
    /// A frame owned by `owner` (may be null) with no Qt parent yet; give it one with setParent.
    explicit TFrame(QObject* owner = nullptr);

    /// Raises the frame above its siblings (`topMost`) or lowers it below them. Raised, the
    /// action lists it owns move to the front of its form's ActionLists(): the form's lists are
    /// walked from the second to the last, and each one this frame owns moves to position 0.
    /// Overrides call the base first.
    virtual void SetZOrder(bool topMost);
};

} // namespace vcl
