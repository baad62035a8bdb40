#pragma once
// RowScanner: the rows of a chunk of a long list read straight from its bytes, without a
// document tree, as long as the chunk holds nothing but plain rows: self-closing elements whose
// attributes are quoted, blanks between them, values without '<' and with no references but
// XML's five entities and character references to characters XML allows. That is every chunk
// a writer of the format makes, and for those it spares building a tree of nodes only to walk
// it once. Names and values are left in the chunk's buffer as pugixml, with the reader's parse
// options, leaves them: zero-terminated, references decoded, and each tab, line feed, carriage
// return and CR LF pair of a value's own text one blank. At anything else (comments, CDATA,
// processing instructions, text, other or nested elements, an element that is not
// self-closing, a stray byte, the end inside a tag) the scan stops and says so: the chunk is
// then for pugixml to parse, from a fresh copy, since the scan has written into the buffer.
// Private to the XML reader.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ado::detail {

/// One attribute of a scanned row, as it lies in the chunk's buffer; both zero-terminated.
struct ScannedAttribute {
    const char* name;
    std::string_view value;
};

class RowScanner {
public:
    /// Whether an element named `name` (with its prefix) is a row; asked once per name met.
    /// May throw, for the caller to catch.
    using RowNameTest = std::function<bool(std::string_view name)>;

    enum class Step {
        Row,      ///< a row was scanned; its attributes are in the vector given
        End,      ///< only blanks were left: every row of the chunk is scanned
        NotPlain, ///< the text goes on with something other than a plain row
    };

    /// The zero bytes that must follow the text: the scan reads up to that far past its end.
    static constexpr size_t padding = 32;

    /// A scanner of text[0, size), which `padding` zero bytes must follow.
    RowScanner(char* text, size_t size, RowNameTest isRowName);

    /// Scans the next row into `attributes` (replacing what they held).
    Step next(std::vector<ScannedAttribute>& attributes);

    /// The bytes scanned so far, and those not scanned yet.
    size_t bytesScanned() const { return size_t(m_at - m_begin); }
    size_t bytesLeft() const { return size_t(m_end - m_at); }

private:
    bool isRowName(std::string_view name);

    char* m_begin;
    char* m_at; // where the next row is looked for
    char* m_end;
    RowNameTest m_isRowName;
    std::string m_rowName; // the last name found to be a row's
};

} // namespace ado::detail
