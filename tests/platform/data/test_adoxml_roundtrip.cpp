/*
 * Checks that a record set written as XML and read back is the same, and that the written text has
 * the exact spelling expected. Several tests build records in memory, write them with
 * RecordsetToXml, read them with XmlToRecordset and compare fields, types and values through one
 * shared helper; one starts from a fixed document instead. Others cut attribute texts out of the
 * XML, so that a writer and a reader that share a mistake do not hide it. The last tests cover
 * characters XML cannot carry, where writing must throw.
 */
#include "ParamName.h"
#include "QtPrinters.h"
#include "data/AdoXml.h"
#include "test_recordset_fixture.h"

#include <QDateTime>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace ado;

// Fields may hold Null unless the caller passes other attributes; passing any replaces that
// default rather than adding to it.
FieldInfo field(const char* name, DataTypeEnum type, int attributes = adFldMayBeNull) {
    FieldInfo info;
    info.name = QString::fromUtf8(name);
    info.type = type;
    info.attributes = attributes;
    return info;
}

// One field of every type, with names that need rs:name, sizes, precision, scale, hidden and
// every attribute bit the format carries.
RecordsetPtr everyType() {
    FieldInfo decimal =
        field("EN_DWSQJE", adDecimal, adFldMayBeNull | adFldIsNullable | adFldFixed);
    decimal.precision = 18;
    decimal.numericScale = 9;
    decimal.definedSize = 19;
    FieldInfo key = field("L_ID", adInteger, adFldKeyColumn | adFldUpdatable | adFldFixed);
    key.definedSize = 4;
    key.precision = 10;
    // A name with a space cannot be an XML attribute name. This field has index 18, so its
    // substitute would be c18, but the last field already bears that name; the expected output is
    // therefore c18_ with the real name in rs:name. Moving either field changes this case.
    FieldInfo hidden = field("Row Guid", adGUID, adFldFixed);
    hidden.hidden = true;
    FieldInfo narrow = field("vc_code", adChar);
    narrow.definedSize = 6;
    FieldInfo longText = field("1st note", adLongVarWChar);
    longText.definedSize = 2147483647;
    // fullRow gives its values in this order and a test replaces some by index, so a field added
    // or moved here must be matched there.
    return Recordset::Create({
        key,
        field("i1", adTinyInt),
        field("i2", adSmallInt),
        field("i8", adBigInt),
        field("u1", adUnsignedTinyInt),
        field("u2", adUnsignedSmallInt),
        field("u4", adUnsignedInt),
        field("u8", adUnsignedBigInt),
        field("r4", adSingle),
        field("r8", adDouble),
        field("cy", adCurrency),
        decimal,
        field("num", adNumeric),
        field("flag", adBoolean),
        field("vdate", adDate),
        field("stamp", adDBTimeStamp),
        field("day", adDBDate),
        field("at", adDBTime),
        hidden,
        narrow,
        field("vc", adVarChar),
        field("lvc", adLongVarChar),
        field("wc", adWChar),
        field("vc_fundname", adVarWChar),
        longText,
        field("bin", adBinary),
        field("vbin", adVarBinary),
        field("lbin", adLongVarBinary),
        field("xmlish", adVarWChar),
        field("c18", adVarWChar),
    });
}

// An XML parser turns a raw tab or line break inside an attribute into a space, so these survive
// only as character references. The escaped bytes are U+FFFD and U+1F600, the latter a surrogate
// pair in a QString.
const QString awkwardText = QString::fromUtf8("O'Brien & <Sons> \"q\"\ttab\nline\rcr \xef\xbf\xbd "
                                              "\xf0\x9f\x98\x80 成长");

// Many values sit at the edges of their types: the smallest and largest integers, the first and
// last year, a leap day, an empty and a long byte array. 000001 would lose its zeros if taken for
// a number, and the two-byte array is given its length because its first byte is zero.
QVariantList fullRow() {
    return {
        qlonglong(std::numeric_limits<qint32>::max()),
        -128,
        -32768,
        std::numeric_limits<qlonglong>::min(),
        255,
        65535,
        qlonglong(std::numeric_limits<quint32>::max()),
        std::numeric_limits<qulonglong>::max(),
        0.25,
        0.1,
        recordset_test::exact("-922337203685477.5808"),
        0.000000123,
        recordset_test::exact("-1234567890.123456789"),
        true,
        QDateTime(QDate(1, 1, 1), QTime(0, 0)),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)),
        QDate(2024, 2, 29),
        QTime(10, 30, 0, 5),
        QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"),
        QStringLiteral("000001"),
        QStringLiteral("plain"),
        QString(QLatin1Char('x')).repeated(5000),
        QStringLiteral("w"),
        awkwardText,
        QStringLiteral("line1\nline2"),
        QByteArray("\0\xff", 2),
        QByteArray(),
        QByteArray(1000, '\x5a'),
        QStringLiteral("x"),
        QStringLiteral("y"),
    };
}

