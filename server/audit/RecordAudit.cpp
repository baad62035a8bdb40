/*
 * Walks the last audit row of each record in key order, reads the stored record through
 * RecordStore and compares its audit text with the text the row kept, stopping at the first
 * difference.
 */
#include "audit/RecordAudit.h"

#include "services/RecordStore.h"

namespace qzserver {

RecordAuditCheck compareRecordsWithAudit(Connection& connection) {
    // The last audit row of every record (the administration's rows name no record).
    const auto last = connection.prepare(QStringLiteral(
        "SELECT a.l_item, a.l_id, a.vc_after FROM qz_audit a"
        " WHERE a.vc_action NOT LIKE 'admin:%' AND a.l_id = (SELECT MAX(b.l_id) FROM qz_audit b"
        " WHERE b.l_item = a.l_item AND b.vc_action NOT LIKE 'admin:%')"
        " ORDER BY a.l_item"));
    RecordStore records(connection);
    RecordAuditCheck check;
    while (last->step()) {
        const qint64 item = last->integer(0);
        ++check.compared;
        if (RecordState::toAuditText(records.read(item, false)) == last->text(2))
            continue;
        const qint64 row = last->integer(1);
        check.mismatch = RecordMismatch{
            item, row,
            QStringLiteral("记录 %1 与审计记录第 %2 行留下的内容不符（在审计之外被改动过）")
                .arg(item)
                .arg(row)};
        // compared has already counted this record, so with a mismatch it is the number of records
        // looked at, not the total.
        break;
    }
    return check;
}

} // namespace qzserver
