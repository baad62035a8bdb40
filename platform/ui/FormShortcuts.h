#pragma once
// Shortcut resolution by the form: an action's shortcut is not a Qt shortcut. Qt's window-wide
// shortcuts make two frames with the same keys (Del, Ins, F5, Enter) on one window ambiguous,
// and Qt then fires neither. Instead, the widget that resolves keys for an action list (the form
// the list's owner sits on, or the owner's window when it is on no form) walks its action lists
// in order and runs the first action with that key: moving a list to the front
// (TForm::MoveActionList, TFrame::SetZOrder) makes its keys win.
//
// The resolution follows Qt's key delivery: the focused widget and its parents first get the
// key's ShortcutOverride; a widget that takes the key itself (a text edit wants Del) keeps it.
// Otherwise, on the way up, the popup menu of each widget on the way (SetPopupMenu) and each
// resolving widget's lists are asked, so a control's context-menu keys work while it has the
// focus and win over the form's lists. A matching action that is enabled after its update claims
// the key and runs, under the exception barrier, when the key press arrives, which no widget then
// sees; a matching action that stays disabled claims the key and runs nothing, and the key press
// goes to the focused widget as an ordinary key. Actions that are hidden, and lists whose owner is
// hidden, do not take part. Backed by an event filter on the application.

#include <QKeyCombination>
#include <QKeySequence>
#include <QList>

class QWidget;

namespace vcl {

class TAction;
class TActionList;

/// The widget that resolves the keys of `list`'s actions: the TForm its owner widget is on, else
/// the owner's window; null when the owner is not a widget.
QWidget* ShortcutRoot(const TActionList* list);
/// The lists whose keys `root` resolves, first one first: a TForm's ActionLists(); for any
/// other widget the lists it is the root of, in the order they were made.
QList<TActionList*> ShortcutLists(QWidget* root);
/// The action `key` names on `root`: the first visible action with that shortcut in a list
/// whose owner is visible, walking the lists in order; null when there is none.
TAction* FindShortcutAction(QWidget* root, QKeyCombination key);

/// A key as shortcuts compare it: keypad Enter is Enter, the keypad modifier does not count.
QKeyCombination NormalizedKey(QKeyCombination key);
/// The single key of a one-key sequence, normalised; an empty combination for an empty or
/// multi-key sequence.
QKeyCombination ShortcutKey(const QKeySequence& sequence);

/// Installs the application's key resolver; safe to call more than once. Each action list
/// does so when it is made. Needs a QApplication; does nothing without one.
void InstallShortcutResolver();

} // namespace vcl
