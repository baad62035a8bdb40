#pragma once
// AuditChain: the audit table as a hash chain. Each audit row is linked into the chain by a row
// of qz_audit_link: its place in the chain, the previous link's hash and the SHA-256 of the
// audit row's contents and that previous hash, so that a row changed, removed or put in between
// afterwards no longer fits the links around it. The database refuses UPDATE and DELETE on both
// tables (triggers, Schema.h); the chain shows what was done by someone who went around that,
// and verifyAudit names the first row where it no longer holds.
//
// A change appends its audit row without waiting for anyone; the row's number comes from the
// table. Linking is one writer at a time: on PostgreSQL the linker holds a transaction-level
// advisory lock (keyed by the store's own link table, so stores in other schemas of the same
// database keep chains of their own). A change that finds the lock free links the rows waiting
// in qz_audit_queue and then its own, in its own transaction; one that finds it busy puts its
// row's number into the queue and goes on, so that no change waits for another's commit. The
// rows are linked in the order they became visible, which need not be the order of their
// numbers. On SQLite the write transaction already holds the whole store and every row is linked
// at once.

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

/// The hash of a row's link: SHA-256 (lower-case hex) over its fields and the previous link's
/// hash (empty for the first), each field length-prefixed so that no two rows share an input.
QString auditHash(const AuditRow& row, const QString& previousHash);

/// Whether linking waits for another linker to finish.
enum class ChainWait {
    IfFree, ///< link only when nobody else is linking; otherwise leave the rows waiting
    Always, ///< wait for the chain (administration, checks)
};

/// What appendAudit did.
struct AppendedAudit {
    qint64 id = 0;
    /// False when the row waits in the queue for a later linker.
    bool linked = false;
};

/// Appends `row` (its id is ignored) inside the caller's write transaction and, when the chain
/// is free (or after waiting for it, with ChainWait::Always), links the waiting rows and this
/// one. Throws DatabaseError when the engine fails.
AppendedAudit appendAudit(Connection& connection, AuditRow row, ChainWait wait = ChainWait::IfFree);

/// Links the rows waiting in the queue, inside the caller's write transaction; answers false
/// when the chain was busy (ChainWait::IfFree) and nothing was linked.
bool linkWaitingAudit(Connection& connection, ChainWait wait);

/// What verifyAudit found.
struct AuditCheck {
    bool intact = true;
    /// Rows linked into the chain.
    qint64 rows = 0;
    /// Rows still waiting in the queue for their link (not a fault: a change committed beside
    /// the check, or the last changes of a burst).
    qint64 waiting = 0;
    /// The first row that does not fit the chain (0 when intact), and why.
    qint64 brokenRow = 0;
    QString reason;
    /// The last link's hash: write it down somewhere else to see later that no row was cut off
    /// the end.
    QString headHash;
};

/// Walks the whole chain in link order inside the caller's transaction, then looks for audit
/// rows that are neither linked nor waiting. Throws DatabaseError when the engine fails.
AuditCheck verifyAudit(Connection& connection);

/// Fills the hashes of rows written before the table carried them (an older store being
/// brought up to date, before its links are made); rows that have a hash keep it.
void chainUnhashedAuditRows(Connection& connection);

} // namespace qzserver
