#pragma once
// A QVariant's type and integer value read without a call into QtCore: QVariant::typeId()
// goes through the out-of-line QVariant::metaType() in Qt 6.4, and the look-up paths that ask
// it for every key read the same id from the variant's own type record instead.

#include <QVariant>
#include <optional>

namespace ado::detail {

/// The variant's type id, for the types Qt registers itself (lists, strings, numbers); 0 for
/// an invalid variant and for a custom type whose id is not yet assigned, which none of
/// those callers looks for.
inline int builtinTypeIdOf(const QVariant& value) {
    const QtPrivate::QMetaTypeInterface* type = value.data_ptr().typeInterface();
    return type ? type->typeId.loadRelaxed() : 0;
}

/// The value of an int or long long variant; nothing for any other type, whatever it would
/// convert to.
inline std::optional<qint64> heldInteger(const QVariant& value) {
    switch (builtinTypeIdOf(value)) {
    case QMetaType::Int:
        return *static_cast<const int*>(value.constData());
    case QMetaType::LongLong:
        return *static_cast<const qlonglong*>(value.constData());
    default:
        return std::nullopt;
    }
}

} // namespace ado::detail
