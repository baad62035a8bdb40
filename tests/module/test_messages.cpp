// The record services' messages: each parameter document with its root name and attribute
// order, each service's failure box, the per-record batch and the versions of a query result.

#include "FakeHost.h"
#include "ParamName.h"
#include "QtPrinters.h"
#include "records/QzTOVRIN_PLUS_Messages.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

using tovrin::Service;

// Holds a document that is already built, beside the text it must equal. The builders run while
// the case list is evaluated, before any test body starts, so a case here can cover a builder only
// as long as that builder needs no host to be set up first.
struct DocumentCase {
    const char* name;
    QString document;
    QString expected;
};

class ParameterDocument : public testing::TestWithParam<DocumentCase> {};

// Compares plain text, not parsed XML, so the case of the root name, the order of the attributes
// and even the blank before the closing slash count. FundCodeParams is expected to write that
// blank, while the list and view documents have none.
TEST_P(ParameterDocument, HasItsRootAndAttributeOrder) {
    EXPECT_EQ(GetParam().document, GetParam().expected);
}

// Gives every field a different value, so that two attributes written in each other's place cannot
// cancel out in the expected text of the Add case.
tovrin::RecordValues sampleValues() {
    tovrin::RecordValues values;
    values.ztbh = QStringLiteral("7");
    values.type = QStringLiteral("2");
    values.cqrq = vcl::toDateTime(QDate(2024, 3, 1));
    // 29 February exists because 2024 is a leap year. Both dates are expected back as year, month
    // and day without a time, here 2024-02-29.
    values.djrq = vcl::toDateTime(QDate(2024, 2, 29));
    values.fundcode = QStringLiteral("000001");
    // The dereference requires that the text parses as a decimal. Its nine decimal places must
    // reach the document unrounded, as dwsqje="0.012345678".
    values.dwsqje = *ado::Decimal::fromText("0.012345678");
    // A whole amount is expected as plain digits, 1000000, with no decimal point, separator or
    // exponent.
    values.qyfe = ado::Decimal::fromInteger(1000000);
    values.qyje = *ado::Decimal::fromText("12345.67");
    return values;
}

// ListKeepsOtherAttributes starts from a text that already has Verify="1": the value is replaced
// where it stands, and the absent FundID is appended, giving Extra, Verify, FundID. Starting from
// nothing, FundID comes before Verify instead. ViewWithReviewOff passes ViewAction::Edit and still
// expects no Action attribute, which appears only in the two cases with review on. The roots
// param, Params and Param differ by builder and must not be unified.
INSTANTIATE_TEST_SUITE_P(
    Messages, ParameterDocument,
    testing::Values(
        DocumentCase{"ListFromNothing", tovrin::ListParams({}, QStringLiteral("7,9"), false),
                     QStringLiteral("<param FundID=\"7,9\" Verify=\"0\"/>")},
        DocumentCase{"ListKeepsOtherAttributes",
                     tovrin::ListParams(QStringLiteral("<param Extra=\"x\" Verify=\"1\"/>"),
                                        QStringLiteral("3"), false),
                     QStringLiteral("<param Extra=\"x\" Verify=\"0\" FundID=\"3\"/>")},
        DocumentCase{"ViewWithReviewOff", tovrin::ViewParams(12, false, tovrin::ViewAction::Edit),
                     QStringLiteral("<Params ItemID=\"12\" Verify=\"0\"/>")},
        DocumentCase{"ViewWithReviewOn", tovrin::ViewParams(12, true, tovrin::ViewAction::View),
                     QStringLiteral("<Params ItemID=\"12\" Verify=\"1\" Action=\"View\"/>")},
        DocumentCase{"EditWithReviewOn", tovrin::ViewParams(12, true, tovrin::ViewAction::Edit),
                     QStringLiteral("<Params ItemID=\"12\" Verify=\"1\" Action=\"Edit\"/>")},
        DocumentCase{"Add", tovrin::SaveParams(0, sampleValues(), false),
                     QStringLiteral("<param ItemID=\"0\" ztbh=\"7\" type=\"2\" cqrq=\"2024-03-01\" "
                                    "djrq=\"2024-02-29\" fundcode=\"000001\" "
                                    "dwsqje=\"0.012345678\" qyfe=\"1000000\" qyje=\"12345.67\" "
                                    "Verify=\"0\"/>")},
        DocumentCase{"ReviewOfWhatWasSeen",
                     tovrin::ReviewParams(12, QStringLiteral("0123456789abcdef0123456789abcdef")),
                     QStringLiteral("<Params ItemID=\"12\" "
                                    "Stamp=\"0123456789abcdef0123456789abcdef\"/>")},
        DocumentCase{"FundCodes", tovrin::FundCodeParams(3),
                     QStringLiteral("<Param ztbh=\"3\" />")},
        DocumentCase{"AccountSetName", tovrin::AccountSetNameParams(QStringLiteral("7,9")),
                     QStringLiteral("<param ZTBH=\"7,9\"/>")}),
    qztest::ParamName());

