#pragma once
// RecordStore: reading and writing performance-fee records and their versions, and the audit
// table, inside the caller's transaction.
//
// A service that changes a record first reads it with `lock`: on PostgreSQL that locks the
// record's row until the transaction ends, so a second operator changing the same record
// waits and then reads what the first one left; on SQLite the write transaction already holds
// the database.

#include "backend/Connection.h"
#include "services/RecordState.h"

#include <optional>

namespace qzserver {

class RecordStore {
public:
    explicit RecordStore(Connection& connection) : m_connection(connection) {}

    /// The record with both its versions; nothing when there is no such record.
    std::optional<RecordState> read(qint64 id, bool lock);

    /// A new record of the account set, without versions yet; answers its key.
    qint64 create(int accountSet);
    /// Writes `version` into the record's current (pending false) or pending slot, which must
    /// be empty.
    void insertVersion(qint64 id, int accountSet, bool pending, const RecordVersion& version);
    /// Replaces the version in the slot.
    void updateVersion(qint64 id, bool pending, const RecordVersion& version);
    /// Turns the pending addition into the current version, reviewed by `reviewer`.
    void promotePendingAddition(qint64 id, int reviewer, const QString& reviewedAt);
    void removeVersion(qint64 id, bool pending);
    /// Removes the record with its versions.
    void removeRecord(qint64 id);

    struct AuditEntry {
        int user = 0;
        QString time;
        QString action; // "add", "edit", "delete", "verify", "undo"
        qint64 item = 0;
        int accountSet = 0;
        QString before; // RecordState::toAuditText
        QString after;
    };
    /// Appends the entry to the audit table; linked into the chain at once when the chain is
    /// free, else left waiting (audit/AuditChain.h).
    void audit(const AuditEntry& entry);
    /// Whether an entry of this transaction waits for its link: the caller tries to link it
    /// once more after the commit.
    bool auditWaiting() const { return m_auditWaiting; }

private:
    Connection& m_connection;
    bool m_auditWaiting = false;
};

} // namespace qzserver
