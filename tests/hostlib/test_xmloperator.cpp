// The XML operator builds the parameter documents of business methods: attribute order and
// text forms are part of each message, and outside documents must be refused cleanly.

#include "ParamName.h"
#include "QtPrinters.h"
#include "Qzxmloperate.h"

#include <QDate>
#include <gtest/gtest.h>

using qz::TXMLOperator;

// An empty path stands for the root element. Setting FundID a second time changes its value from
// "1,2" to "7" but leaves it in front of Verify; a remove-and-append would swap the two and change
// the message.
TEST(XmlOperator, RootAttributesKeepTheirOrderAndAreOverwrittenInPlace) {
    TXMLOperator xml(QStringLiteral("<param/>"));
    // Names and values are parallel lists, matched by position: FundID gets the text "1,2" and
    // Verify the integer 0, which is written as "0".
    EXPECT_TRUE(xml.SetElement({}, {QStringLiteral("FundID"), QStringLiteral("Verify")},
                               {QStringLiteral("1,2"), 0}));
    EXPECT_TRUE(xml.SetElement({}, QStringLiteral("FundID"), QStringLiteral("7")));
    EXPECT_EQ(xml.XML(), QStringLiteral("<param FundID=\"7\" Verify=\"0\"/>"));
    EXPECT_EQ(xml.GetElementAttr({}, QStringLiteral("Verify")).toString(), QStringLiteral("0"));
    // A missing attribute reads as a null variant, which a caller can tell from an attribute that
    // is present with empty text.
    EXPECT_TRUE(xml.GetElementAttr({}, QStringLiteral("Missing")).isNull());
}

// Attributes are written between double quotes, so the double quote, the ampersand and the angle
// brackets go out as entities while the apostrophe can stay as it is. The attribute Extra, which
// this test does not set, must survive in its place.
TEST(XmlOperator, KeepsAttributesOfAGivenDocumentAndEscapesValues) {
    TXMLOperator xml(QStringLiteral("<param Extra=\"x\" FundID=\"1\"/>"));
    xml.SetElement({}, QStringLiteral("FundID"), QStringLiteral("O'Brien & \"甲\" <b>"));
    EXPECT_EQ(
        xml.XML(),
        QStringLiteral("<param Extra=\"x\" FundID=\"O'Brien &amp; &quot;甲&quot; &lt;b>\"/>"));
    // Parsing the output again proves that the escaping is undone exactly once: a value escaped
    // twice would come back with its entities still in it.
    TXMLOperator reread(xml.XML());
    EXPECT_EQ(reread.GetElementAttr({}, QStringLiteral("FundID")).toString(),
              QStringLiteral("O'Brien & \"甲\" <b>"));
}

TEST(XmlOperator, PathsNameChildElementsMadeWhenMissing) {
    TXMLOperator xml(QStringLiteral("<Params/>"));
    // Neither Item nor Row exists yet, so this one call makes both levels and then sets the
    // attribute on the inner one.
    xml.SetElement(QStringLiteral("Item/Row"), QStringLiteral("ID"), 3);
    EXPECT_EQ(xml.XML(), QStringLiteral("<Params><Item><Row ID=\"3\"/></Item></Params>"));
    EXPECT_EQ(xml.GetElementAttr(QStringLiteral("Item/Row"), QStringLiteral("ID")).toString(),
              QStringLiteral("3"));
    // Reading through a path that names no element gives null, the same answer as for a missing
    // attribute.
    EXPECT_TRUE(xml.GetElementAttr(QStringLiteral("Nope"), QStringLiteral("ID")).isNull());
}

// A text the constructor must refuse. The reason is only required to be there, not to have a given
// wording.
struct RefusedDocument {
    const char* name;
    QString text;
};

class XmlOperatorRefuses : public testing::TestWithParam<RefusedDocument> {};

// A refused document stays refused: setting an attribute fails, the output is empty and reads give
// null. A caller who ignores IsValid therefore sends no half-built message.
TEST_P(XmlOperatorRefuses, WithAReasonAndAnEmptyDocument) {
    TXMLOperator xml(GetParam().text);
    EXPECT_FALSE(xml.IsValid());
    EXPECT_FALSE(xml.ErrorText().isEmpty());
    // The set must not start a fresh document in place of the refused one, which the next line
    // confirms.
    EXPECT_FALSE(xml.SetElement({}, QStringLiteral("ItemID"), 1));
    EXPECT_TRUE(xml.XML().isEmpty());
    EXPECT_TRUE(xml.GetElementAttr({}, QStringLiteral("ItemID")).isNull());
}

