/*
 * Checks how an XML record set turns into a Recordset: the fields built from its schema, the typed
 * values and Nulls of its rows, variants of the format that read alike, and the reasons given for
 * refused documents. The documents come from one saved sample or are assembled by a small template
 * from column declarations and rows. Tests that expect success go through one reading helper and
 * then step a cursor through the records, so the order of the moves decides which row a value
 * comes from. Tests that expect a refusal call XmlToRecordset directly and look for a fragment of
 * its reason.
 */
#include "LocalTimeZone.h"
#include "ParamName.h"
#include "QtPrinters.h"
#include "data/AdoXml.h"
#include "test_recordset_fixture.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

using namespace ado;

// A record set as the server saves it: the customary prefixes, every kind of column
// declaration, escapes, a missing attribute and a row inside rs:insert.
const char* const savedRecords = R"(<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'
	xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'
	xmlns:rs='urn:schemas-microsoft-com:rowset'
	xmlns:z='#RowsetSchema'>
<s:Schema id='RowsetSchema'>
	<s:ElementType name='row' content='eltOnly' rs:updatable='true'>
		<s:AttributeType name='L_ID' rs:number='1' rs:writeunknown='true' rs:basetable='TOVRIN' rs:basecolumn='L_ID' rs:keycolumn='true'>
			<s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true' rs:maybenull='false'/>
		</s:AttributeType>
		<s:AttributeType name='D_DJRQ' rs:number='2' rs:nullable='true' rs:writeunknown='true'>
			<s:datatype dt:type='dateTime' rs:dbtype='timestamp' dt:maxLength='16' rs:scale='3' rs:precision='23' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:AttributeType name='vc_fundname' rs:number='3' rs:nullable='true' rs:writeunknown='true'>
			<s:datatype dt:type='string' dt:maxLength='100'/>
		</s:AttributeType>
		<s:AttributeType name='c3' rs:name='Fund Code' rs:number='4' rs:writeunknown='true'>
			<s:datatype dt:type='string' rs:dbtype='str' dt:maxLength='6' rs:fixedlength='true' rs:maybenull='false'/>
		</s:AttributeType>
		<s:AttributeType name='EN_DWSQJE' rs:number='5' rs:nullable='true' rs:writeunknown='true'>
			<s:datatype dt:type='number' rs:dbtype='numeric' dt:maxLength='19' rs:scale='9' rs:precision='18' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:AttributeType name='EN_QYJE' rs:number='6' rs:nullable='true'>
			<s:datatype dt:type='i8' rs:dbtype='currency' dt:maxLength='8' rs:precision='19' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:AttributeType name='b_flag' rs:number='7' rs:nullable='true'>
			<s:datatype dt:type='boolean' dt:maxLength='2' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:AttributeType name='ROWGUID' rs:number='8' rs:hidden='true'>
			<s:datatype dt:type='uuid' dt:maxLength='16' rs:fixedlength='true' rs:maybenull='false'/>
		</s:AttributeType>
		<s:AttributeType name='img' rs:number='9' rs:nullable='true'>
			<s:datatype dt:type='bin.hex' dt:maxLength='2147483647' rs:long='true'/>
		</s:AttributeType>
		<s:AttributeType name='d_day' rs:number='10' rs:nullable='true'>
			<s:datatype dt:type='date' dt:maxLength='6' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:AttributeType name='t_at' rs:number='11' rs:nullable='true'>
			<s:datatype dt:type='time' dt:maxLength='6' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:AttributeType name='u_small' rs:number='12' rs:nullable='true'>
			<s:datatype dt:type='ui1' dt:maxLength='1' rs:precision='3' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:extends type='rs:rowbase'/>
	</s:ElementType>
</s:Schema>
<rs:data>
	<z:row L_ID='1' D_DJRQ='2024-03-01T00:00:00' vc_fundname='华夏成长混合' c3='000001' EN_DWSQJE='0.012300000' EN_QYJE='1234.5' b_flag='True' ROWGUID='{6F9619FF-8B86-D011-B42D-00C04FC964FF}' img='0a0B' d_day='2024-03-01' t_at='10:30:00' u_small='255'/>
	<z:row ROWGUID='6F9619FF-8B86-D011-B42D-00C04FC964FE' c3='000002' vc_fundname='O&apos;Brien &amp; Sons &#x4E2D;' L_ID='2'/>
	<rs:insert>
		<z:row L_ID='3' D_DJRQ='2024-03-15' c3='000003' b_flag='0' ROWGUID='{00000000-0000-0000-0000-000000000000}'/>
	</rs:insert>
