// Requests the server refuses, whatever the client sends: each is answered with a clear reason
// and leaves records, versions and the audit table exactly as they were.

#include "ParamName.h"
#include "QtPrinters.h"
#include "ServerFixture.h"

#include <functional>

using namespace servertest;

namespace {

// Crosses the table of refusals with every backend in kBackends and runs one test for each pair.
// refusalRows copies the table once per backend, the fixture obtains a store for each pair, and
// the single test body sends the request and checks the answer. A row's optional preparation has
// to run before the first snapshot, because the test compares the store just before the request
// with the store just after it. A new refusal therefore needs only a new table row, provided the
// seed or the preparation puts the store in the state it needs.
struct Refusal {
    // Joined to the backend's name in refusalRows, so it has to be unique within this table, and
    // it may hold only letters, digits and underscores to serve as a googletest name.
    std::string name;
    const char* login;
    const char* service;
    // A QString rather than a C string because a document may hold U+0000, as in RawNulInDocument,
    // where a C string would end early.
    QString params;
    // UTF-8 text that the test decodes before searching. It may match anywhere in the error, so it
    // should be long enough to tell this refusal from others; an empty text would match every
    // error.
    const char* reason; // a part of the expected error text
    /// Brings the seed into the state the request meets, when the seed alone does not.
    std::function<void(TestStore&)> prepare = nullptr;
};

// Rows lean on the seed: record 1 has no pending change, while 2, 3 and 4 wait with the maker's
// modification, addition and deletion. The expected reason also fixes which check speaks first
// when a document breaks several rules: "<Params/>" lacks the stamp as well as the key, yet the
// answer must name ItemID.
const Refusal kRefusals[] = {
    // The four-eyes rule.
    {"SelfReview", "checker", "QZTOVRIN_PLUS_VERIFY", reviewParams(7), "须由其他操作员复核"},
    {"WithdrawalBySomeoneElse", "second", "QZTOVRIN_PLUS_UNDO", reviewParams(2),
     "只有提交人能撤回"},
    {"ReviewWithoutPendingChange", "checker", "QZTOVRIN_PLUS_VERIFY", reviewParams(1),
     "没有等待复核的改动"},
    {"WithdrawalWithoutPendingChange", "maker", "QZTOVRIN_PLUS_UNDO", reviewParams(1),
     "没有等待复核的改动"},

    // A missing rights bit for each action.
    {"AddWithoutEditBit", "viewer", "QZTOVRIN_PLUS_ADD", saveParams({}), "没有账套 1 的新建权限"},
    {"EditWithoutEditBit", "viewer", "QZTOVRIN_PLUS_EDIT", saveParams({.itemId = 1}),
     "没有账套 1 的修改权限"},
    {"OpenForEditWithoutEditBit", "viewer", "QZTOVRIN_PLUS_VIEW",
     "<Params ItemID=\"1\" Verify=\"1\" Action=\"Edit\"/>", "没有账套 1 的修改权限"},
    {"DeleteWithoutDeleteBit", "second", "QZTOVRIN_PLUS_DEL", deleteParams(1, true),
     "没有账套 1 的删除权限"},
    {"ReviewWithoutReviewBit", "second", "QZTOVRIN_PLUS_VERIFY", reviewParams(2),
     "没有账套 1 的复核权限"},
    {"WithdrawalWithoutEditBit", "viewer", "QZTOVRIN_PLUS_UNDO", reviewParams(2),
     "没有账套 1 的撤回权限"},

    // Account sets the operator cannot see.
    {"ListOfUnseenAccountSet", "outsider", "QZTOVRIN_PLUS_LIST", listParams("3,1", true),
     "无权访问账套 1"},
    {"QueryOfUnseenRecord", "outsider", "QZTOVRIN_PLUS_VIEW", viewParams(1, true), "记录 1 不存在"},
    {"EditOfUnseenRecord", "maker", "QZTOVRIN_PLUS_EDIT",
     saveParams({.itemId = 6, .ztbh = 3, .fundcode = "F31"}), "记录 6 不存在"},
    {"FundsOfUnseenAccountSet", "maker", "QZTOVRIN_PLUS_GetFundCode", "<Param ztbh=\"3\" />",
     "无权访问账套 3"},
    {"NameOfUnseenAccountSet", "maker", "GetZTMC_List_Trade", "<param ZTBH=\"1,3\"/>",
     "无权访问账套 3"},
    {"NonexistentAccountSet", "maker", "QZTOVRIN_PLUS_LIST", listParams("99", true),
     "无权访问账套 99"},

    // Review cannot be bypassed where it is required.
    {"AddWithReviewOffWhereRequired", "maker", "QZTOVRIN_PLUS_ADD", saveParams({.verify = false}),
     "须经复核"},
    {"EditWithReviewOffWhereRequired", "maker", "QZTOVRIN_PLUS_EDIT",
     saveParams({.itemId = 1, .verify = false}), "须经复核"},
    {"DeleteWithReviewOffWhereRequired", "maker", "QZTOVRIN_PLUS_DEL", deleteParams(1, false),
     "须经复核"},

    // Record rules.
    {"MoveToAnotherAccountSet", "maker", "QZTOVRIN_PLUS_EDIT",
     saveParams({.itemId = 1, .ztbh = 2, .fundcode = "F21"}), "不能移到账套 2"},
    {"OverwriteAnotherOperatorsModification", "second", "QZTOVRIN_PLUS_EDIT",
     saveParams({.itemId = 2}), "制单员提交的修改等待复核"},
    {"DeleteUnderAnotherOperatorsModification", "checker", "QZTOVRIN_PLUS_DEL",
     deleteParams(2, true), "制单员提交的修改等待复核"},
    {"OverwriteAnotherOperatorsAddition", "checker", "QZTOVRIN_PLUS_EDIT",
     saveParams({.itemId = 3}), "制单员提交的新增等待复核"},
    {"EditOfOwnPendingDeletion", "maker", "QZTOVRIN_PLUS_EDIT", saveParams({.itemId = 4}),
     "请先撤回删除"},
    {"DeleteOverOwnPendingChange", "maker", "QZTOVRIN_PLUS_DEL", deleteParams(2, true), "请先撤回"},
    {"DirectEditOverPendingChange", "maker", "QZTOVRIN_PLUS_EDIT",
     saveParams({.itemId = 5, .ztbh = 2, .fundcode = "F21", .verify = false}),
     "请在复核模式下修改或先撤回",
     [](TestStore& store) {
         // Files a pending deletion of record 5 for the edit to collide with. Record 1 would not
         // do, since account set 1 refuses any edit with review off before a pending change
         // matters. A failed assertion leaves only this lambda, and the test body still goes on.
         ASSERT_EQ(store.call("maker", "QZTOVRIN_PLUS_DEL", deleteParams(5, true)).code, 0);
     }},
    {"ExRightDateBeforeRegistrationDate", "maker", "QZTOVRIN_PLUS_ADD",
     saveParams({.cqrq = "2024-10-07", .djrq = "2024-10-08"}), "除权日期不能早于登记日期"},
    {"FundOfAnotherAccountSet", "maker", "QZTOVRIN_PLUS_ADD", saveParams({.fundcode = "F21"}),
     "基金 F21 不属于账套 1"},
    {"UnknownFund", "maker", "QZTOVRIN_PLUS_ADD", saveParams({.fundcode = "F99"}),
     "基金 F99 不属于账套 1"},
    {"NonexistentRecord", "maker", "QZTOVRIN_PLUS_EDIT", saveParams({.itemId = 999}),
     "记录 999 不存在"},
    {"AdditionWithAKey", "maker", "QZTOVRIN_PLUS_ADD", saveParams({.itemId = 1}), "ItemID 须为 0"},
    {"QueryOfPendingAdditionWithReviewOff", "maker", "QZTOVRIN_PLUS_VIEW", viewParams(3, false),
     "请在复核模式下查看"},

    // Malformed and hostile parameter documents.
    {"NotXml", "maker", "QZTOVRIN_PLUS_VIEW", "<Params ItemID=\"1\"", "不是合法的 XML"},
    {"EmptyDocument", "maker", "QZTOVRIN_PLUS_VERIFY", "", "不是合法的 XML"},
    {"TwoRoots", "maker", "QZTOVRIN_PLUS_VERIFY", "<Params ItemID=\"2\"/><Params ItemID=\"3\"/>",
     "只能含一个根元素"},
    {"WrongRootElement", "maker", "QZTOVRIN_PLUS_UNDO", "<record ItemID=\"2\"/>",
     "根元素须为 param"},
    {"ChildElement", "maker", "QZTOVRIN_PLUS_UNDO",
     "<Params ItemID=\"2\"><ItemID>3</ItemID></Params>", "只能含属性"},
    {"EntityDeclaration", "checker", "QZTOVRIN_PLUS_VERIFY",
     "<!DOCTYPE Params [<!ENTITY id \"2\">]><Params ItemID=\"&id;\"/>", "只能含一个根元素"},
    {"NonIntegerItemID", "checker", "QZTOVRIN_PLUS_VERIFY", "<Params ItemID=\"abc\"/>",
     "ItemID 须为整数"},
    {"ItemIDWithSqlTail", "checker", "QZTOVRIN_PLUS_VERIFY", "<Params ItemID=\"2 OR 1=1\"/>",
     "ItemID 须为整数"},
    {"FractionalItemID", "maker", "QZTOVRIN_PLUS_DEL", "<Params Verify=\"1\" ItemID=\"1.0\"/>",
     "ItemID 须为整数"},
    {"NegativeItemID", "maker", "QZTOVRIN_PLUS_UNDO", "<Params ItemID=\"-2\"/>", "ItemID 须为整数"},
    {"HugeItemID", "maker", "QZTOVRIN_PLUS_UNDO", "<Params ItemID=\"99999999999999999999999\"/>",
     "ItemID 须为整数"},
    {"FundIDWithDropTable", "maker", "QZTOVRIN_PLUS_LIST",
     listParams("1;DROP TABLE qz_tovrin", true), "FundID 须为以逗号分隔的账套号"},
    {"FundIDWithQuote", "maker", "QZTOVRIN_PLUS_LIST", listParams("1') OR ('1'='1", true),
     "FundID 须为以逗号分隔的账套号"},
    {"FundIDWithEmptyItem", "maker", "QZTOVRIN_PLUS_LIST", listParams("1,,2", true),
     "FundID 须为以逗号分隔的账套号"},
    {"NulInsideAListValue", "maker", "QZTOVRIN_PLUS_LIST",
     "<param FundID=\"1&#0;,8\" Verify=\"1\"/>", "参数 FundID 含控制字符 U+0000"},
    {"RawNulInDocument", "maker", "QZTOVRIN_PLUS_LIST",
     QStringLiteral("<param FundID=\"1") + QChar(0) + QStringLiteral(",8\" Verify=\"1\"/>"),
     "含控制字符 U+0000"},
    {"TerminalEscapeInFundCode", "maker", "QZTOVRIN_PLUS_ADD",
     saveParams({}, {{"fundcode", "F11\x1b]0;owned\x07"}}), "含控制字符 U+001B"},
    {"DirectionOverrideEchoedEscaped", "maker", "QZTOVRIN_PLUS_ADD",
     saveParams({}, {{"fundcode", "F\u202E11"}}), "基金 F\\u202E11 不属于账套 1"},
    {"UnknownServiceNameEchoedEscaped", "maker", "QZTOVRIN_PLUS_\x1b[2J", "<param/>",
     "未知的业务方法 QZTOVRIN_PLUS_\\u001B[2J"},
    {"MissingVerify", "maker", "QZTOVRIN_PLUS_LIST", "<param FundID=\"1\"/>", "缺少参数 Verify"},
    {"MissingFundCode", "maker", "QZTOVRIN_PLUS_EDIT",
     saveParams({.itemId = 2}, {{"fundcode", ""}}), "缺少参数 fundcode"},
    {"MissingItemID", "checker", "QZTOVRIN_PLUS_VERIFY", "<Params/>", "缺少参数 ItemID"},
    {"UnknownAttribute", "checker", "QZTOVRIN_PLUS_VERIFY", "<Params ItemID=\"2\" Force=\"1\"/>",
     "未知参数"},
    {"AttributeTwice", "checker", "QZTOVRIN_PLUS_VERIFY", "<Params ItemID=\"2\" ItemID=\"3\"/>",
     "ItemID 重复"},
    {"VerifyNotAFlag", "maker", "QZTOVRIN_PLUS_DEL", "<Params Verify=\"yes\" ItemID=\"1\"/>",
     "Verify 须为 0 或 1"},
    {"UnknownAction", "maker", "QZTOVRIN_PLUS_VIEW",
     "<Params ItemID=\"1\" Verify=\"1\" Action=\"Drop\"/>", "Action 须为 View 或 Edit"},
    {"DateWithSlashes", "maker", "QZTOVRIN_PLUS_ADD", saveParams({}, {{"djrq", "2024/10/08"}}),
     "djrq 须为 yyyy-MM-dd 格式的日期"},
    {"DateNotInCalendar", "maker", "QZTOVRIN_PLUS_ADD", saveParams({}, {{"cqrq", "2024-02-30"}}),
     "cqrq 须为 yyyy-MM-dd 格式的日期"},
    {"DateWithTime", "maker", "QZTOVRIN_PLUS_ADD",
     saveParams({}, {{"cqrq", "2024-10-09T00:00:00"}}), "cqrq 须为 yyyy-MM-dd 格式的日期"},
    {"AmountWithExponent", "maker", "QZTOVRIN_PLUS_ADD", saveParams({}, {{"dwsqje", "1e-5"}}),
     "dwsqje 须为小数"},
    {"AmountAsText", "maker", "QZTOVRIN_PLUS_ADD", saveParams({}, {{"qyje", "abc"}}),
     "qyje 须为小数"},
    {"AmountTooLarge", "maker", "QZTOVRIN_PLUS_ADD", saveParams({}, {{"qyfe", "1000000000000.00"}}),
     "qyfe 超出范围"},
    {"TypeOutOfRange", "maker", "QZTOVRIN_PLUS_ADD", saveParams({}, {{"type", "3"}}),
     "type 超出范围"},
    {"FundCodeOversized", "maker", "QZTOVRIN_PLUS_ADD",
     saveParams({}, {{"fundcode", QString(33, u'F')}}), "基金代码过长"},
    {"DocumentOversized", "maker", "QZTOVRIN_PLUS_LIST",
     "<param FundID=\"1\" Verify=\"1\"/>" + QString(70000, u' '), "参数文档过大"},
};

// One test's parameter. It holds its own copy of the refusal, so a test needs nothing but its row.
struct RefusalRow {
    std::string name;
    Backend backend;
    Refusal refusal;
};

// Builds the full product, backend by backend: with two backends and ten refusals there would be
// twenty rows, the first ten for the first backend.
std::vector<RefusalRow> refusalRows() {
    std::vector<RefusalRow> rows;
    for (const Backend backend : kBackends) {
        for (const Refusal& refusal : kRefusals)
            rows.push_back({backendName(backend) + "_" + refusal.name, backend, refusal});
    }
    return rows;
}

// googletest makes a new fixture object for each row, so each test asks for its own store and one
// row's preparation is not carried over through this member.
class RefusalTest : public testing::TestWithParam<RefusalRow> {
protected:
    // Done here rather than in a constructor because a skip or a fatal failure in SetUp keeps the
    // test body from running. The body can therefore use the store without checking it.
    void SetUp() override {
        std::string skip;
        store = TestStore::create(GetParam().backend, &skip);
        // Looked at before the pointer, so that a backend that cannot be used here counts as
        // skipped and not as failed.
        if (!skip.empty())
            GTEST_SKIP() << skip;
        // No store and no reason to skip is a real failure.
        ASSERT_TRUE(store);
    }
    // Owned by the fixture and released with it after the test.
    std::unique_ptr<TestStore> store;
};

TEST_P(RefusalTest, IsRefusedWithAReasonAndChangesNothing) {
    const Refusal& refusal = GetParam().refusal;
    // Empty for rows that need only the seed; calling an empty std::function would throw.
    if (refusal.prepare)
        refusal.prepare(*store);
    // Taken after the preparation, so the versions and audit rows which that step wrote belong to
    // the expected state.
    const QString before = store->snapshot();
    const Reply reply = store->call(refusal.login, refusal.service, refusal.params);
    // The exact code is compared, so a request that fails in some other way does not pass as a
    // refusal.
    EXPECT_EQ(reply.code, qzserver::resultRefused);
    EXPECT_FALSE(reply.error.isEmpty());
    EXPECT_TRUE(reply.error.contains(QString::fromUtf8(refusal.reason)))
        << "error: " << reply.error.toStdString();
    // A refusal must not carry part of an answer. The list for "3,1" is refused because of account
    // set 1, and no rows for account set 3 may come back with it.
    EXPECT_TRUE(reply.data.isEmpty());
    // Catches a request that is refused only after it has written something, including an audit
    // row.
    EXPECT_EQ(store->snapshot(), before);
}

// The backend is already part of each row, so a plain list of values is enough and no Combine is
// needed.
INSTANTIATE_TEST_SUITE_P(Table, RefusalTest, testing::ValuesIn(refusalRows()), qztest::ParamName());

} // namespace