// In the Oversized row the attribute value alone has kMaxDocumentBytes characters, and the nine
// characters of markup around it push the whole text over the limit. Truncated breaks off inside
// an attribute value, so there is no closing quote.
INSTANTIATE_TEST_SUITE_P(
    BadInput, XmlOperatorRefuses,
    testing::Values(
        RefusedDocument{"Empty", QString()}, RefusedDocument{"NotXml", QStringLiteral("ItemID=1")},
        RefusedDocument{"Truncated", QStringLiteral("<Params ItemID=\"1")},
        RefusedDocument{"TwoRoots", QStringLiteral("<a/><b/>")},
        RefusedDocument{
            "Oversized",
            QStringLiteral("<a x=\"%1\"/>").arg(QString(TXMLOperator::kMaxDocumentBytes, u'x'))}),
    qztest::ParamName());

// A character reference that pugixml would decode all the same although it names no character
// XML allows: NUL cuts the value short, a surrogate or a number past U+10FFFF turns into bytes
// that are no UTF-8. The reason names the reference and its byte in the text.
struct RefusedReference {
    const char* name;
    QString text;
    // The part after the common prefix. Positions count from 0: in the first row the ampersand
    // follows the sixteen characters up to and including the 1, so its position is 16.
    QString reason;
};

class XmlOperatorRefusesReference : public testing::TestWithParam<RefusedReference> {};

// The whole error text is compared, so the wording, the quoted reference and the position are all
// fixed by the rows.
TEST_P(XmlOperatorRefusesReference, AsNotWellFormed) {
    TXMLOperator xml(GetParam().text);
    EXPECT_FALSE(xml.IsValid());
    EXPECT_EQ(xml.ErrorText(), QStringLiteral("XML 文档格式错误：") + GetParam().reason);
    EXPECT_TRUE(xml.XML().isEmpty());
}

// PastThirtyTwoBits guards against wrapping: 0x100000041 cut to 32 bits would be 0x41, the letter
// A, and would be accepted. AfterAnAcceptedOne shows that the scan goes on after valid references:
// the bad one begins at 27, behind two good references in x and an entity in y.
// LongReferenceShownCut has forty zeros, which the message shortens with an ellipsis. The last row
// holds a NUL character itself, not a reference to one.
INSTANTIATE_TEST_SUITE_P(
    References, XmlOperatorRefusesReference,
    testing::Values(
        RefusedReference{"NulInAttribute", QStringLiteral("<param FundID=\"1&#0;,8\"/>"),
                         QStringLiteral("字符引用 &#0; 指向 NUL 字符，XML 不允许（位置 16）")},
        RefusedReference{"HexNulInAttribute", QStringLiteral("<a x=\"&#x0;\"/>"),
                         QStringLiteral("字符引用 &#x0; 指向 NUL 字符，XML 不允许（位置 6）")},
        RefusedReference{"NulWithLeadingZeros", QStringLiteral("<a x=\"&#0000;\"/>"),
                         QStringLiteral("字符引用 &#0000; 指向 NUL 字符，XML 不允许（位置 6）")},
        RefusedReference{"NulInText", QStringLiteral("<a x=\"1\">1&#0;,8</a>"),
                         QStringLiteral("字符引用 &#0; 指向 NUL 字符，XML 不允许（位置 10）")},
        RefusedReference{
            "HighSurrogate", QStringLiteral("<a x=\"&#xD800;\"/>"),
            QStringLiteral("字符引用 &#xD800; 指向代理码位 U+D800，XML 不允许（位置 6）")},
        RefusedReference{
            "LowSurrogateDecimal", QStringLiteral("<a x=\"&#57343;\"/>"),
            QStringLiteral("字符引用 &#57343; 指向代理码位 U+DFFF，XML 不允许（位置 6）")},
        RefusedReference{
            "SurrogateInChildText", QStringLiteral("<a><b>ok</b><b>&#xdc00;</b></a>"),
            QStringLiteral("字符引用 &#xdc00; 指向代理码位 U+DC00，XML 不允许（位置 15）")},
        RefusedReference{
            "PastUnicode", QStringLiteral("<a x=\"&#x110000;\"/>"),
            QStringLiteral("字符引用 &#x110000; 超出 Unicode 的范围（最大 U+10FFFF）（位置 6）")},
        RefusedReference{
            "PastThirtyTwoBits", QStringLiteral("<a x=\"&#x100000041;\"/>"),
            QStringLiteral(
                "字符引用 &#x100000041; 超出 Unicode 的范围（最大 U+10FFFF）（位置 6）")},
        RefusedReference{"AfterAnAcceptedOne",
                         QStringLiteral("<a x=\"&#x41;&#x1;\" y=\"&amp;&#0;\"/>"),
                         QStringLiteral("字符引用 &#0; 指向 NUL 字符，XML 不允许（位置 27）")},
        RefusedReference{
            "LongReferenceShownCut", QStringLiteral("<a x=\"&#%1;\"/>").arg(QString(40, u'0')),
            QStringLiteral("字符引用 &#000000000000000000…; 指向 NUL 字符，XML 不允许（位置 6）")},
        RefusedReference{"NulCharacter",
                         QStringLiteral("<a x=\"1\"/>") + QChar(u'\0') + QStringLiteral("<b/>"),
                         QStringLiteral("文档含 NUL 字符（位置 10）")}),
    qztest::ParamName());