</rs:data>
</xml>
)";

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros need a function that returns void.
// A failed read therefore still returns its null pointer, and the caller has to check it with
// ASSERT_TRUE before using the records.
RecordsetPtr read(const QString& text) {
    // Starts out filled so that the isEmpty check below has something to prove: an error string
    // that began empty would pass even if a successful read left it untouched.
    QString error = QStringLiteral("left from before");
    RecordsetPtr records = XmlToRecordset(text, &error);
    EXPECT_TRUE(records) << error.toStdString();
    EXPECT_TRUE(error.isEmpty()) << "cleared on success";
    return records;
}

// The values go into FieldInfo by position. Size, precision, scale and attributes are all int, so
// two of them swapped would still compile and show up only as a failed comparison.
FieldInfo expectedField(const char* name, DataTypeEnum type, int size, int precision, int scale,
                        int attributes, bool hidden = false) {
    return FieldInfo{QString::fromUtf8(name), type, size, precision, scale, attributes, hidden};
}

// Compares whole FieldInfo values, so each declared property counts. The fourth column shows how
// several attributes combine: it is declared with name='c3' and rs:name='Fund Code', and the field
// takes the second name; rs:dbtype='str' with a fixed length gives adChar, and dt:maxLength='6'
// gives the size. Where a declaration has no scale or precision, 0 is expected, as for the scale
// of EN_QYJE.
TEST(AdoXmlReadTest, ReadsTheSchemaAsDeclared) {
    RecordsetPtr records = read(QString::fromUtf8(savedRecords));
    ASSERT_TRUE(records);
    // Both null flags are expected where a column has rs:nullable='true' and no rs:maybenull. The
    // three columns with rs:maybenull='false' (L_ID, Fund Code and ROWGUID) expect neither.
    // adFldUpdatable is added separately, for the columns that carry rs:writeunknown='true'.
    const int fixedNullable = adFldFixed | adFldMayBeNull | adFldIsNullable;
    const QList<FieldInfo> expected{
        expectedField("L_ID", adInteger, 4, 10, 0, adFldFixed | adFldUpdatable | adFldKeyColumn),
        expectedField("D_DJRQ", adDBTimeStamp, 16, 23, 3, fixedNullable | adFldUpdatable),
        expectedField("vc_fundname", adVarWChar, 100, 0, 0,
                      adFldMayBeNull | adFldIsNullable | adFldUpdatable),
        expectedField("Fund Code", adChar, 6, 0, 0, adFldFixed | adFldUpdatable),
        expectedField("EN_DWSQJE", adNumeric, 19, 18, 9, fixedNullable | adFldUpdatable),
        expectedField("EN_QYJE", adCurrency, 8, 19, 0, fixedNullable),
        expectedField("b_flag", adBoolean, 2, 0, 0, fixedNullable),
        expectedField("ROWGUID", adGUID, 16, 0, 0, adFldFixed, true),
        expectedField("img", adLongVarBinary, 2147483647, 0, 0,
                      adFldLong | adFldMayBeNull | adFldIsNullable),
        expectedField("d_day", adDBDate, 6, 0, 0, fixedNullable),
        expectedField("t_at", adDBTime, 6, 0, 0, fixedNullable),
        expectedField("u_small", adUnsignedTinyInt, 1, 3, 0, fixedNullable),
    };
    // Has to stop the test on a mismatch, because the loop below runs to the record set's own
    // field count and indexes the expected list with it.
    ASSERT_EQ(records->FieldCount(), expected.size());
    for (int i = 0; i < records->FieldCount(); ++i) {
        const FieldInfo& field = records->Field(i);
        EXPECT_EQ(field, expected[i])
            << "field " << i << ": " << field.name.toStdString() << " type " << field.type
            << " size " << field.definedSize << " attributes " << field.attributes;
    }
    // The lookup goes by the field's final name and ignores case. The answer is a 0-based index,
    // so the column with rs:number='4' is found at 3.
    EXPECT_EQ(records->FieldIndex(QStringLiteral("fund code")), 3);
}

