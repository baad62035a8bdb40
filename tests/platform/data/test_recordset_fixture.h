#pragma once
// A small record set shaped like the module's list of performance-fee records, and helpers
// that read a record set's state as one comparable value.

#include "data/Recordset.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <limits>
#include <vector>

namespace recordset_test {

enum FundField {
    L_ID,
    L_ZTBH,
    D_DJRQ,
    VC_FUNDCODE,
    VC_FUNDNAME,
    EN_DWSQJE,
    L_XGBZ,
    VC_LLR,
    STATE,
    L_BIG,   // bigint: 2^53, 2^53 + 1 and the ends of the range, which a double cannot tell apart
    L_U8,    // ui8: values on both sides of 2^63
    EN_EXACT // numeric(19,9): 19 digits, and equal values written with and without zeros
};

/// The exact decimal `text` (which must be one) as a record set holds it.
inline QVariant exact(const char* text) {
    return QVariant::fromValue(*ado::Decimal::fromText(text));
}

inline QVariant at(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

/// Seven records, L_ID 1 to 7 in storage order, with Nulls, a quote, dates with and without a
/// time of day, equal decimals, mixed-case text, and 64-bit integers and decimals that only
/// exact comparison tells apart.
inline ado::RecordsetPtr makeFundRecords() {
    using namespace ado;
    auto field = [](const char* name, DataTypeEnum type, int precision = 0, int scale = 0) {
        FieldInfo info;
        info.name = QString::fromLatin1(name);
        info.type = type;
        info.precision = precision;
        info.numericScale = scale;
        return info;
    };
    RecordsetPtr records = Recordset::Create({
        field("L_ID", adInteger),
        field("L_ZTBH", adInteger),
        field("D_DJRQ", adDBTimeStamp),
        field("vc_fundcode", adVarWChar),
        field("vc_fundname", adVarWChar),
        field("EN_DWSQJE", adDecimal, 18, 9),
        field("l_xgbz", adInteger),
        field("vc_llr", adVarWChar),
        field("state", adInteger),
        field("L_BIG", adBigInt),
        field("L_U8", adUnsignedBigInt),
        field("EN_EXACT", adNumeric, 19, 9),
    });
    const QVariant null;
    const qulonglong twoPow63 = qulonglong(1) << 63;
    records->AppendRow({1, 1, at(2024, 3, 1), "000001", "华夏成长混合", 0.0123, 1, "5", 1,
                        qlonglong(9007199254740992), twoPow63, "1234567890.123456789"});
    records->AppendRow({2, 1, at(2024, 3, 15), "000002", "嘉实稳健", 1.5, 2, "7", 2,
                        qlonglong(9007199254740993), ~qulonglong(0), "1234567890.123456788"});
    records->AppendRow({3, 2, at(2024, 4, 1), "100003", "成长先锋", null, 3, null, 3,
                        std::numeric_limits<qlonglong>::max(), twoPow63 - 1, "0.000000001"});
    records->AppendRow({4, 2, null, "000004", "O'Brien Fund", 2.25, 1, "5", 1,
                        std::numeric_limits<qlonglong>::min(), 0, null});
    records->AppendRow({5, 3, at(2024, 2, 28, 10, 30), "CZ0005", "Growth 成长", 100, 4, "8", 4, -1,
                        1, "-1234567890.123456789"});
    records->AppendRow(
        {6, 3, at(2024, 3, 1), "CZ成长06", "价值精选", -3.5, 1, "", 0, 0, null, "19.500000000"});
    records->AppendRow(
        {7, 1, at(2024, 3, 1), "000007", null, 0.0123, 1, "5", 1, null, twoPow63 + 1, "19.5"});
    return records;
}

/// The L_ID of every row from the first to the last; leaves the cursor at EOF.
inline std::vector<qlonglong> ids(ado::Recordset& records) {
    std::vector<qlonglong> result;
    for (records.MoveFirst(); !records.Eof(); records.MoveNext())
        result.push_back(records.Value(L_ID).toLongLong());
    return result;
}

} // namespace recordset_test
