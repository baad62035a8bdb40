#include "QtPrinters.h"
#include "data/TextCodes.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using ado::detail::TextBytesHash;
using ado::detail::TextCodesWith;
using ado::detail::TextColumn;

// Every text in one slot and under one hash: only the comparison of the bytes tells them apart.
struct OneHash {
    quint64 operator()(std::string_view) const { return 0; }
};

// Texts that a sloppy comparison takes for each other: prefixes of each other (also views of
// the same bytes), one byte changed at the start, middle or end, around every length the
// comparison reads differently (below 4, below 8, whole words, past the longest text kept).
std::vector<std::string> lookalikes() {
    std::vector<std::string> texts;
    for (size_t length = 0; length <= 70; ++length) {
        const std::string plain(length, 'a');
        texts.push_back(plain);
        if (length == 0)
            continue;
        for (const size_t at : {size_t(0), length / 2, length - 1}) {
            std::string changed = plain;
            changed[at] = 'b';
            texts.push_back(changed);
        }
    }
    texts.push_back("华夏成长混合");
    texts.push_back("华夏成长混合1");
    for (int i = 0; i < 6000; ++i) // more than the table ever holds: it grows, then displaces
        texts.push_back("fund " + std::to_string(i));
    return texts;
}

// Codes of one block at a time, the text each names read back from the block.
template <typename Hash> class BlockOfCodes {
public:
    BlockOfCodes() { startBlock(); }
    void startBlock() {
        m_block = TextColumn();
        m_codes.startBlock(m_block);
    }
    QString text(std::string_view bytes) { return m_block.texts()[m_codes.code(bytes)]; }
    quint32 code(std::string_view bytes) { return m_codes.code(bytes); }
    const TextColumn& block() const { return m_block; }

private:
    TextColumn m_block;
    TextCodesWith<Hash> m_codes;
};

template <typename Hash> class TextCodesTest : public ::testing::Test {};

using Hashes = ::testing::Types<TextBytesHash, OneHash>;
TYPED_TEST_SUITE(TextCodesTest, Hashes);

TYPED_TEST(TextCodesTest, NameTheTextOfTheBytesGiven) {
    const std::vector<std::string> texts = lookalikes();
    BlockOfCodes<TypeParam> codes;
    // Forwards, backwards and forwards again: each text meets its look-alikes in the slot; a
    // new block begins with each pass.
    std::vector<size_t> order;
    for (size_t i = 0; i < texts.size(); ++i)
        order.push_back(i);
    for (size_t i = texts.size(); i-- > 0;)
        order.push_back(i);
    for (size_t i = 0; i < texts.size(); ++i)
        order.push_back(i);
    for (size_t n = 0; n < order.size(); ++n) {
        if (n % texts.size() == 0)
            codes.startBlock();
        const size_t i = order[n];
        const std::string& bytes = texts[i];
        EXPECT_EQ(codes.text(bytes), QString::fromStdString(bytes)) << "text " << i;
    }
}

TYPED_TEST(TextCodesTest, TellPrefixesOfTheSameBytesApart) {
    const std::string bytes = "operator-on-duty";
    BlockOfCodes<TypeParam> codes;
    for (int round = 0; round < 2; ++round) {
        for (size_t length = 0; length <= bytes.size(); ++length) {
            const std::string_view prefix(bytes.data(), length);
            EXPECT_EQ(codes.text(prefix), QString::fromStdString(std::string(prefix)));
        }
    }
}

// The reader drops a chunk's document once its rows are read, and its memory then holds other
// bytes: what the codes compare against must be their own copy, never the bytes given.
TYPED_TEST(TextCodesTest, KeepNoViewOfTheBytesGiven) {
    BlockOfCodes<TypeParam> codes;
    for (const std::string& before : {std::string("华夏成长"), std::string("fund 1"),
                                      std::string(64, 'x'), std::string(3, 'a')}) {
        std::string buffer = before;
        EXPECT_EQ(codes.text(buffer), QString::fromStdString(before));
        std::string after = before;
        after.back() = after.back() == 'q' ? 'r' : 'q';
        buffer.replace(0, buffer.size(), after); // the same place, other bytes
        EXPECT_EQ(codes.text(buffer), QString::fromStdString(after));
        EXPECT_EQ(codes.text(before), QString::fromStdString(before));
    }
}

// Each distinct text is made once: equal bytes wherever they lie get one code in a block, and
// the text is added once to each block it occurs in, as one shared string.
TEST(TextCodesSharingTest, AddEachTextOnceToEachBlockAsOneString) {
    const std::string first = "张三";
    const std::string second = first; // the same bytes elsewhere
    BlockOfCodes<TextBytesHash> codes;
    const quint32 code = codes.code(first);
    EXPECT_EQ(codes.code(second), code);
    EXPECT_EQ(codes.code(""), 0u) << "the empty text is every block's code 0";
    EXPECT_EQ(codes.block().texts().size(), 2u);
    const QString inFirstBlock = codes.block().texts()[code];
    EXPECT_EQ(inFirstBlock, QStringLiteral("张三"));

    codes.startBlock();
    EXPECT_EQ(codes.text(second), QStringLiteral("张三")) << "added again to the new block";
    EXPECT_EQ(codes.code(first), codes.code(second));
    ASSERT_EQ(codes.block().texts().size(), 2u);
    EXPECT_EQ(codes.block().texts()[1].constData(), inFirstBlock.constData())
        << "one string, not a decoding per block";
}

} // namespace
