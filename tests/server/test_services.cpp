// Every service's main path on the test seed, on each back end.

#include "QtPrinters.h"
#include "ServerFixture.h"

#include <QDate>
#include <QStringList>

using namespace servertest;

namespace {

// A list as one short text: "key:state:maker:reviewer" per row, "-" for Null.
QString summary(const ado::RecordsetPtr& rows) {
    QStringList parts;
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) {
        const QVariant reviewer = rows->Value(QStringLiteral("VC_FHR"));
        parts.append(QStringLiteral("%1:%2:%3:%4")
                         .arg(rows->Value(QStringLiteral("L_ID")).toString(),
                              rows->Value(QStringLiteral("state")).toString(),
                              rows->Value(QStringLiteral("vc_llr")).toString(),
                              reviewer.isNull() ? QStringLiteral("-") : reviewer.toString()));
    }
    return parts.join(u' ');
}

using ServiceTest = ServerTest;

TEST_P(ServiceTest, ListWithReviewShowsPendingVersionsOverCurrentOnes) {
    const Reply reply = call("maker", "QZTOVRIN_PLUS_LIST", listParams("1", true));
    ASSERT_EQ(reply.code, 0) << reply.error.toStdString();
    const ado::RecordsetPtr rows = reply.rows();
    EXPECT_EQ(summary(rows), "1:1:1:2 2:3:1:- 3:2:1:- 4:4:1:- 7:3:2:-");

    // Record 2 shows its pending values; record 1 its current ones, with every list field.
    EXPECT_EQ(valueAt(rows, 2, "D_CQRQ").toDate(), QDate(2024, 4, 2));
    EXPECT_EQ(valueAt(rows, 2, "EN_DWSQJE").toDouble(), 1.75);
    EXPECT_EQ(valueAt(rows, 1, "L_ZTBH").toInt(), 1);
    EXPECT_EQ(valueAt(rows, 1, "L_TYPE").toInt(), 2);
    EXPECT_EQ(valueAt(rows, 1, "D_DJRQ").toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(valueAt(rows, 1, "vc_fundname").toString(), "F11_一号基金");
    EXPECT_EQ(valueAt(rows, 1, "EN_DWSQJE").toDouble(), 0.012345678);
    EXPECT_EQ(valueAt(rows, 1, "en_qyfe").toDouble(), 100000.0);
    EXPECT_EQ(valueAt(rows, 1, "en_qyje").toDouble(), 1234.57);
}

TEST_P(ServiceTest, ListWithoutReviewShowsCurrentVersionsOfSeveralAccountSets) {
    const Reply reply = call("maker", "QZTOVRIN_PLUS_LIST", listParams("2,1", false));
    ASSERT_EQ(reply.code, 0) << reply.error.toStdString();
    // The pending addition (3) is not there yet; record 5 was never reviewed.
    const ado::RecordsetPtr rows = reply.rows();
    EXPECT_EQ(summary(rows), "1:1:1:2 2:1:1:2 4:1:2:6 5:0:1:- 7:1:1:2");
    EXPECT_EQ(valueAt(rows, 2, "EN_DWSQJE").toDouble(), 1.5);
    EXPECT_EQ(valueAt(rows, 4, "en_qyje").toDouble(), -5.0);
}

TEST_P(ServiceTest, ListOfNoAccountSetIsEmpty) {
    const Reply reply = call("maker", "QZTOVRIN_PLUS_LIST", listParams("", true));
    ASSERT_EQ(reply.code, 0) << reply.error.toStdString();
    EXPECT_EQ(reply.rows()->RecordCount(), 0);
}

TEST_P(ServiceTest, QueryAnswersCurrentThenPendingVersionWithReviewOn) {
    const Reply reply = call("checker", "QZTOVRIN_PLUS_VIEW", viewParams(2, true));
    ASSERT_EQ(reply.code, 0) << reply.error.toStdString();
    const ado::RecordsetPtr rows = reply.rows();
    ASSERT_EQ(rows->RecordCount(), 2);
    EXPECT_EQ(valueAt(rows, 1, "l_xgbz").toInt(), 1);
    EXPECT_EQ(valueAt(rows, 1, "en_dwsqje").toDouble(), 1.5);
    EXPECT_EQ(valueAt(rows, 2, "l_xgbz").toInt(), 3);
    EXPECT_EQ(valueAt(rows, 2, "en_dwsqje").toDouble(), 1.75);
    EXPECT_EQ(valueAt(rows, 2, "d_cqrq").toDate(), QDate(2024, 4, 2));
    for (const char* field : {"l_ztbh", "l_type", "d_djrq", "d_cqrq", "vc_fundcode", "en_dwsqje",
                              "en_qyfe", "en_qyje", "l_xgbz"})
        EXPECT_GE(rows->FieldIndex(field), 0) << field;

    // The editor's filters pick the versions apart.
    rows->SetFilter("l_xgbz>1");
    EXPECT_EQ(rows->RecordCount(), 1);
    EXPECT_EQ(rows->Value("vc_fundcode").toString(), "F12");
}

TEST_P(ServiceTest, QueryAnswersOnlyTheCurrentVersionWithReviewOff) {
    const Reply reply = call("checker", "QZTOVRIN_PLUS_VIEW", viewParams(2, false));
    ASSERT_EQ(reply.code, 0) << reply.error.toStdString();
    const ado::RecordsetPtr rows = reply.rows();
    ASSERT_EQ(rows->RecordCount(), 1);
    EXPECT_EQ(valueAt(rows, 1, "l_xgbz").toInt(), 1);
    EXPECT_EQ(valueAt(rows, 1, "en_qyje").toDouble(), 3000.0);
}

TEST_P(ServiceTest, AmountsKeepEveryPlaceExactly) {
    // 999999999999.99 has more digits than a double keeps apart from 1e12; storage keeps them.
    const Reply reply = call("maker", "QZTOVRIN_PLUS_VIEW", viewParams(4, true));
    ASSERT_EQ(reply.code, 0) << reply.error.toStdString();
    EXPECT_EQ(valueAt(reply.rows(), 1, "en_dwsqje").toDouble(), 0.000000001);
    EXPECT_NE(store->snapshot().indexOf("|999999999999.99|"), -1);
    EXPECT_NE(store->snapshot().indexOf("|0.000000001|"), -1);
}

TEST_P(ServiceTest, AdditionWithReviewOffIsCurrentAtOnceAndAnswersItsKey) {
    const Reply added = call("maker", "QZTOVRIN_PLUS_ADD",
                             saveParams({.ztbh = 2, .fundcode = "F21", .verify = false}));
    ASSERT_GT(added.code, 7) << added.error.toStdString();

    const Reply view = call("maker", "QZTOVRIN_PLUS_VIEW", viewParams(added.code, false));
    ASSERT_EQ(view.code, 0) << view.error.toStdString();
    const ado::RecordsetPtr rows = view.rows();
    ASSERT_EQ(rows->RecordCount(), 1);
    EXPECT_EQ(valueAt(rows, 1, "l_xgbz").toInt(), 1);
    EXPECT_EQ(valueAt(rows, 1, "d_djrq").toDate(), QDate(2024, 10, 8));
    EXPECT_EQ(valueAt(rows, 1, "en_dwsqje").toDouble(), 0.123456789);
    EXPECT_EQ(store->auditCount(), 1);
}

TEST_P(ServiceTest, EditAndDeleteWithReviewOffChangeTheCurrentVersion) {
    const Reply edited =
        call("maker", "QZTOVRIN_PLUS_EDIT",
             saveParams(
                 {.itemId = 5, .ztbh = 2, .fundcode = "F21", .dwsqje = "-0.25", .verify = false}));
    ASSERT_EQ(edited.code, 0) << edited.error.toStdString();
    const Reply view = call("maker", "QZTOVRIN_PLUS_VIEW", viewParams(5, false));
    EXPECT_EQ(valueAt(view.rows(), 1, "en_dwsqje").toDouble(), -0.25);

    const Reply deleted = call("maker", "QZTOVRIN_PLUS_DEL", deleteParams(5, false));
    ASSERT_EQ(deleted.code, 0) << deleted.error.toStdString();
    EXPECT_EQ(call("maker", "QZTOVRIN_PLUS_VIEW", viewParams(5, false)).code, -1);
    EXPECT_EQ(store->auditCount(), 2);
}

TEST_P(ServiceTest, FundCodesOfAnAccountSetInTheirOrder) {
    const Reply reply = call("maker", "QZTOVRIN_PLUS_GetFundCode", "<Param ztbh=\"1\" />");
    ASSERT_EQ(reply.code, 0) << reply.error.toStdString();
    const ado::RecordsetPtr rows = reply.rows();
    ASSERT_EQ(rows->RecordCount(), 2);
    EXPECT_EQ(valueAt(rows, 1, "jjdm").toString(), "F11");
    EXPECT_EQ(valueAt(rows, 1, "jjmc").toString(), "一号基金");
    EXPECT_EQ(valueAt(rows, 2, "jjdm").toString(), "F12");
}

TEST_P(ServiceTest, AccountSetNameOfOneOrSeveralAccountSets) {
    const Reply one = call("maker", "GetZTMC_List_Trade", "<param ZTBH=\"2\"/>");
    ASSERT_EQ(one.code, 0) << one.error.toStdString();
    EXPECT_EQ(valueAt(one.rows(), 1, "vc_name").toString(), "直改账套");

    const Reply several = call("maker", "GetZTMC_List_Trade", "<param ZTBH=\"1,2\"/>");
    ASSERT_EQ(several.code, 0) << several.error.toStdString();
    EXPECT_EQ(several.rows()->RecordCount(), 1);
    EXPECT_EQ(valueAt(several.rows(), 1, "vc_name").toString(), "复核账套,直改账套");
}

TEST_P(ServiceTest, UnknownServiceAndNoLoginAreRefused) {
    const Reply unknown = call("maker", "QZTOVRIN_PLUS_NOPE", "<param/>");
    EXPECT_EQ(unknown.code, qzserver::resultRefused);
    EXPECT_TRUE(unknown.error.contains("未知的业务方法")) << unknown.error.toStdString();

    qzserver::Session anonymous(store->database());
    QString data, error;
    EXPECT_EQ(anonymous.businessMethod("QZTOVRIN_PLUS_LIST", listParams("1", true), data, error),
              qzserver::resultRefused);
    EXPECT_TRUE(error.contains("尚未登录")) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, ServiceTest, testing::ValuesIn(kBackends), BackendName());

} // namespace
