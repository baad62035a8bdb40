/*
 * Looks up a Qt property by name through the object's run-time meta-object, then tests, reads or
 * writes it. The public functions share one lookup, so they agree on which property a name means,
 * and a null object or empty name counts as no property.
 */
#include "Properties.h"

#include <QMetaProperty>
#include <optional>

namespace vcl {
namespace {

std::optional<QMetaProperty> findProperty(const QObject* object, const QString& name) {
    if (!object || name.isEmpty())
        return std::nullopt;
    const QMetaObject* meta = object->metaObject();
    const QByteArray exact = name.toUtf8();
    const int index = meta->indexOfProperty(exact.constData());
    if (index >= 0)
        return meta->property(index);
    // Base class properties have the lower indexes, so of several names differing only in case,
    // the one declared nearest QObject wins.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (QString::fromLatin1(property.name()).compare(name, Qt::CaseInsensitive) == 0)
            return property;
    }
    return std::nullopt;
}

} // namespace

bool IsPublishedProp(const QObject* object, const QString& name) {
    return findProperty(object, name).has_value();
}

QVariant GetPropValue(const QObject* object, const QString& name) {
    const auto property = findProperty(object, name);
    return property ? property->read(object) : QVariant();
}

bool SetPropValue(QObject* object, const QString& name, const QVariant& value) {
    const auto property = findProperty(object, name);
    if (!property || !property->isWritable())
        return false;
    QVariant converted = value;
    // convert() changes the variant in place, hence the copy; a failed conversion returns before
    // anything is written.
    if (!converted.convert(property->metaType()))
        return false;
    return property->write(object, converted);
}

QObject* GetObjectProp(const QObject* object, const QString& name) {
    const auto property = findProperty(object, name);
    if (!property || !(property->metaType().flags() & QMetaType::PointerToQObject))
        return nullptr;
    return qvariant_cast<QObject*>(property->read(object));
}

} // namespace vcl
