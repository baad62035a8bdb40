#pragma once
// Where the keyboard goes once a window that came up over the others (a modal dialog, a wait
// notice) is gone. Hiding the window that had the keyboard leaves no window active, and the
// window system need not hand the activation on; whoever put the window up gives the keyboard
// back to the window it came up over, with the focus on the widget that had it.
//
// The holder is read when the window comes up. Usually that is the active window; but a
// dialog that follows another before events ran in between (a refusal after a question, an
// error after a notice) finds the first one still recorded as active, hidden or already
// destroyed, while the activation it handed back is still on its way. Such a dialog gives the
// keyboard back where the first one did. Backed by QApplication's active window and a watch
// on the window's activation.

#include <QPointer>
#include <QWidget>

namespace vcl {

/// A window that had the keyboard and the widget in it that had the focus.
struct KeyboardHolder {
    QPointer<QWidget> window;
    QPointer<QWidget> focus;
};

/// Whom the keyboard goes back to once `transient`, about to come up, is gone: the active
/// window (unless it is `transient` itself) with its focused widget. When no window is active
/// or the active one is hidden, it is the holder of the last hand-back whose activation has not
/// arrived yet; failing that, `transient`'s parent window, then the application's main form,
/// each only when shown and with its last focused widget. The window is null when none fits.
KeyboardHolder KeyboardHolderFor(const QWidget* transient);

/// Activates the holder's window and gives its widget the focus again, when that window is still
/// shown and is not `transient`. Until the activation arrives, a window coming up takes this
/// holder as the one to give the keyboard back to (KeyboardHolderFor).
void GiveKeyboardBack(const KeyboardHolder& holder, const QWidget* transient);

} // namespace vcl
