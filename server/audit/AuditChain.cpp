/*
 * Stores audit rows and ties them into a chain in which each link's hash covers its row and the
 * hash of the link before, so that a later alteration shows. appendAudit inserts the row and, if
 * it gets the chain, links the queued rows and then its own; if the chain is busy and it may not
 * wait, it leaves the row's number in qz_audit_queue for a later holder. linkWaitingAudit works
 * off the queue alone, and verifyAudit recomputes the chain and looks for rows outside it. A
 * Linker must be made after takeChain has succeeded, since it reads the chain's end once and
 * counts on from there.
 */
#include "audit/AuditChain.h"

#include <QByteArray>
#include <memory>
#include <sodium.h>
#include <stdexcept>
#include <utility>
#include <vector>

namespace qzserver {
namespace {

// Any number of our own, the same in every program that writes to one database; the lock's
// second key is the store's link table, so that every schema has a chain lock of its own.
constexpr qint64 kChainLockKey = 7291605;

// The order is relied on by position: readRow takes eight columns in this order, and
// chainUnhashedAuditRows expects its extra column at index 8. walkChain puts "a." before each name
// by replacing ", ", so the separator has to stay exactly that.
const char* const kRowColumns =
    "l_id, vc_time, l_user, vc_action, l_item, l_ztbh, vc_before, vc_after";

// Hashes a field as its length in bytes, a colon and its bytes. The length keeps neighbours apart:
// "ab" and "c" give 2:ab1:c, while "a" and "bc" give 1:a2:bc, so text cannot move from one field
// to the next without changing the hash.
void addField(crypto_hash_sha256_state& state, const QByteArray& field) {
    const QByteArray length = QByteArray::number(field.size()) + ':';
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(length.constData()),
                              quint64(length.size()));
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(field.constData()),
                              quint64(field.size()));
}

/// The row in the statement's columns `first` to `first + 7` (kRowColumns' order).
AuditRow readRow(const Statement& statement, int first = 0) {
    AuditRow row;
    row.id = statement.integer(first);
    row.time = statement.text(first + 1);
    row.user = int(statement.integer(first + 2));
    row.action = statement.text(first + 3);
    row.item = statement.integer(first + 4);
    row.accountSet = int(statement.integer(first + 5));
    row.before = statement.text(first + 6);
    row.after = statement.text(first + 7);
    return row;
}

/// Takes the chain for this transaction; answers false when it is busy and `wait` says not to
/// wait. SQLite's write transaction holds the whole store already.
bool takeChain(Connection& connection, ChainWait wait) {
    if (connection.kind() != BackendKind::Postgres)
        return true;
    // The lock belongs to the transaction and ends with its commit or rollback, so there is no
    // unlock. The two-key form takes 32-bit integers, which is why the table's oid is cast and why
    // kChainLockKey must stay within that range.
    const auto lock = connection.prepare(
        QStringLiteral("SELECT %1(?, CAST(CAST(CAST('qz_audit_link' AS regclass) AS oid) AS "
                       "integer))")
            .arg(wait == ChainWait::Always ? QLatin1String("pg_advisory_xact_lock")
                                           : QLatin1String("pg_try_advisory_xact_lock")));
    lock->bind(1, kChainLockKey);
    lock->step();
    // pg_advisory_xact_lock answers void (empty text), the try form "t" or "f".
    return wait == ChainWait::Always || lock->text(0) == u"t";
}

/// The end of the chain, to which the next link is added.
struct ChainEnd {
    // The defaults describe an empty chain: the first link gets sequence 1 and an empty previous
    // hash, which is also what walkChain starts from.
    qint64 sequence = 0;
    QString hash;
};

ChainEnd chainEnd(Connection& connection) {
    const auto last = connection.prepare(
        QStringLiteral("SELECT l_seq, vc_hash FROM qz_audit_link ORDER BY l_seq DESC LIMIT 1"));
    if (!last->step())
        return {};
    return {last->integer(0), last->text(1)};
}

