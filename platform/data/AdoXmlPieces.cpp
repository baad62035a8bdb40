#include "data/AdoXmlPieces.h"

#include "data/ParallelRanges.h"
#include "data/Recordset.h"

#include <memory>
#include <utility>

namespace ado::detail {

namespace {

constexpr size_t bytesPerChunk = size_t(1) << 20;

// What one taking-part thread keeps from one chunk to the next: its reader, and the buffer its
// chunks are copied into and parsed in place (the whole text stays as it is, for the caller to
// read whole when the pieces do not read).
struct ChunkThread {
    BlockReader reader;
    std::vector<char> buffer;
    int rowsRead = 0;
};

std::vector<Column> readChunk(ChunkThread& thread, std::string_view chunk, unsigned parseOptions,
                              const RowTest& isRow) {
    thread.buffer.assign(chunk.begin(), chunk.end());
    pugi::xml_document fragment;
    if (!fragment.load_buffer_inplace(thread.buffer.data(), thread.buffer.size(),
                                      parseOptions | pugi::parse_fragment, pugi::encoding_utf8))
        throw Error(QStringLiteral("A chunk of rows does not parse."));
    std::vector<pugi::xml_node> rows;
    for (pugi::xml_node child = fragment.first_child(); child; child = child.next_sibling()) {
        if (!isRow(child))
            throw Error(QStringLiteral("A chunk holds more than rows."));
        rows.push_back(child);
    }
    std::vector<Column> block = thread.reader(rows, thread.rowsRead);
    thread.rowsRead += int(rows.size());
    return block;
}

} // namespace

std::optional<PiecesOfText> cutAtRows(QByteArray& utf8) {
    if (size_t(utf8.size()) < 2 * bytesPerChunk)
        return std::nullopt;
    const std::string_view text(utf8.constData(), size_t(utf8.size()));
    constexpr std::string_view open = "<rs:data>";
    constexpr std::string_view close = "</rs:data>";
    constexpr std::string_view rowStart = "<z:row";
    const size_t opened = text.find(open);
    const size_t closed = text.rfind(close);
    if (opened == std::string_view::npos || closed == std::string_view::npos ||
        closed < opened + open.size())
        return std::nullopt;
    const size_t begin = opened + open.size();

    PiecesOfText pieces;
    pieces.text = &utf8;
    pieces.skeleton = utf8.left(qsizetype(begin)) + utf8.mid(qsizetype(closed));
    pieces.dataNameAt = ptrdiff_t(opened + 1);
    size_t chunkStart = begin;
    while (chunkStart < closed) {
        size_t chunkEnd = closed;
        if (closed - chunkStart > bytesPerChunk) {
            const size_t next = text.find(rowStart, chunkStart + bytesPerChunk);
            if (next < closed)
                chunkEnd = next;
        }
        pieces.rowChunks.push_back(text.substr(chunkStart, chunkEnd - chunkStart));
        chunkStart = chunkEnd;
    }
    return pieces;
}

void readChunks(PiecesOfText& pieces, unsigned parseOptions, const RowTest& isRow,
                const std::function<BlockReader()>& makeReader, RecordStorage& storage) {
    const std::vector<std::string_view>& chunks = pieces.rowChunks;
    std::vector<std::vector<Column>> blocks(chunks.size());
    forEachRange(int(chunks.size()), [&]() -> RangeWork {
        return [&, thread =
                       std::make_shared<ChunkThread>(ChunkThread{makeReader(), {}, 0})](int chunk) {
            blocks[size_t(chunk)] = readChunk(*thread, chunks[size_t(chunk)], parseOptions, isRow);
        };
    });
    // Every row is read: the text is no longer needed, and goes before the storage grows.
    pieces.rowChunks.clear();
    *pieces.text = QByteArray();

    storage.appendBlocks(blocks);
}

} // namespace ado::detail
