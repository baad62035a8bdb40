// Several operators, each on a connection of their own in a thread of their own, editing,
// reviewing and withdrawing the same records at once. Afterwards the audit table must tell the
// records' whole story: each entry starts from the state the previous one left (no change was
// made from a stale state, none was lost or applied twice) and the last one ends in the state
// the records are in. Every request that lost a race must have been refused with a reason.

#include "QtPrinters.h"
#include "ServerFixture.h"
#include "audit/AuditChain.h"
#include "backend/Transaction.h"
#include "services/RecordStore.h"

#include <QStringList>
#include <random>
#include <thread>

using namespace servertest;

namespace {

struct Worker {
    const char* login;
    bool reviews;
};

struct Outcome {
    int succeeded = 0;
    QStringList unexpected; // failures that are not refusals with a reason
};

constexpr int kIterations = 120;

Outcome work(const QString& url, const Worker& worker, int number, const QList<qint64>& records) {
    Outcome outcome;
    QString error;
    std::unique_ptr<qzserver::Database> database = qzserver::Database::open(url, &error);
    qzserver::Session session(*database);
    if (!database ||
        !session.login(worker.login, QString::fromLatin1(worker.login) + "-pw", &error)) {
        outcome.unexpected.append("cannot start: " + error);
        return outcome;
    }
    std::mt19937 random(unsigned(number) * 7919u + 17u);
    for (int i = 0; i < kIterations; ++i) {
        const qint64 id = records[int(random() % unsigned(records.size()))];
        const unsigned choice = random() % (worker.reviews ? 3u : 2u);
        QString service;
        QString params;
        if (choice == 0) {
            // Amounts unique per worker and step, so that no edit is a no-op.
            service = "QZTOVRIN_PLUS_EDIT";
            params = saveParams(
                {.itemId = id,
                 .dwsqje = QStringLiteral("%1.%2").arg(number).arg(i, 4, 10, QChar(u'0'))});
        } else if (choice == 1) {
            service = "QZTOVRIN_PLUS_UNDO";
            params = reviewParams(id, pendingStamp(session, id));
        } else {
            service = "QZTOVRIN_PLUS_VERIFY";
            params = reviewParams(id, pendingStamp(session, id));
        }
        QString data;
        const int code = session.businessMethod(service, params, data, error);
        if (code >= 0)
            ++outcome.succeeded;
        else if (code != qzserver::resultRefused || error.isEmpty())
            outcome.unexpected.append(
                QStringLiteral("%1 %2: %3 %4").arg(service).arg(id).arg(code).arg(error));
    }
    return outcome;
}

QString stateText(qzserver::Database& database, qint64 id) {
    return qzserver::RecordState::toAuditText(
        qzserver::RecordStore(database.connection()).read(id, false));
}

using ConcurrencyTest = ServerTest;

TEST_P(ConcurrencyTest, RacingOperatorsLoseNoChangeAndApplyNoneTwice) {
    // Two more reviewed records beside the seed's 1 (current), 2 and 7 (pending changes).
    QList<qint64> records{1, 2, 7};
    for (int i = 0; i < 2; ++i) {
        const Reply added = call("maker", "QZTOVRIN_PLUS_ADD", saveParams({}));
        ASSERT_GT(added.code, 0) << added.error.toStdString();
        ASSERT_EQ(store->decide("checker", "QZTOVRIN_PLUS_VERIFY", added.code).code, 0);
        records.append(added.code);
    }
    std::map<qint64, QString> initial;
    for (const qint64 id : records)
        initial[id] = stateText(store->database(), id);
    const int auditBefore = store->auditCount();
    qint64 lastAuditId = 0;
    {
        // Scoped: an SQLite statement that is not finished keeps its read snapshot.
        const auto last = store->database().connection().prepare("SELECT MAX(l_id) FROM qz_audit");
        ASSERT_TRUE(last->step());
        lastAuditId = last->integer(0);
    }

    const Worker workers[] = {
        {"maker", false}, {"second", false}, {"checker", true}, {"checker2", true}};
    std::vector<Outcome> outcomes(std::size(workers));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < std::size(workers); ++i)
        threads.emplace_back(
            [&, i] { outcomes[i] = work(store->url(), workers[i], int(i) + 1, records); });
    for (std::thread& thread : threads)
        thread.join();

    int succeeded = 0;
    for (const Outcome& outcome : outcomes) {
        succeeded += outcome.succeeded;
        EXPECT_TRUE(outcome.unexpected.isEmpty()) << outcome.unexpected.join('\n').toStdString();
    }
    // Every accepted request left exactly one audit entry.
    EXPECT_EQ(store->auditCount() - auditBefore, succeeded);
    EXPECT_GT(succeeded, 0);

    for (const qint64 id : records) {
        const auto statement = store->database().connection().prepare(
            "SELECT vc_before, vc_after FROM qz_audit WHERE l_item = ? AND l_id > ? ORDER BY l_id");
        statement->bind(1, id);
        statement->bind(2, lastAuditId);
        QString expectedBefore = initial[id];
        int entry = 0;
        while (statement->step()) {
            EXPECT_EQ(statement->text(0), expectedBefore) << "record " << id << " entry " << entry;
            expectedBefore = statement->text(1);
            ++entry;
        }
        EXPECT_EQ(stateText(store->database(), id), expectedBefore) << "record " << id;
    }
    // Appended from four connections at once, the audit rows still form one chain once the
    // rows the last changes left waiting are linked.
    qzserver::Connection& connection = store->database().connection();
    qzserver::inTransaction(connection, qzserver::TransactionMode::Write, [&] {
        qzserver::linkWaitingAudit(connection, qzserver::ChainWait::Always);
    });
    const qzserver::AuditCheck chain =
        qzserver::inTransaction(connection, qzserver::TransactionMode::Read,
                                [&] { return qzserver::verifyAudit(connection); });
    EXPECT_TRUE(chain.intact) << chain.reason.toStdString();
    EXPECT_EQ(chain.rows, store->auditCount());
}

INSTANTIATE_TEST_SUITE_P(Backends, ConcurrencyTest, testing::ValuesIn(kBackends), BackendName());

} // namespace
