/*
 * Checks how vcl::IniDocument reads, changes and writes INI text, working on bytes in memory
 * without a disk file. Each test parses a text, then asks for values or makes a change and
 * compares the resulting bytes. Names match regardless of case, and sections of the same name act
 * as one. What is not changed must come back byte for byte, including comments, odd lines and line
 * endings. A change that could not be read back as given is refused and leaves the text alone.
 */
#include "sys/IniDocument.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace {

// The text ends at its first zero byte, so a case cannot contain one.
vcl::IniDocument parse(const char* text) {
    return vcl::IniDocument::fromBytes(QByteArray(text));
}

struct ReadCase {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    // No value means that the key must not be found; an empty text means that it is found with an
    // empty value. The cases k= and ;k=v need this difference.
    std::optional<const char*> expected;
};

// Prints the name alone, since the text of a case spans several lines.
std::ostream& operator<<(std::ostream& out, const ReadCase& c) {
    return out << c.name;
}

class IniDocumentReadTest : public ::testing::TestWithParam<ReadCase> {};

// Covers what is stripped and what is kept. Spaces around names and values go, then one matching
// pair of quotes, so k = " v " keeps its inner spaces and ""q"" still reads as "q" with quotes.
// When a key occurs twice the first one wins, even if the second is in a later section of the same
// name.
TEST_P(IniDocumentReadTest, ReadsValue) {
    const auto& c = GetParam();
    const auto value = parse(c.text).value(QString::fromUtf8(c.section), QString::fromUtf8(c.key));
    if (c.expected) {
        // Stops the test here when the key is missing, because the next line dereferences the
        // value.
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, QString::fromUtf8(*c.expected));
    } else {
        // The message is built only when the check fails, that is when there is a value, so the
        // dereference never meets an empty one.
        EXPECT_FALSE(value.has_value()) << qPrintable(*value);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Values, IniDocumentReadTest, ::testing::Values(
    ReadCase{"NamesIgnoreCase",            "[SysInfo]\nAccountDateStep=-1\n", "SYSINFO", "accountdatestep", "-1"},
    ReadCase{"SpacesAroundTrimmed",        "  [ A ]  \n  k  =  v w  \n", "A", "k", "v w"},
    ReadCase{"CommasAreNoList",            "[A]\nk=a,b,c\n", "A", "k", "a,b,c"},
    ReadCase{"DoubleQuotesDropped",        "[A]\nk=\"q\"\n", "A", "k", "q"},
    ReadCase{"SingleQuotesDropped",        "[A]\nk='a b'\n", "A", "k", "a b"},
    ReadCase{"SpacesInsideQuotesKept",     "[A]\nk = \" v \" \n", "A", "k", " v "},
    ReadCase{"OnePairOfQuotesDropped",     "[A]\nk=\"\"q\"\"\n", "A", "k", "\"q\""},
    ReadCase{"EmptyQuotes",                "[A]\nk=''\n", "A", "k", ""},
    ReadCase{"UnmatchedQuotesKept",        "[A]\nk=\"q'\n", "A", "k", "\"q'"},
    ReadCase{"LoneQuoteKept",              "[A]\nk=\"\n", "A", "k", "\""},
    ReadCase{"QuotesInsideKept",           "[A]\nk=a \"b\" c\n", "A", "k", "a \"b\" c"},
    ReadCase{"PercentNotDecoded",          "[A]\nk%41=%41\n", "A", "k%41", "%41"},
    ReadCase{"SecondEqualsInValue",        "[A]\nk=x=y\n", "A", "k", "x=y"},
    ReadCase{"EmptyValueIsPresent",        "[A]\nk=\n", "A", "k", ""},
    ReadCase{"CarriageReturnLineFeed",     "[A]\r\nk=v\r\n", "A", "k", "v"},
    ReadCase{"ByteOrderMarkNoFinalBreak",  "\xEF\xBB\xBF[A]\nk=v", "A", "k", "v"},
    ReadCase{"GeneralIsAnOrdinarySection", "[General]\nk=v\n", "general", "k", "v"},
    ReadCase{"WideCharacters",             "[筛选]\n字段=值\n", "筛选", "字段", "值"},
    ReadCase{"DuplicateSectionsMerge",     "[A]\nk=1\n[B]\nj=2\n[a]\nk=3\nj=4\n", "A", "j", "4"},
    ReadCase{"FirstOccurrenceWins",        "[A]\nk=1\n[B]\nj=2\n[a]\nk=3\nj=4\n", "A", "k", "1"},
    ReadCase{"KeyBeforeAnySection",        "k=v\n[A]\n", "A", "k", std::nullopt},
    ReadCase{"CommentedKey",               "[A]\n;k=v\n", "A", "k", std::nullopt},
    ReadCase{"LineWithoutEquals",          "[A]\nk\n", "A", "k", std::nullopt},
    ReadCase{"EmptyKeyName",               "[A]\n=v\n", "A", "", std::nullopt},
    ReadCase{"UnclosedHeaderIsNoSection",  "[A\nk=v\n", "A", "k", std::nullopt},
    ReadCase{"OtherSection",               "[A]\nk=v\n[B]\n", "B", "k", std::nullopt}),
    [](const ::testing::TestParamInfo<ReadCase>& c) { return std::string(c.param.name); });
