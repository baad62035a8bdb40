// The audit table and its chain as the database keeps them: rows and links can be added but not
// changed or removed by anyone who goes through the database, a row or link changed by someone
// who went around it (the file's owner, a superuser) is named by the chain check, and on
// PostgreSQL changes side by side never wait for each other's link.

#include "QtPrinters.h"
#include "ServerFixture.h"
#include "admin/AdminCommand.h"
#include "audit/AuditChain.h"
#include "audit/RecordAudit.h"
#include "backend/PgConnection.h"
#include "backend/SqliteConnection.h"
#include "backend/Transaction.h"

#include <QTextStream>

using namespace servertest;

namespace {

/// Four audited changes: audit rows 1 (edit) to 4 (withdrawal).
void makeFourAuditRows(TestStore& store) {
    // Row 1: maker's edit leaves a pending modification on record 1. An edit answers 0 when it
    // succeeds.
    ASSERT_EQ(
        store.call("maker", "QZTOVRIN_PLUS_EDIT", saveParams({.itemId = 1, .dwsqje = "2.5"})).code,
        0);
    // Row 2: checker confirms that edit. The vc_after of this row has to contain 2.500000000, the
    // amount entered above, because the case ValuesOfARowRewritten replaces exactly that text.
    ASSERT_EQ(store.decide("checker", "QZTOVRIN_PLUS_VERIFY", 1).code, 0);
    // Row 3: an addition answers with a number above 0, so success is not tested against 0 here.
    ASSERT_GT(store.call("maker", "QZTOVRIN_PLUS_ADD", saveParams({})).code, 0);
    // Row 4: the modification withdrawn here came with the seed, which is why record 2 needs no
    // edit of its own first.
    ASSERT_EQ(store.decide("maker", "QZTOVRIN_PLUS_UNDO", 2).code, 0);
    // The tests name these rows by their numbers, so a missing or extra one has to show here. A
    // failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(store.auditCount(), 4);
}

/// The chain check alone, as it finds the store (rows left waiting are not linked first).
qzserver::AuditCheck verifyAsItIs(qzserver::Connection& connection) {
    // Writes nothing, so `waiting` still tells how many rows stand in the queue. Tests about rows
    // that were left waiting need this and not checkChain, which would empty the queue first.
    return qzserver::inTransaction(connection, qzserver::TransactionMode::Read,
                                   [&] { return qzserver::verifyAudit(connection); });
}

/// Links the rows left waiting (waiting for the chain), then checks it, as verify-audit does.
qzserver::AuditCheck checkChain(TestStore& store) {
    qzserver::Connection& connection = store.database().connection();
    // ChainWait::Always blocks until the chain is free. A test that holds the chain on another
    // connection has to commit that one first, or it would wait here for itself.
    qzserver::inTransaction(connection, qzserver::TransactionMode::Write, [&] {
        qzserver::linkWaitingAudit(connection, qzserver::ChainWait::Always);
    });
    return verifyAsItIs(connection);
}

/// Runs `sql` with the append-only triggers of the audit table and its chain out of the way, as
/// someone who goes around the database's rules (the file's owner, a superuser) would.
void tamper(TestStore& store, const QString& sql) {
    qzserver::Connection& connection = store.database().connection();
    // SQLite cannot switch a trigger off, so the triggers are dropped for good. That is enough, as
    // each store serves one test case.
    if (store.backend() == Backend::Sqlite) {
        connection.executeScript(
            "DROP TRIGGER qz_audit_no_update; DROP TRIGGER qz_audit_no_delete;"
            " DROP TRIGGER qz_audit_link_no_update; DROP TRIGGER qz_audit_link_no_delete; " +
            sql);
    } else {
        // USER leaves out the internal triggers behind constraints, so those stay in force on
        // PostgreSQL while the append-only ones rest. `sql` may hold several statements but must
        // not end in a semicolon, which is added after it here.
        connection.executeScript("ALTER TABLE qz_audit DISABLE TRIGGER USER;"
                                 " ALTER TABLE qz_audit_link DISABLE TRIGGER USER; " +
                                 sql +
                                 "; ALTER TABLE qz_audit ENABLE TRIGGER USER;"
                                 " ALTER TABLE qz_audit_link ENABLE TRIGGER USER");
    }
}

/// The number of rows `sql` (a COUNT) counts on `connection`.
qint64 count(qzserver::Connection& connection, const QString& sql) {
    const auto statement = connection.prepare(sql);
    // Minus one stands for no result row, so it cannot be mistaken for a count of 0.
    return statement->step() ? statement->integer(0) : -1;
}

// Starts each test on either back end with the four audit rows in place, written by the services
// and not by plain SQL.
class AuditChainTest : public ServerTest {
protected:
    void SetUp() override {
        // A skip or a fatal failure in there returns only from the base method, so `store` may be
        // null on the next line.
        ServerTest::SetUp();
        if (store)
            makeFourAuditRows(*store);
    }
    qzserver::AuditCheck check() { return checkChain(*store); }
};

TEST_P(AuditChainTest, AnUntouchedChainHoldsAndEndsInTheLastLinksHash) {
    // One change at a time: each linked its own row at once, nothing waits.
    const qzserver::AuditCheck result = verifyAsItIs(store->database().connection());
    EXPECT_TRUE(result.intact) << result.reason.toStdString();
    EXPECT_EQ(result.rows, 4);
    EXPECT_EQ(result.waiting, 0);
    // Asking for row 4 and link 4 together also shows that the last row took the last place in the
    // chain.
    const auto last = store->database().connection().prepare(
        "SELECT vc_hash FROM qz_audit_link WHERE l_audit = 4 AND l_seq = 4");
    ASSERT_TRUE(last->step());
    EXPECT_EQ(result.headHash, last->text(0));
    EXPECT_EQ(result.headHash.size(), 64);
}

TEST_P(AuditChainTest, TheDatabaseRefusesToChangeOrRemoveAuditRowsAndLinks) {
    const QString before = store->snapshot();
    // Each statement hits at least one of the four rows. A trigger that runs per row does not fire
    // for a statement that matches none, and the statement would then count as accepted.
    QStringList statements{"UPDATE qz_audit SET vc_after = 'null' WHERE l_id = 2",
                           "DELETE FROM qz_audit WHERE l_id = 4",
                           "DELETE FROM qz_audit",
                           "UPDATE qz_audit_link SET vc_hash = vc_prev WHERE l_seq = 2",
                           "DELETE FROM qz_audit_link WHERE l_seq = 4",
                           "DELETE FROM qz_audit_link"};
    // SQLite has no TRUNCATE. On PostgreSQL it fires no DELETE triggers, so the refusal of a
    // DELETE says nothing about it and both tables are tried separately.
    if (store->backend() == Backend::Postgres)
        statements.append({"TRUNCATE qz_audit", "TRUNCATE qz_audit_link"});
    for (const QString& sql : statements) {
        qzserver::Connection& connection = store->database().connection();
        try {
            // A transaction for each statement: after an error PostgreSQL takes no further
            // statement in the same transaction, and the next refusal would come from that and not
            // from the trigger.
            qzserver::inTransaction(connection, qzserver::TransactionMode::Write,
                                    [&] { connection.executeScript(sql); });
            ADD_FAILURE() << "accepted: " << sql.toStdString();
        } catch (const qzserver::DatabaseError& refusal) {
            // The message has to be the append-only one. Any DatabaseError would otherwise do,
            // even one for a mistyped table name.
            EXPECT_TRUE(QString::fromUtf8(refusal.what()).contains("审计记录只能追加"))
                << sql.toStdString() << ": " << refusal.what();
        }
    }
    // The snapshot holds the audit rows, the links and the queue, so equal text shows that no
    // refused statement left part of its work behind.
    EXPECT_EQ(store->snapshot(), before);
    EXPECT_TRUE(check().intact);
}

// One change made directly to the record tables, and the record that the comparison with the audit
// table must name for it.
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

// Combines back end and case into one parameter, which ServerTest with its plain Backend parameter
// cannot carry, so the test makes its own store.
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
    // Runs as it is, without tamper(): these statements touch the record tables and not the audit
    // tables, so no append-only trigger stands in their way.
    connection.executeScript(tampering.sql);
    const qzserver::RecordAuditCheck result =
        qzserver::inTransaction(connection, qzserver::TransactionMode::Read,
                                [&] { return qzserver::compareRecordsWithAudit(connection); });
    if (tampering.namedRecord == 0) {
        // The text after the check is built only when the check fails, which means that `mismatch`
        // holds a value and may be dereferenced.
        EXPECT_FALSE(result.mismatch) << result.mismatch->reason.toStdString();
        EXPECT_EQ(result.compared, 3); // records 1, 2 and 8 (added and withdrawn)
        return;
    }
    // ASSERT, because the lines below dereference `mismatch`.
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
                             // Gives names such as Sqlite_Untouched. Case names therefore have to
                             // be unique and made of letters, digits or underscores.
                             return backendName(std::get<0>(row.param)) + "_" +
                                    std::get<1>(row.param).name;
                         });

