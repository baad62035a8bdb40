#pragma once
// AdoXmlFormat: what the ADO XML reader and writer share: the namespaces and the mapping
// between the format's type names and DataTypeEnum.

#include "data/Recordset.h"

#include <QString>
#include <optional>
#include <string_view>

namespace ado::detail::xml {

inline constexpr std::string_view schemaNamespace = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
inline constexpr std::string_view datatypeNamespace = "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882";
inline constexpr std::string_view rowsetNamespace = "urn:schemas-microsoft-com:rowset";
inline constexpr std::string_view rowNamespace = "#RowsetSchema"; // '#' + the schema's id

/// The DataTypeEnum of a column declared with dt:type `type` and rs:dbtype `dbType` (empty
/// when absent), rs:fixedlength and rs:long. Nothing for a type name the format does not have,
/// and for an rs:dbtype that is none of currency, numeric, decimal, str, wstr, timestamp,
/// variantdate.
std::optional<DataTypeEnum> typeFromNames(std::string_view type, std::string_view dbType,
                                          bool fixedLength, bool isLong);

/// How a DataTypeEnum is written: dt:type and rs:dbtype (null when none is written). Fixed and
/// long text and binary types are told apart by rs:fixedlength and rs:long, which the writer
/// takes from the field's attribute bits.
struct TypeNames {
    const char* type;
    const char* dbType;
};
TypeNames namesOfType(DataTypeEnum type);

/// Whether `name` can be written as it is as an attribute name of a row.
bool isPlainAttributeName(const QString& name);

} // namespace ado::detail::xml
