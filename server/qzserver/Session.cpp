/*
 * Runs one operator's requests on a database: each call that touches the store opens its own
 * transaction, builds its helpers on the connection inside it, and turns a database error into a
 * text, a code or an empty answer. The state kept between calls is m_operator, which login or
 * resume sets and logout clears. Business methods, rights and dictionaries look at it first and
 * give up without it, while the database date needs no operator. A business method is found by
 * name, and its entry decides the transaction mode.
 */
#include "qzserver/Session.h"

#include "audit/AuditChain.h"
#include "backend/Transaction.h"
#include "qzserver/Passwords.h"
#include "services/Directory.h"
#include "services/RecordStore.h"
#include "services/SafeText.h"
#include "services/ServiceError.h"
#include "services/TovrinServices.h"

#include <exception>

namespace qzserver {
namespace {

// Busy and Conflict get fixed texts that ask for another try; Failure leaves the switch and shows
// the exception's own message.
QString failureText(const DatabaseError& failure) {
    switch (failure.kind()) {
    case DatabaseError::Kind::Busy:
        return QStringLiteral("数据库正忙，请稍后重试");
    case DatabaseError::Kind::Conflict:
        return QStringLiteral("其他操作员同时改动了这条记录，请刷新后重试");
    case DatabaseError::Kind::Failure:
        break;
    }
    return QString::fromUtf8(failure.what());
}

/// After a change committed with its audit row left waiting (the chain was busy), one more try
/// to link it while the chain may be free. A busy chain or a failure here leaves the row waiting
/// for the next change or check; the committed change stands either way.
void linkWaitingRowsAfterCommit(Connection& connection) {
    try {
        inTransaction(connection, TransactionMode::Write,
                      [&] { linkWaitingAudit(connection, ChainWait::IfFree); });
    } catch (const DatabaseError&) {
    }
}

} // namespace

Session::Session(Database& database) : m_database(database) {
    prepareNoPassword();
}

std::optional<Operator> Session::login(const QString& login, const QString& password,
                                       QString* error) {
    const auto refuse = [error](const QString& reason) -> std::optional<Operator> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    // Declared outside the try block because the hash and the operator are used after the read
    // transaction has ended. The slow Argon2id check therefore holds no transaction open.
    std::optional<Directory::Login> found;
    try {
        Connection& connection = m_database.connection();
        found = inTransaction(connection, TransactionMode::Read,
                              [&] { return Directory(connection).findLogin(login); });
    } catch (const DatabaseError& failure) {
        return refuse(failureText(failure));
    }
    const bool matches =
        found ? verifyPassword(found->passwordHash, password) : verifyNoPassword(password);
    if (!matches)
        return refuse(QStringLiteral("操作员或密码错误"));
    // An unknown login cannot get here, since verifyNoPassword answers false, so `found` holds a
    // value.
    m_operator = found->who;
    return m_operator;
}

void Session::resume(const Operator& who) {
    m_operator = who;
}

void Session::logout() {
    m_operator.reset();
}

bool Session::isLoggedIn() const {
    return m_operator.has_value();
}

int Session::currentUserID() const {
    return m_operator ? m_operator->id : 0;
}

std::optional<Operator> Session::currentOperator() const {
    return m_operator;
}

int Session::businessMethod(const QString& service, const QString& params, QString& data,
                            QString& error) {
    // Cleared before any check, so nothing from the caller's previous call survives a refusal.
    data.clear();
    error.clear();
    if (!m_operator) {
        error = QStringLiteral("尚未登录，不能调用业务方法");
        return resultRefused;
    }
    const ServiceEntry* entry = findService(service);
    if (!entry) {
        // The name comes from the caller, so at most 64 characters of it go into the message.
        error = QStringLiteral("未知的业务方法 %1").arg(echoed(service.left(64)));
        return resultRefused;
    }

    Connection& connection = m_database.connection();
    try {
        // Lives outside the lambda because the RecordStore that knows the answer is gone once the
        // transaction ends.
        bool auditWaiting = false;
        const ServiceOutcome outcome = inTransaction(connection, entry->mode, [&] {
            Directory directory(connection);
            // Directory, store and context share one connection and so one transaction. The time
            // is read once, and the service works with that single value.
            RecordStore store(connection);
            ServiceContext context{connection, directory, store, m_operator->id,
                                   directory.utcNow()};
            ServiceOutcome answer = entry->run(context, params);
            auditWaiting = store.auditWaiting();
            return answer;
        });
        // Reached after inTransaction has returned, so the change is already committed and the
        // linking needs a transaction of its own.
        if (auditWaiting)
            linkWaitingRowsAfterCommit(connection);
        // Assigned on success alone, which keeps `data` empty on every refusal and failure.
        data = outcome.data;
        return outcome.code;
    } catch (const ServiceError& refusal) {
        error = refusal.reason();
        return resultRefused;
    } catch (const DatabaseError& failure) {
        error = failureText(failure);
        return resultFailed;
    } catch (const std::exception& failure) {
        // The record-set engine refusing a value, or memory running out.
        error = QStringLiteral("服务器内部错误：%1").arg(QString::fromUtf8(failure.what()));
        return resultFailed;
    }
}

int Session::formGrant(const QString& window) {
    if (!m_operator)
        return 0;
    try {
        Connection& connection = m_database.connection();
        return inTransaction(connection, TransactionMode::Read, [&] {
            return Directory(connection).formGrant(m_operator->id, window);
        });
    } catch (const DatabaseError&) {
        // An unreadable database counts as no rights.
        return 0;
    }
}

int Session::bookGrant(int accountSet) {
    if (!m_operator)
        return 0;
    try {
        Connection& connection = m_database.connection();
        return inTransaction(connection, TransactionMode::Read, [&] {
            // An account set without an entry for this operator gives no value, which becomes 0.
            return Directory(connection).bookGrant(m_operator->id, accountSet).value_or(0);
        });
    } catch (const DatabaseError&) {
        return 0;
    }
}

QList<CodeCaption> Session::dictionary(const QString& name) {
    if (!m_operator)
        return {};
    try {
        Connection& connection = m_database.connection();
        return inTransaction(connection, TransactionMode::Read, [&] {
            return Directory(connection).dictionary(m_operator->id, name);
        });
    } catch (const DatabaseError&) {
        return {};
    }
}

QDateTime Session::databaseDate() {
    try {
        Connection& connection = m_database.connection();
        const QString now = inTransaction(connection, TransactionMode::Read,
                                          [&] { return Directory(connection).localNow(); });
        // A text that does not fit this pattern gives an invalid date, the same answer as a failed
        // read.
        return QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    } catch (const DatabaseError&) {
        return {};
    }
}

} // namespace qzserver