// The three rows of the sample differ on purpose: the first fills all twelve columns, the second
// lists its attributes in another order and leaves many out, and the third sits inside rs:insert.
// The cursor starts at the first row and moves on once for each block of checks.
TEST(AdoXmlReadTest, ReadsEveryRowWithTypedValuesAndNulls) {
    RecordsetPtr records = read(QString::fromUtf8(savedRecords));
    ASSERT_TRUE(records);
    ASSERT_EQ(records->RecordCount(), 3);

    records->MoveFirst();
    EXPECT_EQ(records->Value(0), QVariant(1LL));
    EXPECT_EQ(records->Value(1), QVariant(QDateTime(QDate(2024, 3, 1), QTime(0, 0))));
    EXPECT_EQ(records->Value(2), QVariant(QStringLiteral("华夏成长混合")));
    EXPECT_EQ(records->Value(3), QVariant(QStringLiteral("000001")));
    // Equality here goes by numeric value, since the attribute holds 0.012300000 and is compared
    // with 0.0123. The text check that follows is what proves that the trailing zeros of the
    // nine-place scale survive.
    EXPECT_EQ(records->Value(4), recordset_test::exact("0.0123"));
    EXPECT_EQ(records->Value(4).toString(), QStringLiteral("0.012300000")) << "digits as read";
    EXPECT_EQ(records->Value(5), recordset_test::exact("1234.5"));
    EXPECT_EQ(records->Value(6), QVariant(true));
    EXPECT_EQ(records->Value(7),
              QVariant(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}")));
    // Hex digits may be in either case: '0a0B' is two pairs, 0a and 0B, and gives two bytes. An
    // odd number of digits is refused, as the OddHexDigits case shows.
    EXPECT_EQ(records->Value(8), QVariant(QByteArray("\x0a\x0b")));
    EXPECT_EQ(records->Value(9), QVariant(QDate(2024, 3, 1)));
    EXPECT_EQ(records->Value(10), QVariant(QTime(10, 30)));
    // 255 is the top of the range for ui1. The OutOfRange case holds the other side of this limit,
    // where 256 is refused.
    EXPECT_EQ(records->Value(11), QVariant(255LL));

    records->MoveNext();
    EXPECT_EQ(records->Value(0), QVariant(2LL)) << "attributes in another order";
    EXPECT_FALSE(records->Value(1).isValid()) << "a missing attribute is Null";
    // Covers named and numeric references in one value: &apos; and &amp; become their characters,
    // and &#x4E2D; becomes 中.
    EXPECT_EQ(records->Value(2), QVariant(QString::fromUtf8("O'Brien & Sons 中")));
    EXPECT_FALSE(records->Value(5).isValid());

    records->MoveNext();
    EXPECT_EQ(records->Value(0), QVariant(3LL)) << "the row inside rs:insert";
    // The attribute holds just a date, '2024-03-15', though the column is a dateTime; the missing
    // time reads as midnight.
    EXPECT_EQ(records->Value(1), QVariant(QDateTime(QDate(2024, 3, 15), QTime(0, 0))));
    // Booleans come in two spellings here: 'True' in the first row and '0' in this one.
    EXPECT_EQ(records->Value(6), QVariant(false));
}

// ---- Variants of the format that read the same ----

QString oneColumn(const QString& column, const QString& rows) {
    // Both parts are filled in by one arg call with two arguments, so a percent marker inside the
    // column text is not replaced by the rows, as it would be with two chained calls. The first
    // part may hold several declarations, or none. Some refusal cases edit the result by searching
    // for literal pieces such as <rs:data></rs:data> and </s:Schema>; if the spelling or spacing
    // here changes, those replacements find nothing and the cases no longer test what they are
    // named for.
    return QStringLiteral(
               "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
               "xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
               "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>"
               "<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>%1"
               "<s:extends type='rs:rowbase'/></s:ElementType></s:Schema>"
               "<rs:data>%2</rs:data></xml>")
        .arg(column, rows);
}

// The name n is part of what other tests expect: refusals are matched against texts such as "Row
// 2, column 'n': 'abc'", so renaming the column means changing those too.
const QString intColumn = QStringLiteral(
    "<s:AttributeType name='n' rs:number='1'><s:datatype dt:type='int'/></s:AttributeType>");

// One document that must read, with the field names in their final order and the values of the row
// the cursor stands on after reading.
struct VariantCase {
    std::string name;
    QString text;
    QStringList fieldNames;
    // An invalid QVariant stands for Null. The NoRows case expects one Null for its one column, so
    // asking for a value of an empty record set has to be harmless.
    QVariantList firstRow;

    // gtest finds this function through the type of its argument and uses it to describe a failing
    // parameter. Without it the report would fall back on a dump of the object's bytes.
    friend void PrintTo(const VariantCase& c, std::ostream* out) { *out << c.name; }
};

class AdoXmlVariantTest : public ::testing::TestWithParam<VariantCase> {};

// Reads the values without moving first, so it also holds that a freshly read record set stands on
// its first row. In NumbersOrderTheColumns, b is declared first with rs:number='2' and a second
// with rs:number='1', and the names must come out as a, b. In EmptyTextAndBlankNumberAttributes,
// n='' in an int column gives Null while t='' in a text column gives an empty string.
TEST_P(AdoXmlVariantTest, Reads) {
    const VariantCase& c = GetParam();
    RecordsetPtr records = read(c.text);
    ASSERT_TRUE(records);
    QStringList names;
    for (int i = 0; i < records->FieldCount(); ++i)
        names << records->Field(i).name;
    EXPECT_EQ(names, c.fieldNames);
    QVariantList row;
    for (int i = 0; i < records->FieldCount(); ++i)
        row << records->Value(i);
    EXPECT_EQ(row, c.firstRow);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Documents, AdoXmlVariantTest, ::testing::Values(
    VariantCase{"OtherPrefixesSameNamespaces",
        QStringLiteral("<xml xmlns:a='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:b='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
                       "xmlns:c='urn:schemas-microsoft-com:rowset' xmlns:r='#RowsetSchema'><a:Schema id='RowsetSchema'>"
                       "<a:ElementType name='row'><a:AttributeType name='n'><a:datatype b:type='i2'/></a:AttributeType></a:ElementType></a:Schema>"
                       "<c:data><r:row n='7'/></c:data></xml>"),
        {QStringLiteral("n")}, {7LL}},
    VariantCase{"NamespacesDeclaredOnSchemaAndData",
        QStringLiteral("<xml><s:Schema xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
                       "xmlns:rs='urn:schemas-microsoft-com:rowset' id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>"
                       "<s:AttributeType name='L_ID' rs:number='1'><s:datatype dt:type='int'/></s:AttributeType>"
                       "<s:extends type='rs:rowbase'/></s:ElementType></s:Schema>"
                       "<rs:data xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'><z:row L_ID='1'/></rs:data></xml>"),
        {QStringLiteral("L_ID")}, {1LL}},
    VariantCase{"NumbersOrderTheColumns",
        oneColumn(QStringLiteral("<s:AttributeType name='b' rs:number='2'/><s:AttributeType name='a' rs:number='1'/>"),
                  QStringLiteral("<z:row a='1' b='2'/>")),
        {QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("1"), QStringLiteral("2")}},
    VariantCase{"TypeOnTheAttributeTypeAndStringByDefault",
        oneColumn(QStringLiteral("<s:AttributeType name='n' dt:type='r8'/><s:AttributeType name='t'/>"),
                  QStringLiteral("<z:row n='1.5e3' t='x'/>")),
        {QStringLiteral("n"), QStringLiteral("t")}, {1500.0, QStringLiteral("x")}},
    VariantCase{"DeclarationCommentsAndInnerNamespaceDeclarations",
        QStringLiteral("<?xml version='1.0' encoding='UTF-8'?><!-- saved -->") +
            oneColumn(QStringLiteral("<s:AttributeType name='n'><s:datatype xmlns:q='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' q:type='int'/></s:AttributeType>"),
                      QStringLiteral("<!-- row --><z:row n='3'/>")),
        {QStringLiteral("n")}, {3LL}},
    VariantCase{"EmptyTextAndBlankNumberAttributes",
        oneColumn(intColumn + QStringLiteral("<s:AttributeType name='t'/>"), QStringLiteral("<z:row n='' t=''/>")),
        {QStringLiteral("n"), QStringLiteral("t")}, {QVariant(), QString()}},
    VariantCase{"ReferencesToAllowedCharactersAndInComments",
        QStringLiteral("<!-- &#0; --><?note &#x1;?>") +
            oneColumn(QStringLiteral("<s:AttributeType name='t'/>"), QStringLiteral("<!-- &#xD800; --><z:row t='&#9;&#xFFFD;&#x10FFFF;&#0065;'/>")),
        {QStringLiteral("t")}, {QString(QChar(u'\t')) + QChar(0xFFFD) + QString::fromUcs4(U"\U0010FFFF", 1) + QLatin1Char('A')}},
    VariantCase{"NoRows",
        oneColumn(intColumn, QString()), {QStringLiteral("n")}, {QVariant()}}),
    qztest::ParamName());
// clang-format on

// A date-time has no zone: one at a clock time that the local clock skips (a daylight-saving
// gap) reads as a valid value that shows, filters, locates, copies and writes back as written.
struct ClockGapCase {
    // In both cases the written time falls inside the hour the zone skips: Berlin goes from 02:00
    // to 03:00 on 29 March 2026, so 02:30 does not occur there, and Cairo goes from 00:00 to 01:00
    // on 26 April 2024, so that day has no midnight.
    std::string name;
    const char* zone;
    const char* written; // as the attribute has it
    // The expected parts repeat the written clock time. A value moved out of the gap, say to
    // 03:30, would differ from them.
    QDate date;
    QTime time;

    friend void PrintTo(const ClockGapCase& c, std::ostream* out) { *out << c.name; }
};

class AdoXmlClockGapTest : public ::testing::TestWithParam<ClockGapCase> {};

TEST_P(AdoXmlClockGapTest, ReadsTheDateTimeAsWritten) {
    const ClockGapCase& c = GetParam();
    // Has to be a named object made before the document is read: a temporary would be destroyed at
    // the end of this statement, and the reading and the checks below would run without it.
    const qztest::LocalTimeZone zone(c.zone);
    const QString written = QString::fromLatin1(c.written);
    // An ordinary date-time goes in front of the one in the gap, so that locating and filtering
    // have a wrong row they could pick.
    RecordsetPtr records = read(
        oneColumn(QStringLiteral("<s:AttributeType name='d'><s:datatype dt:type='dateTime' "
                                 "rs:dbtype='timestamp'/></s:AttributeType>"),
                  QStringLiteral("<z:row d='2026-01-01T08:00:00'/><z:row d='%1'/>").arg(written)));
    ASSERT_TRUE(records);
    records->MoveLast();
    const QDateTime value = records->Value(0).toDateTime();
    ASSERT_TRUE(value.isValid());
    EXPECT_EQ(value.date(), c.date);
    EXPECT_EQ(value.time(), c.time);
    EXPECT_EQ(value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), written);

    // The value is compared with itself as stored, which fails if either side is shifted on the
    // way. The position check then tells the second row from the ordinary first one.
    EXPECT_TRUE(records->Locate({0}, {records->Value(0)}, false)) << "its own value finds it";
    EXPECT_EQ(records->AbsolutePosition(), 2);
    // Passes the value through a new record set with the same field, so a conversion made while a
    // row is appended would show. The cursor is set to the first row before the value is read
    // back.
    RecordsetPtr copy = Recordset::Create({records->Field(0)});
    copy->AppendRow({records->Value(0)});
    copy->MoveFirst();
    EXPECT_EQ(copy->Value(0).toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), written)
        << "a copy of the value holds the same clock time";
    // The search includes the quotes, so it relies on the writer putting attribute values in
    // single quotes.
    EXPECT_TRUE(RecordsetToXml(*records).contains(QStringLiteral("d='%1'").arg(written)));
    // A filter's date literal has a space where the XML has a T, as in d = #2026-03-29 02:30:00#.
    // The replacement works on a copy because it changes the string in place. Filtering comes last
    // since it narrows the record set: RecordCount then gives 1 of the 2 rows.
    records->SetFilter(QStringLiteral("d = #%1#").arg(QString(written).replace(u'T', u' ')));
    EXPECT_EQ(records->RecordCount(), 1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Zones, AdoXmlClockGapTest, ::testing::Values(
    ClockGapCase{"SpringGapInBerlin",  "Europe/Berlin", "2026-03-29T02:30:00", QDate(2026, 3, 29), QTime(2, 30)},
    ClockGapCase{"MidnightGapInCairo", "Africa/Cairo",  "2024-04-26T00:00:00", QDate(2024, 4, 26), QTime(0, 0)}),
    qztest::ParamName());
