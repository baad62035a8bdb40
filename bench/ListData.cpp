/*
 * Makes the benchmarks' list data from a seeded random generator and hands it out either as ADO
 * XML text or as a filled record set. Both forms start a fresh generator and draw the rows in the
 * same order, so for one row count they agree row for row. Money stays in whole units until the
 * end, when it becomes decimal text for the XML, and the record set's doubles are parsed from that
 * same text. The columns are spelled out in the schema, the row writer, the value list and the
 * field list, which have to change together.
 */
#include "ListData.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>
#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <vector>

namespace qzbench {

namespace {

constexpr std::uint64_t kSeed = 20240301;

// Money is generated in whole units of the last decimal so that the text and the number are the
// same value exactly.
struct ListRow {
    qlonglong id = 0;
    qlonglong accountSet = 0;
    qlonglong type = 0;
    QDate registered;
    QDate confirmed; // null for Null
    QString fundName;
    // The unit is in the name: 12345 here means 1.2345, while 12345 in sharesHundredths means
    // 123.45.
    qlonglong amountTenThousandths = 0;
    qlonglong sharesHundredths = 0;
    qlonglong moneyTenThousandths = 0;
    QString maker;
    qlonglong state = 0;
    QString reviewer; // null for Null
};

// Gives 10 x 6 x 5 = 300 names. The nesting of the loops fixes which index holds which name, so
// reordering the loops or the arrays changes the text a given random draw selects.
QStringList fundNames() {
    const std::array companies = {u"华夏", u"南方", u"易方达", u"嘉实", u"博时",
                                  u"广发", u"富国", u"汇添富", u"招商", u"Harvest"};
    const std::array themes = {u"成长", u"价值", u"稳健", u"债券", u"指数", u"红利"};
    const std::array kinds = {u"混合", u"股票", u"A", u"C", u"LOF"};
    QStringList names;
    for (const auto* company : companies)
        for (const auto* theme : themes)
            for (const auto* kind : kinds)
                names.append(QString::fromUtf16(company) + QString::fromUtf16(theme) +
                             QString::fromUtf16(kind));
    return names;
}

/// Makes the rows one by one; the same seed gives the same rows.
class ListRowGenerator {
public:
    // Deals out the ids 1..rows in random order, so each is unique but storage order says nothing
    // about key order. The shuffle uses the engine that next() draws from later, so a list of 10
    // rows is not the start of a list of 100. `rows` must not be negative, as it is converted to
    // size_t.
    explicit ListRowGenerator(int rows) : m_random(kSeed), m_ids(static_cast<size_t>(rows)) {
        std::iota(m_ids.begin(), m_ids.end(), qlonglong(1));
        std::shuffle(m_ids.begin(), m_ids.end(), m_random);
    }

