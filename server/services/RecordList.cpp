#include "services/RecordList.h"

#include "services/RecordState.h"

#include <QStringList>

namespace qzserver {
namespace {

using ado::FieldInfo;

ado::RecordsetPtr emptyList() {
    const int nullable = ado::adFldIsNullable | ado::adFldMayBeNull;
    return ado::Recordset::Create({
        FieldInfo{QStringLiteral("L_ID"), ado::adInteger, 4, 10, 0, ado::adFldKeyColumn, false},
        FieldInfo{QStringLiteral("L_ZTBH"), ado::adInteger, 4, 10, 0, 0, false},
        FieldInfo{QStringLiteral("L_TYPE"), ado::adInteger, 4, 10, 0, 0, false},
        FieldInfo{QStringLiteral("D_DJRQ"), ado::adDBDate, 0, 0, 0, 0, false},
        FieldInfo{QStringLiteral("D_CQRQ"), ado::adDBDate, 0, 0, 0, 0, false},
        FieldInfo{QStringLiteral("vc_fundname"), ado::adVarWChar, 200, 0, 0, 0, false},
        FieldInfo{QStringLiteral("EN_DWSQJE"), ado::adNumeric, 0,
                  kPerUnitAmountFormat.wholeDigits + kPerUnitAmountFormat.scale,
                  kPerUnitAmountFormat.scale, 0, false},
        FieldInfo{QStringLiteral("en_qyfe"), ado::adNumeric, 0,
                  kSharesFormat.wholeDigits + kSharesFormat.scale, kSharesFormat.scale, 0, false},
        FieldInfo{QStringLiteral("en_qyje"), ado::adNumeric, 0,
                  kAmountFormat.wholeDigits + kAmountFormat.scale, kAmountFormat.scale, 0, false},
        FieldInfo{QStringLiteral("vc_llr"), ado::adVarWChar, 20, 0, 0, 0, false},
        FieldInfo{QStringLiteral("state"), ado::adInteger, 4, 10, 0, 0, false},
        FieldInfo{QStringLiteral("VC_FHR"), ado::adVarWChar, 20, 0, 0, nullable, false},
    });
}

QString listQuery(int count, bool reviewOn) {
    QStringList placeholders;
    for (int i = 0; i < count; ++i)
        placeholders.append(QStringLiteral("?"));
    // With review on, the version shown is the record's highest slot: pending over current.
    const QString versionShown =
        reviewOn ? QStringLiteral("NOT EXISTS (SELECT 1 FROM qz_tovrin_version w"
                                  " WHERE w.l_id = v.l_id AND w.l_pending > v.l_pending)")
                 : QStringLiteral("v.l_pending = 0");
    return QStringLiteral(
               "SELECT r.l_id, r.l_ztbh, v.l_type, CAST(v.d_djrq AS TEXT), CAST(v.d_cqrq AS TEXT),"
               " v.vc_fundcode, f.vc_fundname, CAST(v.en_dwsqje AS TEXT),"
               " CAST(v.en_qyfe AS TEXT), CAST(v.en_qyje AS TEXT), v.l_llr, v.l_xgbz, v.l_fhr"
               " FROM qz_tovrin r"
               " JOIN qz_tovrin_version v ON v.l_id = r.l_id"
               " JOIN qz_fund f ON f.l_ztbh = v.l_ztbh AND f.vc_fundcode = v.vc_fundcode"
               " WHERE r.l_ztbh IN (%1) AND %2"
               " ORDER BY r.l_id")
        .arg(placeholders.join(QStringLiteral(", ")), versionShown);
}

} // namespace

ado::RecordsetPtr listRecords(Connection& connection, const QList<int>& accountSets,
                              bool reviewOn) {
    ado::RecordsetPtr list = emptyList();
    if (accountSets.isEmpty())
        return list;
    const auto statement = connection.prepare(listQuery(int(accountSets.size()), reviewOn));
    for (int i = 0; i < accountSets.size(); ++i)
        statement->bind(i + 1, qint64(accountSets[i]));

    QVariantList row;
    row.resize(12);
    const QString separator = QStringLiteral("_");
    while (statement->step()) {
        const qint64 flag = statement->integer(11);
        const bool reviewed = !statement->isNull(12);
        row[0] = statement->integer(0);
        row[1] = statement->integer(1);
        row[2] = statement->integer(2);
        row[3] = statement->text(3);
        row[4] = statement->text(4);
        row[5] = statement->text(5) + separator + statement->text(6);
        row[6] = statement->text(7);
        row[7] = statement->text(8);
        row[8] = statement->text(9);
        row[9] = QString::number(statement->integer(10));
        row[10] = flag > vfCurrent ? flag : qint64(reviewed ? 1 : 0);
        row[11] = reviewed ? QVariant(QString::number(statement->integer(12))) : QVariant();
        list->AppendRow(row);
    }
    return list;
}

} // namespace qzserver
