#pragma once
// The comparisons of find: how one condition row (a column, a comparison code and an entered
// value) judges a record's text.
//
// Comparison codes, as the filter condition dialog offers them:
//   0 等于  1 不等于  2 开头是  3 结尾是  4 包含  5 不包含  6 大于  7 小于
//   99 (the blank first item) and every other code: no condition, always passes.
// Texts compare exactly (case-sensitive). Occurrence is a plain substring search in which an
// empty value occurs nowhere, so with an empty value 开头是 and 包含 fail, 不包含 and 结尾是 pass.
// 大于 and 小于 read both sides as numbers in the locale's conventions and fail when either is
// not a number. Dates compare as their texts with every "-" removed.

#include <QString>

namespace vcl {
class TColumnEh;
}

namespace listframe {

/// Whether the record text `text` passes comparison `code` (a text; one that is not an integer
/// counts as 99) against the entered value `value`; `isDate` removes "-" from both first.
/// Blanks around either text are ignored.
bool MatchCondition(const QString& value, const QString& text, bool isDate, const QString& code);

/// The codes of the coded column `column` whose shown names pass comparison `code` against
/// `value`, in PickList order, each followed by ";" ("0;1;"); empty when none passes.
QString MatchingPickCodes(const vcl::TColumnEh& column, const QString& code, const QString& value);

/// Whether `code` is one of the entries of a MatchingPickCodes answer.
bool IsAmongPickCodes(const QString& pickCodes, const QString& code);

/// The kind of value find asks for on `column`: "number" for a numeric field, "date" for a
/// date or time field, "string" otherwise and for every coded column (its names are compared
/// as texts) except date ones.
QString ConditionFieldType(const vcl::TColumnEh& column);

} // namespace listframe
