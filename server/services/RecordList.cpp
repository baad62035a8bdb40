#include "services/RecordList.h"

#include "services/RecordState.h"
#include "services/ReviewStamp.h"
#include "services/StoredValues.h"

#include <QDate>
#include <QStringList>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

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
        FieldInfo{QStringLiteral("vc_stamp"), ado::adVarWChar, int(kReviewStampLength), 0, 0,
                  nullable, false},
    });
}

// With review on, both versions of a record come back, the pending one first; listRecords
// keeps the first row of each record. With review off, only current versions.
QString listQuery(int count, bool reviewOn) {
    QStringList placeholders;
    for (int i = 0; i < count; ++i)
        placeholders.append(QStringLiteral("?"));
    return QStringLiteral(
               "SELECT r.l_id, r.l_ztbh, v.l_type, CAST(v.d_djrq AS TEXT), CAST(v.d_cqrq AS TEXT),"
               " v.vc_fundcode, f.vc_fundname, CAST(v.en_dwsqje AS TEXT),"
               " CAST(v.en_qyfe AS TEXT), CAST(v.en_qyje AS TEXT), v.l_llr, v.l_xgbz, v.l_fhr"
               " FROM qz_tovrin r"
               " JOIN qz_tovrin_version v ON v.l_id = r.l_id%1"
               " JOIN qz_fund f ON f.l_ztbh = v.l_ztbh AND f.vc_fundcode = v.vc_fundcode"
               " WHERE r.l_ztbh IN (%2)"
               " ORDER BY r.l_id, v.l_pending DESC")
        .arg(reviewOn ? QString() : QStringLiteral(" AND v.l_pending = 0"),
             placeholders.join(QStringLiteral(", ")));
}

// Texts that repeat over the rows of a list, made once: the operators' numbers and the funds'
// captions per account set.
class ListTexts {
public:
    const QString& user(qint64 id) {
        auto found = m_users.find(id);
        if (found == m_users.end())
            found = m_users.emplace(id, QString::number(id)).first;
        return found->second;
    }
    /// The caption of the fund in columns 5 (code) and 6 (name) of the row.
    const QString& fund(qint64 accountSet, const Statement& row) {
        if (!m_funds || accountSet != m_fundsAccountSet) {
            m_funds = &m_fundsByAccountSet[accountSet];
            m_fundsAccountSet = accountSet;
        }
        const std::string_view code = row.utf8(5);
        auto found = m_funds->find(code);
        if (found == m_funds->end())
            found = m_funds->emplace(std::string(code), row.text(5) + u'_' + row.text(6)).first;
        return found->second;
    }

private:
    // Looked up by the code's bytes as the engine hands them over, without a copy.
    struct CodeHash {
        using is_transparent = void;
        size_t operator()(std::string_view code) const {
            return std::hash<std::string_view>()(code);
        }
    };
    using Captions = std::unordered_map<std::string, QString, CodeHash, std::equal_to<>>;

    std::unordered_map<qint64, QString> m_users;
    std::unordered_map<qint64, Captions> m_fundsByAccountSet;
    // The captions of the account set of the previous row, which is nearly always this row's.
    Captions* m_funds = nullptr;
    qint64 m_fundsAccountSet = 0;
};

} // namespace

ado::RecordsetPtr listRecords(Connection& connection, const QList<int>& accountSets,
                              bool reviewOn) {
    ado::RecordsetPtr list = emptyList();
    if (accountSets.isEmpty())
        return list;
    const auto statement = connection.prepare(listQuery(int(accountSets.size()), reviewOn));
    for (int i = 0; i < accountSets.size(); ++i)
        statement->bind(i + 1, qint64(accountSets[i]));

    // Dates and amounts go to the record set as values (StoredValues); operator numbers and
    // fund captions repeat over many rows and are made once each.
    ListTexts texts;
    // One row of values, overwritten in place for each record: a value of the type it already
    // holds is assigned without making a new QVariant.
    QVariantList row(13);
    QVariant* values = row.data();
    qint64 previousId = 0;
    while (statement->step()) {
        const qint64 id = statement->integer(0);
        if (id == previousId)
            continue; // the current version behind a pending one
        previousId = id;
        const qint64 accountSet = statement->integer(1);
        const qint64 flag = statement->integer(11);
        const bool reviewed = !statement->isNull(12);
        values[0].setValue(id);
        values[1].setValue(accountSet);
        values[2].setValue(statement->integer(2));
        values[3].setValue(storedDate(statement->utf8(3)));
        values[4].setValue(storedDate(statement->utf8(4)));
        values[5].setValue(texts.fund(accountSet, *statement));
        values[6].setValue(storedAmount(statement->utf8(7)));
        values[7].setValue(storedAmount(statement->utf8(8)));
        values[8].setValue(storedAmount(statement->utf8(9)));
        values[9].setValue(texts.user(statement->integer(10)));
        values[10].setValue(flag > vfCurrent ? flag : qint64(reviewed ? 1 : 0));
        if (reviewed)
            values[11].setValue(texts.user(statement->integer(12)));
        else
            values[11] = QVariant();
        if (flag > vfCurrent)
            values[12].setValue(
                reviewStamp({id, flag, statement->integer(10), statement->integer(2),
                             statement->utf8(3), statement->utf8(4), statement->utf8(5),
                             statement->utf8(7), statement->utf8(8), statement->utf8(9)}));
        else
            values[12] = QVariant();
        list->AppendRow(row);
    }
    return list;
}

} // namespace qzserver