// Walks both record sets in step and leaves both past their last row, so a caller that reads on
// must move first. The counts are compared beforehand because only `read` ends the loop. A failed
// ASSERT returns from this helper, not from the test that called it.
void expectSameRecords(Recordset& written, Recordset& read) {
    ASSERT_EQ(read.FieldCount(), written.FieldCount());
    for (int i = 0; i < written.FieldCount(); ++i)
        EXPECT_EQ(read.Field(i), written.Field(i))
            << "field " << i << " " << written.Field(i).name.toStdString();
    ASSERT_EQ(read.RecordCount(), written.RecordCount());
    written.MoveFirst();
    for (read.MoveFirst(); !read.Eof(); read.MoveNext(), written.MoveNext()) {
        for (int i = 0; i < written.FieldCount(); ++i) {
            // QVariant can call values of different numeric types equal, an int 5 and a qlonglong
            // 5 for instance, so the type is compared on its own.
            EXPECT_EQ(read.Value(i).metaType(), written.Value(i).metaType()) << "field " << i;
            EXPECT_EQ(read.Value(i), written.Value(i))
                << "row " << read.AbsolutePosition() << " field " << i << " "
                << written.Field(i).name.toStdString();
        }
    }
}

TEST(AdoXmlRoundTripTest, EveryTypeAndValueComesBack) {
    RecordsetPtr records = everyType();
    records->AppendRow(fullRow());
    records->AppendRow({}); // every value Null
    // Zero, negative zero, false and the empty text must come back as values and not be confused
    // with Null. The indexes are those of L_ID, r8, flag and vc_fundname.
    QVariantList zeros = fullRow();
    zeros[0] = 0;
    zeros[9] = -0.0;
    zeros[13] = false;
    zeros[23] = QString(); // empty, not Null
    records->AppendRow(zeros);

    const QString xml = RecordsetToXml(*records);
    QString error;
    RecordsetPtr back = XmlToRecordset(xml, &error);
    ASSERT_TRUE(back) << error.toStdString();
    expectSameRecords(*records, *back);
}

