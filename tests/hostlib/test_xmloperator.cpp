// The XML operator builds the parameter documents of business methods: attribute order and
// text forms are part of each message, and outside documents must be refused cleanly.

#include "ParamName.h"
#include "QtPrinters.h"
#include "Qzxmloperate.h"

#include <QDate>
#include <gtest/gtest.h>

using qz::TXMLOperator;

// Builds operators from literal documents, changes them through SetElement and compares the whole
// text XML returns, so a shift in attribute order, quoting or escaping fails a test. An empty path
// addresses the root element, and a null answer from GetElementAttr stands for a missing
// attribute. One table feeds documents that must be refused, another the text forms of
// FormatValue; GetVarValue is checked directly on a list.
TEST(XmlOperator, RootAttributesKeepTheirOrderAndAreOverwrittenInPlace) {
    TXMLOperator xml(QStringLiteral("<param/>"));
    xml.SetElement({}, {QStringLiteral("FundID"), QStringLiteral("Verify")},
                   {QStringLiteral("1,2"), 0});
    // FundID goes from "1,2" to "7" at its old place. Removing and appending it would put Verify
    // first and break the comparison.
    xml.SetElement({}, QStringLiteral("FundID"), QStringLiteral("7"));
    EXPECT_EQ(xml.XML(), QStringLiteral("<param FundID=\"7\" Verify=\"0\"/>"));
    EXPECT_EQ(xml.GetElementAttr({}, QStringLiteral("Verify")).toString(), QStringLiteral("0"));
    EXPECT_TRUE(xml.GetElementAttr({}, QStringLiteral("Missing")).isNull());
}

TEST(XmlOperator, KeepsAttributesOfAGivenDocumentAndEscapesValues) {
    TXMLOperator xml(QStringLiteral("<param Extra=\"x\" FundID=\"1\"/>"));
    // The ampersand, the double quotes and the opening bracket must come out as entities; the
    // apostrophe and the closing bracket stay as they are.
    xml.SetElement({}, QStringLiteral("FundID"), QStringLiteral("O'Brien & \"甲\" <b>"));
    EXPECT_EQ(
        xml.XML(),
        QStringLiteral("<param Extra=\"x\" FundID=\"O'Brien &amp; &quot;甲&quot; &lt;b>\"/>"));
    // Parsing the output again proves that the escaping loses nothing.
    TXMLOperator reread(xml.XML());
    EXPECT_EQ(reread.GetElementAttr({}, QStringLiteral("FundID")).toString(),
              QStringLiteral("O'Brien & \"甲\" <b>"));
}

TEST(XmlOperator, PathsNameChildElementsMadeWhenMissing) {
    TXMLOperator xml(QStringLiteral("<Params/>"));
    // Neither Item nor Row exists yet, so the write has to create both, one inside the other.
    xml.SetElement(QStringLiteral("Item/Row"), QStringLiteral("ID"), 3);
    EXPECT_EQ(xml.XML(), QStringLiteral("<Params><Item><Row ID=\"3\"/></Item></Params>"));
    EXPECT_EQ(xml.GetElementAttr(QStringLiteral("Item/Row"), QStringLiteral("ID")).toString(),
              QStringLiteral("3"));
    EXPECT_TRUE(xml.GetElementAttr(QStringLiteral("Nope"), QStringLiteral("ID")).isNull());
}

struct RefusedDocument {
    const char* name;
    QString text;
};

class XmlOperatorRefuses : public testing::TestWithParam<RefusedDocument> {};

TEST_P(XmlOperatorRefuses, WithAReasonAndAnEmptyDocument) {
    TXMLOperator xml(GetParam().text);
    EXPECT_FALSE(xml.IsValid());
    EXPECT_FALSE(xml.ErrorText().isEmpty());
    // A write after a refusal must not start a new document: the text stays empty and the
    // attribute reads back null.
    xml.SetElement({}, QStringLiteral("ItemID"), 1);
    EXPECT_TRUE(xml.XML().isEmpty());
    EXPECT_TRUE(xml.GetElementAttr({}, QStringLiteral("ItemID")).isNull());
}

// Truncated ends inside an attribute value, and TwoRoots breaks the rule of a single root.
// Oversized puts kMaxDocumentBytes characters into the value alone, so the surrounding tag carries
// the text past that limit.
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

TEST(XmlOperator, DeclaredEntitiesAreNotExpanded) {
    // The document type is accepted, yet the reference to e stays literal text, while the
    // predefined lt is still decoded.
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

TEST_P(FormatValueWrites, TheWireText) {
    EXPECT_EQ(qz::FormatValue(GetParam().value), GetParam().text);
}

// Doubles are written without exponent or needless decimals: 0.00001 stays as it is, 1e21 becomes
// a 1 with 21 zeros and 3.0 becomes 3. A null value gives an empty text.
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

TEST(XmlOperator, GetVarValueAnswersNullOutOfRange) {
    // Valid indexes are 0 and 1, so 2 is the first one past the end.
    const QVariantList values{1, QStringLiteral("a")};
    EXPECT_EQ(qz::GetVarValue(values, 1).toString(), QStringLiteral("a"));
    EXPECT_TRUE(qz::GetVarValue(values, 2).isNull());
    EXPECT_TRUE(qz::GetVarValue(values, -1).isNull());
}
