#pragma once
// AuditChain: the audit table as a hash chain. Every row of qz_audit carries the SHA-256 of its
// own contents and of the previous row's hash, so that a row changed, removed or put in between
// afterwards no longer fits the rows around it. The database itself refuses UPDATE and DELETE
// on the table (triggers, Schema.h); the chain shows what was done by someone who went around
// that, and verifyAudit names the first row where it no longer holds.
//
// Rows are appended one writer at a time: on PostgreSQL the writer takes a transaction-level
// advisory lock before it reads the chain's last row, on SQLite the write transaction already
// holds the whole database. Row numbers are given here, one above the last, so that they are
// part of the chain too.

#include "backend/Connection.h"

#include <QString>

namespace qzserver {

/// One row of the audit table.
struct AuditRow {
    qint64 id = 0;
    QString time; // UTC, "yyyy-MM-ddTHH:mm:ss.zzzZ"
    int user = 0;
    QString action; // "add", "edit", "delete", "verify", "undo", "admin:…"
    qint64 item = 0;
    int accountSet = 0;
    QString before;
    QString after;
};

/// The hash a row carries: SHA-256 (lower-case hex) over its fields and the previous row's hash
/// (empty for the first row), each field length-prefixed so that no two rows share an input.
QString auditHash(const AuditRow& row, const QString& previousHash);

/// Appends `row` (its id is ignored) inside the caller's write transaction; answers the id it
/// received. Throws DatabaseError when the engine fails.
qint64 appendAudit(Connection& connection, AuditRow row);

/// What verifyAudit found.
struct AuditCheck {
    bool intact = true;
    qint64 rows = 0;
    /// The first row that does not fit the chain (0 when intact), and why.
    qint64 brokenRow = 0;
    QString reason;
    /// The last row's hash: write it down somewhere else to see later that no row was cut off
    /// the end.
    QString headHash;
};

/// Walks the whole chain in row order inside the caller's transaction. Throws DatabaseError
/// when the engine fails.
AuditCheck verifyAudit(Connection& connection);

/// Fills the hashes of rows written before the table carried them (an older store being
/// brought up to date); rows that have a hash keep it.
void chainUnhashedAuditRows(Connection& connection);

} // namespace qzserver
