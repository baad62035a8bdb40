#pragma once
// checkedUtf8: the text of an XML document, checked for characters no XML document holds (as
// they stand or as character references) and converted to the UTF-8 that the parser reads;
// checkUtf8: the same check of a document that arrives as UTF-8 bytes. A long text is checked
// (and converted) in ranges on several threads: this is a large share of loading a record list.

#include <QByteArray>
#include <QString>
#include <string_view>

namespace ado::detail {

/// The UTF-8 bytes of `xml`. Throws Error for the first character (in text order) that XML
/// does not allow, and for U+FFFD, which decoding puts where bytes were not UTF-8: a damaged
/// text never becomes plausible data. (A character reference such as &#xFFFD; is a deliberate
/// character, and passes.) Throws Error, too, for a character reference outside comments,
/// CDATA sections and processing instructions that is not well-formed or names a character
/// XML does not allow (&#0;, &#x1;, &#xD800;, &#x110000;): the parser would decode it.
QByteArray checkedUtf8(const QString& xml);

/// Throws Error for the first byte (in text order) that does not begin well-formed UTF-8 (an
/// overlong form, a surrogate, a value past U+10FFFF, a sequence cut short), and for the first
/// character XML does not allow, U+FFFD or a character reference checkedUtf8 refuses: bytes
/// that a text would refuse are refused too.
void checkUtf8(std::string_view utf8);

} // namespace ado::detail
