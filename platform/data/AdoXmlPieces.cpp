#include "data/AdoXmlPieces.h"

#include "data/ParallelRanges.h"
#include "data/PlainUtf8.h"
#include "data/Recordset.h"
#include "data/XmlText.h"

#include <QtGlobal>
#include <algorithm>
#include <cstring>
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

// How a chunk is read: whether its bytes are checked on the way, whether plain rows are
// scanned, and how rows are told apart from other nodes and elements.
struct ChunkReading {
    unsigned parseOptions;
    bool checkBytes;
    bool scanRows;
    const RowScanner::RowNameTest& isRowName;
};

// The rows of a chunk, and whether its bytes need no closer look than the one they had while
// they were copied (true too when they were not to be looked at).
struct ChunkRows {
    std::vector<Column> block;
    bool plainBytes = true;
};

// Copies `chunk` into `buffer`, `zeros` zero bytes after it; answers false when `check` is on
// and its bytes need the closer look of checkUtf8.
bool copyChunk(std::vector<char>& buffer, std::string_view chunk, size_t zeros, bool check) {
    buffer.resize(chunk.size() + zeros); // zero-fills only where a chunk is longer than all before
    std::memset(buffer.data() + chunk.size(), 0, zeros);
    if (!check) {
        std::memcpy(buffer.data(), chunk.data(), chunk.size());
        return true;
    }
    return plainUtf8Copy(buffer.data(), chunk.data(), chunk.size()) == chunk.size();
}

// The chunk's rows scanned in `buffer`, a copy of the chunk; nothing when it is not plain rows.
std::optional<std::vector<Column>> scannedChunk(ChunkThread& thread, size_t chunkSize,
                                                const ChunkReading& how) {
    RowScanner scanner(thread.buffer.data(), chunkSize, how.isRowName);
    return thread.reader->read(scanner, thread.rowsRead,
                               ParsedTexts(thread.buffer.data(), thread.buffer.size()));
}

// The chunk's rows parsed by pugixml in `buffer`, a copy of the chunk that a zero byte follows:
// parsing in place, pugixml takes the buffer's last byte for its terminator, and a byte of text
// that ended a chunk (a stray one before the next row) would go unseen.
std::vector<Column> parsedChunk(ChunkThread& thread, const ChunkReading& how) {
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

ChunkRows readChunk(ChunkThread& thread, std::string_view chunk, const ChunkReading& how) {
    ChunkRows read;
    bool check = how.checkBytes; // the first copy is looked at, a second one of the same bytes not
    const auto copy = [&](size_t zeros) {
        if (!copyChunk(thread.buffer, chunk, zeros, check))
            read.plainBytes = false;
        check = false;
    };
    std::optional<std::vector<Column>> block;
    if (how.scanRows) {
        copy(RowScanner::padding);
        block = scannedChunk(thread, chunk.size(), how);
    }
    if (!block) {
        copy(1); // a fresh copy: the scan writes into the buffer
        block = parsedChunk(thread, how);
    }
    if (!block->empty())
        thread.rowsRead += int(block->front().nulls.size());
    read.block = std::move(*block);
    return read;
}

// Whether the bytes of the text around its rows (the skeleton's, which the parse has written
// into) need no closer look. The cuts fall between ASCII tags.
bool plainAroundRows(const PiecesOfText& pieces) {
    const auto* text = reinterpret_cast<const unsigned char*>(pieces.text->constData());
    const size_t size = size_t(pieces.text->size());
    return plainUtf8Length(text, pieces.rowsBegin) == pieces.rowsBegin &&
           plainUtf8Length(text + pieces.rowsEnd, size - pieces.rowsEnd) == size - pieces.rowsEnd;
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
    pieces.rowsBegin = begin;
    pieces.rowsEnd = closed;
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
    const ChunkReading how{parseOptions, !pieces.textChecked, rowScanOn(), isRowName};
    std::vector<std::vector<Column>> blocks(chunks.size());
    std::vector<char> plainChunks(chunks.size(), 0);
    forEachRange(int(chunks.size()), [&]() -> RangeWork {
        return [&, thread =
                       std::make_shared<ChunkThread>(ChunkThread{makeReader(), {}, 0})](int chunk) {
            ChunkRows read = readChunk(*thread, chunks[size_t(chunk)], how);
            blocks[size_t(chunk)] = std::move(read.block);
            plainChunks[size_t(chunk)] = read.plainBytes;
        };
    });
    if (!pieces.textChecked) {
        const bool plain = std::all_of(plainChunks.begin(), plainChunks.end(),
                                       [](char chunkPlain) { return chunkPlain != 0; });
        if (!plain || !plainAroundRows(pieces))
            checkUtf8(std::string_view(pieces.text->constData(), size_t(pieces.text->size())));
        pieces.textChecked = true;
    }
    // Every row is read: the text is no longer needed, and goes before the storage grows.
    pieces.rowChunks.clear();
    *pieces.text = QByteArray();

    storage.appendBlocks(blocks);
}

} // namespace ado::detail
