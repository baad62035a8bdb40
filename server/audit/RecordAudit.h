#pragma once
// RecordAudit: whether the records are what their audit rows say. Every accepted change and
// review writes the record as it left it into its audit row (vc_after), so a record whose
// stored versions differ from what its last audit row left was changed around the services:
// by hand in the database, without an audit row.
//
// Records the audit table never speaks of (those a seed put in) are not compared: there is
// nothing to compare them with.

#include "backend/Connection.h"

#include <QString>
#include <optional>

namespace qzserver {

/// A record that is not what its last audit row left.
struct RecordMismatch {
    qint64 item = 0;
    qint64 auditRow = 0;
    /// "记录 N …", for the administrator.
    QString reason;
};

/// What the comparison found: how many records were compared, and the first (by key) that
/// differs.
struct RecordAuditCheck {
    qint64 compared = 0;
    std::optional<RecordMismatch> mismatch;
};

/// Compares, inside the caller's transaction, every record the audit table speaks of with its
/// last audit row. Throws DatabaseError when the engine fails.
RecordAuditCheck compareRecordsWithAudit(Connection& connection);

} // namespace qzserver
