#include "QtPrinters.h"
#include "data/TextCells.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using ado::detail::TextBytesHash;
using ado::detail::TextCellsWith;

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

template <typename Hash> class TextCellsTest : public ::testing::Test {};

using Hashes = ::testing::Types<TextBytesHash, OneHash>;
TYPED_TEST_SUITE(TextCellsTest, Hashes);

TYPED_TEST(TextCellsTest, HandsBackTheTextOfTheBytesGiven) {
    const std::vector<std::string> texts = lookalikes();
    TextCellsWith<TypeParam> cells;
    // Forwards, backwards and forwards again: each text meets its look-alikes in the slot.
    std::vector<size_t> order;
    for (size_t i = 0; i < texts.size(); ++i)
        order.push_back(i);
    for (size_t i = texts.size(); i-- > 0;)
        order.push_back(i);
    for (size_t i = 0; i < texts.size(); ++i)
        order.push_back(i);
    for (const size_t i : order) {
        const std::string& bytes = texts[i];
        EXPECT_EQ(cells.text(bytes), QString::fromStdString(bytes)) << "text " << i;
    }
}

TYPED_TEST(TextCellsTest, TellsPrefixesOfTheSameBytesApart) {
    const std::string bytes = "operator-on-duty";
    TextCellsWith<TypeParam> cells;
    for (int round = 0; round < 2; ++round) {
        for (size_t length = 0; length <= bytes.size(); ++length) {
            const std::string_view prefix(bytes.data(), length);
            EXPECT_EQ(cells.text(prefix), QString::fromStdString(std::string(prefix)));
        }
    }
}

// The reader drops a chunk's document once its rows are read, and its memory then holds other
// bytes: what the cells compare against must be their own copy, never the bytes given.
TYPED_TEST(TextCellsTest, KeepNoViewOfTheBytesGiven) {
    TextCellsWith<TypeParam> cells;
    for (const std::string& before : {std::string("华夏成长"), std::string("fund 1"),
                                      std::string(64, 'x'), std::string(3, 'a')}) {
        std::string buffer = before;
        EXPECT_EQ(cells.text(buffer), QString::fromStdString(before));
        std::string after = before;
        after.back() = after.back() == 'q' ? 'r' : 'q';
        buffer.replace(0, buffer.size(), after); // the same place, other bytes
        EXPECT_EQ(cells.text(buffer), QString::fromStdString(after));
        EXPECT_EQ(cells.text(before), QString::fromStdString(before));
    }
}

TEST(TextCellsSharingTest, SharesOneStringForEqualBytesWhereverTheyLie) {
    const std::string first = "张三";
    const std::string second = first; // the same bytes elsewhere
    ado::detail::TextCells cells;
    const QString a = cells.text(first);
    const QString b = cells.text(second);
    EXPECT_EQ(a, QStringLiteral("张三"));
    EXPECT_EQ(a.constData(), b.constData()) << "one string, not a decoding per cell";
}

} // namespace
