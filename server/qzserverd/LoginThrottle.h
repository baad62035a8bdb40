#pragma once
// LoginThrottle: the wait before the next sign-in after failed ones, reckoned separately for
// the login name and for the client's address, the longer of the two applying. A login gets a
// few free attempts, an address (which may be a whole office behind one gateway) more; past
// them each failure doubles the wait, up to kMaxDelaySeconds. A sign-in during the wait is
// refused without its password being checked, so guessing is bounded by the clock and no
// server thread sleeps. The counts live in the store (qz_login_failure), shared by every server
// on it; a success clears the login's count, and a count with no failure for
// kForgetSeconds starts again from zero.

#include "backend/Connection.h"

#include <QString>

namespace qzserverd {

enum class FailureKind { Login, Address };

class LoginThrottle {
public:
    static constexpr int kFreeLoginFailures = 3;
    static constexpr int kFreeAddressFailures = 10;
    static constexpr qint64 kMaxDelaySeconds = 15 * 60;
    static constexpr qint64 kForgetSeconds = 60 * 60;

    /// The wait after `failures` failed attempts of one kind: 0 within the free attempts, then
    /// 1, 2, 4, ... seconds, at most kMaxDelaySeconds.
    static qint64 delaySeconds(FailureKind kind, int failures);

    explicit LoginThrottle(qzserver::Connection& connection) : m_connection(connection) {}

    /// Seconds until `login` may try again from `address` at `now` (seconds since 1970); 0
    /// when it may now. Throws DatabaseError.
    qint64 waitSeconds(const QString& login, const QString& address, qint64 now);
    /// Counts a failed attempt for both. Throws DatabaseError.
    void recordFailure(const QString& login, const QString& address, qint64 now);
    /// Clears the login's count after a successful sign-in. Throws DatabaseError.
    void recordSuccess(const QString& login);

private:
    qint64 waitFor(FailureKind kind, const QString& key, qint64 now);
    void countFailure(FailureKind kind, const QString& key, qint64 now);

    qzserver::Connection& m_connection;
};

} // namespace qzserverd
