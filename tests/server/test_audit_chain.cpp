// The audit table as the database keeps it: rows can be added but not changed or removed by
// anyone who goes through the database, and a row changed by someone who went around it (the
// file's owner, a superuser) is named by the chain check.

#include "QtPrinters.h"
#include "ServerFixture.h"
#include "audit/AuditChain.h"
#include "audit/RecordAudit.h"
#include "backend/PgConnection.h"
#include "backend/SqliteConnection.h"
#include "backend/Transaction.h"

using namespace servertest;

namespace {

/// Four audited changes: audit rows 1 (edit) to 4 (withdrawal).
void makeFourAuditRows(TestStore& store) {
    // Record 1 is edited to 2.5, which the audit text holds as 2.500000000; the
    // ValuesOfARowRewritten case replaces exactly that text.
    ASSERT_EQ(
        store.call("maker", "QZTOVRIN_PLUS_EDIT", saveParams({.itemId = 1, .dwsqje = "2.5"})).code,
        0);
    // Row 2: another operator approves the edit, so the last audited state of record 1 is the
    // reviewed one.
    ASSERT_EQ(store.decide("checker", "QZTOVRIN_PLUS_VERIFY", 1).code, 0);
    ASSERT_GT(store.call("maker", "QZTOVRIN_PLUS_ADD", saveParams({})).code, 0);
    // Row 4 concerns record 2, not the record just added, so the four rows speak of three records.
    ASSERT_EQ(store.decide("maker", "QZTOVRIN_PLUS_UNDO", 2).code, 0);
    // The tables below name rows by number, which holds only if the seed data wrote no audit rows
    // of its own. The assertions return from this function alone; a caller goes on after a
    // failure.
    ASSERT_EQ(store.auditCount(), 4);
}

// The whole check runs inside one read transaction, and its result is handed back through
// inTransaction().
qzserver::AuditCheck checkChain(TestStore& store) {
    qzserver::Connection& connection = store.database().connection();
    return qzserver::inTransaction(connection, qzserver::TransactionMode::Read,
                                   [&] { return qzserver::verifyAudit(connection); });
}

/// Runs `sql` with the append-only triggers out of the way, as someone who goes around the
/// database's rules (the file's owner, a superuser) would.
void tamper(TestStore& store, const QString& sql) {
    qzserver::Connection& connection = store.database().connection();
    // On SQLite the triggers are dropped for good; on PostgreSQL they are disabled and then
    // enabled again. After this call a store no longer has the same protection on both back ends,
    // so a test that needs the append-only rule cannot reuse it.
    if (store.backend() == Backend::Sqlite) {
        connection.executeScript(
            "DROP TRIGGER qz_audit_no_update; DROP TRIGGER qz_audit_no_delete; " + sql);
    } else {
        // USER covers the triggers the schema defines and leaves PostgreSQL's internal constraint
        // triggers on. `sql` comes without a closing semicolon, hence the one added after it.
        connection.executeScript("ALTER TABLE qz_audit DISABLE TRIGGER USER; " + sql +
                                 "; ALTER TABLE qz_audit ENABLE TRIGGER USER");
    }
}

class AuditChainTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // A skip in the base SetUp() returns from that function only and control comes back here,
        // so the store may be missing.
        if (store)
            makeFourAuditRows(*store);
    }
    qzserver::AuditCheck check() { return checkChain(*store); }
};

TEST_P(AuditChainTest, AnUntouchedChainHoldsAndEndsInTheLastRowsHash) {
    const qzserver::AuditCheck result = check();
    EXPECT_TRUE(result.intact) << result.reason.toStdString();
    EXPECT_EQ(result.rows, 4);
    const auto last =
        store->database().connection().prepare("SELECT vc_hash FROM qz_audit WHERE l_id = 4");
    ASSERT_TRUE(last->step());
    // The head hash must be the one stored in row 4, the newest row, so it changes whenever a row
    // is appended.
    EXPECT_EQ(result.headHash, last->text(0));
    EXPECT_EQ(result.headHash.size(), 64);
}

