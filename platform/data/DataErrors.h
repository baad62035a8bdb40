#pragma once
// The exceptions of the data-aware layer (data sets, fields, field definitions). what() is a
// clear, user-facing reason; callers that show errors show it as it stands.

#include <stdexcept>

namespace vcl {

/// A refused data-set operation: an unknown field, a closed or empty data set, a filter or sort
/// text the record set does not accept, a value read as a kind its field cannot give.
class EDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A field value whose text does not read as the number or date that was asked for
/// ("'abc' is not a valid integer value").
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace vcl