// One change to the audit tables behind the triggers' back, with the row and the phrase that the
// chain check must report for it.
struct Tampering {
    std::string name;
    QString sql;
    // The row the check names, which need not be the one that was changed: with link 1 removed the
    // chain starts at link 2, so row 2 is reported.
    qint64 namedRow;
    /// What the reason says happened.
    QString what;
};

// Each link's vc_prev repeats the vc_hash of the link before. With link 2 removed, link 3 no
// longer fits link 1, so row 3 is named. The copy also tells a rewritten row from a rewritten
// link: a hash that still agrees with the next link puts the blame on the row. The last link has
// no successor to compare with, so the reason for row 4 leaves open whether row or link was
// changed. RowsRenumbered turns 3 and 4 into 13 and 14, and link 3 then points at nothing.
const Tampering kTamperings[] = {
    {"ValuesOfARowRewritten",
     "UPDATE qz_audit SET vc_after = REPLACE(vc_after, '2.500000000', '9.500000000') WHERE l_id = "
     "2",
     2, "该行被改动过"},
    {"WhoDidItRewritten", "UPDATE qz_audit SET l_user = 3 WHERE l_id = 3", 3, "该行被改动过"},
    {"FirstRowRewritten", "UPDATE qz_audit SET vc_action = 'view' WHERE l_id = 1", 1,
     "该行被改动过"},
    {"LastRowRewritten", "UPDATE qz_audit SET vc_time = '2000-01-01T00:00:00.000Z' WHERE l_id = 4",
     4, "该行或其链接被改动过"},
    {"RowRemoved", "DELETE FROM qz_audit WHERE l_id = 2", 2, "已不存在"},
    {"RowsRenumbered", "UPDATE qz_audit SET l_id = l_id + 10 WHERE l_id >= 3", 3, "已不存在"},
    {"LinkHashCopiedFromAnotherRow",
     "UPDATE qz_audit_link SET vc_hash = (SELECT vc_hash FROM qz_audit_link WHERE l_audit = 1)"
     " WHERE l_audit = 2",
     2, "链接的散列被改动过"},
    {"LinkHashRewritten",
     "UPDATE qz_audit_link SET vc_hash = "
     "'0000000000000000000000000000000000000000000000000000000000000000' WHERE l_audit = 3",
     3, "链接的散列被改动过"},
    {"WrongPreviousHash", "UPDATE qz_audit_link SET vc_prev = vc_hash WHERE l_audit = 3", 3,
     "与前一链接（第 2 行）断开"},
    {"FirstLinkRemoved", "DELETE FROM qz_audit_link WHERE l_seq = 1", 2, "不是审计链的开头"},
    {"LinkRemovedFromTheMiddle", "DELETE FROM qz_audit_link WHERE l_seq = 2", 3,
     "与前一链接（第 1 行）断开"},
    {"LastLinkRemoved", "DELETE FROM qz_audit_link WHERE l_seq = 4", 4, "既未链入审计链"},
    {"LinksSwapped",
     "UPDATE qz_audit_link SET l_audit = CASE l_audit WHEN 2 THEN 3 ELSE 2 END + 100"
     " WHERE l_audit IN (2, 3); UPDATE qz_audit_link SET l_audit = l_audit - 100"
     " WHERE l_audit > 100",
     3, "该行被改动过"},
    {"RowWrittenAroundTheServices",
     "INSERT INTO qz_audit (vc_time, l_user, vc_action, l_item, l_ztbh, vc_before, vc_after)"
     " VALUES ('2024-01-01T00:00:00.000Z', 1, 'edit', 1, 1, 'null', 'null')",
     5, "既未链入审计链"},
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
    // LinksSwapped goes by way of 103 and 102, so that no two links name the same row halfway.
    // Afterwards link 2 points at row 3 and link 3 at row 2; in chain order the mismatch shows
    // first at link 2, hence row 3 is the one named.
    tamper(*store, tampering.sql);
    // Linking first must not mend anything. The row of RowWrittenAroundTheServices has no queue
    // entry, so it is not picked up and is still reported as row 5; the same goes for row 4 once
    // its link is gone.
    const qzserver::AuditCheck result = checkChain(*store);
    EXPECT_FALSE(result.intact);
    EXPECT_EQ(result.brokenRow, tampering.namedRow);
    EXPECT_TRUE(result.reason.contains(QStringLiteral("第 %1 行").arg(tampering.namedRow)))
        << result.reason.toStdString();
    EXPECT_TRUE(result.reason.contains(tampering.what)) << result.reason.toStdString();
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
    // On SQLite the older store is a second file beside the first, in the same temporary folder,
    // so it starts empty and is removed with it. On PostgreSQL the URL already names the schema,
    // so it is reused and cleared below.
    const QString url = scratch->url() + (GetParam() == Backend::Sqlite ? "-older" : "");
    {
        // The older program's audit table and version record, on a connection of its own.
        std::unique_ptr<qzserver::Connection> older;
        if (GetParam() == Backend::Sqlite) {
            older = qzserver::SqliteConnection::open(url);
        } else {
            older = qzserver::PgConnection::open(url);
            // Creating the scratch store has already put today's audit tables into this schema.
            // They and the trigger function have to go before the older table can be created, and
            // qz_meta is emptied so that it can take the older version number.
            older->executeScript("DROP TABLE qz_audit, qz_audit_link, qz_audit_queue CASCADE;"
                                 " DROP FUNCTION qz_audit_append_only(); DELETE FROM qz_meta");
        }
        // The inserts below give no l_id, so the database numbers the rows 1 to 3.
        const QString id = GetParam() == Backend::Sqlite
                               ? "l_id INTEGER PRIMARY KEY AUTOINCREMENT"
                               : "l_id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY";
        // Version 1 has neither a hash column nor a link table. IF NOT EXISTS is there for
        // PostgreSQL, where qz_meta was only emptied and still exists.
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
    // Opening is all it takes to bring the store up to date; the test calls no separate upgrade
    // step.
    std::unique_ptr<qzserver::Database> database = qzserver::Database::open(url, &error);
    ASSERT_TRUE(database) << error.toStdString();
    qzserver::Connection& connection = database->connection();
    const qzserver::AuditCheck check =
        qzserver::inTransaction(connection, qzserver::TransactionMode::Read,
                                [&] { return qzserver::verifyAudit(connection); });
    EXPECT_TRUE(check.intact) << check.reason.toStdString();
    // All three old rows are in the chain, and none was lost or added on the way.
    EXPECT_EQ(check.rows, 3);
    // The older table had no triggers, so a refused DELETE shows that opening the store put them
    // in place.
    EXPECT_THROW(connection.executeScript("DELETE FROM qz_audit WHERE l_id = 2"),
                 qzserver::DatabaseError);
    // The next row goes on the end of the chain.
    qzserver::inTransaction(connection, qzserver::TransactionMode::Write, [&] {
        // The 0 in front is only a placeholder for the id. The database assigns the number, and
        // after three rows it has to be 4.
        EXPECT_EQ(qzserver::appendAudit(
                      connection, {0, "2024-01-04T00:00:00.000Z", 1, "add", 8, 1, "null", "{}"})
                      .id,
                  4);
    });
    // Checked once more in a new transaction, now with the link of row 4 in the chain.
    EXPECT_TRUE(qzserver::inTransaction(connection, qzserver::TransactionMode::Read, [&] {
                    return qzserver::verifyAudit(connection);
                }).intact);
}

INSTANTIATE_TEST_SUITE_P(Backends, OlderStoreTest, testing::ValuesIn(kBackends), BackendName());

// A store written by the program before the chain had a table of its own: its rows carry
// their hashes. Bringing it up to date turns them into links, so that a row changed before then
// is still named, and the rows written afterwards go on the end of the same chain.
TEST_P(OlderStoreTest, ItsChainMovesIntoLinksAndARowChangedBeforeIsStillNamed) {
    std::string skip;
    std::unique_ptr<TestStore> scratch = TestStore::create(GetParam(), &skip, false);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    ASSERT_TRUE(scratch);
    const bool sqlite = GetParam() == Backend::Sqlite;
    // As in the test above: a second file on SQLite, the same schema cleared out on PostgreSQL.
    const QString url = scratch->url() + (sqlite ? "-older" : "");
    {
        // The older program's tables: rows numbered and hashed by the writer.
        std::unique_ptr<qzserver::Connection> older;
        if (sqlite) {
            older = qzserver::SqliteConnection::open(url);
        } else {
            older = qzserver::PgConnection::open(url);
            older->executeScript("DROP TABLE qz_audit, qz_audit_link, qz_audit_queue CASCADE;"
                                 " DROP FUNCTION qz_audit_append_only(); DELETE FROM qz_meta");
        }
        // Version 2 keeps the hash in the row and has no link table. BY DEFAULT lets the writer
        // give the ids itself, which ALWAYS would refuse. On PostgreSQL the upgrade also meets a
        // function that already has the name qz_audit_append_only. No trigger calls it here, so
        // the UPDATE further down goes through.
        older->executeScript(
            QString("CREATE TABLE IF NOT EXISTS qz_meta (vc_key TEXT PRIMARY KEY,"
                    " vc_value TEXT NOT NULL);"
                    "INSERT INTO qz_meta VALUES ('schema_version', '2');"
                    "CREATE TABLE qz_audit (") +
            (sqlite ? "l_id INTEGER PRIMARY KEY AUTOINCREMENT"
                    : "l_id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY") +
            ", vc_time TEXT NOT NULL, l_user INTEGER NOT NULL, vc_action TEXT NOT NULL,"
            " l_item INTEGER NOT NULL, l_ztbh INTEGER NOT NULL, vc_before TEXT NOT NULL,"
            " vc_after TEXT NOT NULL, vc_hash TEXT NOT NULL DEFAULT '');" +
            (sqlite ? ""
                    : "CREATE FUNCTION qz_audit_append_only() RETURNS trigger LANGUAGE"
                      " plpgsql AS $$ BEGIN RAISE EXCEPTION 'append only'; END $$;"));
        // Carries the hash from row to row: the hash of row 2 is computed over row 2 and the hash
        // of row 1, that of row 3 over row 3 and the hash of row 2.
        QString previous;
        const auto insert = older->prepare(
            "INSERT INTO qz_audit (l_id, vc_time, l_user, vc_action, l_item, l_ztbh, vc_before,"
            " vc_after, vc_hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (qint64 id = 1; id <= 3; ++id) {
            const qzserver::AuditRow row{id,   "2024-01-0" + QString::number(id) + "T00:00:00.000Z",
                                         1,    "edit",
                                         7,    1,
                                         "{}", "{\"n\":" + QString::number(id) + "}"};
            previous = qzserver::auditHash(row, previous);
            // The one statement serves all three rows, and a statement that has been stepped has
            // to be reset before it takes new values.
            insert->reset();
            // The order follows the column list of the INSERT. Parameters count from 1, so
            // values[0] goes to parameter 1 and the hash, bound on its own, to parameter 9.
            const QVariantList values{row.id,   row.time,       row.user,   row.action,
                                      row.item, row.accountSet, row.before, row.after};
            for (int i = 0; i < values.size(); ++i) {
                // Text and numbers need different overloads of bind. The list mixes 64-bit ids
                // with smaller integers, and toLongLong takes them all.
                if (values[i].typeId() == QMetaType::QString)
                    insert->bind(i + 1, values[i].toString());
                else
                    insert->bind(i + 1, values[i].toLongLong());
            }
            insert->bind(9, previous);
            insert->step();
        }
        // Changed by hand before the upgrade.
        older->executeScript("UPDATE qz_audit SET l_user = 2 WHERE l_id = 2");
    }
    QString error;
    std::unique_ptr<qzserver::Database> database = qzserver::Database::open(url, &error);
    ASSERT_TRUE(database) << error.toStdString();
    qzserver::Connection& connection = database->connection();
    // Every row got its link, the altered one included: the upgrade neither stops at row 2 nor
    // leaves it out.
    EXPECT_EQ(count(connection, "SELECT COUNT(*) FROM qz_audit_link"), 3);
    qzserver::AuditCheck check = verifyAsItIs(connection);
    EXPECT_FALSE(check.intact);
    // Row 2 can be named only because the upgrade took over the hashes as written. Hashes computed
    // anew from the rows would have fitted the altered l_user and hidden the change.
    EXPECT_EQ(check.brokenRow, 2) << check.reason.toStdString();

    // The next row takes the number after the writer's last, and its link follows row 3's.
    qzserver::inTransaction(connection, qzserver::TransactionMode::Write, [&] {
        const qzserver::AppendedAudit appended = qzserver::appendAudit(
            connection, {0, "2024-01-04T00:00:00.000Z", 1, "add", 8, 1, "null", "{}"});
        // On PostgreSQL, ids given explicitly do not move an identity column's sequence on.
        // Getting 4 and not 1 shows that the upgrade made the numbering continue after the rows it
        // found.
        EXPECT_EQ(appended.id, 4);
        // No other connection holds the chain, so the row is linked at once. The break at row 2
        // does not keep the chain from growing.
        EXPECT_TRUE(appended.linked);
    });
    const auto link =
        connection.prepare("SELECT l_seq, vc_prev FROM qz_audit_link WHERE l_audit = 4");
    ASSERT_TRUE(link->step());
    EXPECT_EQ(link->integer(0), 4);
    // The old hash column is still in qz_audit after the upgrade, so the new link can be compared
    // with the very value the older writer stored.
    const auto third = connection.prepare("SELECT vc_hash FROM qz_audit WHERE l_id = 3");
    ASSERT_TRUE(third->step());
    EXPECT_EQ(link->text(1), third->text(0));
}

// PostgreSQL alone: changes on connections of their own, side by side.
class SideBySideChainTest : public testing::Test {
protected:
    void SetUp() override {
        std::string skip;
        store = TestStore::create(Backend::Postgres, &skip);
        if (!skip.empty())
            GTEST_SKIP() << skip;
        ASSERT_TRUE(store);
        // Each test therefore starts with links 1 to 4 and an empty queue, and the next audit row
        // is number 5.
        makeFourAuditRows(*store);
    }
    /// A connection of its own that holds the chain until it commits.
    std::unique_ptr<qzserver::Connection> holdChain(TestStore& on) {
        // linkWaitingAudit takes the chain within the open transaction and keeps it until that
        // ends. The queue is empty at this point, so nothing is linked. With IfFree the call
        // reports false when someone else has the chain, where Always would wait. The caller has
        // to keep the returned connection, as its transaction does not outlive it.
        std::unique_ptr<qzserver::Connection> holder = qzserver::PgConnection::open(on.url());
        holder->begin(qzserver::TransactionMode::Write);
        EXPECT_TRUE(qzserver::linkWaitingAudit(*holder, qzserver::ChainWait::IfFree));
        return holder;
    }
    std::unique_ptr<qzserver::Connection> open() {
        return qzserver::PgConnection::open(store->url());
    }
    // The member hides the helper of the same name, so the helper is called with a leading ::.
    // Tests that look at another store have to do the same.
    qint64 count(const QString& sql) { return ::count(store->database().connection(), sql); }
    /// The audit rows in chain order.
    QList<qint64> linked() {
        QList<qint64> rows;
        // Ordered by l_seq and not by l_audit, because the two differ as soon as a row with a
        // lower number is linked late.
        const auto statement = store->database().connection().prepare(
            "SELECT l_audit FROM qz_audit_link ORDER BY l_seq");
        while (statement->step())
            rows.append(statement->integer(0));
        return rows;
    }
    // The id is a placeholder that appendAudit replaces, and only the action tells two such rows
    // apart.
    static qzserver::AuditRow row(const QString& action) {
        return {0, "2024-01-01T00:00:00.000Z", 1, action, 1, 1, "{}", "{}"};
    }
    std::unique_ptr<TestStore> store;
};

TEST_F(SideBySideChainTest, RowsAreLinkedInTheOrderTheyBecameVisible) {
    // With the chain taken, neither of the two writers below can link its row, so both rows have
    // to go into the queue.
    auto holder = holdChain(*store);
    auto first = open();
    auto second = open();
    first->begin(qzserver::TransactionMode::Write);
    second->begin(qzserver::TransactionMode::Write);
    // Neither append waits for the holder. If one did, the test would hang, since the holder
    // commits further down in this same thread.
    const qzserver::AppendedAudit earlier = qzserver::appendAudit(*first, row("earlier"));
    const qzserver::AppendedAudit later = qzserver::appendAudit(*second, row("later"));
    EXPECT_FALSE(earlier.linked);
    EXPECT_FALSE(later.linked);
    ASSERT_LT(earlier.id, later.id);
    // The higher number commits first and is linked while the lower one is not visible yet.
    second->commit();
    // Has to come before the linking below, which asks with IfFree and would give false while the
    // chain is still held.
    holder->commit();
    qzserver::Connection& connection = store->database().connection();
    // This connection sees the queue entry of `later` only; that of `earlier` belongs to a
    // transaction still open. Linking goes on without waiting for it.
    EXPECT_TRUE(qzserver::inTransaction(connection, qzserver::TransactionMode::Write, [&] {
        return qzserver::linkWaitingAudit(connection, qzserver::ChainWait::IfFree);
    }));
    qzserver::AuditCheck check = verifyAsItIs(connection);
    EXPECT_TRUE(check.intact) << check.reason.toStdString();
    // The four rows from the setup and `later`; the uncommitted row is neither counted nor taken
    // for a gap.
    EXPECT_EQ(check.rows, 5);
    first->commit();
    check = verifyAsItIs(connection);
    EXPECT_TRUE(check.intact) << check.reason.toStdString();
    // A committed row that stands in the queue counts as waiting and does not break the chain.
    EXPECT_EQ(check.waiting, 1);
    check = checkChain(*store);
    EXPECT_TRUE(check.intact) << check.reason.toStdString();
    EXPECT_EQ(check.rows, 6);
    EXPECT_EQ(check.waiting, 0);
    // With the numbers 5 and 6 the chain reads 1, 2, 3, 4, 6, 5: a row's place follows the moment
    // it could be seen, not its number.
    EXPECT_EQ(linked(), QList<qint64>({1, 2, 3, 4, later.id, earlier.id}));
}

TEST_F(SideBySideChainTest, AChangeGoesOnWhileTheChainIsBusyAndTheNextChangeLinksItsRow) {
    // The edit below runs on the store's own connection in this same thread. If it waited for the
    // chain it would never return, so its answer alone already proves part of the point.
    auto holder = holdChain(*store);
    // Answered while another connection holds the chain: the row waits.
    ASSERT_EQ(
        store->call("maker", "QZTOVRIN_PLUS_EDIT", saveParams({.itemId = 1, .dwsqje = "3.5"})).code,
        0);
    // Row 5 is stored and queued, while the chain still ends at row 4.
    EXPECT_EQ(count("SELECT COUNT(*) FROM qz_audit_queue"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM qz_audit_link"), 4);
    holder->commit();
    // The decision writes row 6, finds the chain free and links what is waiting before its own
    // row: 5 first, then 6, which leaves the queue empty.
    ASSERT_EQ(store->decide("checker", "QZTOVRIN_PLUS_VERIFY", 1).code, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM qz_audit_queue"), 0);
    EXPECT_EQ(linked(), QList<qint64>({1, 2, 3, 4, 5, 6}));
    const qzserver::AuditCheck check = verifyAsItIs(store->database().connection());
    EXPECT_TRUE(check.intact) << check.reason.toStdString();
}

TEST_F(SideBySideChainTest, AWaitingRowIsNamedWhenItsQueueEntryOrTheRowIsRemoved) {
    struct Case {
        const char* sql;
        const char* reason;
    };
    // Row 5 is the waiting one in both cases. Without its queue entry it is neither linked nor
    // queued; without the row itself the entry points at nothing. The queue can be emptied by a
    // plain DELETE, whereas removing the audit row needs its triggers disabled.
    const Case cases[] = {
        {"DELETE FROM qz_audit_queue", "既未链入审计链，也不在待链接的队列中"},
        {"ALTER TABLE qz_audit DISABLE TRIGGER USER; DELETE FROM qz_audit WHERE l_id = 5;"
         " ALTER TABLE qz_audit ENABLE TRIGGER USER",
         "待链接的审计记录第 5 行已不存在"},
    };
    for (const Case& tampering : cases) {
        SCOPED_TRACE(tampering.sql);
        std::string skip;
        // A fresh store for each case replaces the previous one, whose destructor then drops its
        // schema. The new store is made before the old one goes, which works because every schema
        // name is different.
        store = TestStore::create(Backend::Postgres, &skip);
        ASSERT_TRUE(store);
        makeFourAuditRows(*store);
        auto holder = holdChain(*store);
        ASSERT_EQ(
            store->call("maker", "QZTOVRIN_PLUS_EDIT", saveParams({.itemId = 1, .dwsqje = "3.5"}))
                .code,
            0);
        // Must come before checkChain, which waits for the chain and would otherwise block on this
        // connection.
        holder->commit();
        store->database().connection().executeScript(tampering.sql);
        // Tries to link the waiting rows first, so this also shows that linking does not clear
        // away an entry whose row is missing.
        const qzserver::AuditCheck check = checkChain(*store);
        EXPECT_FALSE(check.intact);
        EXPECT_EQ(check.brokenRow, 5);
        EXPECT_TRUE(check.reason.contains(QString::fromUtf8(tampering.reason)))
            << check.reason.toStdString();
    }
}

// Both stores live on the same server and differ only in their schema, so a hold on the chain must
// not reach beyond the schema it was taken in.
TEST_F(SideBySideChainTest, AStoreInAnotherSchemaKeepsAChainOfItsOwn) {
    std::string skip;
    std::unique_ptr<TestStore> other = TestStore::create(Backend::Postgres, &skip);
    ASSERT_TRUE(other);
    auto holder = holdChain(*store);
    ASSERT_EQ(
        other->call("maker", "QZTOVRIN_PLUS_EDIT", saveParams({.itemId = 1, .dwsqje = "3.5"})).code,
        0);
    // The edit in the other store was linked at once: nothing is queued, and its chain has one
    // link, because the seed brings none. The count needs the leading ::, as the member would look
    // at the fixture's store.
    EXPECT_EQ(::count(other->database().connection(), "SELECT COUNT(*) FROM qz_audit_queue"), 0);
    EXPECT_EQ(::count(other->database().connection(), "SELECT COUNT(*) FROM qz_audit_link"), 1);
}

TEST_F(SideBySideChainTest, VerifyAuditLinksTheWaitingRowsFirst) {
    auto holder = holdChain(*store);
    ASSERT_EQ(
        store->call("maker", "QZTOVRIN_PLUS_EDIT", saveParams({.itemId = 1, .dwsqje = "3.5"})).code,
        0);
    // The edit has left row 5 in the queue. The chain has to be free before the command runs,
    // since verify-audit waits for it.
    holder->commit();
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    qzserver::admin::AdminIo io{outStream, errStream, {}};
    EXPECT_EQ(qzserver::admin::runAdminCommand(store->database(), {"verify-audit"}, io), 0)
        << err.toStdString();
    // The stream may still hold text back, and `out` is read next.
    outStream.flush();
    // Four rows from the setup and the edit make five, and the summary must not speak of rows
    // still waiting.
    EXPECT_TRUE(out.contains(QStringLiteral("共 5 行"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("尚待链接"))) << out.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM qz_audit_queue"), 0);
}

} // namespace