// clang-format on

// Rows may list their attributes in any order and leave any out (Null): the reader's guess of
// the next column must never put a value into another column. Each row names its columns in
// the order given; a cell holds its column's letter and the row's number.
TEST(AdoXmlReadTest, AttributesInAnyOrderWithAnyLeftOutReachTheirColumns) {
    // Full rows in the usual order stand between the irregular ones, so a guess carried over from
    // the row before is wrong again and again. The empty entry makes a row without attributes,
    // where all four columns must be Null.
    const QStringList orders = {"abcd", "acd", "abcd", "dcba", "ba",  "c",   "bd",
                                "abcd", "d",   "",     "cab",  "abd", "abcd"};
    QString rows;
    for (qsizetype r = 0; r < orders.size(); ++r) {
        rows += QStringLiteral("<z:row");
        // The first arg call fills both %1 markers with the letter and the second fills %2 with
        // the row number. Row 4, "ba", becomes <z:row b='b4' a='a4'/>, which leaves c and d Null.
        for (const QChar column : orders[r])
            rows += QStringLiteral(" %1='%1%2'").arg(column).arg(r);
        rows += QStringLiteral("/>");
    }
    RecordsetPtr records =
        read(oneColumn(QStringLiteral("<s:AttributeType name='a'/><s:AttributeType "
                                      "name='b'/><s:AttributeType name='c'/>"
                                      "<s:AttributeType name='d'/>"),
                       rows));
    ASSERT_TRUE(records);
    ASSERT_EQ(records->RecordCount(), orders.size());
    // Relies on the cursor standing on the first row after reading. The row number is 0-based, as
    // it was when the cells were written, so both loops must count alike.
    for (qsizetype r = 0; r < orders.size(); ++r, records->MoveNext()) {
        for (int column = 0; column < 4; ++column) {
            const QChar letter(u'a' + column);
            const QVariant expected = orders[r].contains(letter)
                                          ? QVariant(QStringLiteral("%1%2").arg(letter).arg(r))
                                          : QVariant();
            EXPECT_EQ(records->Value(column), expected) << "row " << r << " column " << column;
        }
    }
}

