#pragma once
// Published properties by name: read and write whatever an object publishes, whatever its
// class, as run-time type information allows. Names match ignoring case; an exact match wins
// over one that differs only in case. Backed by Q_PROPERTY and QMetaObject.

#include <QObject>
#include <QString>
#include <QVariant>

namespace vcl {

/// Whether `object` publishes a property `name`; false for a null object.
bool IsPublishedProp(const QObject* object, const QString& name);
/// The value of the published property; an invalid QVariant when there is no such property.
QVariant GetPropValue(const QObject* object, const QString& name);
/// Writes the published property, converting `value` to its type. Answers false, changing
/// nothing, when there is no such property, it is read-only or the value does not convert.
bool SetPropValue(QObject* object, const QString& name, const QVariant& value);
/// The object held by a published property of an object type (such as a frame's action
/// "acExcel"); null when there is no such property, it holds no object or it is not of an
/// object type.
QObject* GetObjectProp(const QObject* object, const QString& name);

} // namespace vcl
