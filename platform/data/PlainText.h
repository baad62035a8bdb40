#pragma once
// The quick first pass of the document check (XmlText.h): how far a text is, beyond doubt,
// made of characters an XML document may hold with no character reference, checked 32 bytes
// (or 64 characters) at a time with no branch on the text itself; the rest is for that check,
// which finds the fault (if there is one) and names it. Bytes must also be well-formed UTF-8.
// A long list's chunks are checked so while they are copied for reading: for a list of 10^5
// rows (22 MB) the copy and the check take some 3 ms together on one core, where the check
// sequence by sequence took 5.5 ms and the copy 1.4 ms more. Needs AVX2: on a processor
// without it, and when QZ_XML_QUICK_CHECK is 0 in the environment, every function here answers
// 0, and the whole text is for the closer check. Private to the XML reader.

#include <cstddef>

namespace ado::detail {

/// A length n such that bytes[0, n) hold only whole, well-formed UTF-8 sequences of characters
/// XML allows, none of them U+FFFD, U+FFFE, U+FFFF or '&' (which may begin a character
/// reference that needs a closer look), and bytes[n] begins a sequence. `size` when all of them
/// do; otherwise at most 36 bytes short of the first byte in doubt.
size_t plainUtf8Length(const unsigned char* bytes, size_t size);

/// Copies bytes[0, size) to `to` and answers what plainUtf8Length answers of them: the check
/// takes the bytes as the copy loads them, instead of loading them again from memory.
size_t plainUtf8Copy(char* to, const char* bytes, size_t size);

/// A length n such that text[0, n) holds only characters below U+D800 that XML allows and no
/// '&', and is a whole number of blocks of 64 characters; their UTF-8 length in `utf8Bytes`.
size_t plainUtf16Length(const char16_t* text, size_t count, size_t& utf8Bytes);

} // namespace ado::detail
