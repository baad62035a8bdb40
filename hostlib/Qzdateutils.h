#pragma once
// Date texts in the host's date format, yyyy-MM-dd, which is also the wire format of business
// methods.

#include "sys/TDateTime.h"

#include <QString>

namespace qz {

/// The date part of `value` as yyyy-MM-dd; empty for a value that is not a date (NaN, out of
/// range).
QString qzDateToStr(vcl::TDateTime value);

} // namespace qz
