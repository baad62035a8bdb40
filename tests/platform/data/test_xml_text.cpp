// The document text's check and conversion to UTF-8: the same bytes as QString::toUtf8 for
// every mix of characters, wherever a block or a range of the parallel conversion ends, and
// the first forbidden character in text order refused, whichever range holds it. The check of
// a document's UTF-8 bytes: every text the conversion gives passes, wherever its ranges end,
// each kind of malformed UTF-8 and forbidden character is refused at its first byte, and every
// short run of bytes is taken as a decoder takes it, wherever the quick pass's blocks end.

#include "OneReadingThread.h"
#include "ParamName.h"
#include "QtPrinters.h"
#include "data/Recordset.h"
#include "data/XmlText.h"

#include <QRandomGenerator>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

using ado::detail::checkedUtf8;
using ado::detail::checkUtf8;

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
    for (const bool oneThread : {false, true}) {
        const std::optional<qztest::OneReadingThread> alone =
            oneThread ? std::make_optional<qztest::OneReadingThread>() : std::nullopt;
        for (const qsizetype count :
             {qsizetype(0), qsizetype(1), qsizetype(63), qsizetype(64), qsizetype(65),
              qsizetype(4000), kRange - 1, kRange, kRange + 1, 3 * kRange + 17}) {
            const QString text = mixedText(count, quint32(count));
            EXPECT_EQ(checkedUtf8(text), text.toUtf8())
                << count << " characters" << (oneThread ? ", one thread" : "");
        }
        // Plain ASCII (the blocks counted without a look at each character).
        const QString ascii(2 * kRange + 5, QLatin1Char('x'));
        EXPECT_EQ(checkedUtf8(ascii), ascii.toUtf8()) << (oneThread ? "one thread" : "");
    }
}

TEST(CheckedUtf8, KeepsASurrogatePairWholeWhereARangeOrBlockEnds) {
    const QString pair = QString::fromUcs4(U"\U0001F600", 1);
    for (const qsizetype at : {qsizetype(63), kRange - 1, 2 * kRange - 1}) {
        QString text(3 * kRange, QLatin1Char('a'));
        text.replace(at, 2, pair); // the high half last before the end, the low half first after
        EXPECT_EQ(checkedUtf8(text), text.toUtf8()) << "pair at " << at;
        const qztest::OneReadingThread alone;
        EXPECT_EQ(checkedUtf8(text), text.toUtf8()) << "pair at " << at << ", one thread";
    }
}

/// What checkedUtf8 answers for `text`: its bytes, or "refused: " and the refusal.
QByteArray checkedAnswer(const QString& text) {
    try {
        return checkedUtf8(text);
    } catch (const ado::Error& refusal) {
        return QByteArray("refused: ") + refusal.what();
    }
}

// The quick pass over whole blocks of 64 characters counts and passes what the check character
// by character would, and leaves it every character that needs a look, wherever that stands:
// one character of each kind at every place of three blocks, with the quick pass on and off.
TEST(CheckedUtf8, TheQuickPassChangesNoAnswerWhereverACharacterStands) {
    const char16_t kinds[] = {0x0001, 0x0009, 0x001F, u'&',   0x007F, 0x0080, 0x07FF, 0x0800,
                              0xD7FF, 0xD800, 0xDFFF, 0xE000, 0xFFFC, 0xFFFD, 0xFFFE};
    for (const char16_t kind : kinds) {
        for (qsizetype at = 0; at < 192; ++at) {
            QString text(200, QLatin1Char('a'));
            text[at] = QChar(kind);
            qunsetenv("QZ_XML_QUICK_CHECK");
            const QByteArray quick = checkedAnswer(text);
            qputenv("QZ_XML_QUICK_CHECK", "0");
            const QByteArray closer = checkedAnswer(text);
            qunsetenv("QZ_XML_QUICK_CHECK");
            ASSERT_EQ(quick, closer)
                << "U+" << std::hex << unsigned(kind) << std::dec << " at " << at;
        }
    }
}

