// Review of exactly what was seen: review and withdrawal carry the stamp of the pending version
// the operator listed or viewed, and a pending version changed after that look is refused, so
// that a maker who edits between the reviewer's look and the reviewer's decision never gets
// unseen values approved.

#include "QtPrinters.h"
#include "ServerFixture.h"

#include <QStringList>
#include <atomic>
#include <data/AdoXml.h>
#include <thread>

using namespace servertest;

namespace {

using ReviewStampTest = ServerTest;

/// The pending row's per-unit amount in the query answer that `login` gets.
QString pendingAmount(TestStore& store, const QString& login, qint64 id) {
    const ado::RecordsetPtr rows =
        store.call(login, QStringLiteral("QZTOVRIN_PLUS_VIEW"), viewParams(id, true)).rows();
    for (int row = 1; rows && row <= rows->RecordCount(); ++row) {
        if (valueAt(rows, row, QStringLiteral("l_xgbz")).toInt() > 1)
            return valueAt(rows, row, QStringLiteral("en_dwsqje")).toString();
    }
    return {};
}

TEST_P(ReviewStampTest, ListAndQueryGiveOnePendingVersionOneStamp) {
    const ado::RecordsetPtr list =
        call("checker", "QZTOVRIN_PLUS_LIST", listParams("1", true)).rows();
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->Locate({list->FieldIndex("L_ID")}, {2}, false));
    const QString listed = list->Value("vc_stamp").toString();
    EXPECT_EQ(listed.size(), 32);
    EXPECT_EQ(listed, store->pendingStamp("checker", 2));
    // Another operator sees the same version under the same stamp.
    EXPECT_EQ(listed, store->pendingStamp("maker", 2));
    // A record without a pending version carries none, and neither does a current row.
    ASSERT_TRUE(list->Locate({list->FieldIndex("L_ID")}, {1}, false));
    EXPECT_TRUE(list->Value("vc_stamp").isNull());
    const ado::RecordsetPtr versions =
        call("checker", "QZTOVRIN_PLUS_VIEW", viewParams(2, true)).rows();
    ASSERT_EQ(versions->RecordCount(), 2);
    EXPECT_TRUE(valueAt(versions, 1, "vc_stamp").isNull());
    EXPECT_EQ(stampAt(versions, 2), listed);
}

// The maker's edit lands between the reviewer's look and the reviewer's decision, step by step,
// in every round and for each kind of pending change that can still be edited.
TEST_P(ReviewStampTest, AnEditBetweenLookAndReviewIsRefusedEveryRound) {
    constexpr int kRounds = 30;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        qint64 id = 1;
        if (round % 2 == 0) {
            const Reply added = call("maker", "QZTOVRIN_PLUS_ADD", saveParams({}));
            ASSERT_GT(added.code, 0) << added.error.toStdString();
            id = added.code;
        } else {
            ASSERT_EQ(call("maker", "QZTOVRIN_PLUS_EDIT",
                           saveParams({.itemId = 1, .dwsqje = QStringLiteral("1.%1").arg(round)}))
                          .code,
                      0);
        }
        const QString seen = store->pendingStamp("checker", id);
        const QString seenAmount = pendingAmount(*store, "checker", id);
        ASSERT_EQ(call("maker", "QZTOVRIN_PLUS_EDIT",
                       saveParams({.itemId = id, .dwsqje = QStringLiteral("9.%1").arg(round)}))
                      .code,
                  0);
        const QString before = store->snapshot();
        const Reply late = call("checker", "QZTOVRIN_PLUS_VERIFY", reviewParams(id, seen));
        EXPECT_EQ(late.code, qzserver::resultRefused);
        EXPECT_EQ(late.error,
                  QStringLiteral("记录 %1 的待复核内容已被改动，请刷新后重新复核").arg(id));
        EXPECT_EQ(store->snapshot(), before);
        EXPECT_NE(pendingAmount(*store, "checker", id), seenAmount);

        // A fresh look is approved, with exactly what it showed.
        const QString shown = pendingAmount(*store, "checker", id);
        ASSERT_EQ(store->decide("checker", "QZTOVRIN_PLUS_VERIFY", id).code, 0);
        const ado::RecordsetPtr current =
            call("checker", "QZTOVRIN_PLUS_VIEW", viewParams(id, true)).rows();
        ASSERT_EQ(current->RecordCount(), 1);
        EXPECT_EQ(valueAt(current, 1, "en_dwsqje").toString(), shown);
    }
}

TEST_P(ReviewStampTest, WithdrawalOfAVersionNoLongerPendingIsRefused) {
    const QString seen = store->pendingStamp("maker", 2);
    ASSERT_EQ(call("maker", "QZTOVRIN_PLUS_EDIT", saveParams({.itemId = 2, .dwsqje = "3.5"})).code,
              0);
    const QString before = store->snapshot();
    const Reply late = call("maker", "QZTOVRIN_PLUS_UNDO", reviewParams(2, seen));
    EXPECT_EQ(late.code, qzserver::resultRefused);
    EXPECT_TRUE(late.error.contains(QStringLiteral("待复核内容已被改动")))
        << late.error.toStdString();
    EXPECT_EQ(store->snapshot(), before);
    EXPECT_EQ(store->decide("maker", "QZTOVRIN_PLUS_UNDO", 2).code, 0);
}

