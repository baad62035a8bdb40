/*
 * Moves performance-fee records between the database and RecordState, with every statement run on
 * the caller's connection. A record is one row in qz_tovrin plus up to two version rows, told
 * apart by l_pending: 0 for the current version, 1 for the pending one. Reading turns these rows
 * into a RecordState, and the writers address one slot by record key and l_pending. A new record
 * needs its key from create before a version can be inserted. Audit entries go through the same
 * connection, and the store remembers if one was left unlinked.
 */
#include "services/RecordStore.h"

#include "audit/AuditChain.h"
#include "backend/Connection.h"

namespace qzserver {
namespace {

// Columns of a version row, in the order the readers and writers below use.
const char* const kVersionColumns = "l_pending, l_xgbz, l_type, d_djrq, d_cqrq, vc_fundcode,"
                                    " en_dwsqje, en_qyfe, en_qyje, l_llr, vc_made, l_fhr,"
                                    " vc_reviewed";

// Values read back from the database were validated on their way in; a stored amount that no
// longer reads is a damaged store.
Decimal storedDecimal(const QString& text, Decimal::Format format) {
    const std::optional<Decimal> value = Decimal::parse(text, format);
    if (!value)
        throw DatabaseError(DatabaseError::Kind::Failure,
                            QStringLiteral("数据库中的金额“%1”无法读取").arg(text));
    return *value;
}

// Columns are read by position, so the SELECT in read must keep the order of kVersionColumns.
// Column 0, l_pending, is left to the caller, which picks the slot from it.
RecordVersion readVersion(const Statement& row) {
    RecordVersion version;
    version.flag = int(row.integer(1));
    version.values.type = int(row.integer(2));
    version.values.registrationDate = QDate::fromString(row.text(3), Qt::ISODate);
    version.values.exRightDate = QDate::fromString(row.text(4), Qt::ISODate);
    version.values.fundCode = row.text(5);
    // Each amount is parsed in its own column's format, and one that does not parse throws, so no
    // partly filled version is returned.
    version.values.perUnitAmount = storedDecimal(row.text(6), kPerUnitAmountFormat);
    version.values.shares = storedDecimal(row.text(7), kSharesFormat);
    version.values.amount = storedDecimal(row.text(8), kAmountFormat);
    version.maker = int(row.integer(9));
    version.madeAt = row.text(10);
    // A NULL l_fhr means the version has no reviewer, which the empty optional keeps distinct from
    // any operator number.
    if (!row.isNull(11))
        version.reviewer = int(row.integer(11));
    version.reviewedAt = row.text(12);
    return version;
}

// Binds the version's values to parameters first, first + 1, … in the order of
// kVersionColumns after l_pending and l_xgbz; answers the next free parameter.
int bindValues(Statement& statement, int first, const RecordVersion& version) {
    // Eleven parameters are used. insertVersion passes 5 and fills 5 to 15; updateVersion passes
    // 2, fills 2 to 12 and gets 13 back for its WHERE clause.
    const RecordValues& values = version.values;
    statement.bind(first, qint64(values.type));
    statement.bind(first + 1, values.registrationDate.toString(Qt::ISODate));
    statement.bind(first + 2, values.exRightDate.toString(Qt::ISODate));
    statement.bind(first + 3, values.fundCode);
    statement.bind(first + 4, values.perUnitAmount.text());
    statement.bind(first + 5, values.shares.text());
    statement.bind(first + 6, values.amount.text());
    statement.bind(first + 7, qint64(version.maker));
    statement.bind(first + 8, version.madeAt);
    // Reviewer and review time are stored together or both as NULL; a reviewedAt without a
    // reviewer is not written.
    if (version.reviewer) {
        statement.bind(first + 9, qint64(*version.reviewer));
        statement.bind(first + 10, version.reviewedAt);
    } else {
        statement.bindNull(first + 9);
        statement.bindNull(first + 10);
    }
    return first + 11;
}

int slotOf(bool pending) {
    return pending ? 1 : 0;
}

} // namespace

std::optional<RecordState> RecordStore::read(qint64 id, bool lock) {
    const auto record =
        m_connection.prepare(QStringLiteral("SELECT l_ztbh FROM qz_tovrin WHERE l_id = ?") +
                             (lock ? m_connection.rowLockClause() : QString()));
    record->bind(1, id);
    // An unknown key ends here, before the versions are queried.
    if (!record->step())
        return std::nullopt;
    RecordState state;
    state.id = id;
    state.accountSet = int(record->integer(0));

    // Through a cast: PostgreSQL hands dates and numbers back as the text the program wrote.
    const auto versions = m_connection.prepare(
        QStringLiteral("SELECT l_pending, l_xgbz, l_type, CAST(d_djrq AS TEXT),"
                       " CAST(d_cqrq AS TEXT), vc_fundcode, CAST(en_dwsqje AS TEXT),"
                       " CAST(en_qyfe AS TEXT), CAST(en_qyje AS TEXT), l_llr, vc_made, l_fhr,"
                       " vc_reviewed FROM qz_tovrin_version WHERE l_id = ? ORDER BY l_pending"));
    versions->bind(1, id);
    // The l_pending value of the row decides the slot, not the row order. A record without version
    // rows comes back with both slots empty, which differs from no record at all.
    while (versions->step()) {
        if (versions->integer(0) == 0)
            state.current = readVersion(*versions);
        else
            state.pending = readVersion(*versions);
    }
    return state;
}

qint64 RecordStore::create(int accountSet) {
    const auto statement =
        m_connection.prepare(QStringLiteral("INSERT INTO qz_tovrin (l_ztbh) VALUES (?)"));
    statement->bind(1, qint64(accountSet));
    statement->step();
    // The key is that of the insert just run on this connection, so no other insert may come
    // between the two.
    return m_connection.lastInsertId();
}

void RecordStore::insertVersion(qint64 id, int accountSet, bool pending,
                                const RecordVersion& version) {
    // The 15 placeholders are l_id, l_ztbh and the 13 names of kVersionColumns, so a change to
    // that list must change the placeholders and the bindings too.
    const auto statement =
        m_connection.prepare(QStringLiteral("INSERT INTO qz_tovrin_version (l_id, l_ztbh, %1)"
                                            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                 .arg(QLatin1String(kVersionColumns)));
    statement->bind(1, id);
    statement->bind(2, qint64(accountSet));
    statement->bind(3, qint64(slotOf(pending)));
    statement->bind(4, qint64(version.flag));
    bindValues(*statement, 5, version);
    statement->step();
}

// The version's l_ztbh is left as inserted. If the slot is empty, the UPDATE matches no row and
// the call still returns normally.
void RecordStore::updateVersion(qint64 id, bool pending, const RecordVersion& version) {
    const auto statement = m_connection.prepare(QStringLiteral(
        "UPDATE qz_tovrin_version SET l_xgbz = ?, l_type = ?, d_djrq = ?, d_cqrq = ?,"
        " vc_fundcode = ?, en_dwsqje = ?, en_qyfe = ?, en_qyje = ?, l_llr = ?, vc_made = ?,"
        " l_fhr = ?, vc_reviewed = ? WHERE l_id = ? AND l_pending = ?"));
    statement->bind(1, qint64(version.flag));
    const int next = bindValues(*statement, 2, version);
    statement->bind(next, id);
    statement->bind(next + 1, qint64(slotOf(pending)));
    statement->step();
}

// The same row moves from slot 1 to slot 0, keeping its values, maker and time. The condition on
// l_xgbz = 2 leaves a pending modification or deletion untouched.
void RecordStore::promotePendingAddition(qint64 id, int reviewer, const QString& reviewedAt) {
    const auto statement = m_connection.prepare(
        QStringLiteral("UPDATE qz_tovrin_version SET l_pending = 0, l_xgbz = 1, l_fhr = ?,"
                       " vc_reviewed = ? WHERE l_id = ? AND l_pending = 1 AND l_xgbz = 2"));
    statement->bind(1, qint64(reviewer));
    statement->bind(2, reviewedAt);
    statement->bind(3, id);
    statement->step();
}

// Only the version row goes; the qz_tovrin row stays, even when this was its last version.
void RecordStore::removeVersion(qint64 id, bool pending) {
    const auto statement = m_connection.prepare(
        QStringLiteral("DELETE FROM qz_tovrin_version WHERE l_id = ? AND l_pending = ?"));
    statement->bind(1, id);
    statement->bind(2, qint64(slotOf(pending)));
    statement->step();
}

void RecordStore::removeRecord(qint64 id) {
    // The versions go with the record (ON DELETE CASCADE).
    const auto statement =
        m_connection.prepare(QStringLiteral("DELETE FROM qz_tovrin WHERE l_id = ?"));
    statement->bind(1, id);
    statement->step();
}

void RecordStore::audit(const AuditEntry& entry) {
    const AppendedAudit appended =
        appendAudit(m_connection, {0, entry.time, entry.user, entry.action, entry.item,
                                   entry.accountSet, entry.before, entry.after});
    // The flag is only ever set here, so a later entry that does get linked does not hide an
    // earlier one still waiting.
    if (!appended.linked)
        m_auditWaiting = true;
}

} // namespace qzserver