// clang-format on

TEST(IniDocument, ListsKeysOnceInFileOrder) {
    // X repeats x in another case, so it adds no entry, and the first spelling and value stay. The
    // comment between the keys is skipped, and "y = 2" is listed without its spaces.
    const auto document = parse("[A]\nx=1\n; note\ny = 2\nX=3\n[B]\nz=4\n");
    EXPECT_EQ(document.keys(QStringLiteral("a")), QStringList({"x", "y"}));
    EXPECT_EQ(document.keyValues(QStringLiteral("a")), QStringList({"x=1", "y=2"}));
    EXPECT_TRUE(document.hasSection(QStringLiteral("b")));
    EXPECT_FALSE(document.hasSection(QStringLiteral("C")));
    // An unknown section gives an empty list, so callers can loop over it without asking first.
    EXPECT_TRUE(document.keys(QStringLiteral("C")).isEmpty());
}

TEST(IniDocument, UnchangedTextWritesBackByteForByte) {
    // The texts mix line endings within one file, double a carriage return or a byte order mark,
    // and leave out the last line break. Each of these would be lost if the document rebuilt its
    // lines with one common ending.
    for (const char* text :
         {"; top\n[A]\nKey = v\n\nodd line\n[B]\n", "\xEF\xBB\xBF[A]\r\nk=v\r\n; c\r\n", "",
          "[a]\nk=v\r\r\nx=1\n", "[a]\r\nk=v\nx=1\r\n", "[a]\nk=v\r", "[a]\r\nk=v", "\n\r\n\r",
          "\xEF\xBB\xBF\xEF\xBB\xBF[a]\nk=v\n", "\xEF\xBB\xBFk=v"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parse(text).toBytes(), QByteArray(text));
    }
}

// For a refused or needless change, before and after are the same text, and the test takes its
// expected return value from that.
struct ChangeCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

std::ostream& operator<<(std::ostream& out, const ChangeCase& c) {
    return out << c.name;
}

