// The document text's check and conversion to UTF-8: the same bytes as QString::toUtf8 for
// every mix of characters, wherever a block or a range of the parallel conversion ends, and
// the first forbidden character in text order refused, whichever range holds it.

#include "ParamName.h"
#include "QtPrinters.h"
#include "data/Recordset.h"
#include "data/XmlText.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

using ado::detail::checkedUtf8;

// Characters per range of the conversion (as the reader cuts them); texts here run across
// several ranges.
constexpr qsizetype kRange = qsizetype(1) << 18;

/// `count` characters drawn from ASCII but '&' (character references have cases of their
/// own), line breaks, two- and three-byte characters and surrogate pairs (a pair counts two),
/// from a fixed seed.
QString mixedText(qsizetype count, quint32 seed) {
    QRandomGenerator random(seed);
    QString text;
    text.reserve(count + 1);
    while (text.size() < count) {
        switch (random.bounded(6)) {
        case 0: {
            const auto c = char16_t(0x20 + random.bounded(0x5F));
            text += QChar(c == u'&' ? u'+' : c);
            break;
        }
        case 1:
            text += QChar(u"\t\n\r"[random.bounded(3)]);
            break;
        case 2:
            text += QChar(char16_t(0x80 + random.bounded(0x780))); // two bytes
            break;
        case 3:
            text += QChar(char16_t(0x4E00 + random.bounded(0x5000))); // CJK, three bytes
            break;
        case 4:
            text += QChar(char16_t(0xE000 + random.bounded(0x1FFD))); // up to U+FFFC
            break;
        default:
            text += QString::fromUcs4(U"\U0001F600\U00020BB7" + random.bounded(2), 1);
            break;
        }
    }
    return text;
}

TEST(CheckedUtf8, ConvertsAsQtDoesWhereverBlocksAndRangesEnd) {
    for (const qsizetype count :
         {qsizetype(0), qsizetype(1), qsizetype(63), qsizetype(64), qsizetype(65), qsizetype(4000),
          kRange - 1, kRange, kRange + 1, 3 * kRange + 17}) {
        const QString text = mixedText(count, quint32(count));
        EXPECT_EQ(checkedUtf8(text), text.toUtf8()) << count << " characters";
    }
    // Plain ASCII (the blocks counted without a look at each character), and a text whose
    // every block holds a character of each length.
    const QString ascii(2 * kRange + 5, QLatin1Char('x'));
    EXPECT_EQ(checkedUtf8(ascii), ascii.toUtf8());
}

TEST(CheckedUtf8, KeepsASurrogatePairWholeWhereARangeOrBlockEnds) {
    const QString pair = QString::fromUcs4(U"\U0001F600", 1);
    for (const qsizetype at : {qsizetype(63), kRange - 1, 2 * kRange - 1}) {
        QString text(3 * kRange, QLatin1Char('a'));
        text.replace(at, 2, pair); // the high half last before the end, the low half first after
        EXPECT_EQ(checkedUtf8(text), text.toUtf8()) << "pair at " << at;
    }
}

// "&#" is plain text inside comments, CDATA sections and processing instructions, and a
// reference to a character XML allows passes wherever it is.
TEST(CheckedUtf8, PassesReferencesToAllowedCharactersAndTextThatIsNoReference) {
    const QString text =
        QStringLiteral("<?pi &#0;?><!-- &#x1; --><a b='&#9;&#xD7FF;&#xe000;&#x10FFFF;&amp;'>"
                       "<![CDATA[&#xD800;]]>&#65;</a>");
    EXPECT_EQ(checkedUtf8(text), text.toUtf8());
}

struct ForbiddenCase {
    std::string name;
    QString text;
    QString reason; // what the refusal says
};

class CheckedUtf8Refuses : public testing::TestWithParam<ForbiddenCase> {};

TEST_P(CheckedUtf8Refuses, TheFirstForbiddenCharacterInTextOrder) {
    try {
        checkedUtf8(GetParam().text);
        FAIL() << "not refused";
    } catch (const ado::Error& refusal) {
        EXPECT_EQ(QString::fromUtf8(refusal.what()), GetParam().reason);
    }
}

/// A long text of 'a' with `character` at each of `places` (0-based).
QString withAt(QChar character, std::initializer_list<qsizetype> places) {
    QString text(3 * kRange, QLatin1Char('a'));
    for (const qsizetype place : places)
        text[place] = character;
    return text;
}

QString controlRefusal(qsizetype at) {
    return QStringLiteral("The text holds the character U+%1 at character %2, which XML does not "
                          "allow.")
        .arg(QStringLiteral("0001"))
        .arg(at + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CheckedUtf8Refuses,
    testing::Values(
        // The later range may be done first; the earlier fault is still the one refused.
        ForbiddenCase{"EarliestOfTwoInDifferentRanges",
                      withAt(QChar(0x1), {2 * kRange + 9, kRange + 3}), controlRefusal(kRange + 3)},
        ForbiddenCase{"InTheLastCharacter", withAt(QChar(0x1), {3 * kRange - 1}),
                      controlRefusal(3 * kRange - 1)},
        ForbiddenCase{"ReplacementCharacter", withAt(QChar(0xFFFD), {70}),
                      QStringLiteral("The text holds U+FFFD at character 71: it was not valid "
                                     "UTF-8 when it was read.")},
        ForbiddenCase{"NonCharacter", QStringLiteral("ab") + QChar(0xFFFE),
                      QStringLiteral("The text holds the character U+FFFE at character 3, which "
                                     "XML does not allow.")},
        ForbiddenCase{"HighSurrogateWithoutItsPairAtARangeEnd", withAt(QChar(0xD83D), {kRange - 1}),
                      QStringLiteral("The text holds the character U+D83D at character %1, "
                                     "which XML does not allow.")
                          .arg(kRange)},
        ForbiddenCase{"ReferenceToNulAcrossARangeEnd",
                      QString(kRange - 2, QLatin1Char('a')) + QStringLiteral("&#0;"),
                      QStringLiteral("The text holds the character reference '&#0;' at "
                                     "character %1, which is not well-formed XML: it names "
                                     "U+0000, which XML does not allow.")
                          .arg(kRange - 1)},
        ForbiddenCase{"ReferenceBeforeAForbiddenCharacter",
                      withAt(QChar(0x1), {2 * kRange}).replace(70, 8, QStringLiteral("&#xFFFE;")),
                      QStringLiteral("The text holds the character reference '&#xFFFE;' at "
                                     "character 71, which is not well-formed XML: it names "
                                     "U+FFFE, which XML does not allow.")},
        ForbiddenCase{"ReferenceAfterAClosedComment",
                      QStringLiteral("<!-- &#0; --><a b='&#xDFFF;'/>"),
                      QStringLiteral("The text holds the character reference '&#xDFFF;' at "
                                     "character 20, which is not well-formed XML: it names "
                                     "U+DFFF, which XML does not allow.")},
        ForbiddenCase{"UppercaseHexMarker", QStringLiteral("<a b='&#X41;'/>"),
                      QStringLiteral("The text holds '&#X' at character 7, which is not a "
                                     "well-formed character reference.")},
        ForbiddenCase{"LowSurrogateFirst", QString(QChar(0xDE00)) + QStringLiteral("abc"),
                      QStringLiteral("The text holds the character U+DE00 at character 1, which "
                                     "XML does not allow.")},
        ForbiddenCase{"HighSurrogateLast", QStringLiteral("abc") + QChar(0xD83D),
                      QStringLiteral("The text holds the character U+D83D at character 4, which "
                                     "XML does not allow.")}),
    qztest::ParamName());

} // namespace
