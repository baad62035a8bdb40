#include "LoginThrottle.h"

#include "backend/Transaction.h"

#include <algorithm>

namespace qzserverd {
namespace {

using qzserver::TransactionMode;

QString kindName(FailureKind kind) {
    return kind == FailureKind::Login ? QStringLiteral("login") : QStringLiteral("address");
}

} // namespace

qint64 LoginThrottle::delaySeconds(FailureKind kind, int failures) {
    const int free = kind == FailureKind::Login ? kFreeLoginFailures : kFreeAddressFailures;
    const int over = failures - free;
    if (over <= 0)
        return 0;
    // 2^20 s is far past the cap already; the shift stays in range.
    return std::min<qint64>(qint64(1) << std::min(over - 1, 20), kMaxDelaySeconds);
}

qint64 LoginThrottle::waitSeconds(const QString& login, const QString& address, qint64 now) {
    return qzserver::inTransaction(m_connection, TransactionMode::Read, [&] {
        return std::max(waitFor(FailureKind::Login, login, now),
                        waitFor(FailureKind::Address, address, now));
    });
}

qint64 LoginThrottle::waitFor(FailureKind kind, const QString& key, qint64 now) {
    const auto select = m_connection.prepare(QStringLiteral(
        "SELECT l_count, l_last FROM qz_login_failure WHERE vc_kind = ? AND vc_key = ?"));
    select->bind(1, kindName(kind));
    select->bind(2, key);
    if (!select->step())
        return 0;
    const qint64 last = select->integer(1);
    if (now - last >= kForgetSeconds)
        return 0;
    const qint64 allowedAt = last + delaySeconds(kind, int(select->integer(0)));
    return std::max<qint64>(0, allowedAt - now);
}

void LoginThrottle::recordFailure(const QString& login, const QString& address, qint64 now) {
    qzserver::inTransaction(m_connection, TransactionMode::Write, [&] {
        // Counts nobody added to for long go, so that guessed names do not pile up.
        const auto prune =
            m_connection.prepare(QStringLiteral("DELETE FROM qz_login_failure WHERE l_last <= ?"));
        prune->bind(1, now - kForgetSeconds);
        prune->step();
        countFailure(FailureKind::Login, login, now);
        countFailure(FailureKind::Address, address, now);
    });
}

void LoginThrottle::countFailure(FailureKind kind, const QString& key, qint64 now) {
    // One statement, so that two servers counting the first failure at once both count.
    const auto upsert = m_connection.prepare(QStringLiteral(
        "INSERT INTO qz_login_failure (vc_kind, vc_key, l_count, l_last) VALUES (?, ?, 1, ?)"
        " ON CONFLICT (vc_kind, vc_key) DO UPDATE"
        " SET l_count = qz_login_failure.l_count + 1, l_last = excluded.l_last"));
    upsert->bind(1, kindName(kind));
    upsert->bind(2, key);
    upsert->bind(3, now);
    upsert->step();
}

void LoginThrottle::recordSuccess(const QString& login) {
    qzserver::inTransaction(m_connection, TransactionMode::Write, [&] {
        const auto remove = m_connection.prepare(
            QStringLiteral("DELETE FROM qz_login_failure WHERE vc_kind = 'login' AND vc_key = ?"));
        remove->bind(1, login);
        remove->step();
    });
}

} // namespace qzserverd