// A text that begins with U+FEFF (a zero-width no-break space) keeps it, short or long, in a
// short document and in a long list read in pieces, from a text and from bytes.
TEST(AdoXmlRoundTripTest, ATextBeginningWithAZeroWidthNoBreakSpaceComesBackWhole) {
    FieldInfo text;
    text.name = QStringLiteral("vc_note");
    text.type = adVarWChar;
    text.attributes = adFldMayBeNull;
    // U+FEFF at the start of UTF-8 input can be taken for a byte order mark and dropped, which
    // could happen if a value were decoded on its own.
    const QStringList values = {QStringLiteral("\uFEFF"), QStringLiteral("\uFEFFx"),
                                QStringLiteral("\uFEFF") + QString(100, QLatin1Char('y'))};
    for (const int rows : {3, 30'000}) {
        RecordsetPtr records = Recordset::Create({text});
        for (int row = 0; row < rows; ++row)
            records->AppendRow({values[row % values.size()]});
        const QString xml = RecordsetToXml(*records);
        QString error;
        // expectSameRecords rewinds `records` itself, so the same source serves both the text and
        // the byte reading.
        for (const RecordsetPtr& back :
             {XmlToRecordset(xml, &error), XmlBytesToRecordset(xml.toUtf8(), &error)}) {
            ASSERT_TRUE(back) << error.toStdString();
            expectSameRecords(*records, *back);
        }
    }
}

TEST(AdoXmlRoundTripTest, WritesTheCustomaryPrefixesAndNames) {
    RecordsetPtr records = everyType();
    records->AppendRow(fullRow());
    const QString xml = RecordsetToXml(*records);
    // The pieces are matched as plain text, so attribute order, spacing and quotes are part of
    // what is checked. Names that are not valid in XML, or that begin with xml, a prefix XML
    // reserves, appear in rs:name.
    for (const char* piece :
         {"<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'",
          "xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'",
          "xmlns:rs='urn:schemas-microsoft-com:rowset'", "xmlns:z='#RowsetSchema'",
          "<s:Schema id='RowsetSchema'>", "<rs:data>", "<z:row L_ID='2147483647'",
          "name='L_ID' rs:number='1' rs:writeunknown='true' rs:keycolumn='true'",
          "dt:type='number' rs:dbtype='decimal' dt:maxLength='19' rs:precision='18' rs:scale='9'",
          "rs:hidden='true'", "name='c18_' rs:name='Row Guid'", "rs:name='1st note'",
          "rs:name='xmlish'"}) {
        EXPECT_TRUE(xml.contains(QString::fromUtf8(piece))) << piece;
    }
    EXPECT_FALSE(xml.contains(QStringLiteral("<?xml")));
}

TEST(AdoXmlRoundTripTest, WritesTheRowsTheRecordSetSeesInItsOrder) {
    RecordsetPtr records = Recordset::Create({field("id", adInteger), field("name", adVarWChar)});
    for (int i = 1; i <= 6; ++i)
        records->AppendRow({i, QStringLiteral("n%1").arg(i)});
    // The view is cloned before the deletion and must still reflect it. Of 6, 5, 4, 3, 2, 1 the
    // filter takes 3 and the other clone takes 5, which leaves 6, 4, 2, 1.
    RecordsetPtr view = records->Clone(adLockReadOnly);
    view->SetFilter(QStringLiteral("id <> 3"));
    view->SetSort(QStringLiteral("id DESC"));
    RecordsetPtr deleter = records->Clone();
    ASSERT_TRUE(deleter->Locate({0}, {5}, false));
    deleter->Delete();

    RecordsetPtr back = XmlToRecordset(RecordsetToXml(*view));
    ASSERT_TRUE(back);
    std::vector<qlonglong> ids;
    for (back->MoveFirst(); !back->Eof(); back->MoveNext())
        ids.push_back(back->Value(0).toLongLong());
    EXPECT_EQ(ids, (std::vector<qlonglong>{6, 4, 2, 1}));
    EXPECT_EQ(back->Filter(), QString()) << "the copy is a plain record set";
}

// Reals are written as the shortest text that reads back as the same double; the writer finds
// the digits of short decimals its own way, so every shape of value must come out as
// std::to_chars spells it: amounts of every scale, integers with and without trailing zeros,
// values either side of where exponent notation wins, and arbitrary doubles.
// A numeric(19,9) amount of 19 digits, currency at both ends of its range and a ui8 above
// INT64_MAX, read from a document, written and read again: every digit as it stood.
TEST(AdoXmlRoundTripTest, ExactValuesComeBackDigitForDigit) {
    // Several of these values need more digits than a double can hold, about 17.
    // -9999999999.999999999 fills all 19 digits of its field, two of the currency values are the
    // ends of a 64-bit integer with four decimal places, and 9223372036854775808 is one above the
    // largest signed 64-bit integer.
    const QString document =
        QStringLiteral(R"(<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'
	xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'
	xmlns:rs='urn:schemas-microsoft-com:rowset'
	xmlns:z='#RowsetSchema'>
<s:Schema id='RowsetSchema'>
	<s:ElementType name='row' content='eltOnly'>
		<s:AttributeType name='EN_DWSQJE' rs:number='1' rs:nullable='true'>
			<s:datatype dt:type='number' rs:dbtype='numeric' dt:maxLength='19' rs:scale='9' rs:precision='19' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:AttributeType name='EN_QYJE' rs:number='2' rs:nullable='true'>
			<s:datatype dt:type='i8' rs:dbtype='currency' dt:maxLength='8' rs:precision='19' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:AttributeType name='L_U8' rs:number='3' rs:nullable='true'>
			<s:datatype dt:type='ui8' dt:maxLength='8' rs:precision='20' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:extends type='rs:rowbase'/>
	</s:ElementType>
</s:Schema>
<rs:data>
	<z:row EN_DWSQJE='1234567890.123456789' EN_QYJE='922337203685477.5807' L_U8='18446744073709551615'/>
	<z:row EN_DWSQJE='-9999999999.999999999' EN_QYJE='-922337203685477.5808' L_U8='9223372036854775808'/>
	<z:row EN_DWSQJE='0.000000001' EN_QYJE='0.0100' L_U8='0'/>
</rs:data>
</xml>)");
    // Trailing zeros count: 0.0100 must be written with all four decimal places and not shortened
    // to 0.01.
    const QStringList values = {QStringLiteral("EN_DWSQJE='1234567890.123456789'"),
                                QStringLiteral("EN_QYJE='922337203685477.5807'"),
                                QStringLiteral("L_U8='18446744073709551615'"),
                                QStringLiteral("EN_DWSQJE='-9999999999.999999999'"),
                                QStringLiteral("EN_QYJE='-922337203685477.5808'"),
                                QStringLiteral("L_U8='9223372036854775808'"),
                                QStringLiteral("EN_DWSQJE='0.000000001'"),
                                QStringLiteral("EN_QYJE='0.0100'"),
                                QStringLiteral("L_U8='0'")};
    QString why;
    RecordsetPtr read = XmlToRecordset(document, &why);
    ASSERT_TRUE(read) << why.toStdString();
    const QString written = RecordsetToXml(*read);
    for (const QString& value : values)
        EXPECT_TRUE(written.contains(value))
            << value.toStdString() << " in " << written.toStdString();

    RecordsetPtr reread = XmlToRecordset(written, &why);
    ASSERT_TRUE(reread) << why.toStdString();
    expectSameRecords(*read, *reread);
    // The comparison left `reread` past its last row. A value misread the same way both times
    // would pass that comparison, so the first row is also checked against literals.
    reread->MoveFirst();
    EXPECT_EQ(reread->Value(0).toString(), QStringLiteral("1234567890.123456789"));
    EXPECT_EQ(reread->Value(2), QVariant(std::numeric_limits<qulonglong>::max()));
    EXPECT_EQ(RecordsetToXml(*reread), written) << "a second round changes nothing";
}

TEST(AdoXmlRoundTripTest, WritesRealsAsTheShortestTextThatReadsBack) {
    std::vector<double> values;
    // Each power of ten from 1e-12 to 1e17 brings 10 values: itself and its nearest doubles on
    // both sides, with both signs, and four more. 0.1 + 0.2 is 0.30000000000000004 and needs 17
    // digits. It does not matter if std::pow is slightly off, since the expected text comes from
    // the same double.
    for (int exponent = -12; exponent <= 17; ++exponent) {
        const double power = std::pow(10.0, exponent);
        for (const double near : {power, std::nextafter(power, 0.0), std::nextafter(power, 1e300)})
            values.insert(values.end(), {near, -near});
        values.insert(values.end(), {power - 1, power + 1, 0.1 + 0.2, 1.5 * power});
    }
    // The seed is fixed, so each run tests the same values.
    std::mt19937_64 random(20240229);
    for (int i = 0; i < 60000; ++i) {
        const int places = int(random() % 23);
        // Shifting by 0 to 49 bits varies the length: 10^15 is just under 2^50, so the longest
        // shift leaves 0 or 1. The digits stay below 2^53 and the divisor is at most 10^22, both
        // exact as doubles; 12345 with 2 places gives 123.45.
        const auto digits = std::int64_t(random() % 1'000'000'000'000'000ULL) >> (random() % 50);
        values.push_back(double(digits) / std::pow(10.0, places) * (i % 2 ? 1 : -1));
    }
    for (int i = 0; i < 20000; ++i) {
        double value = 0;
        // Random bits reach the whole exponent range, subnormals included; the patterns for
        // infinity and NaN, about one in 2048, are drawn again.
        do {
            value = std::bit_cast<double>(random());
        } while (!std::isfinite(value));
        values.push_back(value);
    }

    RecordsetPtr records = Recordset::Create({field("v", adDouble)});
    for (const double value : values)
        records->AppendRow({value});
    const QString xml = RecordsetToXml(*records);
    const QString start = QStringLiteral("<z:row v='");
    // Rows stand in the order of `values`, so the search goes on from the last match and the nth
    // row meets the nth value.
    qsizetype from = 0;
    for (const double value : values) {
        from = xml.indexOf(start, from);
        ASSERT_GE(from, 0);
        from += start.size();
        const qsizetype to = xml.indexOf(QLatin1Char('\''), from);
        // The longest such text has 24 characters, so 32 are enough. std::to_chars writes no
        // terminating zero, which is why the end pointer marks the length.
        char expected[32];
        const auto end = std::to_chars(expected, expected + sizeof expected, value).ptr;
        ASSERT_EQ(xml.mid(from, to - from), QString::fromLatin1(expected, end - expected))
            << "value " << std::string(expected, end);
        from = to;
    }
}

// How each kind of value is spelt in its attribute, at the edges where a hand-made formatter
// slips: signs, zero, the widest integers, exponents, years and times that need padding, dates
// before 1970, and the characters that must become references.
struct WrittenValue {
    std::string name;
    DataTypeEnum type;
    QVariant value;
    const char* text; // the attribute's text as written, UTF-8
};

class AdoXmlValueTextTest : public testing::TestWithParam<WrittenValue> {};

TEST_P(AdoXmlValueTextTest, WritesTheValueAsItsText) {
    const WrittenValue& row = GetParam();
    RecordsetPtr records = Recordset::Create({field("v", row.type)});
    records->AppendRow({row.value});
    const QString xml = RecordsetToXml(*records);
    const QString start = QStringLiteral("<z:row v='");
    const qsizetype from = xml.indexOf(start);
    ASSERT_GE(from, 0) << xml.toStdString();
    // This ending cannot occur inside a value, because apostrophes, '>' and line breaks in it are
    // written as references.
    const qsizetype to = xml.indexOf(QStringLiteral("'/>\n"), from);
    ASSERT_GT(to, from) << xml.toStdString();
    EXPECT_EQ(xml.mid(from + start.size(), to - from - start.size()), QString::fromUtf8(row.text));

    RecordsetPtr back = XmlToRecordset(xml);
    ASSERT_TRUE(back);
    back->MoveFirst();
    // `records` is not moved, so this relies on the appended row still being current after the
    // writing.
    EXPECT_EQ(back->Value(0), records->Value(0)) << "reads back as the same value";
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, AdoXmlValueTextTest,
    testing::Values(
        WrittenValue{"IntegerZero", adInteger, 0, "0"},
        WrittenValue{"IntegerNegative", adInteger, -42, "-42"},
        WrittenValue{"BigIntSmallest", adBigInt, std::numeric_limits<qlonglong>::min(),
                     "-9223372036854775808"},
        WrittenValue{"BigIntLargest", adBigInt, std::numeric_limits<qlonglong>::max(),
                     "9223372036854775807"},
        WrittenValue{"RealZero", adDouble, 0.0, "0"},
        WrittenValue{"RealNegativeZero", adDouble, -0.0, "-0"},
        WrittenValue{"RealShortestDigits", adDouble, 0.1, "0.1"},
        WrittenValue{"UnsignedBigIntLargest", adUnsignedBigInt,
                     std::numeric_limits<qulonglong>::max(), "18446744073709551615"},
        WrittenValue{"NumericNegativeFraction", adNumeric, -1234.5678, "-1234.5678"},
        WrittenValue{"NumericSmallFromDouble", adNumeric, 0.000000123, "0.000000123"},
        WrittenValue{"Numeric19DigitsAsHeld", adNumeric,
                     recordset_test::exact("1234567890.123456789"), "1234567890.123456789"},
        WrittenValue{"NumericTrailingZerosKept", adNumeric, recordset_test::exact("19.500000000"),
                     "19.500000000"},
        WrittenValue{"CurrencySmallest", adCurrency, recordset_test::exact("-922337203685477.5808"),
                     "-922337203685477.5808"},
        WrittenValue{"DecimalOf38Digits", adDecimal,
                     recordset_test::exact("-0.12345678901234567890123456789012345678"),
                     "-0.12345678901234567890123456789012345678"},
        WrittenValue{"RealHugeNegative", adDouble, -1e300, "-1e+300"},
        WrittenValue{"RealLargestFinite", adDouble, std::numeric_limits<double>::max(),
                     "1.7976931348623157e+308"},
        WrittenValue{"RealSmallestSubnormal", adDouble, std::numeric_limits<double>::denorm_min(),
                     "5e-324"},
        WrittenValue{"BooleanTrue", adBoolean, true, "true"},
        WrittenValue{"BooleanFalse", adBoolean, false, "false"},
        WrittenValue{"DateFirstYear", adDBDate, QDate(1, 1, 1), "0001-01-01"},
        WrittenValue{"DateBefore1970", adDBDate, QDate(1969, 12, 31), "1969-12-31"},
        WrittenValue{"DateLeapDay", adDBDate, QDate(2024, 2, 29), "2024-02-29"},
        WrittenValue{"DateLastYear", adDBDate, QDate(9999, 12, 31), "9999-12-31"},
        WrittenValue{"TimeMidnight", adDBTime, QTime(0, 0), "00:00:00"},
        WrittenValue{"TimeWithMilliseconds", adDBTime, QTime(9, 5, 7, 5), "09:05:07.005"},
        WrittenValue{"TimeLastMillisecond", adDBTime, QTime(23, 59, 59, 999), "23:59:59.999"},
        WrittenValue{"DateTimeFirstDay", adDBTimeStamp, QDateTime(QDate(1, 1, 1), QTime(0, 0)),
                     "0001-01-01T00:00:00"},
        WrittenValue{"DateTimeBefore1970", adDate,
                     QDateTime(QDate(1969, 7, 20), QTime(20, 17, 40, 120)),
                     "1969-07-20T20:17:40.120"},
        WrittenValue{"BinaryBytes", adVarBinary, QByteArray("\x00\x0f\xa0\xff", 4), "000fa0ff"},
        WrittenValue{"TextMarkup", adVarWChar, QStringLiteral("a&b<c>d'e\"f"),
                     "a&amp;b&lt;c&gt;d&apos;e\"f"},
        WrittenValue{"TextTabAndLineBreaks", adVarWChar, QStringLiteral("\t\n\r"),
                     "&#x9;&#xa;&#xd;"},
        WrittenValue{"TextReplacementCharacter", adVarWChar, QString(QChar(0xFFFD)), "&#xFFFD;"},
        WrittenValue{"TextSurrogatePair", adVarWChar, QString::fromUtf8("\xf0\x9f\x98\x80 成长"),
                     "\xf0\x9f\x98\x80 成长"}),
    qztest::ParamName());

// A text that no XML document can hold, not even as a character reference, is refused with
// the row (as written) and the field named; nothing is written.
struct UnwritableText {
    std::string name;
    QString text;
    // Goes into the expected message: the UTF-16 unit and its position counted from 1, so a zero
    // after "ab" is at character 3. A surrogate here is refused for lacking its partner; a
    // complete pair can be written.
    const char* reason;
};

class AdoXmlUnwritableTextTest : public testing::TestWithParam<UnwritableText> {};

TEST_P(AdoXmlUnwritableTextTest, IsRefusedNamingTheFieldAndTheRow) {
    RecordsetPtr records =
        Recordset::Create({field("L_ID", adInteger), field("vc_memo", adVarWChar)});
    records->AppendRow({1, QStringLiteral("fine")});
    // This row is second both by order of appending and by L_ID, so a message naming row 3 can
    // only come from the order of writing.
    records->AppendRow({2, GetParam().text});
    records->AppendRow({3, QStringLiteral("fine")});
    records->AppendRow({4, QStringLiteral("fine")});
    records->SetSort(QStringLiteral("L_ID DESC")); // the faulty row is the third written
    try {
        RecordsetToXml(*records);
        FAIL() << "written";
    } catch (const Error& refusal) {
        EXPECT_EQ(QString::fromUtf8(refusal.what()),
                  QStringLiteral("Row 3, field 'vc_memo': the text holds the character %1, which "
                                 "an XML document cannot hold; the record set is not written.")
                      .arg(QLatin1String(GetParam().reason)));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, AdoXmlUnwritableTextTest, testing::Values(
    UnwritableText{"Nul",             QStringLiteral("ab") + QChar(0) + QStringLiteral("c"), "U+0000 at character 3"},
    UnwritableText{"ControlCharacter", QStringLiteral("\x01"),                             "U+0001 at character 1"},
    UnwritableText{"LastControl",     QStringLiteral("x\x1f"),                             "U+001F at character 2"},
    UnwritableText{"NonCharacterFFFE", QStringLiteral("x") + QChar(0xFFFE),                 "U+FFFE at character 2"},
    UnwritableText{"NonCharacterFFFF", QString(QChar(0xFFFF)),                             "U+FFFF at character 1"},
    UnwritableText{"LoneHighSurrogate", QString(QChar(0xD83D)) + QStringLiteral("x"),      "U+D83D at character 1"},
    UnwritableText{"LoneLowSurrogate", QStringLiteral("x") + QChar(0xDE00),                "U+DE00 at character 2"}),
    qztest::ParamName());
// clang-format on

TEST(AdoXmlUnwritableTextTest, AFieldNameThatXmlCannotHoldIsRefused) {
    // No rows are added, so the refusal can come only from the field name. The control character
    // follows the four letters of memo, hence character 5.
    RecordsetPtr records = Recordset::Create({field("memo\x02", adVarWChar)});
    try {
        RecordsetToXml(*records);
        FAIL() << "written";
    } catch (const Error& refusal) {
        EXPECT_EQ(QString::fromUtf8(refusal.what()),
                  QStringLiteral("The name of field 1 holds the character U+0002 at character 5, "
                                 "which an XML document cannot hold; the record set is not "
                                 "written."));
    }
}

} // namespace
