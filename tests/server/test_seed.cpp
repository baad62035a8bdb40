// The demo seed and the checks every seed goes through.

#include "ParamName.h"
#include "QtPrinters.h"
#include "ServerFixture.h"
#include "qzserver/DemoSeed.h"

#include <QFile>
#include <QTemporaryDir>
#include <map>

using namespace servertest;

namespace {

class DemoSeedTest : public testing::Test {
protected:
    void SetUp() override {
        database = qzserver::Database::open(folder.filePath("demo.db"));
        ASSERT_TRUE(database);
        QString error;
        ASSERT_TRUE(qzserver::loadSeed(*database, QZ_DEMO_SEED_FILE,
                                       qzserver::PasswordCost::Minimal, &error))
            << error.toStdString();
    }
    QTemporaryDir folder;
    std::unique_ptr<qzserver::Database> database;
};

TEST_F(DemoSeedTest, HoldsRecordsInEveryReviewStateAcrossItsAccountSets) {
    qzserver::Session admin(*database);
    ASSERT_TRUE(admin.login("admin", "admin-demo"));
    std::map<int, int> states;
    QString data, error;
    ASSERT_EQ(
        admin.businessMethod("QZTOVRIN_PLUS_LIST", listParams("1,2,3,7,8", true), data, error), 0)
        << error.toStdString();
    const Reply reply{0, data, error};
    const ado::RecordsetPtr rows = reply.rows();
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext())
        ++states[rows->Value("state").toInt()];
    EXPECT_EQ(states, (std::map<int, int>{{0, 200}, {1, 300}, {2, 200}, {3, 200}, {4, 200}}));
}

TEST_F(DemoSeedTest, DocumentedOperatorsLogInAndPasswordsAreStoredOnlyAsHashes) {
    const std::map<QString, QString> documented{{"zhangsan", "zhangsan-demo"},
                                                {"lisi", "lisi-demo"},
                                                {"wangwu", "wangwu-demo"},
                                                {"zhaoliu", "zhaoliu-demo"},
                                                {"admin", "admin-demo"}};
    for (const auto& [login, password] : documented) {
        qzserver::Session session(*database);
        EXPECT_TRUE(session.login(login, password)) << login.toStdString();
    }
    const auto statement =
        database->connection().prepare("SELECT vc_login, vc_pwhash FROM qz_user ORDER BY l_id");
    int users = 0;
    while (statement->step()) {
        ++users;
        const QString hash = statement->text(1);
        EXPECT_TRUE(hash.startsWith("$argon2id$")) << hash.toStdString();
        EXPECT_FALSE(hash.contains(documented.at(statement->text(0))));
    }
    EXPECT_EQ(users, 5);
}

TEST_F(DemoSeedTest, AccountSetsThatRequireReviewRefuseChangesWithReviewOff) {
    qzserver::Session zhangsan(*database);
    ASSERT_TRUE(zhangsan.login("zhangsan", "zhangsan-demo"));
    QString data, error;
    for (const int accountSet : {1, 3}) {
        EXPECT_EQ(zhangsan.bookGrant(accountSet), 3);
        const QString funds = QStringLiteral("<Param ztbh=\"%1\" />").arg(accountSet);
        ASSERT_EQ(zhangsan.businessMethod("QZTOVRIN_PLUS_GetFundCode", funds, data, error), 0);
        const QString fund = valueAt(Reply{0, data, {}}.rows(), 1, "jjdm").toString();
        EXPECT_EQ(zhangsan.businessMethod(
                      "QZTOVRIN_PLUS_ADD",
                      saveParams({.ztbh = accountSet, .fundcode = fund, .verify = false}), data,
                      error),
                  qzserver::resultRefused);
        EXPECT_TRUE(error.contains("须经复核")) << error.toStdString();
    }
}

// ---- Seeds that are refused ---------------------------------------------------------------

struct BadSeed {
    std::string name;
    const char* records; // the records array of an otherwise valid seed
    const char* reason;
};

const char* const kSeedHead = R"({
  "users": [{"id": 1, "login": "a", "name": "甲", "password": "a-pw"}],
  "books": [{"ztbh": 1, "name": "一", "kind": 1, "review": true},
            {"ztbh": 2, "name": "二", "kind": 2, "review": false}],
  "funds": [{"ztbh": 1, "code": "F1", "name": "基金一"}, {"ztbh": 2, "code": "F2", "name": "基金二"}],
  "bookGrants": [{"login": "a", "ztbh": 1, "grant": 7}],
  "formGrants": [],
  "records": )";

const BadSeed kBadSeeds[] = {
    {"FundOfAnotherAccountSet",
     R"([{"ztbh": 1, "current": {"type": 2, "djrq": "2024-01-02", "cqrq": "2024-01-02", "fund": "F2",
         "dwsqje": "1", "qyfe": "1", "qyje": "1", "maker": "a"}}])",
     "基金 F2 不属于账套 1"},
    {"ExRightDateBeforeRegistrationDate",
     R"([{"ztbh": 1, "current": {"type": 2, "djrq": "2024-01-02", "cqrq": "2024-01-01", "fund": "F1",
         "dwsqje": "1", "qyfe": "1", "qyje": "1", "maker": "a"}}])",
     "除权日期早于登记日期"},
    {"UnknownMaker",
     R"([{"ztbh": 1, "pending": {"kind": "add", "type": 2, "djrq": "2024-01-02", "cqrq": "2024-01-02",
         "fund": "F1", "dwsqje": "1", "qyfe": "1", "qyje": "1", "maker": "b"}}])",
     "没有操作员 b"},
    {"DeletionWithoutCurrentVersion",
     R"([{"ztbh": 1, "pending": {"kind": "delete", "maker": "a"}}])", "delete 须有 current"},
    {"AmountNotADecimal",
     R"([{"ztbh": 1, "current": {"type": 2, "djrq": "2024-01-02", "cqrq": "2024-01-02", "fund": "F1",
         "dwsqje": "1e3", "qyfe": "1", "qyje": "1", "maker": "a"}}])",
     "records[0].current.dwsqje"},
    {"NotAnArray", R"({"ztbh": 1})", "records 须为数组"},
};

class BadSeedTest : public testing::TestWithParam<BadSeed> {};

TEST_P(BadSeedTest, IsRefusedNamingTheEntryAndLeavesTheStoreEmpty) {
    QTemporaryDir folder;
    QFile file(folder.filePath("seed.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(kSeedHead) + GetParam().records + "\n}\n");
    file.close();

    std::unique_ptr<qzserver::Database> database =
        qzserver::Database::open(folder.filePath("s.db"));
    ASSERT_TRUE(database);
    QString error;
    EXPECT_FALSE(
        qzserver::loadSeed(*database, file.fileName(), qzserver::PasswordCost::Minimal, &error));
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().reason))) << error.toStdString();
    EXPECT_TRUE(database->isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Seeds, BadSeedTest, testing::ValuesIn(kBadSeeds), qztest::ParamName());

} // namespace
