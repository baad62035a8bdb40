#include "data/AdoXmlPieces.h"

#include "data/ParallelRanges.h"
#include "data/Recordset.h"

#include <QtGlobal>
#include <memory>
#include <optional>
#include <utility>

namespace ado::detail {

namespace {

// What one taking-part thread keeps from one chunk to the next: its reader, and the buffer its
// chunks are copied into and scanned or parsed in place (the whole text stays as it is, for the
// caller to read whole when the pieces do not read).
struct ChunkThread {
    std::unique_ptr<BlockReader> reader;
    std::vector<char> buffer;
    int rowsRead = 0;
};

// How a chunk is read: whether plain rows are scanned, and how rows are told apart from other
// nodes and elements.
struct ChunkReading {
    unsigned parseOptions;
    bool scanRows;
    const RowScanner::RowNameTest& isRowName;
};

// The chunk's rows scanned in `buffer`, a copy of the chunk; nothing when it is not plain rows.
std::optional<std::vector<Column>> scannedChunk(ChunkThread& thread, std::string_view chunk,
                                                const ChunkReading& how) {
    thread.buffer.reserve(chunk.size() + RowScanner::padding);
    thread.buffer.assign(chunk.begin(), chunk.end());
    thread.buffer.resize(chunk.size() + RowScanner::padding, 0);
    RowScanner scanner(thread.buffer.data(), chunk.size(), how.isRowName);
    return thread.reader->read(scanner, thread.rowsRead,
                               ParsedTexts(thread.buffer.data(), thread.buffer.size()));
}

// The chunk's rows parsed by pugixml in `buffer`, a copy of the chunk. A zero byte follows the
// copy: parsing in place, pugixml takes the buffer's last byte for its terminator, and a byte of
// text that ended a chunk (a stray one before the next row) would go unseen.
std::vector<Column> parsedChunk(ChunkThread& thread, std::string_view chunk,
                                const ChunkReading& how) {
    thread.buffer.assign(chunk.begin(), chunk.end());
    thread.buffer.push_back(0);
    pugi::xml_document fragment;
    if (!fragment.load_buffer_inplace(thread.buffer.data(), thread.buffer.size(),
                                      how.parseOptions | pugi::parse_fragment, pugi::encoding_utf8))
        throw Error(QStringLiteral("A chunk of rows does not parse."));
    std::vector<pugi::xml_node> rows;
    for (pugi::xml_node child = fragment.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || !how.isRowName(child.name()))
            throw Error(QStringLiteral("A chunk holds more than rows."));
        rows.push_back(child);
    }
    return thread.reader->read(rows, thread.rowsRead,
                               ParsedTexts(thread.buffer.data(), thread.buffer.size()));
}

std::vector<Column> readChunk(ChunkThread& thread, std::string_view chunk,
                              const ChunkReading& how) {
    std::optional<std::vector<Column>> block;
    if (how.scanRows)
        block = scannedChunk(thread, chunk, how);
    if (!block)
        block = parsedChunk(thread, chunk, how);
    if (!block->empty())
        thread.rowsRead += int(block->front().nulls.size());
    return std::move(*block);
}

// Whether plain rows are scanned: unless QZ_XML_ROW_SCAN is 0.
bool rowScanOn() {
    bool set = false;
    const int value = qEnvironmentVariableIntValue("QZ_XML_ROW_SCAN", &set);
    return !set || value != 0;
}

} // namespace

std::optional<PiecesOfText> cutAtRows(QByteArray& utf8, size_t bytesPerChunk) {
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

void readChunks(PiecesOfText& pieces, unsigned parseOptions,
                const RowScanner::RowNameTest& isRowName,
                const std::function<std::unique_ptr<BlockReader>()>& makeReader,
                RecordStorage& storage) {
    const std::vector<std::string_view>& chunks = pieces.rowChunks;
    const ChunkReading how{parseOptions, rowScanOn(), isRowName};
    std::vector<std::vector<Column>> blocks(chunks.size());
    forEachRange(int(chunks.size()), [&]() -> RangeWork {
        return [&, thread =
                       std::make_shared<ChunkThread>(ChunkThread{makeReader(), {}, 0})](int chunk) {
            blocks[size_t(chunk)] = readChunk(*thread, chunks[size_t(chunk)], how);
        };
    });
    // Every row is read: the text is no longer needed, and goes before the storage grows.
    pieces.rowChunks.clear();
    *pieces.text = QByteArray();

    storage.appendBlocks(blocks);
}

} // namespace ado::detail