// Every other reference pugixml decodes reads as the character it names, and "&#" text that is
// no reference, or stands in a comment, CDATA section, processing instruction or DOCTYPE, is
// left alone.
struct AcceptedReference {
    // A text that must parse, with the value its root attribute x must then have.
    const char* name;
    QString text;
    QString value; ///< of the root's attribute x
};

class XmlOperatorAcceptsReference : public testing::TestWithParam<AcceptedReference> {};

// The value is checked twice, once as parsed and once after writing the document and parsing the
// output. The second check catches a writer whose output the parser refuses or reads differently.
TEST_P(XmlOperatorAcceptsReference, AndReadsTheValueBack) {
    const TXMLOperator xml(GetParam().text);
    // Prints the refusal reason on failure, so a broken row shows why the text was turned down.
    ASSERT_TRUE(xml.IsValid()) << xml.ErrorText().toStdString();
    EXPECT_EQ(xml.GetElementAttr({}, QStringLiteral("x")).toString(), GetParam().value);
    const TXMLOperator reread(xml.XML());
    ASSERT_TRUE(reread.IsValid()) << reread.ErrorText().toStdString();
    EXPECT_EQ(reread.GetElementAttr({}, QStringLiteral("x")).toString(), GetParam().value);
}

// The rows sit on the edges of the refusal rules. U+D7FF and U+E000 are the neighbours of the
// surrogate range, and 1114111 is 0x10FFFF, the last code point. XML's hexadecimal form needs a
// small x, so the row with a capital X is plain text. A reference without digits or without its
// semicolon is text too. The rows for comments, CDATA, processing instructions and the DOCTYPE
// hold references that would be refused in content.
INSTANTIATE_TEST_SUITE_P(
    References, XmlOperatorAcceptsReference,
    testing::Values(
        AcceptedReference{"ReplacementCharacter", QStringLiteral("<a x=\"&#xFFFD;\"/>"),
                          QStringLiteral("\uFFFD")},
        AcceptedReference{"ControlAsPugixmlWritesIt", QStringLiteral("<a x=\"1&#01;8\"/>"),
                          QStringLiteral("1\u00018")},
        AcceptedReference{"ControlInHex", QStringLiteral("<a x=\"&#x1;&#x1F;\"/>"),
                          QStringLiteral("\u0001\u001F")},
        AcceptedReference{"AroundTheSurrogates", QStringLiteral("<a x=\"&#xD7FF;&#xE000;\"/>"),
                          QStringLiteral("\uD7FF\uE000")},
        AcceptedReference{"LastCharacter", QStringLiteral("<a x=\"&#1114111;\"/>"),
                          QString::fromUcs4(U"\U0010FFFF")},
        AcceptedReference{"CapitalXIsText", QStringLiteral("<a x=\"&#X0;\"/>"),
                          QStringLiteral("&#X0;")},
        AcceptedReference{"UnclosedIsText", QStringLiteral("<a x=\"&#0 &#;&#x;\"/>"),
                          QStringLiteral("&#0 &#;&#x;")},
        AcceptedReference{"EscapedAmpersandIsText", QStringLiteral("<a x=\"&amp;#0;\"/>"),
                          QStringLiteral("&#0;")},
        AcceptedReference{"TextWithControlAndReplacement",
                          QStringLiteral("<a x=\"1\">&#x1;&#xFFFD;</a>"), QStringLiteral("1")},
        AcceptedReference{"InComment",
                          QStringLiteral("<!--&#0;&#xD800;--><a x=\"1\"><!--&#x110000;--></a>"),
                          QStringLiteral("1")},
        AcceptedReference{"InCdata",
                          QStringLiteral("<a x=\"1\"><![CDATA[&#0;&#xD800;&#x110000;]]></a>"),
                          QStringLiteral("1")},
        AcceptedReference{"InProcessingInstruction",
                          QStringLiteral("<?p &#0;?><a x=\"1\"><?q &#xD800;?></a>"),
                          QStringLiteral("1")},
        AcceptedReference{"InDoctype",
                          QStringLiteral("<!DOCTYPE a [<!ENTITY e \"&#0;\">]><a x=\"1\"/>"),
                          QStringLiteral("1")}),
    qztest::ParamName());

