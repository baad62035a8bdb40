#include "data/AdoXmlPieces.h"

#include "data/ParallelRanges.h"
#include "data/PlainText.h"
#include "data/Recordset.h"
#include "data/XmlText.h"

#include <QtGlobal>
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace ado::detail {

namespace {

// What one taking-part thread keeps from one chunk to the next: its reader, the buffer its
// chunks are copied into and scanned or parsed in place (the whole text stays as it is, for the
// caller to read whole when the pieces do not read), and the block it reads rows into. Chunks
// that come to it one after the other go into the same block (on one core: every chunk into
// one), which spares copying each chunk's block into the storage; any other chunk begins a new
// block.
struct ChunkThread {
    std::unique_ptr<BlockReader> reader;
    std::vector<char> buffer;
    int rowsRead = 0;
    std::vector<Column> block;
    size_t rows = 0;     // read into the block; its columns may be longer (BlockReader)
    int blockStart = -1; // the first chunk of the block
    int nextChunk = -1;  // the chunk that would go on with the block

    // Readies the block for `chunk`: the one it goes on with, or a new one, the finished one
    // then going to `blocks` at the place of its first chunk.
    void blockFor(int chunk, std::vector<std::vector<Column>>& blocks) {
        if (chunk != nextChunk) {
            finishBlock(blocks);
            blockStart = chunk;
        }
        nextChunk = chunk + 1;
    }
    void finishBlock(std::vector<std::vector<Column>>& blocks) {
        if (blockStart >= 0) {
            for (Column& column : block)
                column.resize(rows);
            blocks[size_t(blockStart)] = std::move(block);
        }
        block.clear();
        rows = 0;
        blockStart = -1;
    }
};

// How a chunk is read: whether its bytes are checked on the way, whether plain rows are
// scanned, and how rows are told apart from other nodes and elements.
struct ChunkReading {
    unsigned parseOptions;
    bool checkBytes;
    bool scanRows;
    const RowScanner::RowNameTest& isRowName;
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

// Appends the chunk's rows, scanned in the thread's buffer (a copy of the chunk), to its block;
// false, with the block as it was, when the chunk is not plain rows.
bool scannedChunk(ChunkThread& thread, size_t chunkSize, size_t bytesAfter,
                  const ChunkReading& how) {
    RowScanner scanner(thread.buffer.data(), chunkSize, how.isRowName);
    return thread.reader->read(scanner, thread.rowsRead,
                               ParsedTexts(thread.buffer.data(), thread.buffer.size()), bytesAfter,
                               thread.block, thread.rows);
}

// Appends the chunk's rows, parsed by pugixml in the thread's buffer, to its block. The buffer
// holds a copy of the chunk that a zero byte follows: parsing in place, pugixml takes the
// buffer's last byte for its terminator, and a byte of text that ended a chunk (a stray one
// before the next row) would go unseen.
void parsedChunk(ChunkThread& thread, const ChunkReading& how) {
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
    thread.reader->read(rows, thread.rowsRead,
                        ParsedTexts(thread.buffer.data(), thread.buffer.size()), thread.block,
                        thread.rows);
}

// Appends the rows of `chunk` to the thread's block, which `bytesAfter` bytes of rows are to
// follow; answers whether its bytes need no closer look than the one they had while they were
// copied (true too when they were not to be looked at).
bool readChunk(ChunkThread& thread, std::string_view chunk, size_t bytesAfter,
               const ChunkReading& how) {
    bool plainBytes = true;
    bool check = how.checkBytes; // the first copy is looked at, a second one of the same bytes not
    const auto copy = [&](size_t zeros) {
        if (!copyChunk(thread.buffer, chunk, zeros, check))
            plainBytes = false;
        check = false;
    };
    const size_t rowsBefore = thread.rows;
    bool scanned = false;
    if (how.scanRows) {
        copy(RowScanner::padding);
        scanned = scannedChunk(thread, chunk.size(), bytesAfter, how);
    }
    if (!scanned) {
        copy(1); // a fresh copy: the scan writes into the buffer
        parsedChunk(thread, how);
    }
    thread.rowsRead += int(thread.rows - rowsBefore);
    return plainBytes;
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
    // One thread reads every chunk in turn into one block, which is then made to hold the rows
    // of all that follow; with more, a block is made for its chunk alone.
    const bool oneThread = rangeThreadsAtMost() == 1;
    const char* const rowsEnd = pieces.text->constData() + pieces.rowsEnd;
    std::vector<std::vector<Column>> blocks(chunks.size()); // by each block's first chunk
    std::vector<char> plainChunks(chunks.size(), 0);
    std::mutex threadsMutex;
    std::vector<std::shared_ptr<ChunkThread>> threads;
    forEachRange(int(chunks.size()), [&]() -> RangeWork {
        auto thread = std::make_shared<ChunkThread>();
        thread->reader = makeReader();
        {
            const std::lock_guard<std::mutex> lock(threadsMutex);
            threads.push_back(thread);
        }
        return [&, thread](int chunk) {
            const std::string_view bytes = chunks[size_t(chunk)];
            const size_t bytesAfter =
                oneThread ? size_t(rowsEnd - (bytes.data() + bytes.size())) : 0;
            thread->blockFor(chunk, blocks);
            plainChunks[size_t(chunk)] = readChunk(*thread, bytes, bytesAfter, how);
        };
    });
    for (const std::shared_ptr<ChunkThread>& thread : threads)
        thread->finishBlock(blocks);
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
