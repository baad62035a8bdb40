// Exact amounts and the strict readers of parameter documents.

#include "ParamName.h"
#include "QtPrinters.h"
#include "services/Decimal.h"
#include "services/ParamDocument.h"
#include "services/ServiceError.h"

#include <gtest/gtest.h>

using qzserver::Decimal;
using qzserver::ParamDocument;
using qzserver::ServiceError;

namespace {

// Digits after the point, then the most digits allowed before it. With {9, 10},
// 9999999999.999999999 still fits; with {2, 12}, 1000000000000 has thirteen whole digits and is
// refused.
constexpr Decimal::Format kNine{9, 10};
constexpr Decimal::Format kTwo{2, 12};

struct DecimalCase {
    std::string name;
    const char* text;
    Decimal::Format format;
    const char* canonical; // nullptr: refused
    // Most refused rows are malformed texts and leave this default; only the two that are numbers
    // but too large set OutOfRange. Rows with a canonical text ignore it.
    Decimal::ParseError error = Decimal::ParseError::NotADecimal;
};

// Rounding is decided once, on the text itself: 2.0049999 at two places gives 2.00 because the
// third decimal is 4, with no detour through 2.005. The range is checked after rounding:
// 9999999999.9999999995 fits as written, but its tenth decimal carries it to 10000000000, eleven
// whole digits. A result of zero loses its minus sign.
const DecimalCase kDecimals[] = {
    {"PadsToTheScale", "1.5", kNine, "1.500000000"},
    {"WholeNumber", "42", kTwo, "42.00"},
    {"DropsLeadingZeros", "007.50", kTwo, "7.50"},
    {"Negative", "-0.25", kTwo, "-0.25"},
    {"FloatingPointNoiseRoundsAway", "0.30000000000000004", kNine, "0.300000000"},
    {"HalfRoundsAwayFromZero", "0.005", kTwo, "0.01"},
    {"NegativeHalfRoundsAwayFromZero", "-0.005", kTwo, "-0.01"},
    {"BelowHalfRoundsDown", "2.0049999", kTwo, "2.00"},
    {"CarryIntoWholeDigits", "9.999", kTwo, "10.00"},
    {"TinyNegativeIsZeroNotNegative", "-0.0000000004", kNine, "0.000000000"},
    {"LargestPerUnitAmount", "9999999999.999999999", kNine, "9999999999.999999999"},
    {"LargestShares", "999999999999.99", kTwo, "999999999999.99"},
    {"RoundingPastTheLargest", "9999999999.9999999995", kNine, nullptr,
     Decimal::ParseError::OutOfRange},
    {"TooManyWholeDigits", "1000000000000", kTwo, nullptr, Decimal::ParseError::OutOfRange},
    {"Exponent", "1e-5", kNine, nullptr},
    {"PlusSign", "+1", kTwo, nullptr},
    {"NoDigitBeforeThePoint", ".5", kTwo, nullptr},
    {"NoDigitAfterThePoint", "5.", kTwo, nullptr},
    {"Blank", " 1", kTwo, nullptr},
    {"Empty", "", kTwo, nullptr},
    {"FullWidthDigits", "１２", kTwo, nullptr},
    {"GroupingComma", "1,000.00", kTwo, nullptr},
    {"TwoPoints", "1.2.3", kTwo, nullptr},
    {"NotANumber", "NaN", kTwo, nullptr},
};

class DecimalTest : public testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalTest, ReadsExactlyOrRefuses) {
    const DecimalCase& row = GetParam();
    Decimal::ParseError error = Decimal::ParseError::NotADecimal;
    const std::optional<Decimal> value =
        Decimal::parse(QString::fromUtf8(row.text), row.format, &error);
    if (row.canonical) {
        ASSERT_TRUE(value);
        EXPECT_EQ(value->text(), QString::fromUtf8(row.canonical));
    } else {
        // The value is streamed only when the expectation fails, that is when there is one, so the
        // empty optional is never read.
        EXPECT_FALSE(value) << value->text().toStdString();
        EXPECT_EQ(error, row.error);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, DecimalTest, testing::ValuesIn(kDecimals), qztest::ParamName());

// ---- Parameter documents ------------------------------------------------------------------

TEST(ParamDocumentTest, ReadsEveryKindOfValue) {
    // An XML declaration and a comment ahead of the element are accepted, and so are both element
    // names used in this file, Params and param.
    const ParamDocument document =
        ParamDocument::parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- from the editor -->"
                             "<Params ItemID=\"12\" Verify=\"1\" djrq=\"2024-02-29\" "
                             "qyje=\"1.005\" FundID=\" 3, 1 ,3\"/>",
                             {"ItemID", "Verify", "djrq", "qyje", "FundID", "Action"});
    EXPECT_EQ(document.integer("ItemID", 1, 100), 12);
    EXPECT_TRUE(document.flag("Verify"));
    EXPECT_EQ(document.date("djrq"), QDate(2024, 2, 29));
    // Exactly half, rounded away from zero. A binary double nearest to 1.005 lies slightly below
    // it and would give 1.00, so this also shows that the text is not read through floating point.
    EXPECT_EQ(document.decimal("qyje", kTwo).text(), "1.01");
    // Blanks around the numbers are dropped and a repeated number counts once. The order is that
    // of first appearance, not sorted: 3 before 1.
    EXPECT_EQ(document.numberList("FundID"), QList<int>({3, 1}));
    // Action is among the names passed to parse() but not in the document; being absent is no
    // error.
    EXPECT_FALSE(document.has("Action"));
}

