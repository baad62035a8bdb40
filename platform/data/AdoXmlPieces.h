#pragma once
// A long list read in pieces, on several threads: its text is cut into a skeleton (the document
// with its data section's content cut out) and chunks that start where a row starts; each
// chunk's rows are read into a block of columns by one thread, straight from its bytes when it
// holds plain rows alone (RowScanner.h), or else from its parsed document, dropped as soon as
// its rows are read; then the blocks are moved into the storage. The cut is checked, not
// trusted: a chunk that does not parse or holds anything but rows refuses the pieces, and the
// caller then reads the text whole. Private to the XML reader.

#include "data/ParsedTexts.h"
#include "data/RecordStorage.h"
#include "data/Recordset.h"
#include "data/RowScanner.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string_view>
#include <vector>

namespace ado::detail {

struct PiecesOfText {
    QByteArray* text = nullptr; // the whole text; released once every chunk is read
    // Whether the whole text is known to pass checkUtf8. When it is not, readChunks checks each
    // chunk while it copies it, and the skeleton, and sets it once the text is known to pass.
    bool textChecked = false;
    QByteArray skeleton;
    ptrdiff_t dataNameAt = 0;                // where the data element's name begins, in both texts
    size_t rowsBegin = 0, rowsEnd = 0;       // where the chunks begin and end in the whole text
    std::vector<std::string_view> rowChunks; // into *text
};

/// The pieces of `utf8` when it has the shape every writer of the format gives a long list
/// (<rs:data> without attributes, once, rows written as <z:row .../>) and is long enough to be
/// worth reading in pieces; nothing otherwise. Whether the cuts fell between rows is not known
/// here: a chunk that does not parse as rows alone, or a skeleton that does not read, shows
/// that one did not.
/// Chunks are cut about `bytesPerChunk` apart, and texts shorter than twice that are left whole.
std::optional<PiecesOfText> cutAtRows(QByteArray& utf8, size_t bytesPerChunk);

/// Reads the rows of chunks into blocks of columns: a block of its own for each chunk, or one for
/// chunks read one after the other by the same thread. A block's first `rows` rows are read; its
/// columns may be longer, Null past them, with room for rows to come. Made once per thread, so
/// that it can keep the texts it made for the next chunk.
class BlockReader {
public:
    virtual ~BlockReader() = default;
    /// Appends `nodes`, numbered from `firstRow` on, whose names and values lie in `parsed`, to
    /// the `rows` rows of `block` (empty: a new one); throws Error for one that does not read.
    virtual void read(const std::vector<pugi::xml_node>& nodes, int firstRow,
                      const ParsedTexts& parsed, std::vector<Column>& block, size_t& rows) = 0;
    /// Appends the rows `scanner` finds in `parsed`, numbered from `firstRow` on, to the `rows`
    /// rows of `block` (empty: a new one), which `bytesAfter` bytes of rows are to follow;
    /// throws Error for one that does not read. False, with the block's rows as they were, when
    /// the scanner meets text that is not a plain row: the chunk is then to be parsed and read
    /// again.
    virtual bool read(RowScanner& scanner, int firstRow, const ParsedTexts& parsed,
                      size_t bytesAfter, std::vector<Column>& block, size_t& rows) = 0;
};

/// Parses and reads every chunk of `pieces`, then releases the whole text and appends the blocks
/// to `storage`. Throws Error (with the whole text kept, and nothing appended) for
/// a chunk that does not parse, holds anything but rows or has a row that does not read, and
/// for a text that checkUtf8 refuses; row numbers are then counted per thread, and a fault of
/// the bytes may go unseen behind another, so such a refusal is never to be shown.
/// A node is a row when it is an element whose name passes `isRowName`. A chunk that holds
/// plain rows alone is scanned (RowScanner) instead; QZ_XML_ROW_SCAN=0 in the environment
/// turns that off.
void readChunks(PiecesOfText& pieces, unsigned parseOptions,
                const RowScanner::RowNameTest& isRowName,
                const std::function<std::unique_ptr<BlockReader>()>& makeReader,
                RecordStorage& storage);

/// The answer of XmlBytesToRecordset, with a text of any length read in pieces of about
/// `bytesPerChunk` bytes: tests read small documents in small pieces with it.
RecordsetPtr xmlBytesToRecordsetInPieces(QByteArray utf8, size_t bytesPerChunk, QString* error);

} // namespace ado::detail