TEST(XmlOperator, ControlCharactersAndReplacementSetIntoAValueReadBack) {
    QString value = QStringLiteral("\uFFFD");
    // Covers U+0001 to U+001F. NUL is left out because a value that holds it refuses the whole
    // document. Tab, line feed and carriage return are included: written raw in an attribute they
    // would read back as blanks, so the round trip needs them as references.
    for (char16_t c = 1; c < 0x20; ++c)
        value += QChar(c);
    TXMLOperator xml(QStringLiteral("<param/>"));
    ASSERT_TRUE(xml.SetElement({}, QStringLiteral("Memo"), value));
    const TXMLOperator reread(xml.XML());
    ASSERT_TRUE(reread.IsValid()) << reread.ErrorText().toStdString();
    EXPECT_EQ(reread.GetElementAttr({}, QStringLiteral("Memo")).toString(), value);
}

// A value that begins with U+FEFF (a zero-width no-break space) keeps it: the bytes of a value
// are no document, whose byte order mark a decoder may drop.
TEST(XmlOperator, AValueBeginningWithAZeroWidthNoBreakSpaceReadsBackWhole) {
    const QString value = QStringLiteral("\uFEFF\uFFFD\u0001x");
    TXMLOperator xml(QStringLiteral("<param/>"));
    ASSERT_TRUE(xml.SetElement({}, QStringLiteral("Memo"), value));
    // Read before the document is written out, so a character lost while setting the value is told
    // apart from one lost in writing or parsing.
    EXPECT_EQ(xml.GetElementAttr({}, QStringLiteral("Memo")).toString(), value);
    const TXMLOperator reread(xml.XML());
    ASSERT_TRUE(reread.IsValid()) << reread.ErrorText().toStdString();
    EXPECT_EQ(reread.GetElementAttr({}, QStringLiteral("Memo")).toString(), value);
}

// Element text from references must go out as text that reads back the same: a CR is no line
// end, and blanks alone are no text, just as where they stand as written.
struct TextTrip {
    const char* name;
    QString text;
    // The exact output expected from the first writing and again from the second.
    QString written;
};

class XmlOperatorWritesText : public testing::TestWithParam<TextTrip> {};

TEST_P(XmlOperatorWritesText, ThatReadsBackTheSame) {
    const TXMLOperator xml(GetParam().text);
    ASSERT_TRUE(xml.IsValid()) << xml.ErrorText().toStdString();
    EXPECT_EQ(xml.XML(), GetParam().written);
    // The output is parsed and written once more. It must not change, or a document passed on
    // several times would drift a little each time.
    EXPECT_EQ(TXMLOperator(xml.XML()).XML(), GetParam().written);
}

// CarriageReturn mixes both forms: the raw CR LF becomes a single LF, while the CR given as a
// reference stays a reference. In BlanksFromReferences the element b holds only a line feed, a
// space and a tab, so it is written empty, and the CR next to the CDATA section goes as well. In
// BlanksWithinText the same kind of blanks stand beside a 1, which makes them part of the text,
// and they are kept.
INSTANTIATE_TEST_SUITE_P(
    Text, XmlOperatorWritesText,
    testing::Values(TextTrip{"CarriageReturn", QStringLiteral("<a x=\"&#13;\">1&#13;2\r\n3</a>"),
                             QStringLiteral("<a x=\"&#13;\">1&#13;2\n3</a>")},
                    TextTrip{"BlanksFromReferences",
                             QStringLiteral("<a><b>&#xA;&#32;&#9;</b>&#13;<![CDATA[x]]> \n</a>"),
                             QStringLiteral("<a><b/><![CDATA[x]]></a>")},
                    TextTrip{"BlanksWithinText", QStringLiteral("<a>&#xA;1&#32;</a>"),
                             QStringLiteral("<a>\n1 </a>")}),
    qztest::ParamName());