    // The sequence of draws is part of the data: every pick advances the one engine, so adding,
    // dropping or moving a pick changes all values after it. May be called at most `rows` times;
    // one call more and at() throws.
    ListRow next() {
        ListRow row;
        row.id = m_ids.at(m_next++);
        row.accountSet = pick(1, 40);
        row.type = pick(1, 3);
        // 2015 to 2025 has 11 x 365 + 3 leap days = 4018 days, so offsets 0..4017 reach from
        // 2015-01-01 to 2025-12-31.
        row.registered = m_firstDay.addDays(pick(0, 4017));
        // One draw in ten leaves the date null. No offset is drawn in that case, so the row uses
        // up fewer random numbers.
        if (pick(0, 9) != 0)
            row.confirmed = row.registered.addDays(pick(0, 30));
        // The digit 1..9 turns the 300 names into at most 2700 different texts, so long lists hold
        // many equal names and a sort by this column has to deal with ties.
        row.fundName = m_names.at(pick(0, m_names.size() - 1)) + QString::number(pick(1, 9));
        row.amountTenThousandths = pick(0, 99'999'999);
        row.sharesHundredths = pick(0, 9'999'999'999);
        // From -999.9999 to 999999.9999: this is the one amount that can be negative.
        row.moneyTenThousandths = pick(-9'999'999, 9'999'999'999);
        row.maker = m_operators.at(pick(0, m_operators.size() - 1));
        // About three rows in four get state 1; the rest are spread over 2, 3 and 4.
        row.state = pick(0, 3) == 0 ? pick(2, 4) : 1;
        // In other states the reviewer stays a null QString, not an empty one, which is what both
        // output forms test for.
        if (row.state == 1)
            row.reviewer = m_operators.at(pick(0, m_operators.size() - 1));
        return row;
    }

private:
    // Both bounds are included, and low must not exceed high.
    qlonglong pick(qlonglong low, qlonglong high) {
        return std::uniform_int_distribution<qlonglong>(low, high)(m_random);
    }

    std::mt19937_64 m_random;
    std::vector<qlonglong> m_ids;
    size_t m_next = 0;
    const QDate m_firstDay{2015, 1, 1};
    const QStringList m_names = fundNames();
    const QStringList m_operators = {QStringLiteral("张三"),  QStringLiteral("李四"),
                                     QStringLiteral("王五"),  QStringLiteral("赵六"),
                                     QStringLiteral("admin"), QStringLiteral("成长组")};
};

// Writes units as decimal text using integers only, so no digit is rounded. With 4 decimals,
// -12345 gives "-1.2345". The code knows two scales: 4 decimals, and 100 for whatever else is
// passed, so `decimals` has to be 4 or 2.
QString fixed(qlonglong units, int decimals) {
    const qlonglong scale = decimals == 4 ? 10'000 : 100;
    // The sign is taken off first because the whole part can be zero and would lose it: -50 with 4
    // decimals has whole part 0 and must read "-0.0050".
    const QString sign = units < 0 ? QStringLiteral("-") : QString();
    const qlonglong magnitude = units < 0 ? -units : units;
    // The remainder is padded with zeros to the full width; 10005 would otherwise read "1.5" and
    // not "1.0005".
    return sign + QString::number(magnitude / scale) + u'.' +
           QStringLiteral("%1").arg(magnitude % scale, decimals, 10, QLatin1Char('0'));
}

// Goes through the text of fixed(), so the record set's number comes from the same digits as the
// XML attribute.
double number(qlonglong units, int decimals) {
    return fixed(units, decimals).toDouble();
}

// A null value writes no attribute at all, which is how this format expresses Null; an empty but
// non-null value would be written as name=''. The value goes in unescaped, so it must not contain
// an apostrophe, an ampersand or a less-than sign.
void appendAttribute(QString& out, QStringView name, const QString& value) {
    if (value.isNull())
        return;
    out += u' ';
    out += name;
    out += u"='";
    out += value;
    out += u'\'';
}

void appendRowXml(QString& out, const ListRow& row) {
    out += u"\t<z:row";
    appendAttribute(out, u"L_ID", QString::number(row.id));
    appendAttribute(out, u"L_ZTBH", QString::number(row.accountSet));
    appendAttribute(out, u"L_TYPE", QString::number(row.type));
    appendAttribute(out, u"D_DJRQ",
                    row.registered.toString(Qt::ISODate) + QStringLiteral("T00:00:00"));
    appendAttribute(out, u"D_CQRQ",
                    row.confirmed.isNull() ? QString() : row.confirmed.toString(Qt::ISODate));
    appendAttribute(out, u"vc_fundname", row.fundName);
    appendAttribute(out, u"EN_DWSQJE", fixed(row.amountTenThousandths, 4));
    appendAttribute(out, u"en_qyfe", fixed(row.sharesHundredths, 2));
    appendAttribute(out, u"en_qyje", fixed(row.moneyTenThousandths, 4));
    appendAttribute(out, u"vc_llr", row.maker);
    appendAttribute(out, u"state", QString::number(row.state));
    appendAttribute(out, u"VC_FHR", row.reviewer);
    out += u"/>\n";
}

// The values stand in the order of listFields() and ListColumn, since readers address them by
// column number. The first date becomes a date-time at midnight to fit its timestamp column, while
// the second stays a plain date.
QVariantList rowValues(const ListRow& row) {
    // Null has to be an invalid QVariant; one that wraps a null QString would still count as a
    // value.
    const auto orNull = [](const auto& value) {
        return value.isNull() ? QVariant() : QVariant(value);
    };
    return {row.id,
            row.accountSet,
            row.type,
            QDateTime(row.registered, QTime(0, 0)),
            orNull(row.confirmed),
            row.fundName,
            number(row.amountTenThousandths, 4),
            number(row.sharesHundredths, 2),
            number(row.moneyTenThousandths, 4),
            row.maker,
            row.state,
            orNull(row.reviewer)};
}

const char16_t* schemaXml() {
    // Ends inside the open rs:data element, so the text is complete only after listXml() has added
    // the rows and the closing tags. XML names are case-sensitive: the mixed spellings must match
    // those in appendRowXml() exactly.
    return uR"(<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'
	xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'
	xmlns:rs='urn:schemas-microsoft-com:rowset'
	xmlns:z='#RowsetSchema'>
<s:Schema id='RowsetSchema'>
	<s:ElementType name='row' content='eltOnly'>
		<s:AttributeType name='L_ID' rs:number='1' rs:keycolumn='true'>
			<s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true' rs:maybenull='false'/>
		</s:AttributeType>
		<s:AttributeType name='L_ZTBH' rs:number='2'>
			<s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:AttributeType name='L_TYPE' rs:number='3'>
			<s:datatype dt:type='i2' dt:maxLength='2' rs:precision='5' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:AttributeType name='D_DJRQ' rs:number='4'>
			<s:datatype dt:type='dateTime' rs:dbtype='timestamp' dt:maxLength='16' rs:scale='3' rs:precision='23' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:AttributeType name='D_CQRQ' rs:number='5'>
			<s:datatype dt:type='date' dt:maxLength='6' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:AttributeType name='vc_fundname' rs:number='6'>
			<s:datatype dt:type='string' dt:maxLength='100'/>
		</s:AttributeType>
		<s:AttributeType name='EN_DWSQJE' rs:number='7'>
			<s:datatype dt:type='number' rs:dbtype='decimal' dt:maxLength='19' rs:scale='4' rs:precision='18' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:AttributeType name='en_qyfe' rs:number='8'>
			<s:datatype dt:type='number' rs:dbtype='decimal' dt:maxLength='19' rs:scale='2' rs:precision='18' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:AttributeType name='en_qyje' rs:number='9'>
			<s:datatype dt:type='i8' rs:dbtype='currency' dt:maxLength='8' rs:precision='19' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:AttributeType name='vc_llr' rs:number='10'>
			<s:datatype dt:type='string' dt:maxLength='20'/>
		</s:AttributeType>
		<s:AttributeType name='state' rs:number='11'>
			<s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:AttributeType name='VC_FHR' rs:number='12'>
			<s:datatype dt:type='string' dt:maxLength='20'/>
		</s:AttributeType>
		<s:extends type='rs:rowbase'/>
	</s:ElementType>
</s:Schema>
<rs:data>
)";
}

} // namespace

// The three numbers of each entry repeat the schema's maxLength, precision and scale, with 0 where
// the schema gives none. The key column alone lacks the nullable flags, matching its
// maybenull='false'.
QList<ado::FieldInfo> listFields() {
    const int nullable = ado::adFldIsNullable | ado::adFldMayBeNull;
    return {
        {QStringLiteral("L_ID"), ado::adInteger, 4, 10, 0, ado::adFldFixed | ado::adFldKeyColumn},
        {QStringLiteral("L_ZTBH"), ado::adInteger, 4, 10, 0, ado::adFldFixed | nullable},
        {QStringLiteral("L_TYPE"), ado::adSmallInt, 2, 5, 0, ado::adFldFixed | nullable},
        {QStringLiteral("D_DJRQ"), ado::adDBTimeStamp, 16, 23, 3, ado::adFldFixed | nullable},
        {QStringLiteral("D_CQRQ"), ado::adDBDate, 6, 0, 0, ado::adFldFixed | nullable},
        {QStringLiteral("vc_fundname"), ado::adVarWChar, 100, 0, 0, nullable},
        {QStringLiteral("EN_DWSQJE"), ado::adDecimal, 19, 18, 4, ado::adFldFixed | nullable},
        {QStringLiteral("en_qyfe"), ado::adDecimal, 19, 18, 2, ado::adFldFixed | nullable},
        {QStringLiteral("en_qyje"), ado::adCurrency, 8, 19, 0, ado::adFldFixed | nullable},
        {QStringLiteral("vc_llr"), ado::adVarWChar, 20, 0, 0, nullable},
        {QStringLiteral("state"), ado::adInteger, 4, 10, 0, ado::adFldFixed | nullable},
        {QStringLiteral("VC_FHR"), ado::adVarWChar, 20, 0, 0, nullable},
    };
}

QString listXml(int rows) {
    QString out = QString::fromUtf16(schemaXml());
    // An estimate of 260 characters a row, to avoid repeated regrowth of a very large string. The
    // cast comes before the multiplication because 10 million rows would already exceed an int.
    out.reserve(out.size() + qsizetype(rows) * 260);
    ListRowGenerator generator(rows);
    for (int i = 0; i < rows; ++i)
        appendRowXml(out, generator.next());
    out += u"</rs:data>\n</xml>\n";
    return out;
}

ado::RecordsetPtr listRecordset(int rows) {
    ado::RecordsetPtr recordset = ado::Recordset::Create(listFields());
    ListRowGenerator generator(rows);
    for (int i = 0; i < rows; ++i)
        recordset->AppendRow(rowValues(generator.next()));
    return recordset;
}

// Index i refers to the same row in each column read from an unchanged record set, so callers can
// read several columns and join them by index.
QVariantList columnValues(const ado::Recordset& recordset, int column) {
    const ado::RecordsetPtr clone = recordset.Clone();
    QVariantList values;
    values.reserve(clone->RecordCount());
    for (clone->MoveFirst(); !clone->Eof(); clone->MoveNext())
        values.append(clone->Value(column));
    return values;
}

std::unique_ptr<vcl::TADODataSet> openDataSet(ado::RecordsetPtr recordset) {
    auto dataSet = std::make_unique<vcl::TADODataSet>();
    dataSet->SetRecordset(std::move(recordset));
    return dataSet;
}

} // namespace qzbench
