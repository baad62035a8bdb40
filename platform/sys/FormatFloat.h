#pragma once
// FormatFloat: numbers as text through a display-format mask, in the toolkit's mask language.
//
// A mask has up to three sections separated by ';': positive, negative, zero. In a section,
// '0' is a digit always shown, '#' a digit shown only when significant, '.' the decimal point,
// ',' anywhere before the point turns on thousands grouping, "..." and '...' are literal text,
// and other characters are copied as they stand. The negative section, when present, is used
// for negative values without a minus sign of its own (the mask writes any sign it wants);
// without one, the positive section is used with a leading '-'. The zero section is used for
// values that round to zero. An empty mask gives the shortest general form of the number.
// Rounding is half away from zero on the decimal value as printed to 15 significant digits.

#include <QString>

namespace vcl {

QString FormatFloat(const QString& mask, double value);

} // namespace vcl