/// Adds links while the caller holds the chain.
class Linker {
public:
    explicit Linker(Connection& connection)
        : m_end(chainEnd(connection)), m_first(m_end.sequence + 1),
          m_insert(connection.prepare(
              QStringLiteral("INSERT INTO qz_audit_link (l_seq, l_audit, vc_prev, vc_hash)"
                             " VALUES (?, ?, ?, ?)"))) {}

    // The row must carry its database number, since the hash covers it. With the chain's end at 7
    // the first call writes link 8 on the hash of 7, and the next writes 9 on the hash of 8; m_end
    // moves on after the insert has gone through.
    void link(const AuditRow& row) {
        const QString hash = auditHash(row, m_end.hash);
        m_insert->reset();
        m_insert->bind(1, m_end.sequence + 1);
        m_insert->bind(2, row.id);
        m_insert->bind(3, m_end.hash);
        m_insert->bind(4, hash);
        m_insert->step();
        m_end = {m_end.sequence + 1, hash};
    }
    /// The first place this linker filled.
    qint64 first() const { return m_first; }

private:
    // Must stay declared before m_first, which is initialised from it; members are initialised in
    // the order of their declaration.
    ChainEnd m_end;
    qint64 m_first;
    std::unique_ptr<Statement> m_insert;
};

/// Links the rows waiting in the queue (in the order of their numbers: they became visible to
/// this transaction together) and takes them out of it.
void linkQueue(Connection& connection, Linker& linker) {
    const auto waiting = connection.prepare(
        QStringLiteral("SELECT %1 FROM qz_audit a JOIN qz_audit_queue q ON q.l_audit = a.l_id"
                       " ORDER BY a.l_id")
            .arg(QLatin1String(kRowColumns)));
    bool any = false;
    while (waiting->step()) {
        linker.link(readRow(*waiting));
        any = true;
    }
    if (!any)
        return;
    // Exactly the rows linked here: rows queued by changes that committed meanwhile stay.
    const auto done =
        connection.prepare(QStringLiteral("DELETE FROM qz_audit_queue WHERE l_audit IN"
                                          " (SELECT l_audit FROM qz_audit_link WHERE l_seq >= ?)"));
    // Links from first() on were written by this linker under the chain lock, so they name just
    // the rows linked above. With the old end at 7, that is l_seq 8 and higher.
    done->bind(1, linker.first());
    done->step();
}

// The database assigns the number; whatever row.id holds is ignored.
qint64 insertRow(Connection& connection, const AuditRow& row) {
    const auto insert = connection.prepare(
        QStringLiteral("INSERT INTO qz_audit (vc_time, l_user, vc_action, l_item, l_ztbh,"
                       " vc_before, vc_after) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING l_id"));
    insert->bind(1, row.time);
    insert->bind(2, qint64(row.user));
    insert->bind(3, row.action);
    insert->bind(4, row.item);
    insert->bind(5, qint64(row.accountSet));
    insert->bind(6, row.before);
    insert->bind(7, row.after);
    if (!insert->step())
        throw DatabaseError(DatabaseError::Kind::Failure,
                            QStringLiteral("审计记录写入后没有得到行号"));
    return insert->integer(0);
}

void queueRow(Connection& connection, qint64 id) {
    const auto queue =
        connection.prepare(QStringLiteral("INSERT INTO qz_audit_queue (l_audit) VALUES (?)"));
    queue->bind(1, id);
    queue->step();
}

// Hands the same check back, so that a caller can record the finding and return it in one
// statement.
AuditCheck& broken(AuditCheck& check, qint64 row, const QString& reason) {
    check.intact = false;
    check.brokenRow = row;
    check.reason = reason;
    return check;
}

