/*
 * Builds the JSON text that the audit table keeps for a record. toAuditText writes the key and
 * account set and hands each of the two versions to versionJson, which gives JSON Null for an
 * empty slot. The text comes from the state passed in alone, with no database access.
 */
#include "services/RecordState.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace qzserver {
namespace {

QJsonValue versionJson(const std::optional<RecordVersion>& version) {
    if (!version)
        return QJsonValue(QJsonValue::Null);
    const RecordValues& values = version->values;
    // Amounts go in as text rather than JSON numbers, so their decimals never pass through a
    // double. madeAt and reviewedAt are not included: states differing only in those times give
    // the same text.
    QJsonObject object{
        {QStringLiteral("xgbz"), version->flag},
        {QStringLiteral("type"), values.type},
        {QStringLiteral("djrq"), values.registrationDate.toString(Qt::ISODate)},
        {QStringLiteral("cqrq"), values.exRightDate.toString(Qt::ISODate)},
        {QStringLiteral("fundcode"), values.fundCode},
        {QStringLiteral("dwsqje"), values.perUnitAmount.text()},
        {QStringLiteral("qyfe"), values.shares.text()},
        {QStringLiteral("qyje"), values.amount.text()},
        {QStringLiteral("llr"), version->maker},
        {QStringLiteral("fhr"),
         version->reviewer ? QJsonValue(*version->reviewer) : QJsonValue(QJsonValue::Null)},
    };
    return object;
}

} // namespace

QString RecordState::toAuditText(const std::optional<RecordState>& state) {
    if (!state)
        return QStringLiteral("null");
    const QJsonObject object{
        {QStringLiteral("id"), state->id},
        {QStringLiteral("ztbh"), state->accountSet},
        {QStringLiteral("current"), versionJson(state->current)},
        {QStringLiteral("pending"), versionJson(state->pending)},
    };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace qzserver
