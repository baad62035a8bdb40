#pragma once
// SessionStore: the application server's sign-in sessions, kept in the store (qz_session, see
// schema/SessionTables.h) so that every server in front of one database knows them.
//
// A session is named by an opaque token of 32 random bytes (base64url) that only the client
// holds; the store keeps its SHA-256, so that reading the table gives nobody a session. A
// session ends when it was not used for the idle time, at its absolute end, or on sign-out.
// Its last use is written at most once per kTouchSeconds, so the idle end is exact to within
// that much and most calls write nothing for it.

#include "backend/Connection.h"
#include "qzserver/ServerTypes.h"

#include <QString>
#include <optional>

namespace qzserverd {

struct SessionPolicy {
    qint64 idleSeconds = 30 * 60;
    qint64 absoluteSeconds = 12 * 60 * 60;
};

struct IssuedSession {
    QString token;
    qint64 expiresAt = 0; ///< the absolute end, seconds since 1970
};

class SessionStore {
public:
    static constexpr qint64 kTouchSeconds = 30;

    SessionStore(qzserver::Connection& connection, SessionPolicy policy)
        : m_connection(connection), m_policy(policy) {}

    /// Starts a session for operator `user` at `now` (seconds since 1970), in a transaction of
    /// its own; sessions already over are removed on the way. Throws DatabaseError.
    IssuedSession issue(int user, qint64 now);
    /// The operator of the live session `token` at `now`, marking it used; nothing for an
    /// unknown, idle or expired token. Throws DatabaseError.
    std::optional<qzserver::Operator> resolve(const QString& token, qint64 now);
    /// Ends the session `token`; nothing happens for an unknown one. Throws DatabaseError.
    void revoke(const QString& token);

    /// The stored form of a token: its SHA-256, hexadecimal.
    static QString storedForm(const QString& token);

private:
    qzserver::Connection& m_connection;
    SessionPolicy m_policy;
};

} // namespace qzserverd
