/*
 * Computes, appends and checks the hashes that link the rows of qz_audit. auditHash is the single
 * definition of a row's hash; appendAudit stores its result, verifyAudit recomputes it, and
 * chainUnhashedAuditRows fills it in where it is empty. All three walk or extend the table in l_id
 * order and hand the hash of one row to the next, starting from an empty string. They open no
 * transaction themselves and rely on the caller's.
 */
#include "audit/AuditChain.h"

#include <QByteArray>
#include <sodium.h>
#include <stdexcept>
#include <utility>
#include <vector>

namespace qzserver {
namespace {

// Any number of our own, the same in every program that writes to one database.
constexpr qint64 kChainLockKey = 7291605;

// The order matters: readRow and the callers fetch columns by position, with vc_hash at index 8,
// and appendAudit binds its nine values in the same sequence.
const char* const kRowColumns =
    "l_id, vc_time, l_user, vc_action, l_item, l_ztbh, vc_before, vc_after, vc_hash";

// Feeds the field as its byte count, a colon and its bytes. Thus "ab" and "c" give 2:ab1:c while
// "a" and "bc" give 1:a2:bc, though both pairs join to abc.
void addField(crypto_hash_sha256_state& state, const QByteArray& field) {
    const QByteArray length = QByteArray::number(field.size()) + ':';
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(length.constData()),
                              quint64(length.size()));
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(field.constData()),
                              quint64(field.size()));
}

// Leaves the stored hash at index 8 to the callers, because AuditRow has no member for it.
AuditRow readRow(const Statement& statement) {
    AuditRow row;
    row.id = statement.integer(0);
    row.time = statement.text(1);
    row.user = int(statement.integer(2));
    row.action = statement.text(3);
    row.item = statement.integer(4);
    row.accountSet = int(statement.integer(5));
    row.before = statement.text(6);
    row.after = statement.text(7);
    return row;
}

void lockChain(Connection& connection) {
    if (connection.kind() != BackendKind::Postgres)
        return;
    // PostgreSQL releases this lock when the transaction ends, so there is no unlock call, and the
    // caller's transaction must span the read of the last row and the insert.
    const auto lock = connection.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)"));
    lock->bind(1, kChainLockKey);
    lock->step();
}

} // namespace

QString auditHash(const AuditRow& row, const QString& previousHash) {
    // sodium_init may be called repeatedly; it answers a negative number only on failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    // This tag, the choice of fields and their order are all part of the hash: changing one of
    // them makes the rows already stored fail verification.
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
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}

qint64 appendAudit(Connection& connection, AuditRow row) {
    // Must precede the SELECT: two writers reading the same last row would otherwise take the same
    // id and link to the same predecessor.
    lockChain(connection);
    const auto last = connection.prepare(
        QStringLiteral("SELECT l_id, vc_hash FROM qz_audit ORDER BY l_id DESC LIMIT 1"));
    QString previousHash;
    // An empty table starts the chain at id 1 with an empty previous hash. After a last row 41 the
    // new one is 42, set before auditHash runs because the id is hashed too.
    row.id = 1;
    if (last->step()) {
        row.id = last->integer(0) + 1;
        previousHash = last->text(1);
    }
    const auto insert = connection.prepare(QStringLiteral("INSERT INTO qz_audit (%1)"
                                                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                               .arg(QLatin1String(kRowColumns)));
    insert->bind(1, row.id);
    insert->bind(2, row.time);
    insert->bind(3, qint64(row.user));
    insert->bind(4, row.action);
    insert->bind(5, row.item);
    insert->bind(6, qint64(row.accountSet));
    insert->bind(7, row.before);
    insert->bind(8, row.after);
    insert->bind(9, auditHash(row, previousHash));
    insert->step();
    return row.id;
}

AuditCheck verifyAudit(Connection& connection) {
    AuditCheck check;
    const auto rows = connection.prepare(
        QStringLiteral("SELECT %1 FROM qz_audit ORDER BY l_id").arg(QLatin1String(kRowColumns)));
    QString previousHash;
    qint64 previousId = 0;
    while (rows->step()) {
        const AuditRow row = readRow(*rows);
        const QString stored = rows->text(8);
        ++check.rows;
        // If row 5 was removed, row 6 still carries a hash made with row 5's, but is now
        // recomputed with row 4's. The mismatch names row 6, with 4 as the row before it.
        if (stored != auditHash(row, previousHash)) {
            check.intact = false;
            check.brokenRow = row.id;
            check.reason =
                previousId == 0
                    ? QStringLiteral("审计记录第 %1 行的内容与其散列不符（被改动过）").arg(row.id)
                    : QStringLiteral("审计记录第 %1 行的内容与其散列不符，或与前一行（第 %2 "
                                     "行）的链接断开（本行或其前的记录被改动、删除或插入过）")
                          .arg(row.id)
                          .arg(previousId);
            return check;
        }
        previousHash = stored;
        previousId = row.id;
    }
    // Stays empty when the table has no rows, which still counts as intact.
    check.headHash = previousHash;
    return check;
}

void chainUnhashedAuditRows(Connection& connection) {
    const auto rows = connection.prepare(
        QStringLiteral("SELECT %1 FROM qz_audit ORDER BY l_id").arg(QLatin1String(kRowColumns)));
    const auto update =
        connection.prepare(QStringLiteral("UPDATE qz_audit SET vc_hash = ? WHERE l_id = ?"));
    QString previousHash;
    std::vector<std::pair<qint64, QString>> missing;
    while (rows->step()) {
        QString hash = rows->text(8);
        // A hash already present is carried forward without being recomputed, so the rows filled
        // in after it link to what is stored.
        if (hash.isEmpty()) {
            hash = auditHash(readRow(*rows), previousHash);
            missing.emplace_back(rows->integer(0), hash);
        }
        previousHash = hash;
    }
    // The updates wait until the walk is over, so the table is not changed under the open SELECT.
    for (const auto& [id, hash] : missing) {
        update->reset();
        update->bind(1, hash);
        update->bind(2, id);
        update->step();
    }
}

} // namespace qzserver
