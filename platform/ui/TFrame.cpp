#include "TFrame.h"

#include "TActionList.h"
#include "TComponent.h"
#include "TForm.h"

namespace vcl {

TFrame::TFrame(QObject* owner) : QFrame(nullptr) {
    setFrameShape(QFrame::NoFrame);
    SetOwner(this, owner);
}

void TFrame::SetZOrder(bool topMost) {
    if (!topMost) {
        lower();
        return;
    }
    raise();
    TForm* form = GetParentForm(this);
    if (!form)
        return;
    const QList<TActionList*> lists = form->ActionLists();
    // Moving a list to the front leaves the ones behind it where they were, so one walk in
    // order visits each list once.
    for (int i = 1; i < lists.size(); ++i)
        if (Owner(form->ActionLists().at(i)) == this)
            form->MoveActionList(i, 0);
}

} // namespace vcl
