#pragma once
// checkedUtf8: the text of an XML document, checked for characters no XML document holds (as
// they stand or as character references) and converted to the UTF-8 that the parser reads. A
// long text is checked and converted in ranges on several threads: the conversion is a large
// share of loading a record list.

#include <QByteArray>
#include <QString>

namespace ado::detail {

/// The UTF-8 bytes of `xml`. Throws Error for the first character (in text order) that XML
/// does not allow, and for U+FFFD, which decoding puts where bytes were not UTF-8: a damaged
/// text never becomes plausible data. (A character reference such as &#xFFFD; is a deliberate
/// character, and passes.) Throws Error, too, for a character reference outside comments,
/// CDATA sections and processing instructions that is not well-formed or names a character
/// XML does not allow (&#0;, &#x1;, &#xD800;, &#x110000;): the parser would decode it.
QByteArray checkedUtf8(const QString& xml);

} // namespace ado::detail