/// Why a row and its link's hash disagree: when the next link still starts from that hash, the
/// row was changed; otherwise the link's hash was.
QString mismatchReason(Connection& connection, qint64 row, qint64 sequence, const QString& stored) {
    const auto next = connection.prepare(
        QStringLiteral("SELECT vc_prev FROM qz_audit_link WHERE l_seq > ? ORDER BY l_seq LIMIT 1"));
    next->bind(1, sequence);
    // The last link has no successor to compare with, so the message leaves open whether the row
    // or the link was changed.
    if (!next->step())
        return QStringLiteral("审计记录第 %1 行的内容与其链接的散列不符（该行或其链接被改动过）")
            .arg(row);
    if (next->text(0) == stored)
        return QStringLiteral(
                   "审计记录第 %1 行的内容与其链接的散列不符（该行被改动过，或这个链接原属另一行）")
            .arg(row);
    return QStringLiteral("审计记录第 %1 行链接的散列被改动过").arg(row);
}

/// Walks the links in chain order, each against the previous link and the row it names;
/// answers false at the first that does not hold, with `check` saying which and why.
bool walkChain(Connection& connection, AuditCheck& check) {
    // The left join keeps links whose audit row is gone; an inner join would skip them and hide
    // the loss. The row's columns start at index 4.
    const auto links = connection.prepare(
        QStringLiteral("SELECT k.l_seq, k.l_audit, k.vc_prev, k.vc_hash, a.%1"
                       " FROM qz_audit_link k LEFT JOIN qz_audit a ON a.l_id = k.l_audit"
                       " ORDER BY k.l_seq")
            .arg(QString::fromLatin1(kRowColumns)
                     .replace(QLatin1String(", "), QLatin1String(", a."))));
    QString previousHash;
    qint64 previousRow = 0;
    while (links->step()) {
        const qint64 row = links->integer(1);
        const QString stored = links->text(3);
        // Compared before the row is looked at, so a gap between links is reported as such and not
        // as a changed row. A previousRow of 0 means that no link has passed yet.
        if (links->text(2) != previousHash) {
            broken(check, row,
                   previousRow == 0
                       ? QStringLiteral("审计记录第 %1 行的链接不是审计链的开头"
                                        "（其前的链接被删除过）")
                             .arg(row)
                       : QStringLiteral("审计记录第 %1 行的链接与前一链接（第 %2 行）断开"
                                        "（其间的链接被删除、插入或改动过）")
                             .arg(row)
                             .arg(previousRow));
            return false;
        }
        // Column 4 is the audit row's own number, which is NULL here when the join found no row.
        if (links->isNull(4)) {
            broken(
                check, row,
                QStringLiteral("审计链链接的审计记录第 %1 行已不存在（被删除或改号过）").arg(row));
            return false;
        }
        if (auditHash(readRow(*links, 4), previousHash) != stored) {
            broken(check, row, mismatchReason(connection, row, links->integer(0), stored));
            return false;
        }
        ++check.rows;
        previousHash = stored;
        previousRow = row;
    }
    // Set once the whole chain has held; after a break headHash stays as it was, while `rows`
    // tells how many links held before it.
    check.headHash = previousHash;
    return true;
}

} // namespace

QString auditHash(const AuditRow& row, const QString& previousHash) {
    // sodium_init may be called repeatedly: it answers 1 when the library is ready already, and a
    // negative number just on failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    // The fixed first field, the order of the fields and their text forms are all part of the
    // stored hashes. Changing one of them would make the existing links fail in verifyAudit.
    addField(state, QByteArrayLiteral("qz-audit-1"));
    addField(state, QByteArray::number(row.id));
    addField(state, row.time.toUtf8());
    addField(state, QByteArray::number(row.user));
    addField(state, row.action.toUtf8());
    addField(state, QByteArray::number(row.item));
    addField(state, QByteArray::number(row.accountSet));
    addField(state, row.before.toUtf8());
    addField(state, row.after.toUtf8());
    addField(state, previousHash.toLatin1());
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    // The 32 bytes become 64 lower-case hex digits, the form in which links store hashes and in
    // which the next link hashes them again.
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}