// Describes how one service reports a failure. The field showsEmptyError tells whether a failure
// that brings no error text still raises a box.
struct FailureCase {
    const char* name;
    Service service;
    QString caption;
    int flags;
    bool showsEmptyError;
};

class ServiceFailure : public testing::TestWithParam<FailureCase> {};

// Calls the service twice against one host: the first answer fails with a text, the second fails
// without one. The boxes pile up in the host, so the second check reads a running total.
TEST_P(ServiceFailure, ShowsItsTextUnderItsCaption) {
    const FailureCase& row = GetParam();
    qztest::FakeHost host;
    // The queue is keyed by the service's own name from InfoOf, so that the answers meet the call
    // whichever service the row holds.
    const QString name = tovrin::InfoOf(row.service).name;
    host.queueAnswer(name, {-1, {}, QStringLiteral("服务器拒绝")});
    host.queueAnswer(name, {-2, {}, {}});
    // GetFundCode has its own calling form that takes a number; the other services go through
    // CallService, here with empty parameters because the answer does not depend on them.
    const auto call = [&] {
        return row.service == Service::GetFundCode ? tovrin::CallFundCodeService(3)
                                                   : tovrin::CallService(row.service, {});
    };
    EXPECT_FALSE(call().succeeded());
    // Must stop the test on a mismatch, since the lines below index the first box.
    ASSERT_EQ(host.boxes().size(), 1);
    EXPECT_EQ(host.boxes().at(0).text, QStringLiteral("服务器拒绝"));
    EXPECT_EQ(host.boxes().at(0).caption, row.caption);
    EXPECT_EQ(host.boxes().at(0).flags, row.flags);

    EXPECT_FALSE(call().succeeded());
    // A total of 2 is the box from the first call plus one for the empty error; a total of 1 means
    // that the second failure stayed silent. The call itself still reports failure in both cases.
    EXPECT_EQ(host.boxes().size(), row.showsEmptyError ? 2 : 1);
}

// List and AccountSetName are the two rows that use flags 16 and show a box for an empty error.
// The other seven use 48 and stay silent, so a new service needs a decision on both columns.
INSTANTIATE_TEST_SUITE_P(
    Services, ServiceFailure,
    testing::Values(
        FailureCase{"List", Service::List, QStringLiteral("获取基金分红日数据错误"), 16, true},
        FailureCase{"View", Service::View, QStringLiteral("获取单位业绩报酬记录"), 48, false},
        FailureCase{"Add", Service::Add, QStringLiteral("新建数据"), 48, false},
        FailureCase{"Edit", Service::Edit, QStringLiteral("修改数据"), 48, false},
        FailureCase{"Delete", Service::Delete, QStringLiteral("删除数据"), 48, false},
        FailureCase{"Verify", Service::Verify, QStringLiteral("修改复核"), 48, false},
        FailureCase{"Undo", Service::Undo, QStringLiteral("撤回数据"), 48, false},
        FailureCase{"GetFundCode", Service::GetFundCode, QStringLiteral("获取账套的基金代码"), 48,
                    false},
        FailureCase{"AccountSetName", Service::AccountSetName,
                    QStringLiteral("获取指定账套的账套名称"), 16, true}),
    qztest::ParamName());