// A new key goes straight after the last key of its section, so blank lines and comments that lead
// to the next section stay with it. A new section goes to the end after a blank line, except in an
// empty text. Added lines use the file's own ending, and an unended last line is ended first:
// [A]\r\nx=1 becomes [A]\r\nx=1\r\ny=2\r\n.
class IniDocumentSetTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(IniDocumentSetTest, RewritesOnlyTheLineConcerned) {
    const auto& c = GetParam();
    auto document = parse(c.before);
    // Names with a bracket, an equals sign, a leading semicolon or a line break, and values with a
    // line break, are refused: written out, they would turn into other lines. A value in a full
    // pair of quotes gets one more pair, since reading drops one.
    const bool changed = document.setValue(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                           QString::fromUtf8(c.value));
    EXPECT_EQ(document.toBytes(), QByteArray(c.after));
    // The return value must say whether the bytes differ. Setting v where 'v' stands reads the
    // same, so it returns false and the quotes stay.
    EXPECT_EQ(changed, QByteArray(c.before) != QByteArray(c.after));
    if (changed) {
        // Writing trims names and value, so the look-up and the expected text are trimmed the same
        // way.
        EXPECT_EQ(document.value(QString::fromUtf8(c.section).trimmed(),
                                 QString::fromUtf8(c.key).trimmed()),
                  QString::fromUtf8(c.value).trimmed())
            << "reads back as given";
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(SetValue, IniDocumentSetTest, ::testing::Values(
    ChangeCase{"ReplaceKeepsKeySpellingAndNeighbours",
               "; top\n[A]\nKey = old\n; note\n[B]\nz=1\n", "a", "key", "new",
               "; top\n[A]\nKey=new\n; note\n[B]\nz=1\n"},
    ChangeCase{"NewKeyGoesAfterLastKeyNotAfterNextComment",
               "[A]\nx=1\n\n; about B\n[B]\nz=1\n", "A", "y", "2",
               "[A]\nx=1\ny=2\n\n; about B\n[B]\nz=1\n"},
    ChangeCase{"NewKeyInEmptySection", "[A]\n[B]\n", "A", "x", "1", "[A]\nx=1\n[B]\n"},
    ChangeCase{"NewSectionAtEndAfterBlankLine", "[A]\nx=1\n", "B", "y", "2",
               "[A]\nx=1\n\n[B]\ny=2\n"},
    ChangeCase{"FirstSectionOfEmptyText", "", "A", "x", "1", "[A]\nx=1\n"},
    ChangeCase{"LineEndingAndByteOrderMarkKept", "\xEF\xBB\xBF[A]\r\nx=1\r\n", "A", "y", "2",
               "\xEF\xBB\xBF[A]\r\nx=1\r\ny=2\r\n"},
    ChangeCase{"StrayCarriageReturnsKept", "[A]\nx=1\r\r\nz=3\n", "A", "x", "2",
               "[A]\nx=2\r\nz=3\n"},
    ChangeCase{"AddedAfterUnendedLastLine", "[A]\r\nx=1", "A", "y", "2",
               "[A]\r\nx=1\r\ny=2\r\n"},
    ChangeCase{"NamesAndValueTrimmed", "", " A ", " k ", " v ", "[A]\nk=v\n"},
    ChangeCase{"ValueAsWritten", "", "A", "list", "a, b;c \"d\"", "[A]\nlist=a, b;c \"d\"\n"},
    ChangeCase{"SameValueChangesNothing", "[A]\nk = v\n", "A", "K", "v", "[A]\nk = v\n"},
    ChangeCase{"SameValueInQuotesChangesNothing", "[A]\nk='v'\n", "A", "k", "v", "[A]\nk='v'\n"},
    ChangeCase{"QuotedValueQuotedOnceMore", "", "A", "k", "\"q\"", "[A]\nk=\"\"q\"\"\n"},
    ChangeCase{"SingleQuotedValueInDoubleQuotes", "[A]\nk=v\n", "A", "k", "'q'", "[A]\nk=\"'q'\"\n"},
    ChangeCase{"QuoteAtOneEndAsWritten", "", "A", "k", "\"q", "[A]\nk=\"q\n"},
    ChangeCase{"ValueWithLineBreakRefused", "[A]\nk=v\n", "A", "k", "x\n[B]", "[A]\nk=v\n"},
    ChangeCase{"ValueWithCarriageReturnRefused", "[A]\nk=v\n", "A", "k", "x\r", "[A]\nk=v\n"},
    ChangeCase{"KeyWithEqualsRefused", "", "A", "k=x", "v", ""},
    ChangeCase{"KeyLikeHeaderRefused", "", "A", "[k", "v", ""},
    ChangeCase{"KeyLikeCommentRefused", "", "A", ";k", "v", ""},
    ChangeCase{"EmptyKeyRefused", "", "A", " ", "v", ""},
    ChangeCase{"EmptySectionRefused", "", "", "k", "v", ""},
    ChangeCase{"SectionWithBracketRefused", "", "A]x", "k", "v", ""},
    ChangeCase{"SectionWithLineBreakRefused", "", "A\nk=v", "k", "v", ""}),
    [](const ::testing::TestParamInfo<ChangeCase>& c) { return std::string(c.param.name); });
// clang-format on

TEST(IniDocument, RemoveKeyTakesEveryOccurrenceOfTheSection) {
    // [A] and [a] are one section, so k goes from both, while the k of [B] stays. The emptied
    // header [a] is kept.
    auto document = parse("[A]\nk=1\nj=2\n[B]\nk=3\n[a]\nK=4\n");
    EXPECT_TRUE(document.removeKey(QStringLiteral("A"), QStringLiteral("k")));
    EXPECT_EQ(document.toBytes(), QByteArray("[A]\nj=2\n[B]\nk=3\n[a]\n"));
    // Nothing is left to remove, so the answer turns to false.
    EXPECT_FALSE(document.removeKey(QStringLiteral("A"), QStringLiteral("k")));
}

TEST(IniDocument, RemoveSectionTakesHeaderAndLinesUpToNextHeader) {
    // The comment about B stands before the next header and therefore counts as part of A and goes
    // with it. The line above the first header belongs to no section and stays.
    auto document = parse("; top\n[A]\nx=1\n; about B\n[B]\ny=2\n[a]\nz=3\n");
    EXPECT_TRUE(document.removeSection(QStringLiteral("A")));
    EXPECT_EQ(document.toBytes(), QByteArray("; top\n[B]\ny=2\n"));
    EXPECT_FALSE(document.removeSection(QStringLiteral("A")));
}

TEST(IniDocument, TextThatIsNotUtf8ReadsButIsNotWritable) {
    // The bytes FF and FE never occur in UTF-8. Decoding would replace them, and writing the
    // result back would lose the original bytes, so the document can be read but reports that it
    // is not writable.
    const auto document = vcl::IniDocument::fromBytes(QByteArray("[A]\nk=v\nj=\xFF\xFE\n"));
    EXPECT_EQ(document.value(QStringLiteral("A"), QStringLiteral("k")), QStringLiteral("v"));
    // Just the presence of the damaged value is checked; its text is left open.
    EXPECT_TRUE(document.value(QStringLiteral("A"), QStringLiteral("j")).has_value());
    EXPECT_FALSE(document.isWritable());
    EXPECT_FALSE(document.writableError().isEmpty());
    // These are the first two bytes of a three-byte character, so damage at the very end of the
    // text must be noticed too.
    EXPECT_FALSE(parse("[A]\nk=\xE5\x8E").isWritable()) << "a character cut off at the end";
    EXPECT_TRUE(parse("[A]\nk=v\n").isWritable());
}

} // namespace