// "&#" is plain text inside comments, CDATA sections and processing instructions, and a
// reference to a character XML allows passes wherever it is.
TEST(CheckedUtf8, PassesReferencesToAllowedCharactersAndTextThatIsNoReference) {
    const QString text =
        QStringLiteral("<?pi &#0;?><!-- &#x1; --><a b='&#9;&#xD7FF;&#xe000;&#x10FFFF;&amp;'>"
                       "<![CDATA[&#xD800;]]>&#65;</a>");
    EXPECT_EQ(checkedUtf8(text), text.toUtf8());
    // Many of them in one comment are looked at in one walk, not one walk each.
    const QString comment = QStringLiteral("<!--") + QStringLiteral("&#0;").repeated(200'000) +
                            QStringLiteral("--><a/>");
    EXPECT_EQ(checkedUtf8(comment), comment.toUtf8());
}

struct ForbiddenCase {
    std::string name;
    QString text;
    QString reason; // what the refusal says
};

class CheckedUtf8Refuses : public testing::TestWithParam<ForbiddenCase> {};

TEST_P(CheckedUtf8Refuses, TheFirstForbiddenCharacterInTextOrder) {
    for (const bool oneThread : {false, true}) {
        const std::optional<qztest::OneReadingThread> alone =
            oneThread ? std::make_optional<qztest::OneReadingThread>() : std::nullopt;
        try {
            checkedUtf8(GetParam().text);
            ADD_FAILURE() << "not refused" << (oneThread ? " on one thread" : "");
        } catch (const ado::Error& refusal) {
            EXPECT_EQ(QString::fromUtf8(refusal.what()), GetParam().reason)
                << (oneThread ? "one thread" : "");
        }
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
        ForbiddenCase{"ReferenceAfterACommentOpenerInAnAttribute",
                      QStringLiteral("<a b='<!--' c=\"<?\"/><d e='&#x16;'/>"),
                      QStringLiteral("The text holds the character reference '&#x16;' at "
                                     "character 27, which is not well-formed XML: it names "
                                     "U+0016, which XML does not allow.")},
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

// ---- UTF-8 bytes ----

// Bytes per range of the check (as the reader cuts them).
constexpr qsizetype kByteRange = qsizetype(1) << 20;

/// Answers the refusal of checkUtf8, or "" when the bytes pass.
QString byteRefusal(const QByteArray& bytes) {
    try {
        checkUtf8(std::string_view(bytes.constData(), size_t(bytes.size())));
        return {};
    } catch (const ado::Error& refusal) {
        return QString::fromUtf8(refusal.what());
    }
}

TEST(CheckUtf8, PassesEveryTextTheConversionGivesWhereverItsRangesEnd) {
    for (const qsizetype count : {qsizetype(0), qsizetype(15), qsizetype(17), kRange, 3 * kRange})
        EXPECT_EQ(byteRefusal(mixedText(count, quint32(count) + 7).toUtf8()), QString())
            << count << " characters";
    // A sequence of each length across each of the first range ends.
    for (const char* character : {"\xC3\xA9", "\xE6\x88\x90", "\xF0\x9F\x98\x80"}) {
        for (qsizetype before = 1; before <= 3; ++before) {
            QByteArray bytes(3 * kByteRange, 'a');
            bytes.replace(kByteRange - before, qsizetype(std::strlen(character)), character);
            EXPECT_EQ(byteRefusal(bytes), QString()) << std::strlen(character) << " bytes";
        }
    }
}

TEST(CheckUtf8, PassesReferencesToAllowedCharactersAndTextThatIsNoReference) {
    EXPECT_EQ(byteRefusal("<?pi &#0;?><!-- &#x1; --><a b='&#9;&#xD7FF;&#xe000;&#x10FFFF;&amp;'>"
                          "<![CDATA[&#xD800;]]>&#65;</a>"),
              QString());
    const QByteArray comment = "<!--" + QByteArray("&#0;").repeated(200'000) + "--><a/>";
    EXPECT_EQ(byteRefusal(comment), QString());
}

struct MalformedCase {
    std::string name;
    QByteArray bytes;
    QString reason;
};

class CheckUtf8Refuses : public testing::TestWithParam<MalformedCase> {};

TEST_P(CheckUtf8Refuses, TheFirstFaultInTextOrder) {
    EXPECT_EQ(byteRefusal(GetParam().bytes), GetParam().reason);
}

QString notUtf8(qsizetype at) {
    return QStringLiteral("The text is not valid UTF-8 at byte %1.").arg(at);
}

QString forbidden(const char* code, qsizetype at) {
    return QStringLiteral("The text holds the character U+%1 at byte %2, which XML does not allow.")
        .arg(QLatin1String(code))
        .arg(at);
}

/// Long plain bytes with `insertion` at each of `places`.
QByteArray bytesWith(const QByteArray& insertion, std::initializer_list<qsizetype> places) {
    QByteArray bytes(3 * kByteRange, 'a');
    for (const qsizetype place : places)
        bytes.replace(place, insertion.size(), insertion);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CheckUtf8Refuses,
    testing::Values(
        MalformedCase{"Overlong", QByteArray("<a>\xC0\xAF</a>"), notUtf8(3)},
        MalformedCase{"OverlongThreeBytes", QByteArray("ab\xE0\x80\xAF"), notUtf8(2)},
        MalformedCase{"EncodedSurrogate", QByteArray("ab\xED\xA0\x80"), notUtf8(2)},
        MalformedCase{"PastTheLastCharacter", QByteArray("\xF4\x90\x80\x80"), notUtf8(0)},
        MalformedCase{"NoLeadByte", QByteArray("abc\xBF"), notUtf8(3)},
        MalformedCase{"LeadOfFiveBytes", QByteArray("\xF8\x88\x80\x80\x80"), notUtf8(0)},
        MalformedCase{"CutShortByTheEnd", QByteArray("abc\xE6\x88"), notUtf8(3)},
        MalformedCase{"CutShortByAPlainByte",
                      QByteArray("\xE6\x88"
                                 "abc"),
                      notUtf8(0)},
        MalformedCase{"ControlCharacter", QByteArray("ab\x01"), forbidden("0001", 2)},
        MalformedCase{"NonCharacter", QByteArray("ab\xEF\xBF\xBE"), forbidden("FFFE", 2)},
        MalformedCase{"ReplacementCharacter", QByteArray("ab\xEF\xBF\xBD"),
                      QStringLiteral("The text holds U+FFFD at byte 2, the mark of bytes that "
                                     "were not valid UTF-8 when it was decoded before.")},
        // The later range may be done first; the earlier fault is still the one refused.
        MalformedCase{"EarliestOfTwoInDifferentRanges",
                      bytesWith("\x01", {2 * kByteRange + 9, kByteRange + 3}),
                      forbidden("0001", kByteRange + 3)},
        MalformedCase{"ASequenceCutShortWhereARangeEnds", bytesWith("\xE6\x88", {kByteRange - 2}),
                      notUtf8(kByteRange - 2)},
        MalformedCase{"FourStrayBytesWhereARangeBegins",
                      bytesWith("\x80\x80\x80\x80", {kByteRange}), notUtf8(kByteRange)},
        MalformedCase{"AStrayByteAfterAWholeSequenceAtARangeEnd",
                      bytesWith("\xF0\x9F\x98\x80\x80", {kByteRange - 1}), notUtf8(kByteRange + 3)},
        MalformedCase{"InTheLastByte", bytesWith("\x01", {3 * kByteRange - 1}),
                      forbidden("0001", 3 * kByteRange - 1)},
        MalformedCase{"ReferenceToNulAcrossARangeEnd", bytesWith("&#0;", {kByteRange - 2}),
                      QStringLiteral("The text holds the character reference '&#0;' at byte %1, "
                                     "which is not well-formed XML: it names U+0000, which XML "
                                     "does not allow.")
                          .arg(kByteRange - 2)},
        MalformedCase{"ReferenceAfterAClosedComment",
                      QByteArray("<!-- &#0; --><a b='\xE6\x88\x90&#xDFFF;'/>"),
                      QStringLiteral("The text holds the character reference '&#xDFFF;' at byte "
                                     "22, which is not well-formed XML: it names U+DFFF, which "
                                     "XML does not allow.")},
        MalformedCase{"ReferenceAfterACommentOpenerInAnAttribute",
                      QByteArray("<a b='<!--'/><c d='\xE6\x88\x90&#x16;'/>"),
                      QStringLiteral("The text holds the character reference '&#x16;' at byte "
                                     "22, which is not well-formed XML: it names U+0016, which "
                                     "XML does not allow.")},
        MalformedCase{"ReferenceBeforeAForbiddenByte",
                      bytesWith("\x01", {2 * kByteRange}).replace(70, 8, "&#xFFFE;"),
                      QStringLiteral("The text holds the character reference '&#xFFFE;' at byte "
                                     "70, which is not well-formed XML: it names U+FFFE, which "
                                     "XML does not allow.")},
        MalformedCase{"ReferencePastTheLastCharacter", QByteArray("<a>&#x110000;</a>"),
                      QStringLiteral("The text holds the character reference '&#x110000;' at "
                                     "byte 3, which is not well-formed XML: it names no Unicode "
                                     "character, which XML does not allow.")},
        MalformedCase{"UppercaseHexMarker", QByteArray("<a b='&#X41;'/>"),
                      QStringLiteral("The text holds '&#X' at byte 6, which is not a well-formed "
                                     "character reference.")}),
    qztest::ParamName());

// Chinese text is checked sixteen bytes at a time: a fault among it is found, and named at its
// byte, wherever it falls in a block and whatever it is.
TEST(CheckUtf8, FindsAFaultAmongChineseTextAtEveryPlaceOfABlock) {
    const QByteArray chinese = QByteArray("\xE6\x88\x90").repeated(12); // 成
    struct Fault {
        const char* name;
        QByteArray bytes;
        QString (*reason)(qsizetype at);
    };
    const Fault faults[] = {
        {"a stray continuation byte", "\x80", notUtf8},
        {"a sequence cut short", "\xE6\x88", notUtf8},
        {"an overlong form", "\xE0\x80\xAF", notUtf8},
        {"an encoded surrogate", "\xED\xA0\x80", notUtf8},
        {"a lead of four bytes cut short", "\xF0\x9F\x98", notUtf8},
        {"a control character", "\x01",
         [](qsizetype at) {
             return forbidden("0001", at);
         }},
        {"a noncharacter", "\xEF\xBF\xBE",
         [](qsizetype at) {
             return forbidden("FFFE", at);
         }},
    };
    for (qsizetype shift = 0; shift < 16; ++shift) {
        const QByteArray before = QByteArray(shift, 'a') + chinese;
        EXPECT_EQ(byteRefusal(before + chinese), QString()) << "shifted by " << shift;
        EXPECT_EQ(byteRefusal(before + "\xC3\xA9\xF0\x9F\x98\x80" + chinese), QString())
            << "two- and four-byte characters, shifted by " << shift;
        for (const Fault& fault : faults)
            EXPECT_EQ(byteRefusal(before + fault.bytes + chinese), fault.reason(before.size()))
                << fault.name << " at byte " << before.size();
    }
}

// Whether a decoder would take `bytes` as they stand: they decode to characters that encode to
// the same bytes again (no byte was replaced), none of which XML refuses or the check refuses.
bool decodesAsTheyStand(const QByteArray& bytes) {
    const QString decoded = QString::fromUtf8(bytes);
    if (decoded.toUtf8() != bytes)
        return false;
    for (const QChar c : decoded) {
        const char16_t unit = c.unicode();
        if ((unit < 0x20 && unit != 0x9 && unit != 0xA && unit != 0xD) || unit >= 0xFFFD)
            return false;
    }
    return true;
}

// Every run of four bytes drawn from those that begin, continue or break sequences (with '&',
// which calls for a closer look, among them) is passed or refused as a decoder would take it:
// with the quick pass over whole blocks, whether the run lies within the first block of 32
// bytes, across its end, at the start of the next or at the end of the text; without it,
// across a block's end.
TEST(CheckUtf8, AgreesWithADecoderOnEveryRunOfFourBytesWhereverBlocksEnd) {
    const unsigned char kinds[] = {0x1F, '&',  'A',  0x80, 0x8F, 0x90, 0xA0, 0xBF,
                                   0xC1, 0xC2, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5};
    struct Setting {
        const char* quickPass; // QZ_XML_QUICK_CHECK
        std::vector<qsizetype> places;
    };
    for (const Setting& setting : {Setting{"1", {28, 30, 32, 60}}, Setting{"0", {30}}}) {
        qputenv("QZ_XML_QUICK_CHECK", setting.quickPass);
        int disagreements = 0;
        for (const qsizetype place : setting.places) {
            QByteArray bytes(place + 4 == 64 ? 64 : 96, 'a');
            for (const unsigned char b0 : kinds)
                for (const unsigned char b1 : kinds)
                    for (const unsigned char b2 : kinds)
                        for (const unsigned char b3 : kinds) {
                            bytes[place] = char(b0);
                            bytes[place + 1] = char(b1);
                            bytes[place + 2] = char(b2);
                            bytes[place + 3] = char(b3);
                            const bool passes = byteRefusal(bytes).isEmpty();
                            if (passes != decodesAsTheyStand(bytes) && ++disagreements <= 5)
                                ADD_FAILURE()
                                    << "quick pass " << setting.quickPass << ", at " << place
                                    << ": " << bytes.mid(place, 4).toHex().constData()
                                    << (passes ? " passes" : " is refused");
                        }
        }
        EXPECT_EQ(disagreements, 0) << "quick pass " << setting.quickPass;
    }
    qunsetenv("QZ_XML_QUICK_CHECK");
}

} // namespace
