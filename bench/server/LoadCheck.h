#pragma once
// LoadCheck: what must hold in the store after the load program's operators have worked on it
// at once: every record agrees with the audit table, each change starts from where the one
// before it left the record (nothing lost, nothing applied twice), the changes the operators
// were told succeeded are exactly the audit rows written, the audit chain is intact, and no
// operator reviewed their own change.

#include "backend/Connection.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace qzbench {

/// What the operators were told succeeded, counted by audit action ("add", "edit", "delete",
/// "verify", "undo"), and the keys the additions answered.
struct LoadOutcome {
    QMap<QString, qint64> succeeded;
    QList<qint64> addedIds;
};

/// Links the audit rows still waiting, then checks the store against `outcome`, looking at the
/// audit rows after `firstAuditRow` for the counts and at every row for the records. Answers the
/// faults found; empty when all holds.
QStringList checkLoad(qzserver::Connection& connection, const LoadOutcome& outcome,
                      qint64 firstAuditRow);

} // namespace qzbench
