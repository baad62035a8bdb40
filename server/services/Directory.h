#pragma once
// Directory: the operators, account sets, funds and rights as the services and the session
// read them, from the same database as the records.

#include "backend/Connection.h"
#include "qzserver/ServerTypes.h"

#include <QList>
#include <QString>
#include <optional>

namespace qzserver {

class Directory {
public:
    explicit Directory(Connection& connection) : m_connection(connection) {}

    struct Login {
        Operator who;
        QString passwordHash;
    };
    /// The operator with this login name; nothing when there is none.
    std::optional<Login> findLogin(const QString& login);
    /// The operator's name; the number as text when there is no such operator.
    QString operatorName(int id);

    /// The operator's rights on the account set; nothing when the operator may not see it (or
    /// it does not exist, which the operator is not told apart).
    std::optional<int> bookGrant(int user, int accountSet);
    /// The operator's rights on a window; 0 when none are recorded.
    int formGrant(int user, const QString& window);

    struct Book {
        QString name;
        int kind = 1;
        bool reviewRequired = false;
    };
    /// The account set; nothing when it does not exist.
    std::optional<Book> book(int accountSet);
    /// Whether the fund is one of the account set's.
    bool fundBelongs(int accountSet, const QString& fundCode);

    /// A dictionary by name (see ServerTypes.h); empty for an unknown name.
    QList<CodeCaption> dictionary(int user, const QString& name);

    /// The database's current local date and time, "yyyy-MM-dd HH:mm:ss".
    QString localNow();
    /// The current moment in UTC, "yyyy-MM-ddTHH:mm:ss.zzzZ".
    QString utcNow();

private:
    QList<CodeCaption> books(int user, std::optional<int> kind);

    Connection& m_connection;
};

} // namespace qzserver
