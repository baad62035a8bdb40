#pragma once
// OperatorLink: the host's way to its server side for one operator: logging in, business
// methods, rights, dictionaries and the database date. The host's services and its login
// dialog work through it, whether the services run in the host's own process over the
// operator's SQLite file (EmbeddedLink) or on an application server (RemoteLink).

#include "qzserver/ServerTypes.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace qzhost {

class OperatorLink {
public:
    virtual ~OperatorLink() = default;

    /// Logs `login` in with `password`. Answers the operator; nothing on failure, with the
    /// reason in `error` when given, and whoever was logged in before stays.
    virtual std::optional<qzserver::Operator> login(const QString& login, const QString& password,
                                                    QString* error = nullptr) = 0;
    virtual void logout() = 0;
    /// The logged-in operator; nothing when nobody is.
    virtual std::optional<qzserver::Operator> currentOperator() const = 0;
    bool isLoggedIn() const { return currentOperator().has_value(); }
    /// The logged-in operator's number; 0 when nobody is.
    int currentUserID() const {
        const auto who = currentOperator();
        return who ? who->id : 0;
    }

    /// Runs a business method as the logged-in operator: as the host library's
    /// BussinessMethod answers (0 or more with the result in `data`; negative with the reason
    /// in `error`).
    virtual int businessMethod(const QString& service, const QString& params, QString& data,
                               QString& error) = 0;
    /// The operator's rights on the module's window and on an account set (bits Grant); 0
    /// when nobody is logged in or the server cannot be asked.
    virtual int formGrant() = 0;
    virtual int bookGrant(int accountSet) = 0;
    /// A dictionary by name (ServerTypes.h); empty for an unknown name.
    virtual QList<qzserver::CodeCaption> dictionary(const QString& name) = 0;
    /// The database's local date and time; invalid when it cannot be read.
    virtual QDateTime databaseDate() = 0;
};

} // namespace qzhost
