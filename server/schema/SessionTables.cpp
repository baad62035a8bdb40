/*
 * Brings the session and sign-in failure tables up to the version this program knows, in one write
 * transaction. Inside it, takeMissingSteps locks, reads the stored version, runs the scripts above
 * that number and records the new one, so a failure leaves neither half a step nor a wrong
 * version. The records' schema must be there first, because the version lives in qz_meta and
 * qz_session refers to qz_user.
 */
#include "schema/SessionTables.h"

#include "backend/Transaction.h"

#include <iterator>

namespace qzserver::schema {
namespace {

// The same text on both engines: BIGINT is a whole number in SQLite as well. Times are
// seconds since 1970, UTC.
const char* const kSteps[] = {
    R"SQL(
CREATE TABLE qz_session (
    vc_token   TEXT PRIMARY KEY,
    l_user     INTEGER NOT NULL REFERENCES qz_user (l_id),
    l_created  BIGINT NOT NULL,
    l_last     BIGINT NOT NULL,
    l_expires  BIGINT NOT NULL
);
CREATE INDEX qz_session_by_expiry ON qz_session (l_expires);
CREATE TABLE qz_login_failure (
    vc_kind   TEXT NOT NULL CHECK (vc_kind IN ('login', 'address')),
    vc_key    TEXT NOT NULL,
    l_count   INTEGER NOT NULL,
    l_last    BIGINT NOT NULL,
    PRIMARY KEY (vc_kind, vc_key)
);
)SQL",
};

// Step n is kSteps[n - 1], so appending a script raises the version by itself. A store that has
// taken a step does not run it again: a later change needs a new entry, not an edit of an old one.
constexpr int kVersion = int(std::size(kSteps));

// Answers 0 when no version is recorded, which makes every step a missing one.
int storedVersion(Connection& connection) {
    const auto statement = connection.prepare(
        QStringLiteral("SELECT vc_value FROM qz_meta WHERE vc_key = 'session_schema_version'"));
    return statement->step() ? statement->text(0).toInt() : 0;
}

void takeMissingSteps(Connection& connection) {
    if (connection.kind() == BackendKind::Postgres) {
        // Two servers starting at once on a new store: the second waits, then finds the
        // tables made.
        connection.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(7291605)"))->step();
    }
    // Read only after the lock; a number read before it could be out of date once the wait ends,
    // and the steps would run twice.
    const int stored = storedVersion(connection);
    if (stored > kVersion)
        throw DatabaseError(DatabaseError::Kind::Failure,
                            QStringLiteral("会话表版本 %1 比本程序支持的版本 %2 新，请升级程序")
                                .arg(stored)
                                .arg(kVersion));
    // From 0 to version 1 this runs kSteps[0] alone; an up-to-date store runs nothing.
    for (int version = stored + 1; version <= kVersion; ++version)
        connection.executeScript(QString::fromUtf8(kSteps[version - 1]));
    if (stored == kVersion)
        return;
    // Deleting and inserting covers both a first and a later version without an upsert.
    connection
        .prepare(QStringLiteral("DELETE FROM qz_meta WHERE vc_key = 'session_schema_version'"))
        ->step();
    const auto insert = connection.prepare(QStringLiteral(
        "INSERT INTO qz_meta (vc_key, vc_value) VALUES ('session_schema_version', ?)"));
    insert->bind(1, QString::number(kVersion));
    insert->step();
}

} // namespace

void migrateSessionTables(Connection& connection) {
    inTransaction(connection, TransactionMode::Write, [&] { takeMissingSteps(connection); });
}

} // namespace qzserver::schema