// Queues no answers, because just the recorded calls matter. The comma in "7,9" must survive as
// part of one attribute value, not split the request into one call for each account set.
TEST(Services, AListOfTwoAccountSetsGoesToTheServerUnchanged) {
    qztest::FakeHost host;
    const QString params = tovrin::ListParams({}, QStringLiteral("7,9"), false);
    tovrin::CallService(Service::List, params);
    tovrin::CallService(Service::AccountSetName,
                        tovrin::AccountSetNameParams(QStringLiteral("7,9")));
    ASSERT_EQ(host.calls().size(), 2);
    EXPECT_EQ(host.calls().at(0).service, QStringLiteral("QZTOVRIN_PLUS_LIST"));
    EXPECT_EQ(host.calls().at(0).params, params);
    EXPECT_EQ(host.calls().at(1).params, QStringLiteral("<param ZTBH=\"7,9\"/>"));
}

// The caller passes the bare number 12 and the call builds the document around it. The answer's
// text comes back untouched in the result's data.
TEST(Services, FundCodesTravelThroughTheNarrowForm) {
    qztest::FakeHost host;
    host.queueAnswer(QStringLiteral("QZTOVRIN_PLUS_GetFundCode"), {0, QStringLiteral("甲"), {}});
    const tovrin::ServiceResult result = tovrin::CallFundCodeService(12);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.data, QStringLiteral("甲"));
    EXPECT_EQ(host.calls().at(0).params, QStringLiteral("<Param ztbh=\"12\" />"));
}

// Of the three keys, 101 succeeds, 102 fails and 103 is never sent. Run therefore returns 1, the
// number of records done before the failure, while the host has seen two calls.
TEST(RecordBatch, StopsAtTheFirstFailureAndKeepsWhatWentBefore) {
    qztest::FakeHost host;
    host.queueAnswer(QStringLiteral("QZTOVRIN_PLUS_DEL"), {0, {}, {}});
    host.queueAnswer(QStringLiteral("QZTOVRIN_PLUS_DEL"), {-1, {}, QStringLiteral("记录已复核")});
    // The second argument becomes the Verify attribute, false giving "0", and it is written before
    // ItemID. With std::nullopt, as in the next test, the attribute is left out.
    tovrin::RecordBatch batch(Service::Delete, false);
    EXPECT_EQ(batch.Run({101, 102, 103}), 1);
    const auto calls = host.callsOf(QStringLiteral("QZTOVRIN_PLUS_DEL"));
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls.at(0).params, QStringLiteral("<Params Verify=\"0\" ItemID=\"101\"/>"));
    EXPECT_EQ(calls.at(1).params, QStringLiteral("<Params Verify=\"0\" ItemID=\"102\"/>"));
    // The failing record raises a single box under the caption of the batch's service, and no
    // summary box follows it.
    ASSERT_EQ(host.boxes().size(), 1);
    EXPECT_EQ(host.boxes().at(0).text, QStringLiteral("记录已复核"));
    EXPECT_EQ(host.boxes().at(0).caption, QStringLiteral("删除数据"));
}

