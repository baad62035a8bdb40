#pragma once
// Keyboard and mouse events as handlers of the toolkit receive them: the key as a number (Qt's
// key code, which for letters and digits is their upper-case ASCII code, as virtual-key codes
// are), the modifier keys and mouse buttons held as a set, and positions in the control's own
// coordinates.

#include "TEvent.h"

#include <QFlags>
#include <Qt>

namespace vcl {

enum TShiftStateItem : unsigned {
    ssShift = 0x1,
    ssAlt = 0x2,
    ssCtrl = 0x4,
    ssLeft = 0x8,
    ssRight = 0x10,
    ssMiddle = 0x20,
    ssDouble = 0x40,
};
Q_DECLARE_FLAGS(TShiftState, TShiftStateItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

enum TMouseButton { mbLeft, mbRight, mbMiddle };

/// The modifier keys and mouse buttons of a Qt event as a shift state.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {});
/// The toolkit's name for a Qt mouse button; mbLeft for any other.
TMouseButton MouseButtonOf(Qt::MouseButton button);

/// OnKeyDown(Sender, Key, Shift): a handler may set Key to 0 to keep the key from the control.
using TKeyEvent = TEvent<void(QObject*, int&, TShiftState)>;
/// OnMouseDown(Sender, Button, Shift, X, Y).
using TMouseEvent = TEvent<void(QObject*, TMouseButton, TShiftState, int, int)>;

} // namespace vcl
