#pragma once
// Column settings texts: a short text such as "width=80;title=登记日;align=center" that
// sets up a grid column in one call.
//
// Entries are separated by ";" when the text holds one, else by ",", and split as delimited
// text is (blanks and control characters outside double quotes end an entry too). Each entry
// is KEY=VALUE; keys and the keywords of values ignore the case of a–z, because the whole text
// is upper-cased first (so Latin letters of a title come out in capitals). Later entries win.
// Nothing is ever reported: an entry without "=", with an empty value, with an unknown key or
// with a value of the wrong form changes nothing.
//
//   WIDTH=n             the width in pixels (a decimal integer)
//   TITLE=text          the title caption
//   ALIGNMENT=, ALIGN=  left, right or centre when the value contains LEFT, RIGHT or CENTER
//                       (tried in that order)
//   WORDWRAP=b          word wrap
//   CHECKBOX=, CHECKBOXS=b   values shown as check boxes
//   AUTOWIDTH=b         fit the width to the grid
//   INDEX=n             move the column to position n, when 0 <= n < the number of columns
//
// A Boolean b is TRUE or FALSE, or a number: 0 is false, any other number true.

#include <QString>

namespace vcl {
class TColumnEh;
}

namespace listframe {

/// Applies `spec` to `column`; a null column or an empty text does nothing.
void ApplyColumnSpec(vcl::TColumnEh* column, const QString& spec);

} // namespace listframe
