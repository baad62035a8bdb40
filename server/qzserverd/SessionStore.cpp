/*
 * Keeps each sign-in session as one row of qz_session: issue writes it, resolve looks it up and
 * refreshes its last use, revoke deletes it. All three reach the row through storedForm, so the
 * database sees the hash and not the token. The time is the caller's `now`, and the two limits
 * come from the policy. A session is live while both its end and its last use plus the idle time
 * lie after `now`; issue deletes by the exact opposite of that test, so it removes only rows that
 * resolve would already refuse.
 */
#include "SessionStore.h"

#include "backend/Transaction.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <sodium.h>
#include <stdexcept>

namespace qzserverd {
namespace {

using qzserver::TransactionMode;

QString newToken() {
    // sodium_init answers 1 when the library is already started, so calling it for every token is
    // harmless and only a negative result is a failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // 32 bytes become 43 characters without padding, all of them ASCII, so the Latin-1 conversions
    // here and in storedForm lose nothing.
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

QString SessionStore::storedForm(const QString& token) {
    return QString::fromLatin1(
        QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256).toHex());
}

IssuedSession SessionStore::issue(int user, qint64 now) {
    // The absolute end is fixed here; resolve moves only l_last. With the default policy a session
    // issued at 1000000 ends at 1043200, however busy it is.
    const IssuedSession issued{newToken(), now + m_policy.absoluteSeconds};
    qzserver::inTransaction(m_connection, TransactionMode::Write, [&] {
        const auto prune = m_connection.prepare(
            QStringLiteral("DELETE FROM qz_session WHERE l_expires <= ? OR l_last <= ?"));
        prune->bind(1, now);
        // With an idle time of 1800 and `now` 10000, rows last used at 8200 or earlier go.
        prune->bind(2, now - m_policy.idleSeconds);
        prune->step();
        const auto insert = m_connection.prepare(
            QStringLiteral("INSERT INTO qz_session (vc_token, l_user, l_created, l_last, l_expires)"
                           " VALUES (?, ?, ?, ?, ?)"));
        insert->bind(1, storedForm(issued.token));
        insert->bind(2, qint64(user));
        insert->bind(3, now);
        insert->bind(4, now);
        insert->bind(5, issued.expiresAt);
        insert->step();
    });
    return issued;
}

std::optional<qzserver::Operator> SessionStore::resolve(const QString& token, qint64 now) {
    const QString stored = storedForm(token);
    struct Found {
        qzserver::Operator who;
        qint64 last = 0;
    };
    const auto found =
        qzserver::inTransaction(m_connection, TransactionMode::Read, [&]() -> std::optional<Found> {
            const auto select = m_connection.prepare(
                QStringLiteral("SELECT u.l_id, u.vc_login, u.vc_name, s.l_last FROM qz_session s"
                               " JOIN qz_user u ON u.l_id = s.l_user"
                               " WHERE s.vc_token = ? AND s.l_expires > ? AND s.l_last > ?"));
            select->bind(1, stored);
            select->bind(2, now);
            select->bind(3, now - m_policy.idleSeconds);
            if (!select->step())
                return std::nullopt;
            return Found{{int(select->integer(0)), select->text(1), select->text(2)},
                         select->integer(3)};
        });
    if (!found)
        return std::nullopt;
    // The read transaction is over by now, so a write is opened only when one is due: last use
    // 1000 writes nothing at 1029 and is renewed at 1030. If the session was revoked in between,
    // the update matches no row and does not bring it back.
    if (now - found->last >= kTouchSeconds) {
        qzserver::inTransaction(m_connection, TransactionMode::Write, [&] {
            const auto touch = m_connection.prepare(QStringLiteral(
                "UPDATE qz_session SET l_last = ? WHERE vc_token = ? AND l_last < ?"));
            touch->bind(1, now);
            touch->bind(2, stored);
            // The comparison keeps l_last from moving backwards when another call has already
            // stored a later time.
            touch->bind(3, now);
            touch->step();
        });
    }
    return found->who;
}

void SessionStore::revoke(const QString& token) {
    qzserver::inTransaction(m_connection, TransactionMode::Write, [&] {
        const auto remove =
            m_connection.prepare(QStringLiteral("DELETE FROM qz_session WHERE vc_token = ?"));
        remove->bind(1, storedForm(token));
        remove->step();
    });
}

} // namespace qzserverd