TEST_P(AuditChainTest, TheDatabaseRefusesToChangeOrRemoveAuditRows) {
    const QString before = store->snapshot();
    QStringList statements{"UPDATE qz_audit SET vc_after = 'null' WHERE l_id = 2",
                           "DELETE FROM qz_audit WHERE l_id = 4", "DELETE FROM qz_audit"};
    // SQLite has no TRUNCATE statement. In PostgreSQL, row-level DELETE triggers do not fire for
    // TRUNCATE, so it has to be tried separately.
    if (store->backend() == Backend::Postgres)
        statements.append("TRUNCATE qz_audit");
    for (const QString& sql : statements) {
        qzserver::Connection& connection = store->database().connection();
        try {
            // Each statement has a transaction of its own: after an error PostgreSQL accepts
            // nothing more in the same transaction, and the next statement would fail for that
            // reason instead of the trigger's.
            qzserver::inTransaction(connection, qzserver::TransactionMode::Write,
                                    [&] { connection.executeScript(sql); });
            ADD_FAILURE() << "accepted: " << sql.toStdString();
        } catch (const qzserver::DatabaseError& refusal) {
            // The text is checked because any DatabaseError lands here, a mistyped statement
            // included; only the trigger's own message counts as the refusal.
            EXPECT_TRUE(QString::fromUtf8(refusal.what()).contains("审计记录只能追加"))
                << sql.toStdString() << ": " << refusal.what();
        }
    }
    EXPECT_EQ(store->snapshot(), before);
    EXPECT_TRUE(check().intact);
}

// One change made directly to the record tables, and the record that compareRecordsWithAudit()
// must name for it.
struct RecordTampering {
    std::string name;
    QString sql;
    qint64 namedRecord; // 0: nothing to name
};

// Records changed around the services, without an audit row, no longer match the row their
// last audited change left; records the audit table never spoke of are not compared.
const RecordTampering kRecordTamperings[] = {
    {"Untouched", "SELECT 1", 0},
    {"ReviewedValuesRewritten",
     "UPDATE qz_tovrin_version SET en_dwsqje = '9.000000000' WHERE l_id = 1", 1},
    {"ReviewerRewritten", "UPDATE qz_tovrin_version SET l_fhr = 1 WHERE l_id = 1", 1},
    {"AuditedRecordRemoved", "DELETE FROM qz_tovrin WHERE l_id = 2", 2},
    {"SeededRecordWithoutAuditRewritten",
     "UPDATE qz_tovrin_version SET en_dwsqje = '9.000000000' WHERE l_id = 5", 0},
};

// Each case has a store of its own, so one case's change cannot show up in another.
class RecordTamperingTest : public testing::TestWithParam<std::tuple<Backend, RecordTampering>> {};