// Answers the new row's number and whether it was linked. The row is stored in either case; false
// means that it waits in the queue.
AppendedAudit appendAudit(Connection& connection, AuditRow row, ChainWait wait) {
    row.id = insertRow(connection, row);
    if (!takeChain(connection, wait)) {
        queueRow(connection, row.id);
        return {row.id, false};
    }
    Linker linker(connection);
    // The queue goes first and the new row last. The new row was not queued, so it cannot be
    // linked twice.
    linkQueue(connection, linker);
    linker.link(row);
    return {row.id, true};
}

// Answers false, with nothing changed, when the chain is busy and `wait` forbids waiting.
bool linkWaitingAudit(Connection& connection, ChainWait wait) {
    if (!takeChain(connection, wait))
        return false;
    Linker linker(connection);
    linkQueue(connection, linker);
    return true;
}

// Three checks in turn, ending at the first finding: the links hold, each audit row is linked or
// queued, and each queue entry still has its row. Rows that merely wait are counted and do not
// break the chain.
AuditCheck verifyAudit(Connection& connection) {
    AuditCheck check;
    if (!walkChain(connection, check))
        return check;
    const auto unlinked = connection.prepare(QStringLiteral(
        "SELECT a.l_id FROM qz_audit a WHERE NOT EXISTS"
        " (SELECT 1 FROM qz_audit_link k WHERE k.l_audit = a.l_id) AND NOT EXISTS"
        " (SELECT 1 FROM qz_audit_queue q WHERE q.l_audit = a.l_id) ORDER BY a.l_id LIMIT 1"));
    if (unlinked->step())
        return broken(check, unlinked->integer(0),
                      QStringLiteral("审计记录第 %1 行既未链入审计链，也不在待链接的队列中"
                                     "（它在服务之外写入，或者它的链接被删除过）")
                          .arg(unlinked->integer(0)));
    const auto lost = connection.prepare(
        QStringLiteral("SELECT q.l_audit FROM qz_audit_queue q WHERE NOT EXISTS"
                       " (SELECT 1 FROM qz_audit a WHERE a.l_id = q.l_audit) ORDER BY q.l_audit"
                       " LIMIT 1"));
    if (lost->step())
        return broken(
            check, lost->integer(0),
            QStringLiteral("待链接的审计记录第 %1 行已不存在（被删除过）").arg(lost->integer(0)));
    const auto waiting = connection.prepare(QStringLiteral("SELECT COUNT(*) FROM qz_audit_queue"));
    waiting->step();
    check.waiting = waiting->integer(0);
    return check;
}

// Fills empty hashes in qz_audit's own vc_hash column, in the order of the row numbers; the link
// table is not involved. Hashes already there are kept and built upon: if row 1 has one and rows 2
// and 3 do not, row 2 is hashed on that of row 1 and row 3 on the fresh hash of row 2.
void chainUnhashedAuditRows(Connection& connection) {
    const auto rows =
        connection.prepare(QStringLiteral("SELECT %1, vc_hash FROM qz_audit ORDER BY l_id")
                               .arg(QLatin1String(kRowColumns)));
    const auto update =
        connection.prepare(QStringLiteral("UPDATE qz_audit SET vc_hash = ? WHERE l_id = ?"));
    QString previousHash;
    // The new hashes are collected first and written after the reading loop, so the table is not
    // updated while the query over it is still being stepped.
    std::vector<std::pair<qint64, QString>> missing;
    while (rows->step()) {
        QString hash = rows->text(8);
        if (hash.isEmpty()) {
            hash = auditHash(readRow(*rows), previousHash);
            missing.emplace_back(rows->integer(0), hash);
        }
        previousHash = hash;
    }
    for (const auto& [id, hash] : missing) {
        update->reset();
        update->bind(1, hash);
        update->bind(2, id);
        update->step();
    }
}

} // namespace qzserver
