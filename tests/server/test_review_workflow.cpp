// The review workflow through every version: additions, modifications and deletions made with
// review on, then reviewed by another operator or withdrawn by their maker.

#include "QtPrinters.h"
#include "ServerFixture.h"

#include <QStringList>

using namespace servertest;

namespace {

// Files changes as the maker, has them reviewed or withdrawn, and checks after each step what the
// list, the query and the audit table show. The fixture's helpers turn those three views into
// short strings: the list and the query go through the service as "checker", while the audit rows
// are read straight from the database. In these strings state 1 is the current version, and 2, 3
// and 4 are a pending addition, modification and deletion. Withdrawals have a fixture of their
// own, which compares whole records before and after instead.
class ReviewWorkflowTest : public ServerTest {
protected:
    /// The row of `id` in the review-on list of account set 1, as "state:maker:reviewer", or
    /// "absent".
    QString listed(qint64 id) {
        const Reply reply = call("checker", "QZTOVRIN_PLUS_LIST", listParams("1", true));
        EXPECT_EQ(reply.code, 0) << reply.error.toStdString();
        const ado::RecordsetPtr rows = reply.rows();
        // Only account set 1 was listed, so a record of another set would read as absent too, just
        // like one whose deletion was reviewed.
        if (!rows->Locate({rows->FieldIndex("L_ID")}, {id}, false))
            return QStringLiteral("absent");
        // Null until someone reviews; the dash keeps that visible. A new addition by operator 1
        // reads "2:1:-", and after review by operator 2 it reads "1:1:2".
        const QVariant reviewer = rows->Value("VC_FHR");
        return QStringLiteral("%1:%2:%3")
            .arg(rows->Value("state").toString(), rows->Value("vc_llr").toString(),
                 reviewer.isNull() ? QStringLiteral("-") : reviewer.toString());
    }

    /// The versions the query answers with review on, as their l_xgbz and per-unit amount (its
    /// nine decimals as the server keeps them).
    QString versions(qint64 id) {
        const Reply reply = call("checker", "QZTOVRIN_PLUS_VIEW", viewParams(id, true));
        // Not reported as a failure here, because a record whose deletion was reviewed is expected
        // to end this way.
        if (reply.code < 0)
            return QStringLiteral("refused");
        QStringList parts;
        const ado::RecordsetPtr rows = reply.rows();
        // Keeps the order of the answer, so the tests also pin that the current version comes
        // before the pending one.
        for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext())
            parts.append(rows->Value("l_xgbz").toString() + u'=' +
                         rows->Value("en_dwsqje").toString());
        return parts.join(u' ');
    }

    /// The actions the audit table holds for `id`, in order.
    QStringList auditedActions(qint64 id) {
        const auto statement = store->database().connection().prepare(
            "SELECT vc_action, l_user FROM qz_audit WHERE l_item = ? ORDER BY l_id");
        // Parameters are counted from 1, but the columns read below from 0.
        statement->bind(1, id);
        QStringList actions;
        while (statement->step())
            actions.append(statement->text(0) + u'@' + statement->text(1));
        return actions;
    }

    // Accepts any code from 0 up, since an addition answers the new record's key while the other
    // actions answer 0. A failure is recorded but does not stop the test.
    void expectSuccess(const Reply& reply) {
        EXPECT_GE(reply.code, 0) << reply.error.toStdString();
    }
};

// The code of the addition is the new record's key, and every later step uses it; hence the fatal
// check before going on.
TEST_P(ReviewWorkflowTest, AdditionBecomesCurrentWhenReviewed) {
    const Reply added = call("maker", "QZTOVRIN_PLUS_ADD", saveParams({}));
    ASSERT_GT(added.code, 0) << added.error.toStdString();
    EXPECT_EQ(listed(added.code), "2:1:-");
    EXPECT_EQ(versions(added.code), "2=0.123456789");

    expectSuccess(store->decide("checker", "QZTOVRIN_PLUS_VERIFY", added.code));
    EXPECT_EQ(listed(added.code), "1:1:2");
    EXPECT_EQ(versions(added.code), "1=0.123456789");
    EXPECT_EQ(auditedActions(added.code), QStringList({"add@1", "verify@2"}));
}

// While the change waits, the query answers two versions. A second edit replaces the pending one,
// so 2.5 gives way to 2.75 and no third version appears.
TEST_P(ReviewWorkflowTest, ModificationWaitsBesideTheCurrentVersionAndReplacesItWhenReviewed) {
    expectSuccess(call("maker", "QZTOVRIN_PLUS_EDIT", saveParams({.itemId = 1, .dwsqje = "2.5"})));
    EXPECT_EQ(listed(1), "3:1:-");
    EXPECT_EQ(versions(1), "1=0.012345678 3=2.500000000");

    // The maker may still change their own pending modification; it stays one version.
    expectSuccess(call("maker", "QZTOVRIN_PLUS_EDIT", saveParams({.itemId = 1, .dwsqje = "2.75"})));
    EXPECT_EQ(versions(1), "1=0.012345678 3=2.750000000");

    // A different reviewer than in the other tests, so the 6 below shows that the reviewer's own
    // key is recorded.
    expectSuccess(store->decide("checker2", "QZTOVRIN_PLUS_VERIFY", 1));
    EXPECT_EQ(listed(1), "1:1:6");
    EXPECT_EQ(versions(1), "1=2.750000000");
    // Both edits stay in the audit table although only the last one became current.
    EXPECT_EQ(auditedActions(1), QStringList({"edit@1", "edit@1", "verify@6"}));
}

