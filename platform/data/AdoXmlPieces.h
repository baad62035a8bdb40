#pragma once
// A long list read in pieces, on several threads: its text is cut into a skeleton (the document
// with its data section's content cut out) and chunks that start where a row starts; each
// chunk is parsed and its rows read into a block of columns by one thread, its document
// dropped as soon as its rows are read, and the blocks are moved into the storage. The cut is
// checked, not trusted: a chunk that does not parse or holds anything but rows refuses the
// pieces, and the caller then reads the text whole. Private to the XML reader.

#include "data/RecordStorage.h"

#include <QByteArray>
#include <cstddef>
#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <string_view>
#include <vector>

namespace ado::detail {

struct PiecesOfText {
    QByteArray* text = nullptr; // the whole text; released once every chunk is read
    QByteArray skeleton;
    ptrdiff_t dataNameAt = 0;                // where the data element's name begins, in both texts
    std::vector<std::string_view> rowChunks; // into *text
};

/// The pieces of `utf8` when it has the shape every writer of the format gives a long list
/// (<rs:data> without attributes, once, rows written as <z:row .../>) and is long enough to be
/// worth reading in pieces; nothing otherwise. Whether the cuts fell between rows is not known
/// here: a chunk that does not parse as rows alone, or a skeleton that does not read, shows
/// that one did not.
std::optional<PiecesOfText> cutAtRows(QByteArray& utf8);

/// Reads the rows of one chunk, numbered from `firstRow` on, into a block of columns of their
/// own; throws Error for one that does not read. Made once per thread, so that it can keep the
/// texts it made for the next chunk.
using BlockReader =
    std::function<std::vector<Column>(const std::vector<pugi::xml_node>& rows, int firstRow)>;

/// Whether a node of a chunk is a row.
using RowTest = std::function<bool(pugi::xml_node)>;

/// Parses and reads every chunk of `pieces`, then releases the whole text and appends the blocks
/// to `storage`. Throws Error (with the whole text kept, and nothing appended) for
/// a chunk that does not parse, holds anything but rows or has a row that does not read; row
/// numbers are then counted per thread, so such a refusal is never to be shown.
void readChunks(PiecesOfText& pieces, unsigned parseOptions, const RowTest& isRow,
                const std::function<BlockReader()>& makeReader, RecordStorage& storage);

} // namespace ado::detail
