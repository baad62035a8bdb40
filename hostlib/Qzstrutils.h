#pragma once
// Variant comparison as the host's string utilities offer it.

#include <QVariant>

namespace qz {

/// How two variants relate, as VarCompareValue answers it.
enum TVariantRelationship : int { vrEqual = 0, vrLessThan = 1, vrGreaterThan = 2, vrNotEqual = 3 };

/// Compares two variants: Null equals only Null (vrNotEqual against anything else); numbers
/// by value; a text against a number or a date is read as a date ("yyyy-MM-dd", with an
/// optional time) or a number first, and compared as text when it reads as neither; dates by
/// date and time; texts exactly (case-sensitive).
TVariantRelationship VarCompareValue(const QVariant& a, const QVariant& b);

} // namespace qz
