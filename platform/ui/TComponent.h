#pragma once
// Components: ownership and names, apart from the Qt parent.
//
// An owner decides when its components die; the Qt parent decides where a widget is shown. The
// two may differ: a form is owned by the application object and has no parent; a frame may be
// owned by one control and placed in another. Owned components are destroyed, last first, when
// the owner is destroyed (those destroyed earlier simply leave the owner). A component's name
// is its objectName and is unique among the components of one owner, ignoring case; any number
// of components may have the empty name. Backed by QObject, its objectName and its destroyed
// signal.

#include <QList>
#include <QObject>
#include <QString>
#include <stdexcept>

namespace vcl {

/// Raised when an owner would get two components of one name.
class EComponentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// --- ownership ---

/// Makes `owner` the owner of `component` (null: no owner), appending it to the owner's
/// components. Raises EComponentError, changing nothing, when the new owner already has another
/// component of the same non-empty name. Does not touch the Qt parent.
void SetOwner(QObject* component, QObject* owner);
/// The owner of `component`; null when it has none.
QObject* Owner(const QObject* component);
/// The components of `owner` in the order they joined it; empty for none.
QList<QObject*> Components(const QObject* owner);
/// Destroys the components of `owner` now, last first, as its destruction would.
void DestroyComponents(QObject* owner);

// --- names ---

/// The component's name (its objectName).
QString ComponentName(const QObject* component);
/// Renames `component`. Raises EComponentError, changing nothing, when its owner has another
/// component whose name equals `name` ignoring case. The empty name never clashes.
void SetComponentName(QObject* component, const QString& name);
/// The component of `owner` named `name`, ignoring case; null when there is none or the name
/// is empty.
QObject* FindComponent(const QObject* owner, const QString& name);

} // namespace vcl