struct StampCase {
    std::string name;
    QString params;
    const char* reason;
};

class MalformedStampTest : public testing::TestWithParam<std::tuple<Backend, StampCase>> {};

TEST_P(MalformedStampTest, IsRefusedAndChangesNothing) {
    const auto& [backend, stampCase] = GetParam();
    std::string skip;
    std::unique_ptr<TestStore> store = TestStore::create(backend, &skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    ASSERT_TRUE(store);
    const QString before = store->snapshot();
    const std::pair<const char*, const char*> deciders[] = {{"checker", "QZTOVRIN_PLUS_VERIFY"},
                                                            {"maker", "QZTOVRIN_PLUS_UNDO"}};
    for (const auto& [login, service] : deciders) {
        const Reply reply = store->call(login, service, stampCase.params);
        EXPECT_EQ(reply.code, qzserver::resultRefused) << service;
        EXPECT_TRUE(reply.error.contains(QString::fromUtf8(stampCase.reason)))
            << service << ": " << reply.error.toStdString();
    }
    EXPECT_EQ(store->snapshot(), before);
}

const StampCase kStampCases[] = {
    {"Missing", "<Params ItemID=\"2\"/>", "缺少参数 Stamp"},
    {"Empty", reviewParams(2, ""), "参数 Stamp 须为"},
    {"UpperCase", reviewParams(2, "0123456789ABCDEF0123456789ABCDEF"), "参数 Stamp 须为"},
    {"TooShort", reviewParams(2, "0123456789abcdef"), "参数 Stamp 须为"},
    {"OfNoVersion", reviewParams(2, kUnseenStamp), "待复核内容已被改动"},
};

INSTANTIATE_TEST_SUITE_P(Backends, ReviewStampTest, testing::ValuesIn(kBackends), BackendName());
INSTANTIATE_TEST_SUITE_P(Cases, MalformedStampTest,
                         testing::Combine(testing::ValuesIn(kBackends),
                                          testing::ValuesIn(kStampCases)),
                         [](const auto& row) {
                             return backendName(std::get<0>(row.param)) + "_" +
                                    std::get<1>(row.param).name;
                         });

// On PostgreSQL, the maker edits in a thread of their own as fast as they can while the reviewer
// looks and reviews in another: whatever the interleaving, every approval applies exactly the
// values its look showed.
TEST(ReviewStampRace, ThreadsOnPostgresNeverApproveUnseenValues) {
    std::string skip;
    std::unique_ptr<TestStore> store = TestStore::create(Backend::Postgres, &skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    ASSERT_TRUE(store);
    const auto open = [&](const char* login, std::unique_ptr<qzserver::Database>& database,
                          std::unique_ptr<qzserver::Session>& session) {
        database = qzserver::Database::open(store->url());
        ASSERT_TRUE(database);
        session = std::make_unique<qzserver::Session>(*database);
        ASSERT_TRUE(session->login(login, QString::fromLatin1(login) + "-pw"));
    };
    std::unique_ptr<qzserver::Database> makerDatabase, reviewerDatabase;
    std::unique_ptr<qzserver::Session> maker, reviewer;
    open("maker", makerDatabase, maker);
    open("checker", reviewerDatabase, reviewer);

    std::atomic<bool> done{false};
    std::thread editing([&] {
        for (int i = 0; !done; ++i) {
            QString data, error;
            maker->businessMethod(
                "QZTOVRIN_PLUS_EDIT",
                saveParams({.itemId = 1, .dwsqje = QStringLiteral("5.%1").arg(i)}), data, error);
        }
    });
    constexpr int kRounds = 30;
    QStringList approvedUnseen;
    int approved = 0;
    for (int round = 0; round < kRounds; ++round) {
        QString data, error;
        if (reviewer->businessMethod("QZTOVRIN_PLUS_VIEW", viewParams(1, true), data, error) < 0)
            continue;
        const ado::RecordsetPtr rows = ado::XmlToRecordset(data);
        if (!rows || rows->RecordCount() != 2)
            continue;
        const QString shown = valueAt(rows, 2, "en_dwsqje").toString();
        if (reviewer->businessMethod("QZTOVRIN_PLUS_VERIFY", reviewParams(1, stampAt(rows, 2)),
                                     data, error) < 0)
            continue;
        ++approved;
        reviewer->businessMethod("QZTOVRIN_PLUS_VIEW", viewParams(1, true), data, error);
        const QString applied = valueAt(ado::XmlToRecordset(data), 1, "en_dwsqje").toString();
        if (applied != shown)
            approvedUnseen.append(shown + " -> " + applied);
    }
    done = true;
    editing.join();
    EXPECT_TRUE(approvedUnseen.isEmpty()) << approvedUnseen.join(", ").toStdString();
    // How often a look won the race depends on the machine; it is shown, not asserted.
    RecordProperty("approved", approved);
}

} // namespace
