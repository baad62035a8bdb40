#include "data/ParsedTexts.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using ado::detail::KnownName;
using ado::detail::ParsedTexts;

// A buffer of exactly the bytes a parse left, its last text ending with the buffer's last byte
// (an address sanitizer sees any word read past it), `before` bytes of other texts before it.
class Buffer {
public:
    Buffer(size_t before, const std::string& text)
        : m_size(before + text.size() + 1), m_bytes(new char[m_size]) {
        std::memset(m_bytes.get(), 'x', before);
        std::memcpy(m_bytes.get() + before, text.c_str(), text.size() + 1);
        m_text = m_bytes.get() + before;
    }
    ParsedTexts texts() const { return ParsedTexts(m_bytes.get(), m_size); }
    const char* text() const { return m_text; }

private:
    size_t m_size;
    std::unique_ptr<char[]> m_bytes;
    const char* m_text;
};

// Texts of every length a word loop reads differently (none, part of a word, whole words and a
// part), at every distance from the buffer's start.
std::vector<std::string> textsOfEveryLength() {
    std::vector<std::string> texts;
    for (size_t length = 0; length <= 20; ++length) {
        std::string text;
        for (size_t i = 0; i < length; ++i)
            text.push_back(char('a' + i));
        texts.push_back(text);
    }
    texts.push_back("华夏成长混合");
    return texts;
}

TEST(ParsedTextsTest, MeasuresTextsUpToTheBuffersEnd) {
    for (const std::string& text : textsOfEveryLength()) {
        for (size_t before = 0; before < 10; ++before) {
            const Buffer buffer(before, text);
            EXPECT_EQ(buffer.texts().length(buffer.text()), text.size())
                << text.size() << " bytes, " << before << " before";
            EXPECT_EQ(ParsedTexts().length(buffer.text()), text.size()) << "no buffer known";
        }
    }
    static const char elsewhere[] = "outside";
    EXPECT_EQ(Buffer(3, "abc").texts().length(elsewhere), 7u) << "a text outside the buffer";
}

// A name compared against itself, a text one byte longer or shorter, and one that differs in
// its first, middle or last byte, each ending at the buffer's end.
TEST(ParsedTextsTest, ComparesNamesUpToTheBuffersEnd) {
    for (const std::string& name : textsOfEveryLength()) {
        const KnownName known(name);
        std::vector<std::pair<std::string, bool>> texts{{name, true}, {name + "a", false}};
        if (!name.empty()) {
            texts.emplace_back(name.substr(0, name.size() - 1), false);
            for (const size_t at : {size_t(0), name.size() / 2, name.size() - 1}) {
                std::string changed = name;
                changed[at] = char(changed[at] ^ 1);
                texts.emplace_back(changed, false);
            }
        }
        for (const auto& [text, same] : texts) {
            for (size_t before = 0; before < 10; ++before) {
                const Buffer buffer(before, text);
                EXPECT_EQ(buffer.texts().isName(buffer.text(), known), same)
                    << "'" << text << "' against '" << name << "', " << before << " before";
                EXPECT_EQ(ParsedTexts().isName(buffer.text(), known), same) << "no buffer known";
            }
        }
    }
}

} // namespace
