/*
 * Records who owns whom in two hash tables, outside Qt's parent tree, and destroys components with
 * their owner. SetOwner and SetComponentName check for a name clash before they change anything.
 * Cleanup is driven by the destroyed signals that attach connects; these come from the QObject
 * destructor, so by then the owner's derived parts are already gone. DestroyComponents does the
 * same work while the owner is still whole.
 */
#include "TComponent.h"

#include <QHash>
#include <QPointer>

namespace vcl {
namespace {

// Keeps both directions of ownership. Entries are keyed by address, so each object's entries
// leave the tables from its destroyed signal, before the address can be reused.
class Registry : public QObject {
public:
    // Kept in joining order; an entry whose object has been destroyed reads as null, so readers
    // test each one.
    QHash<const QObject*, QList<QPointer<QObject>>> componentsOf;
    QHash<const QObject*, QObject*> ownerOf;

    void attach(QObject* component, QObject* owner) {
        ownerOf.insert(component, owner);
        componentsOf[owner].append(component);
        // Detaching leaves these connections in place, so without UniqueConnection a component
        // that changes owner, or an owner with several components, would be connected more than
        // once.
        connect(component, &QObject::destroyed, this, &Registry::componentDestroyed,
                Qt::UniqueConnection);
        connect(owner, &QObject::destroyed, this, &Registry::ownerDestroyed, Qt::UniqueConnection);
    }

    void detach(const QObject* component) {
        const auto owner = ownerOf.find(component);
        if (owner == ownerOf.end())
            return;
        const auto list = componentsOf.find(owner.value());
        if (list != componentsOf.end())
            list->removeIf([component](const QPointer<QObject>& c) { return c == component; });
        ownerOf.erase(owner);
    }

    void destroyComponentsOf(const QObject* owner) {
        // Taken out first: a component's destructor may destroy siblings, which then find
        // themselves already released.
        QList<QPointer<QObject>> components = componentsOf.take(owner);
        // Owner links go first, so the detach that each deletion triggers finds no owner and
        // returns at once.
        for (const QPointer<QObject>& component : std::as_const(components))
            if (component)
                ownerOf.remove(component.data());
        // With A, B and C this deletes C, B, A; if C's destructor deletes A, A's pointer reads
        // null and deleting it does nothing.
        while (!components.isEmpty()) {
            const QPointer<QObject> last = components.takeLast();
            delete last.data();
        }
    }

private:
    void componentDestroyed(QObject* component) { detach(component); }
    void ownerDestroyed(QObject* owner) { destroyComponentsOf(owner); }
};

Registry& registry() {
    // Never destroyed: components may outlive static destruction order, and every entry leaves
    // through destroyed signals anyway.
    static Registry* instance = new Registry;
    return *instance;
}

// `except` lets a component keep its own name or change only its case, such as edit1 to Edit1.
QObject* componentNamed(const QObject* owner, const QString& name, const QObject* except) {
    if (!owner || name.isEmpty())
        return nullptr;
    const auto list = registry().componentsOf.constFind(owner);
    if (list == registry().componentsOf.cend())
        return nullptr;
    for (const QPointer<QObject>& component : *list)
        if (component && component != except &&
            component->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return component.data();
    return nullptr;
}

[[noreturn]] void raiseDuplicate(const QString& name) {
    throw EComponentError(
        QStringLiteral("A component named %1 already exists").arg(name).toStdString());
}

} // namespace

void SetOwner(QObject* component, QObject* owner) {
    if (!component || owner == component || Owner(component) == owner)
        return;
    // Checked before detach, so a throw leaves the old ownership intact; a null owner matches
    // nothing, and the component merely loses its owner.
    if (componentNamed(owner, component->objectName(), component))
        raiseDuplicate(component->objectName());
    registry().detach(component);
    if (owner)
        registry().attach(component, owner);
}

QObject* Owner(const QObject* component) {
    return registry().ownerOf.value(component, nullptr);
}

QList<QObject*> Components(const QObject* owner) {
    QList<QObject*> result;
    for (const QPointer<QObject>& component : registry().componentsOf.value(owner))
        if (component)
            result.append(component.data());
    return result;
}

void DestroyComponents(QObject* owner) {
    registry().destroyComponentsOf(owner);
}

QString ComponentName(const QObject* component) {
    return component ? component->objectName() : QString();
}

void SetComponentName(QObject* component, const QString& name) {
    if (!component || component->objectName() == name)
        return;
    if (componentNamed(Owner(component), name, component))
        raiseDuplicate(name);
    component->setObjectName(name);
}

QObject* FindComponent(const QObject* owner, const QString& name) {
    return componentNamed(owner, name, nullptr);
}

} // namespace vcl