// Texts that repeat come back as they were written, wherever they repeat: many more distinct
// texts than the reader keeps at hand, texts that are prefixes of each other or differ in one
// byte, texts around every length the reader treats differently, escapes, and the same texts
// in two columns in different orders.
TEST(AdoXmlReadTest, TextColumnsHoldEveryTextAsWrittenWhenTextsRepeat) {
    // For each length from 0 to 80 there is a run of a's, and from length 1 also copies with a b
    // at the start, the middle and the end. Length 5 gives aaaaa, baaaa, aabaa and aaaab: same
    // length, one byte apart.
    QStringList texts;
    for (int length = 0; length <= 80; ++length) {
        const QString plain(length, QLatin1Char('a'));
        texts << plain;
        for (const int at : {0, length / 2, length - 1}) {
            // Length 0 has no character to change, and length - 1 would be -1 there. At length 1
            // the three positions are all 0 and give the same text three times; the duplicates are
            // removed further down.
            if (length > 0) {
                QString changed = plain;
                changed[at] = QLatin1Char('b');
                texts << changed;
            }
        }
    }
    // The text a&amp;b is meant literally. It is escaped once more when the row is written, so
    // undoing the escapes twice would turn it into a&b, the text before it.
    texts << QStringLiteral("a&b") << QStringLiteral("a&amp;b") << QStringLiteral("\"O'Neil\" <x>")
          << QStringLiteral("华夏成长混合") << QStringLiteral("华夏成长混合1");
    for (int i = 0; i < 6000; ++i)
        texts << QStringLiteral("基金%1").arg(i);
    // Leaves 6323 distinct texts: 318 from the lengths, these 5 and the 6000 numbered ones.
    texts.removeDuplicates();

    const qsizetype count = texts.size();
    QList<qsizetype> firstColumn, secondColumn;
    // The first column runs through the texts forwards, backwards and forwards again. The last
    // text of a pass therefore repeats in the very next row, while the first text of the first
    // pass comes back only at the end of the second.
    for (int pass = 0; pass < 3; ++pass) {
        for (qsizetype i = 0; i < count; ++i) {
            firstColumn << (pass == 1 ? count - 1 - i : i);
            // Steps through the list in strides of 7919, which is prime and so shares no factor
            // with the count of 6323. Each pass thus meets every text exactly once, in an order
            // unlike the first column's, and adding pass shifts the start.
            secondColumn << (i * 7919 + pass) % count;
        }
    }
    QString rows;
    // The attributes are in double quotes because toHtmlEscaped escapes the double quote but
    // leaves the apostrophe as it is; the text with O'Neil would end a single-quoted attribute
    // early.
    for (qsizetype r = 0; r < firstColumn.size(); ++r)
        rows +=
            QStringLiteral("<z:row t=\"%1\" u=\"%2\"/>")
                .arg(texts[firstColumn[r]].toHtmlEscaped(), texts[secondColumn[r]].toHtmlEscaped());
    RecordsetPtr records = read(
        oneColumn(QStringLiteral("<s:AttributeType name='t'/><s:AttributeType name='u'/>"), rows));
    ASSERT_TRUE(records);
    ASSERT_EQ(records->RecordCount(), int(firstColumn.size()));
    // Stops after five wrong rows, so that one broken rule does not fill the report with thousands
    // of failures.
    int wrong = 0;
    for (qsizetype r = 0; r < firstColumn.size() && wrong < 5; ++r, records->MoveNext()) {
        const QVariant t = records->Value(0);
        const QVariant u = records->Value(1);
        // Validity is tested apart from the text because a Null also gives an empty string from
        // toString, and the empty text is among those written.
        if (!t.isValid() || !u.isValid() || t.toString() != texts[firstColumn[r]] ||
            u.toString() != texts[secondColumn[r]]) {
            ++wrong;
            ADD_FAILURE() << "row " << r + 1 << ": " << t.toString().toStdString() << " / "
                          << u.toString().toStdString();
        }
    }
}

