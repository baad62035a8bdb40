#pragma once
// TFrame: a container of controls that is placed inside another control and owned apart from
// it (the owner may be the control it sits in, or the form). Backed by QFrame without a frame.

#include <QFrame>

namespace vcl {

class TFrame : public QFrame {
    Q_OBJECT
public:
    /// A frame owned by `owner` (may be null) with no Qt parent yet; give it one with setParent.
    explicit TFrame(QObject* owner = nullptr);
};

} // namespace vcl
