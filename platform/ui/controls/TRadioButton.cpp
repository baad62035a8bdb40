#include "TRadioButton.h"

#include "ui/ExceptionBarrier.h"
#include "ui/controls/TabOrder.h"

#include <QButtonGroup>
#include <algorithm>

namespace vcl {

TRadioButton::TRadioButton(QWidget* parent) : TWinControl<QRadioButton>(parent) {
    InitColor(clBtnFace, QPalette::Window);
    connect(this, &QRadioButton::toggled, this, GuardedSlot(this, [this](bool checked) {
                if (!checked)
                    return;
                takeTheGroupsTabStop();
                OnClick(this);
            }));
}

void TRadioButton::takeTheGroupsTabStop() {
    // Qt moves the stop to the button that gets the focus; without this, Tab would first
    // reach whichever button comes first, checked or not.
    QWidget* parent = parentWidget();
    if (!parent || !autoExclusive() || group())
        return;
    QList<TRadioButton*> buttons;
    for (TRadioButton* button : parent->findChildren<TRadioButton*>(Qt::FindDirectChildrenOnly))
        if (button->autoExclusive() && !button->group())
            buttons.append(button);
    // A group taken out of the tab sequence (a read-only presentation) stays out.
    if (std::none_of(buttons.begin(), buttons.end(), ControlTabStop))
        return;
    for (TRadioButton* button : buttons)
        SetControlTabStop(button, button == this);
}

} // namespace vcl