TEST(ParamDocumentTest, EscapedCharactersArriveAsText) {
    const ParamDocument document =
        ParamDocument::parse("<param fundcode=\"A&amp;B&#x4E00;\"/>", {"fundcode"});
    EXPECT_EQ(document.text("fundcode"), "A&B一");
}

struct ReferenceCase {
    std::string name;
    const char* written; // the attribute's text as the document holds it
    const char* value;   // what it reads as; nullptr: refused
    // Every row without a value needs a reason: a null one would turn into an empty string, which
    // any message contains.
    const char* reason = nullptr;
};

// Tab, line feed and carriage return are the control characters a reference may bring in. The
// others are judged by the code point and not by the spelling: &#0;, &#x0; and &#0000000; are
// refused alike. &nbsp; belongs to HTML and is not one of XML's five predefined entities.
const ReferenceCase kReferences[] = {
    {"TabLineFeedAndReturnByReference", "a&#9;b&#10;c&#xD;", "a\tb\nc\r"},
    {"EveryNamedEntity", "&lt;&gt;&amp;&apos;&quot;", "<>&'\""},
    {"LastCodePoint", "&#x10FFFF;", "\U0010FFFF"},
    {"NulByDecimalReference", "1&#0;,8", nullptr, "含控制字符 U+0000"},
    {"NulByHexReference", "1&#x0;,8", nullptr, "含控制字符 U+0000"},
    {"NulWithLeadingZeros", "1&#0000000;", nullptr, "含控制字符 U+0000"},
    {"EscapeByReference", "&#x1B;[2J", nullptr, "含控制字符 U+001B"},
    {"UnitSeparatorByReference", "&#31;", nullptr, "含控制字符 U+001F"},
    {"Surrogate", "&#xD800;", nullptr, "无效的字符引用"},
    {"BeyondUnicode", "&#x110000;", nullptr, "无效的字符引用"},
    {"UnknownEntity", "&nbsp;", nullptr, "无效的字符引用"},
    {"BareAmpersand", "A&B", nullptr, "无效的字符引用"},
    {"ReferenceWithoutEnd", "&#65", nullptr, "无效的字符引用"},
};

