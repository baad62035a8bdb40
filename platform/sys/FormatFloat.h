#pragma once
// FormatFloat: numbers as text through a display-format mask, in the toolkit's mask language.
// Our own formatter: Qt's number formatting knows no such masks.
//
// A mask has up to three sections separated by ';' (outside quotes): positive, negative, zero.
// In a section:
//   '0'          a digit place always shown (leading or trailing zeros fill it);
//   '#'          a digit place shown only when the digit is significant;
//   '.'          the decimal point (the first one; later ones are ignored); it is written only
//                when at least one decimal follows;
//   ','          anywhere in the section turns on thousands grouping of the integer part; it is
//                never written itself;
//   "..." '...'  literal text, written without the quotes;
//   anything else is written as it stands ('%' too: it does not scale the value; there is no
//   exponent form, 'E' is a literal like any other letter).
// The integer part never loses digits: those beyond the mask's places are written at the first
// place. The decimal point is '.', the group separator ',', whatever the locale.
//
// The value is rounded half away from zero to the section's decimal places, on its decimal form
// at 15 significant digits, so that 2.675 gives "2.68" although the double holds 2.67499….
// A negative value uses the negative section as it stands (the section writes any sign it
// wants); without a negative section (or with an empty one) it is '-' and the positive section.
// A value that rounds to zero at the chosen section's places uses the zero section when there
// is one (and it is not empty), otherwise the positive section, and never carries a minus sign.
// An empty mask, or an empty positive section, gives the shortest general form of the value
// (as "%.15g": "0.3", "1234.5", "1e+20"). NaN and infinities give "NAN", "INF" and "-INF".

#include <QString>
#include <QStringList>

namespace vcl {

QString FormatFloat(const QString& mask, double value);
/// The same for a number given by its decimal digits ("-12.50", "9999999999.999999999"), as an
/// exact decimal holds them: every digit counts, none is lost to a double's 15 significant
/// digits before the mask rounds. An empty mask gives the digits without trailing zeros. A
/// text that is no plain decimal number (an optional '-', digits, an optional '.' and
/// fraction) gives an empty text.
QString FormatDecimal(const QString& mask, const QString& digits);

/// The sections of `mask`: split at the ';' that stand outside quotes, quotes kept in them.
QStringList FormatFloatSections(const QString& mask);

} // namespace vcl