// ItemID comes first in the list and its value is valid, yet it cannot be read afterwards: one bad
// value spoils the whole document, not just its own attribute. The error names FundID, so the
// caller can find the culprit among several values.
TEST(XmlOperator, ANulInASetValueRefusesTheDocument) {
    TXMLOperator xml(QStringLiteral("<param Verify=\"0\"/>"));
    EXPECT_FALSE(xml.SetElement({}, {QStringLiteral("ItemID"), QStringLiteral("FundID")},
                                {7, QStringLiteral("1") + QChar(u'\0') + QStringLiteral(",8")}));
    EXPECT_FALSE(xml.IsValid());
    EXPECT_EQ(xml.ErrorText(), QStringLiteral("属性 FundID 的值含 NUL 字符，XML 文档不能携带"));
    EXPECT_TRUE(xml.XML().isEmpty());
    EXPECT_TRUE(xml.GetElementAttr({}, QStringLiteral("ItemID")).isNull());
    // A later set with a valid value does not bring the document back.
    EXPECT_FALSE(xml.SetElement({}, QStringLiteral("ItemID"), 8));
    EXPECT_TRUE(xml.XML().isEmpty());
}

// The entity declared in the DOCTYPE stays in the value as the literal text &e;, while the
// predefined &lt; is decoded. A document from outside therefore cannot swell through its own
// declarations.
TEST(XmlOperator, DeclaredEntitiesAreNotExpanded) {
    TXMLOperator xml(
        QStringLiteral("<!DOCTYPE a [<!ENTITY e \"expanded\">]><a x=\"&e;\" y=\"&lt;\"/>"));
    ASSERT_TRUE(xml.IsValid()) << xml.ErrorText().toStdString();
    EXPECT_EQ(xml.GetElementAttr({}, QStringLiteral("x")).toString(), QStringLiteral("&e;"));
    EXPECT_EQ(xml.GetElementAttr({}, QStringLiteral("y")).toString(), QStringLiteral("<"));
}

struct ValueText {
    const char* name;
    QVariant value;
    QString text;
};

class FormatValueWrites : public testing::TestWithParam<ValueText> {};

// FormatValue alone decides the text here, without a document around it.
TEST_P(FormatValueWrites, TheWireText) {
    EXPECT_EQ(qz::FormatValue(GetParam().value), GetParam().text);
}

// Numbers must come out in plain decimal notation. General formatting would turn 0.00001 into
// 1e-05, and 1e21 is too large for a 64-bit integer, so neither a default conversion nor a detour
// through an integer gives the expected text. A whole double loses its decimal point, booleans
// become 1 and 0, dates take the ISO form, and null becomes empty text.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatValueWrites,
    testing::Values(ValueText{"Integer", 42, QStringLiteral("42")},
                    ValueText{"NegativeInteger", -7, QStringLiteral("-7")},
                    ValueText{"Decimal", 1234.5678, QStringLiteral("1234.5678")},
                    ValueText{"SmallDecimal", 0.00001, QStringLiteral("0.00001")},
                    ValueText{"LargeDecimalHasNoExponent", 1e21,
                              QStringLiteral("1000000000000000000000")},
                    ValueText{"WholeDouble", 3.0, QStringLiteral("3")},
                    ValueText{"BooleanTrue", true, QStringLiteral("1")},
                    ValueText{"BooleanFalse", false, QStringLiteral("0")},
                    ValueText{"Date", QDate(2024, 2, 29), QStringLiteral("2024-02-29")},
                    ValueText{"Null", QVariant(), QString()},
                    ValueText{"Text", QStringLiteral("甲基金"), QStringLiteral("甲基金")}),
    qztest::ParamName());

// Positions count from 0, so in this list of two 1 is the last valid index and 2 is the first one
// past the end. Both 2 and -1 give null, so callers may ask for an optional value without checking
// the length first.
TEST(XmlOperator, GetVarValueAnswersNullOutOfRange) {
    const QVariantList values{1, QStringLiteral("a")};
    EXPECT_EQ(qz::GetVarValue(values, 1).toString(), QStringLiteral("a"));
    EXPECT_TRUE(qz::GetVarValue(values, 2).isNull());
    EXPECT_TRUE(qz::GetVarValue(values, -1).isNull());
}
