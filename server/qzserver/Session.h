#pragma once
// Session: one operator's work on a database: logging in, then business methods, rights,
// dictionaries and the database date, each answered for that operator. This is what a host
// installs as its host services.
//
// Every business method runs in one transaction: it is committed when the service succeeds
// and rolled back when it refuses or fails, so a refused request changes nothing. The texts of
// refusals and failures are meant for the operator (Chinese) and never contain passwords. A
// change whose audit row was left waiting for the chain (another change was linking) tries
// once more to link it after its commit (audit/AuditChain.h).
//
// A session belongs to the thread of its Database.

#include "qzserver/Database.h"
#include "qzserver/ServerTypes.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace qzserver {

class Session {
public:
    /// The window name under which the module's window rights are kept.
    static QString moduleWindow() { return QStringLiteral("TOVRIN_PLUS"); }

    /// A session on `database`, which must outlive it; nobody is logged in yet. The first
    /// session of a process makes the hash that unknown login names are checked against
    /// (prepareNoPassword), so that no login pays for it.
    explicit Session(Database& database);

    // --- operator ---

    /// Checks the password against the operator's stored Argon2id hash. Answers the operator
    /// and makes them the session's; on failure answers nothing, with the reason in `error`
    /// when given ("操作员或密码错误" for an unknown operator and a wrong password alike, which
    /// also take the same time), and the session keeps whoever was logged in before.
    std::optional<Operator> login(const QString& login, const QString& password,
                                  QString* error = nullptr);
    /// Makes `who` the session's operator without a password: for the application server,
    /// which has already authenticated them by their session token.
    void resume(const Operator& who);
    /// Nobody logged in any more.
    void logout();
    bool isLoggedIn() const;
    /// The logged-in operator's number; 0 when nobody is logged in.
    int currentUserID() const;
    /// The logged-in operator; nothing when nobody is.
    std::optional<Operator> currentOperator() const;

    // --- business methods ---

    /// Runs `service` with the parameter document `params` as the logged-in operator (see
    /// services/TovrinServices.h for the services, their documents and rules). Answers 0 or
    /// more on success, with the result record set as ADO XML in `data` (empty for services
    /// that answer none) and `error` cleared; for QZTOVRIN_PLUS_ADD the answer is the new key.
    /// Answers resultRefused (-1) with the reason in `error` for an unknown service, nobody
    /// logged in, or a request the rules refuse, and resultFailed (-2) when the database fails
    /// or stays busy, or the server cannot make the result; `data` is then empty.
    int businessMethod(const QString& service, const QString& params, QString& data,
                       QString& error);

    // --- rights and dictionaries (0 or empty when nobody is logged in or the database cannot
    //     be read) and the date ---

    /// The operator's rights on a window (bits Grant); 0 when none are kept for it.
    int formGrant(const QString& window = moduleWindow());
    /// The operator's rights on an account set (bits Grant); 0 for one they may not see.
    int bookGrant(int accountSet);
    /// A dictionary: "用户账套", "基金账套", "管理账套" (the operator's account sets, all of them,
    /// the fund books, the managed accounts; code the number, caption the name) or "用户列表"
    /// (every operator; code the number, caption the name). Empty for any other name.
    QList<CodeCaption> dictionary(const QString& name);
    /// The database's current local date and time, also before login; invalid when it cannot
    /// be read.
    QDateTime databaseDate();

private:
    Database& m_database;
    std::optional<Operator> m_operator;
};

} // namespace qzserver