// ---- Documents that are refused ----

struct BadDocumentCase {
    std::string name;
    QString text;
    // A fragment of the message, not the whole of it, so the wording around it may change. It
    // should still be particular enough to tell this fault from another one in the same document.
    const char* reason;

    friend void PrintTo(const BadDocumentCase& c, std::ostream* out) { *out << c.name; }
};

class AdoXmlBadDocumentTest : public ::testing::TestWithParam<BadDocumentCase> {};

// Reads each document twice, because the place for the reason is optional and leaving it out must
// not change the answer. InvalidUtf8Bytes arrives here as decoded text: fromUtf8 has already put
// U+FFFD where the broken bytes stood, and that character is what gets refused. Written as the
// reference &#xFFFD; it is accepted, as the variants above show.
TEST_P(AdoXmlBadDocumentTest, AnswersNullWithTheReason) {
    const BadDocumentCase& c = GetParam();
    QString error;
    EXPECT_EQ(XmlToRecordset(c.text, &error), nullptr);
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
    EXPECT_EQ(XmlToRecordset(c.text), nullptr) << "without a place for the reason too";
}

// Kept as a QString so that the Truncated case can cut it in half by characters.
const QString savedText = QString::fromUtf8(savedRecords);

// clang-format off
INSTANTIATE_TEST_SUITE_P(Documents, AdoXmlBadDocumentTest, ::testing::Values(
    BadDocumentCase{"Empty",             QString(), "empty"},
    BadDocumentCase{"Blank",             QStringLiteral(" \n\t"), "empty"},
    BadDocumentCase{"Malformed",         QStringLiteral("<xml><rs:data></xml>"), "not well-formed"},
    BadDocumentCase{"Truncated",         savedText.left(savedText.size() / 2), "not well-formed"},
    BadDocumentCase{"NotARecordSet",     QStringLiteral("<html><body/></html>"), "not <xml>"},
    BadDocumentCase{"RootInADefaultNamespace", QStringLiteral("<xml xmlns='urn:other'><rs:data xmlns:rs='urn:schemas-microsoft-com:rowset'/></xml>"), "<xml> is in the namespace 'urn:other'"},
    BadDocumentCase{"MissingSchema",     QStringLiteral("<xml xmlns:rs='urn:schemas-microsoft-com:rowset'><rs:data/></xml>"), "no schema"},
    BadDocumentCase{"MissingData",       oneColumn(intColumn, QString()).replace(QStringLiteral("<rs:data></rs:data>"), QString()), "no data section"},
    BadDocumentCase{"UnknownType",       oneColumn(QStringLiteral("<s:AttributeType name='n'><s:datatype dt:type='int128'/></s:AttributeType>"), QString()), "'int128', which is not known"},
    BadDocumentCase{"UnknownDbType",     oneColumn(QStringLiteral("<s:AttributeType name='n'><s:datatype dt:type='number' rs:dbtype='money'/></s:AttributeType>"), QString()), "not known"},
    BadDocumentCase{"ValueDoesNotConvert", oneColumn(intColumn, QStringLiteral("<z:row n='1'/><z:row n='abc'/>")), "Row 2, column 'n': 'abc'"},
    BadDocumentCase{"NoSuchDay",         oneColumn(QStringLiteral("<s:AttributeType name='d' dt:type='dateTime'/>"), QStringLiteral("<z:row d='2024-02-30T00:00:00'/>")), "'2024-02-30T00:00:00' is not"},
    BadDocumentCase{"OddHexDigits",      oneColumn(QStringLiteral("<s:AttributeType name='b' dt:type='bin.hex'/>"), QStringLiteral("<z:row b='abc'/>")), "hexadecimal"},
    BadDocumentCase{"OutOfRange",        oneColumn(QStringLiteral("<s:AttributeType name='u' dt:type='ui1'/>"), QStringLiteral("<z:row u='256'/>")), "whole number in range"},
    BadDocumentCase{"UndeclaredAttribute", oneColumn(intColumn, QStringLiteral("<z:row n='1' extra='2'/>")), "'extra', which the schema does not declare"},
    BadDocumentCase{"AttributeTwice",    oneColumn(intColumn, QStringLiteral("<z:row n='1' n='2'/>")), "twice"},
    BadDocumentCase{"EntityInDoctype",   QStringLiteral("<!DOCTYPE xml [<!ENTITY e \"boom\">]>") + oneColumn(QStringLiteral("<s:AttributeType name='t'/>"), QStringLiteral("<z:row t='&e;'/>")), "DOCTYPE"},
    BadDocumentCase{"InvalidUtf8Bytes",  QString::fromUtf8(QByteArray(savedRecords).replace("华夏", "\xe5\x8e")), "U+FFFD"},
    BadDocumentCase{"ControlCharacter",  oneColumn(QStringLiteral("<s:AttributeType name='t'/>"), QStringLiteral("<z:row t='a\x01'/>")), "U+0001"},
    BadDocumentCase{"LoneSurrogate",     oneColumn(QStringLiteral("<s:AttributeType name='t'/>"), QStringLiteral("<z:row t='") + QChar(0xD800) + QStringLiteral("'/>")), "U+D800"},
    BadDocumentCase{"ReferenceToNul",    oneColumn(QStringLiteral("<s:AttributeType name='t'/>"), QStringLiteral("<z:row t='a&#0;b'/>")), "'&#0;'"},
    BadDocumentCase{"ReferenceToControl", oneColumn(QStringLiteral("<s:AttributeType name='t'/>"), QStringLiteral("<z:row t='&#x1;'/>")), "names U+0001"},
    BadDocumentCase{"ReferenceToSurrogate", oneColumn(QStringLiteral("<s:AttributeType name='t'/>"), QStringLiteral("<z:row t='&#xD800;'/>")), "names U+D800"},
    BadDocumentCase{"ReferenceBeyondUnicode", oneColumn(QStringLiteral("<s:AttributeType name='t'/>"), QStringLiteral("<z:row t='&#x110000;'/>")), "names no Unicode character"},
    BadDocumentCase{"ReferenceInTheSchema", oneColumn(QStringLiteral("<s:AttributeType name='t' rs:name='a&#31;'/>"), QString()), "names U+001F"},
    BadDocumentCase{"ReferenceWithoutSemicolon", oneColumn(QStringLiteral("<s:AttributeType name='t'/>"), QStringLiteral("<z:row t='&#65 x'/>")), "not a well-formed character reference"},
    BadDocumentCase{"RowInsideARow",     oneColumn(intColumn, QStringLiteral("<z:row n='1'><z:row n='2'/></z:row>")), "holds content"},
    BadDocumentCase{"RowOutsideData",    oneColumn(intColumn, QString()).replace(QStringLiteral("</xml>"), QStringLiteral("<z:row n='1'/></xml>")), "not expected in the root"},
    BadDocumentCase{"TextInData",        oneColumn(intColumn, QStringLiteral("loose text")), "Text is not expected in rs:data"},
    BadDocumentCase{"UnsentChanges",     oneColumn(intColumn, QStringLiteral("<rs:update><rs:original><z:row n='1'/></rs:original><z:row n='2'/></rs:update>")), "never sent"},
    BadDocumentCase{"UndeclaredPrefix",  oneColumn(intColumn, QStringLiteral("<q:row n='1'/>")), "'q' is used but never declared"},
    BadDocumentCase{"TwoKindsOfRow",     oneColumn(intColumn, QString()).replace(QStringLiteral("</s:Schema>"), QStringLiteral("<s:ElementType name='other'/></s:Schema>")), "more than one kind of row"},
    BadDocumentCase{"NoColumns",         oneColumn(QString(), QString()), "no columns"},
    BadDocumentCase{"NamesEqualIgnoringCase", oneColumn(QStringLiteral("<s:AttributeType name='a'/><s:AttributeType name='A'/>"), QString()), "occurs twice"},
    BadDocumentCase{"ColumnDeclaredTwice", oneColumn(QStringLiteral("<s:AttributeType name='a'/><s:AttributeType name='a' rs:name='b'/>"), QString()), "declares the column 'a' twice"},
    BadDocumentCase{"FlagThatIsNoFlag",  oneColumn(QStringLiteral("<s:AttributeType name='a' rs:hidden='maybe'/>"), QString()), "not true or false"}),
    qztest::ParamName());
