#pragma once
// StoredValues: dates and amounts as the database hands them back to the list, read straight
// from the engine's bytes into the values the record set carries. A text that is not what the
// schema stores means a damaged store: both throw DatabaseError (Failure) naming the text.

#include "backend/Connection.h"

#include <QDate>
#include <string_view>

namespace qzserver {

/// A date stored as "yyyy-MM-dd".
QDate storedDate(std::string_view text);

/// A decimal amount ("-12.34", "0.000012345") as the double nearest to it, which is how the
/// record set carries amounts: the value std::from_chars reads, also for texts it reads that
/// the schema never stores.
double storedAmount(std::string_view text);

} // namespace qzserver
