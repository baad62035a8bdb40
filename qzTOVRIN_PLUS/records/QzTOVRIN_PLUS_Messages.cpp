/*
 * Turns calls from the screens into business methods with XML parameter documents. The parameter
 * functions build a document, CallService looks up the service's name in one table, runs it and
 * shows a failure from the same table entry, and ResultRecordset turns a successful answer into
 * rows. RecordBatch repeats CallService over a list of keys with a single document. Callers
 * therefore need only test the result, as the operator has already been told about a failure
 * according to the table.
 */
#include "QzTOVRIN_PLUS_Messages.h"

#include "Dllinterface.h"
#include "Qzdateutils.h"
#include "Qzwinutils.h"
#include "Qzxmloperate.h"

#include <iterator>

namespace tovrin {

// L_ID, state, VC_FHR and vc_stamp have no column in the list frame, yet L_ID and vc_stamp are
// needed there to find a row and send its stamp.
const QStringList kListFields{
    QStringLiteral("L_ID"),      QStringLiteral("L_ZTBH"),  QStringLiteral("L_TYPE"),
    QStringLiteral("D_DJRQ"),    QStringLiteral("D_CQRQ"),  QStringLiteral("vc_fundname"),
    QStringLiteral("EN_DWSQJE"), QStringLiteral("en_qyfe"), QStringLiteral("en_qyje"),
    QStringLiteral("vc_llr"),    QStringLiteral("state"),   QStringLiteral("VC_FHR"),
    QStringLiteral("vc_stamp")};

// `l_xgbz` must be among these for the version filters to work on a query result.
const QStringList kQueryFields{QStringLiteral("l_ztbh"),      QStringLiteral("l_type"),
                               QStringLiteral("d_djrq"),      QStringLiteral("d_cqrq"),
                               QStringLiteral("vc_fundcode"), QStringLiteral("en_dwsqje"),
                               QStringLiteral("en_qyfe"),     QStringLiteral("en_qyje"),
                               QStringLiteral("l_xgbz"),      QStringLiteral("vc_stamp")};

namespace {

constexpr int kError = qz::MB_ICONHAND;
constexpr int kWarning = qz::MB_ICONEXCLAMATION;

// An empty error text is shown only for services marked so in the table; for the others such a
// failure passes without a box.
void showFailure(Service service, const QString& error) {
    const ServiceInfo& info = InfoOf(service);
    if (!error.isEmpty() || info.showsEmptyError)
        qz::qzMsgBox(error, info.caption, info.flags);
}

// Names and values pair up by position, so both lists need the same length and order. The empty
// path addresses the root element.
QString documentText(const QString& start, const QStringList& names, const QVariantList& values) {
    qz::TXMLOperator document(start);
    document.SetElement(QString(), names, values);
    return document.XML();
}

} // namespace

const ServiceInfo& InfoOf(Service service) {
    // In the order of the Service enumeration.
    static const ServiceInfo services[] = {
        {"QZTOVRIN_PLUS_LIST", "获取基金分红日数据错误", kError, true},
        {"QZTOVRIN_PLUS_VIEW", "获取单位业绩报酬记录", kWarning, false},
        {"QZTOVRIN_PLUS_ADD", "新建数据", kWarning, false},
        {"QZTOVRIN_PLUS_EDIT", "修改数据", kWarning, false},
        {"QZTOVRIN_PLUS_DEL", "删除数据", kWarning, false},
        {"QZTOVRIN_PLUS_VERIFY", "修改复核", kWarning, false},
        {"QZTOVRIN_PLUS_UNDO", "撤回数据", kWarning, false},
        {"QZTOVRIN_PLUS_GetFundCode", "获取账套的基金代码", kWarning, false},
        {"GetZTMC_List_Trade", "获取指定账套的账套名称", kError, true},
    };
    // Catches an entry added to only one of the two lists, but not a wrong order: Service::Edit is
    // 3 and must find the fourth entry.
    static_assert(std::size(services) == static_cast<size_t>(Service::AccountSetName) + 1);
    return services[static_cast<size_t>(service)];
}

ServiceResult CallService(Service service, const QString& params) {
    ServiceResult result;
    QString error;
    result.code = qz::BussinessMethod(InfoOf(service).name, params, result.data, error);
    if (!result.succeeded())
        showFailure(service, error);
    return result;
}

// Does the same as CallService through the overload that takes std::string. The text is converted
// to UTF-8 on the way in and back from UTF-8 on the way out, for the data and the error alike.
ServiceResult CallFundCodeService(int accountSet) {
    std::string data;
    std::string error;
    ServiceResult result;
    result.code = qz::BussinessMethod(InfoOf(Service::GetFundCode).name.toStdString(),
                                      FundCodeParams(accountSet).toStdString(), data, error);
    result.data = QString::fromStdString(data);
    if (!result.succeeded())
        showFailure(Service::GetFundCode, QString::fromStdString(error));
    return result;
}

ado::RecordsetPtr ResultRecordset(const ServiceResult& result) {
    // A failed result is never parsed, so callers can test the pointer alone.
    return result.succeeded() ? qz::XmlToRecordSet(result.data) : nullptr;
}

QString VerifyText(bool reviewOn) {
    return reviewOn ? QStringLiteral("1") : QStringLiteral("0");
}

QString ListParams(const QString& start, const QString& fundId, bool reviewOn) {
    return documentText(start.isEmpty() ? QStringLiteral("<param/>") : start,
                        {QStringLiteral("FundID"), QStringLiteral("Verify")},
                        {fundId, VerifyText(reviewOn)});
}

QString ViewParams(const QVariant& itemId, bool reviewOn, ViewAction action) {
    QStringList names{QStringLiteral("ItemID"), QStringLiteral("Verify")};
    QVariantList values{itemId, VerifyText(reviewOn)};
    // Name and value are appended together to keep the lists parallel. Record 7 opened for editing
    // with review on gives ItemID 7, Verify 1 and Action Edit; with review off only ItemID 7 and
    // Verify 0.
    if (reviewOn) {
        names.append(QStringLiteral("Action"));
        values.append(action == ViewAction::View ? QStringLiteral("View") : QStringLiteral("Edit"));
    }
    return documentText(QStringLiteral("<Params/>"), names, values);
}

QString SaveParams(const QVariant& itemId, const RecordValues& values, bool reviewOn) {
    // cqrq stands before djrq in both lists; reordering just one of them would exchange the two
    // dates without any error.
    return documentText(QStringLiteral("<param/>"),
                        {QStringLiteral("ItemID"), QStringLiteral("ztbh"), QStringLiteral("type"),
                         QStringLiteral("cqrq"), QStringLiteral("djrq"), QStringLiteral("fundcode"),
                         QStringLiteral("dwsqje"), QStringLiteral("qyfe"), QStringLiteral("qyje"),
                         QStringLiteral("Verify")},
                        {itemId, values.ztbh, values.type, qz::qzDateToStr(values.cqrq),
                         qz::qzDateToStr(values.djrq), values.fundcode,
                         QVariant::fromValue(values.dwsqje), QVariant::fromValue(values.qyfe),
                         QVariant::fromValue(values.qyje), VerifyText(reviewOn)});
}

QString ReviewParams(const QVariant& itemId, const QString& stamp) {
    return documentText(QStringLiteral("<Params/>"),
                        {QStringLiteral("ItemID"), QStringLiteral("Stamp")}, {itemId, stamp});
}

QString FundCodeParams(int accountSet) {
    // Plain text substitution is enough here because an integer holds no character that XML would
    // need escaped.
    return QStringLiteral("<Param ztbh=\"%1\" />").arg(accountSet);
}

QString AccountSetNameParams(const QString& fundId) {
    return documentText(QStringLiteral("<param/>"), {QStringLiteral("ZTBH")}, {fundId});
}

RecordBatch::RecordBatch(Service service, std::optional<bool> verify)
    : m_service(service), m_verify(verify) {}

// `stamps` must be empty or as long as `keys`. The document is reused, so past the end of a
// shorter list the previous record's `Stamp` would remain in it.
int RecordBatch::Run(const QVariantList& keys, const QStringList& stamps) {
    qz::TXMLOperator document(QStringLiteral("<Params/>"));
    if (m_verify)
        document.SetElement(QString(), QStringLiteral("Verify"), VerifyText(*m_verify));
    int succeeded = 0;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        document.SetElement(QString(), QStringLiteral("ItemID"), keys.at(i));
        if (i < stamps.size())
            document.SetElement(QString(), QStringLiteral("Stamp"), stamps.at(i));
        // With keys 101, 102 and 103 and a failure on 102, the answer is 1 and 103 is never sent.
        if (!CallService(m_service, document.XML()).succeeded())
            break;
        ++succeeded;
    }
    return succeeded;
}

} // namespace tovrin