class ReferenceTest : public testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceTest, IsExpandedOrRefusedNamingTheParameter) {
    const ReferenceCase& row = GetParam();
    // The text goes into the attribute as it stands, unescaped, so that the parser itself meets
    // the reference.
    const QString xml =
        QStringLiteral("<param FundID=\"%1\"/>").arg(QString::fromUtf8(row.written));
    try {
        const ParamDocument document = ParamDocument::parse(xml, {"FundID"});
        // Both outcomes share this one body: reaching this line is right only for a row with a
        // value, and reaching the handler only for a row without one.
        ASSERT_TRUE(row.value) << "accepted";
        EXPECT_EQ(document.text("FundID"), QString::fromUtf8(row.value));
    } catch (const ServiceError& refusal) {
        ASSERT_FALSE(row.value) << refusal.reason().toStdString();
        // The message has to name the parameter, unlike the next test, where the document is
        // refused as a whole and a position is given.
        EXPECT_TRUE(refusal.reason().contains("参数 FundID")) << refusal.reason().toStdString();
        EXPECT_TRUE(refusal.reason().contains(QString::fromUtf8(row.reason)))
            << refusal.reason().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Values, ReferenceTest, testing::ValuesIn(kReferences),
                         qztest::ParamName());

TEST(ParamDocumentTest, ControlCharactersWrittenAsTheyAreRefuseTheWholeDocument) {
    for (const char16_t control : {u'\0', u'\x01', u'\x1b', u'\x7f' /* DEL is allowed */}) {
        // The character is joined on as a QChar, so that even U+0000 becomes part of the text
        // instead of ending it.
        const QString xml =
            QStringLiteral("<param FundID=\"1") + QChar(control) + QStringLiteral(",8\"/>");
        try {
            const ParamDocument document = ParamDocument::parse(xml, {"FundID"});
            // Of the four characters only DEL may get this far. The value is then "1", DEL, ","
            // and "8", four characters.
            EXPECT_EQ(control, u'\x7f');
            EXPECT_EQ(document.text("FundID").size(), 4);
        } catch (const ServiceError& refusal) {
            EXPECT_NE(control, u'\x7f');
            // Positions count from 1: `<param FundID="` takes fifteen characters and the digit 1
            // is the sixteenth, so the control character is the seventeenth.
            EXPECT_TRUE(refusal.reason().contains("第 17 个字符处含控制字符"))
                << refusal.reason().toStdString();
        }
    }
}

TEST(ParamDocumentTest, EchoedValuesShowControlsAndDirectionOverridesEscaped) {
    // Neither character is refused while parsing, so parse() stays outside the try block; the
    // refusal has to come from integer(), which quotes the value in its message.
    const ParamDocument document =
        ParamDocument::parse("<param ItemID=\"12&#x202E;89&#x85;\"/>", {"ItemID"});
    try {
        document.integer("ItemID", 1, 10);
        ADD_FAILURE() << "accepted";
    } catch (const ServiceError& refusal) {
        EXPECT_TRUE(refusal.reason().contains(QStringLiteral("“12\\u202E89\\u0085”")))
            << refusal.reason().toStdString();
        // A raw U+202E would reverse the direction of the text shown after it, so the message may
        // hold only its written-out form.
        EXPECT_FALSE(refusal.reason().contains(QChar(0x202E)));
        EXPECT_FALSE(refusal.reason().contains(QChar(0x85)));
    }
}

// The attribute name also chooses the reader the test calls: n for integer(), flag for flag(), day
// for date() and list for numberList().
struct BadValue {
    std::string name;
    const char* attribute;
    const char* value;
    const char* reason;
};

// 2147483648 is one more than a 32-bit int holds, so it must be reported and not wrap around. A
// leading blank is refused for an integer although a list allows blanks around its numbers, and
// digits from other scripts are not read as numbers.
const BadValue kBadValues[] = {
    {"IntegerWithSpace", "n", " 1", "须为整数"},
    {"IntegerBelowRange", "n", "0", "超出范围"},
    {"IntegerAboveRange", "n", "2147483648", "超出范围"},
    {"IntegerInOtherDigits", "n", "١٢", "须为整数"},
    {"FlagTrue", "flag", "true", "须为 0 或 1"},
    {"DateOneDigitMonth", "day", "2024-2-05", "yyyy-MM-dd"},
    {"DateInFullWidthDigits", "day", "２０２４-01-05", "yyyy-MM-dd"},
    {"DateEmpty", "day", "", "yyyy-MM-dd"},
    {"ListWithZero", "list", "1,0", "账套号"},
    {"ListWithNegative", "list", "-1", "账套号"},
    {"ListTooLarge", "list", "2147483648", "账套号"},
    {"ListWithSemicolon", "list", "1;2", "账套号"},
};

class BadValueTest : public testing::TestWithParam<BadValue> {};

TEST_P(BadValueTest, IsRefusedNamingTheParameter) {
    const BadValue& row = GetParam();
    const QString xml = QStringLiteral("<param %1=\"%2\"/>")
                            .arg(QString::fromUtf8(row.attribute), QString::fromUtf8(row.value));
    // Outside the try block, because each value must pass the parser; the refusal under test comes
    // from the typed reader.
    const ParamDocument document = ParamDocument::parse(xml, {"n", "flag", "day", "list"});
    try {
        const QString name = QString::fromUtf8(row.attribute);
        if (name == "n")
            document.integer(name, 1, std::numeric_limits<int>::max());
        else if (name == "flag")
            document.flag(name);
        else if (name == "day")
            document.date(name);
        else
            document.numberList(name);
        // Reached only when the reader returned a value instead of throwing.
        ADD_FAILURE() << "accepted";
    } catch (const ServiceError& refusal) {
        EXPECT_TRUE(refusal.reason().contains(QString::fromUtf8(row.attribute)));
        EXPECT_TRUE(refusal.reason().contains(QString::fromUtf8(row.reason)))
            << refusal.reason().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Values, BadValueTest, testing::ValuesIn(kBadValues), qztest::ParamName());

TEST(ParamDocumentTest, HostileValuesAreQuotedShortened) {
    // The single quotes are allowed inside a double-quoted attribute, so the document is well
    // formed and the value reaches integer() at its full length of more than 500 characters.
    const QString hostile = QString(500, u'9') + "'; DROP TABLE qz_user; --";
    const ParamDocument document =
        ParamDocument::parse("<param ItemID=\"" + hostile + "\"/>", {"ItemID"});
    try {
        document.integer("ItemID", 1, 10);
        ADD_FAILURE() << "accepted";
    } catch (const ServiceError& refusal) {
        // The whole message stays under 100 characters however long the value is, and the ellipsis
        // shows that the quoted value was cut.
        EXPECT_LT(refusal.reason().size(), 100);
        EXPECT_TRUE(refusal.reason().contains(u'…'));
    }
}

} // namespace