TEST_P(RecordTamperingTest, IsNamedByTheRecordCheck) {
    const auto& [backend, tampering] = GetParam();
    std::string skip;
    std::unique_ptr<TestStore> store = TestStore::create(backend, &skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    ASSERT_TRUE(store);
    makeFourAuditRows(*store);
    qzserver::Connection& connection = store->database().connection();
    // Run directly and not through tamper(): these statements touch the record tables, so the
    // audit table's triggers are not in their way.
    connection.executeScript(tampering.sql);
    const qzserver::RecordAuditCheck result =
        qzserver::inTransaction(connection, qzserver::TransactionMode::Read,
                                [&] { return qzserver::compareRecordsWithAudit(connection); });
    if (tampering.namedRecord == 0) {
        // The streamed text is evaluated only when the expectation fails, that is when there is a
        // mismatch, so the empty optional is never dereferenced.
        EXPECT_FALSE(result.mismatch) << result.mismatch->reason.toStdString();
        // The count stays 3 even when seeded record 5 was rewritten, which shows that it was left
        // out and not compared and found equal.
        EXPECT_EQ(result.compared, 3); // records 1, 2 and 8 (added and withdrawn)
        return;
    }
    // Has to stop the test, since the lines below read through the optional.
    ASSERT_TRUE(result.mismatch);
    EXPECT_EQ(result.mismatch->item, tampering.namedRecord);
    EXPECT_TRUE(result.mismatch->reason.contains(
        QStringLiteral("记录 %1 与审计记录第").arg(tampering.namedRecord)))
        << result.mismatch->reason.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordTamperingTest,
                         testing::Combine(testing::ValuesIn(kBackends),
                                          testing::ValuesIn(kRecordTamperings)),
                         [](const auto& row) {
                             return backendName(std::get<0>(row.param)) + "_" +
                                    std::get<1>(row.param).name;
                         });

// `namedRow` is the row the chain check must report, which is not always the one that was changed.
struct Tampering {
    std::string name;
    QString sql;
    qint64 namedRow;
};

// Removing row 2 is noticed at row 3, the first one after the gap. Renumbering turns rows 3 and 4
// into 13 and 14, and 13 is named although only its number changed. Copying the hash and time of
// row 1 into row 2 does not help either: row 2 is still named.
const Tampering kTamperings[] = {
    {"ValuesOfARowRewritten",
     "UPDATE qz_audit SET vc_after = REPLACE(vc_after, '2.500000000', '9.500000000') WHERE l_id = "
     "2",
     2},
    {"WhoDidItRewritten", "UPDATE qz_audit SET l_user = 3 WHERE l_id = 3", 3},
    {"FirstRowRewritten", "UPDATE qz_audit SET vc_action = 'view' WHERE l_id = 1", 1},
    {"RowRemoved", "DELETE FROM qz_audit WHERE l_id = 2", 3},
    {"HashCopiedFromAnotherRow",
     "UPDATE qz_audit SET vc_hash = (SELECT vc_hash FROM qz_audit WHERE l_id = 1),"
     " vc_time = (SELECT vc_time FROM qz_audit WHERE l_id = 1) WHERE l_id = 2",
     2},
    {"RowsRenumbered", "UPDATE qz_audit SET l_id = l_id + 10 WHERE l_id >= 3", 13},
};

// The tampering table runs on both back ends with a store of its own per case.
class AuditTampering : public testing::TestWithParam<std::tuple<Backend, Tampering>> {};

TEST_P(AuditTampering, IsNamedByTheChainCheck) {
    const auto& [backend, tampering] = GetParam();
    std::string skip;
    std::unique_ptr<TestStore> store = TestStore::create(backend, &skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    ASSERT_TRUE(store);
    makeFourAuditRows(*store);
    // The rows have to be in place first: the statements address them by number, and one that
    // matched no row would leave the chain intact and fail the test.
    tamper(*store, tampering.sql);
    const qzserver::AuditCheck result = checkChain(*store);
    EXPECT_FALSE(result.intact);
    EXPECT_EQ(result.brokenRow, tampering.namedRow);
    // The message for the operator must give the same row number as `brokenRow`.
    EXPECT_TRUE(result.reason.contains(QStringLiteral("第 %1 行").arg(tampering.namedRow)))
        << result.reason.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, AuditTampering,
                         testing::Combine(testing::ValuesIn(kBackends),
                                          testing::ValuesIn(kTamperings)),
                         [](const auto& row) {
                             return backendName(std::get<0>(row.param)) + "_" +
                                    std::get<1>(row.param).name;
                         });
INSTANTIATE_TEST_SUITE_P(Backends, AuditChainTest, testing::ValuesIn(kBackends), BackendName());

// A store written before audit rows carried hashes: bringing it up to date chains the rows it
// has, in their order, and from then on the database keeps them.
class OlderStoreTest : public testing::TestWithParam<Backend> {};

TEST_P(OlderStoreTest, ItsAuditRowsAreChainedWhenItIsBroughtUpToDate) {
    std::string skip;
    // An empty store only lends its URL (a fresh SQLite folder or PostgreSQL schema).
    std::unique_ptr<TestStore> scratch = TestStore::create(GetParam(), &skip, false);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    ASSERT_TRUE(scratch);
    // The scratch store already has the current tables. SQLite therefore gets a second file beside
    // it, while PostgreSQL goes on in the same schema, which is cleared below. `scratch` is kept
    // to the end of the test because it owns that place.
    const QString url = scratch->url() + (GetParam() == Backend::Sqlite ? "-older" : "");
    {
        // The older program's audit table and version record, on a connection of its own.
        std::unique_ptr<qzserver::Connection> older;
        if (GetParam() == Backend::Sqlite) {
            older = qzserver::SqliteConnection::open(url);
        } else {
            older = qzserver::PgConnection::open(url);
            // The table goes first, because its triggers depend on the function and PostgreSQL
            // would refuse to drop a function still in use. Emptying qz_meta makes room for the
            // older version entry.
            older->executeScript(
                "DROP TABLE qz_audit CASCADE; DROP FUNCTION qz_audit_append_only();"
                " DELETE FROM qz_meta");
        }
        // The two back ends write an automatically numbered key differently; the other columns are
        // the same.
        const QString id = GetParam() == Backend::Sqlite
                               ? "l_id INTEGER PRIMARY KEY AUTOINCREMENT"
                               : "l_id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY";
        // The audit table is made without a vc_hash column and the version is set to 1. The three
        // rows give no l_id and are numbered 1 to 3, and each starts from the state the one before
        // it left.
        older->executeScript(
            "CREATE TABLE IF NOT EXISTS qz_meta (vc_key TEXT PRIMARY KEY, vc_value TEXT NOT NULL);"
            "INSERT INTO qz_meta VALUES ('schema_version', '1');"
            "CREATE TABLE qz_audit (" +
            id +
            ", vc_time TEXT NOT NULL, l_user INTEGER NOT NULL,"
            " vc_action TEXT NOT NULL, l_item INTEGER NOT NULL, l_ztbh INTEGER NOT NULL,"
            " vc_before TEXT NOT NULL, vc_after TEXT NOT NULL);"
            "INSERT INTO qz_audit (vc_time, l_user, vc_action, l_item, l_ztbh, vc_before, vc_after)"
            " VALUES ('2024-01-01T00:00:00.000Z', 1, 'add', 7, 1, 'null', '{}'),"
            " ('2024-01-02T00:00:00.000Z', 2, 'verify', 7, 1, '{}', '{\"a\":1}'),"
            " ('2024-01-03T00:00:00.000Z', 1, 'delete', 7, 1, '{\"a\":1}', 'null')");
    }
    QString error;
    // The connection above is closed by now. Opening the store is what brings it up to date; the
    // test calls no separate step for it.
    std::unique_ptr<qzserver::Database> database = qzserver::Database::open(url, &error);
    ASSERT_TRUE(database) << error.toStdString();
    qzserver::Connection& connection = database->connection();
    const qzserver::AuditCheck check =
        qzserver::inTransaction(connection, qzserver::TransactionMode::Read,
                                [&] { return qzserver::verifyAudit(connection); });
    EXPECT_TRUE(check.intact) << check.reason.toStdString();
    EXPECT_EQ(check.rows, 3);
    // The same statement would have gone through on the older table, which had no triggers; they
    // came with the update.
    EXPECT_THROW(connection.executeScript("DELETE FROM qz_audit WHERE l_id = 2"),
                 qzserver::DatabaseError);
    // The next row goes on the end of the chain.
    qzserver::inTransaction(connection, qzserver::TransactionMode::Write, [&] {
        // The new row is number 4, straight after the three that were there before. The check that
        // follows shows that its hash continues from theirs.
        EXPECT_EQ(qzserver::appendAudit(
                      connection, {0, "2024-01-04T00:00:00.000Z", 1, "add", 8, 1, "null", "{}"}),
                  4);
    });
    EXPECT_TRUE(qzserver::inTransaction(connection, qzserver::TransactionMode::Read, [&] {
                    return qzserver::verifyAudit(connection);
                }).intact);
}

INSTANTIATE_TEST_SUITE_P(Backends, OlderStoreTest, testing::ValuesIn(kBackends), BackendName());

} // namespace
