#pragma once
// plainUtf8Length: how far a run of bytes is, beyond doubt, well-formed UTF-8 of characters an
// XML document may hold, checked 32 bytes at a time with no branch on the bytes themselves. It
// is the quick first pass of the document check (XmlText.h); the bytes from where it stops are
// for that check, which finds the fault (if there is one) and names it. A long list's chunks
// are checked so while they are copied for reading: for a list of 10^5 rows (22 MB) the copy
// and the check take some 3 ms together on one core, where the check sequence by sequence took
// 5.5 ms and the copy 1.4 ms more. Private to the XML reader.

#include <cstddef>

namespace ado::detail {

/// A length n such that bytes[0, n) hold only whole, well-formed UTF-8 sequences of characters
/// XML allows, none of them U+FFFD, U+FFFE, U+FFFF or '&' (which may begin a character
/// reference that needs a closer look), and bytes[n] begins a sequence. `size` when all of them
/// do; otherwise at most 36 bytes short of the first byte in doubt. 0 on a processor without
/// AVX2, and when QZ_XML_QUICK_UTF8 is 0 in the environment: every byte is then for the closer
/// check.
size_t plainUtf8Length(const unsigned char* bytes, size_t size);

/// Copies bytes[0, size) to `to` and answers what plainUtf8Length answers of them: the check
/// takes the bytes as the copy loads them, instead of loading them again from memory.
size_t plainUtf8Copy(char* to, const char* bytes, size_t size);

} // namespace ado::detail