// Keys and stamps are paired by position: 5 goes with aa and 6 with bb. No answer is queued, and
// the results of 2 and 1 show that the fake host then answers with success.
TEST(RecordBatch, ReviewAndWithdrawalCarryEachRecordsKeyAndStamp) {
    qztest::FakeHost host;
    EXPECT_EQ(tovrin::RecordBatch(Service::Verify, std::nullopt)
                  .Run({5, 6}, {QStringLiteral("aa"), QStringLiteral("bb")}),
              2);
    EXPECT_EQ(tovrin::RecordBatch(Service::Undo, std::nullopt).Run({7}, {QStringLiteral("cc")}), 1);
    // Both batches report to the same host, so the withdrawal is the third call, at index 2.
    ASSERT_EQ(host.calls().size(), 3);
    EXPECT_EQ(host.calls().at(0).params, QStringLiteral("<Params ItemID=\"5\" Stamp=\"aa\"/>"));
    EXPECT_EQ(host.calls().at(1).params, QStringLiteral("<Params ItemID=\"6\" Stamp=\"bb\"/>"));
    EXPECT_EQ(host.calls().at(2).service, QStringLiteral("QZTOVRIN_PLUS_UNDO"));
    EXPECT_EQ(host.calls().at(2).params, QStringLiteral("<Params ItemID=\"7\" Stamp=\"cc\"/>"));
}

/// A query result of a record with a pending modification: its current and pending version.
const char* const kTwoVersions = R"(<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'
 xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' xmlns:rs='urn:schemas-microsoft-com:rowset'
 xmlns:z='#RowsetSchema'>
<s:Schema id='RowsetSchema'>
 <s:ElementType name='row' content='eltOnly'>
  <s:AttributeType name='l_ztbh' rs:number='1'><s:datatype dt:type='int' dt:maxLength='4'/></s:AttributeType>
  <s:AttributeType name='vc_fundcode' rs:number='2'><s:datatype dt:type='string' dt:maxLength='20'/></s:AttributeType>
  <s:AttributeType name='en_qyje' rs:number='3'><s:datatype dt:type='number' rs:dbtype='numeric' dt:maxLength='19' rs:scale='2' rs:precision='18'/></s:AttributeType>
  <s:AttributeType name='l_xgbz' rs:number='4'><s:datatype dt:type='int' dt:maxLength='4'/></s:AttributeType>
  <s:extends type='rs:rowbase'/>
 </s:ElementType>
</s:Schema>
<rs:data>
 <z:row l_ztbh='7' vc_fundcode='000001' en_qyje='100.5' l_xgbz='1'/>
 <z:row l_ztbh='7' vc_fundcode='000001' en_qyje='200.25' l_xgbz='3'/>
</rs:data>
</xml>)";

// Both rows describe the same fund; l_xgbz tells them apart, with 1 on the row of 100.5 and 3 on
// the row of 200.25. Each filter must leave exactly one of them.
TEST(QueryResult, APendingModificationKeepsBothVersionsAvailable) {
    const ado::RecordsetPtr versions =
        tovrin::ResultRecordset({0, QString::fromUtf8(kTwoVersions)});
    ASSERT_TRUE(versions);
    EXPECT_EQ(versions->RecordCount(), 2);
    versions->SetFilter(QString::fromLatin1(tovrin::kPendingVersionFilter));
    ASSERT_EQ(versions->RecordCount(), 1);
    // The field is asked for in capitals although the schema spells it l_xgbz, so the lookup must
    // ignore case.
    EXPECT_EQ(versions->Value(QStringLiteral("L_XGBZ")).toInt(), tovrin::xgModification);
    EXPECT_DOUBLE_EQ(versions->Value(QStringLiteral("en_qyje")).toDouble(), 200.25);
    // The new filter replaces the previous one. If it narrowed the pending row further, no row
    // would be left to count.
    versions->SetFilter(QString::fromLatin1(tovrin::kCurrentVersionFilter));
    ASSERT_EQ(versions->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(versions->Value(QStringLiteral("en_qyje")).toDouble(), 100.5);
}

// Covers two ways to get no record set: a successful answer whose text is not a rowset, and a
// failed answer whose text is a valid one. The result code thus decides before the text does.
TEST(QueryResult, ATextWithoutARecordSetGivesNone) {
    EXPECT_FALSE(tovrin::ResultRecordset({0, QStringLiteral("<Result ok=\"1\"/>")}));
    EXPECT_FALSE(tovrin::ResultRecordset({-1, QString::fromUtf8(kTwoVersions)}));
}

} // namespace