// The pending deletion repeats the current amount, and the record stays readable until the review
// removes it.
TEST_P(ReviewWorkflowTest, DeletionWaitsAndRemovesTheRecordWhenReviewed) {
    expectSuccess(call("maker", "QZTOVRIN_PLUS_DEL", deleteParams(1, true)));
    EXPECT_EQ(listed(1), "4:1:-");
    EXPECT_EQ(versions(1), "1=0.012345678 4=0.012345678");

    expectSuccess(store->decide("checker", "QZTOVRIN_PLUS_VERIFY", 1));
    EXPECT_EQ(listed(1), "absent");
    EXPECT_EQ(versions(1), "refused");
    EXPECT_EQ(auditedActions(1), QStringList({"delete@1", "verify@2"}));
}

TEST_P(ReviewWorkflowTest, SeededPendingVersionsAreReviewedLikeNewOnes) {
    expectSuccess(store->decide("checker", "QZTOVRIN_PLUS_VERIFY", 2));
    expectSuccess(store->decide("checker", "QZTOVRIN_PLUS_VERIFY", 3));
    expectSuccess(store->decide("checker", "QZTOVRIN_PLUS_VERIFY", 4));
    EXPECT_EQ(versions(2), "1=1.750000000");
    EXPECT_EQ(listed(3), "1:1:2");
    EXPECT_EQ(listed(4), "absent");
}

// Every value is spelled out to equal the record's current one; the default amount of saveParams
// would already count as a change. The snapshot includes the audit table, so not even an audit row
// may be added.
TEST_P(ReviewWorkflowTest, AnEditThatChangesNothingWritesNothing) {
    const QString before = store->snapshot();
    expectSuccess(call("maker", "QZTOVRIN_PLUS_EDIT",
                       saveParams({.itemId = 1,
                                   .cqrq = "2024-03-04",
                                   .djrq = "2024-03-01",
                                   .dwsqje = "0.012345678",
                                   .qyfe = "100000",
                                   .qyje = "1234.57"})));
    EXPECT_EQ(store->snapshot(), before);
}

// ---- Withdrawal of each kind: the record is as it was before the change -------------------

struct Withdrawal {
    std::string name;
    // Makes the pending change as "maker" on the seed; answers the record key.
    std::function<qint64(TestStore&)> change;
};

// Crosses each backend with each kind of change. It has no SetUp, so the test body creates the
// store itself.
class WithdrawalTest : public testing::TestWithParam<std::tuple<Backend, Withdrawal>> {};

TEST_P(WithdrawalTest, RestoresTheRecordAsItWas) {
    const auto& [backend, withdrawal] = GetParam();
    std::string skip;
    std::unique_ptr<TestStore> store = TestStore::create(backend, &skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    ASSERT_TRUE(store);

    // Records and versions without the audit table, which keeps the change and its withdrawal.
    const auto records = [&] {
        // Keeps parts 0 and 1 of the snapshot and drops the rest: "a--\nb--\nc" becomes "a--\nb".
        return store->snapshot().section(QStringLiteral("--\n"), 0, 1);
    };
    const QString before = records();
    const qint64 id = withdrawal.change(*store);
    // The change answers 0 when it failed, which stops the test here.
    ASSERT_GT(id, 0);
    // Without this, a change that wrote nothing would make the comparison after the withdrawal
    // pass for no reason.
    ASSERT_NE(records(), before);

    const Reply undone = store->decide("maker", "QZTOVRIN_PLUS_UNDO", id);
    ASSERT_EQ(undone.code, 0) << undone.error.toStdString();
    EXPECT_EQ(records(), before);
    // One row for the change and one for its withdrawal, which relies on a seed without audit
    // rows.
    EXPECT_EQ(store->auditCount(), 2);
}

// Edits and deletions answer 0, so the caller supplies the key to hand on: a reply of 0 with key 1
// gives 1, and a refused reply gives 0.
qint64 expectKey(const Reply& reply, qint64 key) {
    EXPECT_GE(reply.code, 0) << reply.error.toStdString();
    return reply.code >= 0 ? key : 0;
}

const Withdrawal kWithdrawals[] = {
    {"Addition",
     [](TestStore& store) {
         const Reply reply = store.call("maker", "QZTOVRIN_PLUS_ADD", saveParams({}));
         // For an addition the reply's code is itself the key.
         return expectKey(reply, reply.code);
     }},
    {"Modification",
     [](TestStore& store) {
         return expectKey(
             store.call("maker", "QZTOVRIN_PLUS_EDIT", saveParams({.itemId = 1, .qyje = "99.99"})),
             1);
     }},
    {"Deletion",
     [](TestStore& store) {
         return expectKey(store.call("maker", "QZTOVRIN_PLUS_DEL", deleteParams(1, true)), 1);
     }},
};

INSTANTIATE_TEST_SUITE_P(Backends, ReviewWorkflowTest, testing::ValuesIn(kBackends), BackendName());
// Each test is named after its backend and kind, so the names in kWithdrawals must differ from one
// another.
INSTANTIATE_TEST_SUITE_P(Kinds, WithdrawalTest,
                         testing::Combine(testing::ValuesIn(kBackends),
                                          testing::ValuesIn(kWithdrawals)),
                         [](const testing::TestParamInfo<std::tuple<Backend, Withdrawal>>& row) {
                             return backendName(std::get<0>(row.param)) + "_" +
                                    std::get<1>(row.param).name;
                         });

} // namespace
