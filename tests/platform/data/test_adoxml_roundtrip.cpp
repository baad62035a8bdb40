#include "QtPrinters.h"
#include "data/AdoXml.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace ado;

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
    FieldInfo hidden = field("Row Guid", adGUID, adFldFixed);
    hidden.hidden = true;
    FieldInfo narrow = field("vc_code", adChar);
    narrow.definedSize = 6;
    FieldInfo longText = field("1st note", adLongVarWChar);
    longText.definedSize = 2147483647;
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

const QString awkwardText =
    QString::fromUtf8("O'Brien & <Sons> \"q\"\ttab\nline\rcr\x01 \xef\xbf\xbd "
                      "\xf0\x9f\x98\x80 成长");

QVariantList fullRow() {
    return {
        qlonglong(std::numeric_limits<qint32>::max()),
        -128,
        -32768,
        std::numeric_limits<qlonglong>::min(),
        255,
        65535,
        qlonglong(std::numeric_limits<quint32>::max()),
        std::numeric_limits<qlonglong>::max(),
        0.25,
        0.1,
        1234.5678,
        0.000000123,
        -1e300,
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

void expectSameRecords(Recordset& written, Recordset& read) {
    ASSERT_EQ(read.FieldCount(), written.FieldCount());
    for (int i = 0; i < written.FieldCount(); ++i)
        EXPECT_EQ(read.Field(i), written.Field(i))
            << "field " << i << " " << written.Field(i).name.toStdString();
    ASSERT_EQ(read.RecordCount(), written.RecordCount());
    written.MoveFirst();
    for (read.MoveFirst(); !read.EOF(); read.MoveNext(), written.MoveNext()) {
        for (int i = 0; i < written.FieldCount(); ++i) {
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

TEST(AdoXmlRoundTripTest, WritesTheCustomaryPrefixesAndNames) {
    RecordsetPtr records = everyType();
    records->AppendRow(fullRow());
    const QString xml = RecordsetToXml(*records);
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
    RecordsetPtr view = records->Clone(adLockReadOnly);
    view->SetFilter(QStringLiteral("id <> 3"));
    view->SetSort(QStringLiteral("id DESC"));
    RecordsetPtr deleter = records->Clone();
    ASSERT_TRUE(deleter->Locate({0}, {5}, false));
    deleter->Delete();

    RecordsetPtr back = XmlToRecordset(RecordsetToXml(*view));
    ASSERT_TRUE(back);
    std::vector<qlonglong> ids;
    for (back->MoveFirst(); !back->EOF(); back->MoveNext())
        ids.push_back(back->Value(0).toLongLong());
    EXPECT_EQ(ids, (std::vector<qlonglong>{6, 4, 2, 1}));
    EXPECT_EQ(back->Filter(), QString()) << "the copy is a plain record set";
}

} // namespace