// clang-format on

// Long lists are read in ranges at once; whichever range meets its fault first, the one
// refused is the first fault in the document.
struct FirstFaultCase {
    std::string name;
    // The order in the list has no effect, since rows are looked up with contains; {15'000, 9'000}
    // names the later one first, and the expected fault is still row 9000.
    QList<int> badRows; // 1-based rows whose value does not convert
    // Adds an rs:update after the last row, a fault of another kind. With a bad row before it that
    // row must be named; with good rows alone the update itself is the reason.
    bool unsentChangesAtTheEnd;
    // Gives the row's number within the whole document, so a count that restarted with each range
    // would not match.
    const char* reason;

    friend void PrintTo(const FirstFaultCase& c, std::ostream* out) { *out << c.name; }
};

class AdoXmlFirstFaultTest : public ::testing::TestWithParam<FirstFaultCase> {};

TEST_P(AdoXmlFirstFaultTest, NamesTheFirstFaultInTheDocument) {
    const FirstFaultCase& c = GetParam();
    // Must not be less than the largest bad row used, 19'999: a bad row beyond the end would not
    // be written, and the document would read without a fault.
    constexpr int rowCount = 20'000;
    QString rows;
    // A bad value is its row number with an x in front, so the message identifies the row twice:
    // row 9000 holds 'x9000' and is expected as "Row 9000, column 'n': 'x9000'".
    for (int row = 1; row <= rowCount; ++row)
        rows += c.badRows.contains(row) ? QStringLiteral("<z:row n='x%1'/>").arg(row)
                                        : QStringLiteral("<z:row n='%1'/>").arg(row);
    if (c.unsentChangesAtTheEnd)
        rows += QStringLiteral("<rs:update><z:row n='1'/></rs:update>");
    QString error;
    EXPECT_EQ(XmlToRecordset(oneColumn(intColumn, rows), &error), nullptr);
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Documents, AdoXmlFirstFaultTest, ::testing::Values(
    FirstFaultCase{"EarlierOfTwoLateRows",       {15'000, 9'000},  false, "Row 9000, column 'n': 'x9000'"},
    FirstFaultCase{"FirstRowBeforeALateOne",     {1, 19'999},      false, "Row 1, column 'n': 'x1'"},
    FirstFaultCase{"NeighbouringRows",           {4'097, 4'096},   false, "Row 4096, column 'n'"},
    FirstFaultCase{"BadRowBeforeUnsentChanges",  {17'000},         true,  "Row 17000, column 'n'"},
    FirstFaultCase{"UnsentChangesAfterGoodRows", {},               true,  "never sent"}),
    qztest::ParamName());
// clang-format on

} // namespace
