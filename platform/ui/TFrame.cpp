#include "TFrame.h"

#include "TComponent.h"

namespace vcl {

TFrame::TFrame(QObject* owner) : QFrame(nullptr) {
    setFrameShape(QFrame::NoFrame);
    SetOwner(this, owner);
}

} // namespace vcl
