/*
 * Puts the OperatorLink interface over a qzserver::Session in this process, so callers handle an
 * embedded store and a remote server alike. The object owns the database and the session working
 * on it, and the calls are passed straight on without logic of their own.
 */
#pragma once
// EmbeddedLink: the business services in the host's own process, over a store it opens itself
// (the one-operator case: the operator's own SQLite file).

#include "OperatorLink.h"
#include "qzserver/Database.h"
#include "qzserver/Session.h"

#include <memory>

namespace qzhost {

class EmbeddedLink : public OperatorLink {
public:
    // `database` must not be null, as it is dereferenced here. The session is built from
    // m_database because the parameter is empty after the move.
    explicit EmbeddedLink(std::unique_ptr<qzserver::Database> database)
        : m_database(std::move(database)), m_session(*m_database) {}

    std::optional<qzserver::Operator> login(const QString& login, const QString& password,
                                            QString* error = nullptr) override {
        return m_session.login(login, password, error);
    }
    void logout() override { m_session.logout(); }
    std::optional<qzserver::Operator> currentOperator() const override {
        return m_session.currentOperator();
    }
    int businessMethod(const QString& service, const QString& params, QString& data,
                       QString& error) override {
        return m_session.businessMethod(service, params, data, error);
    }
    int formGrant() override { return m_session.formGrant(); }
    int bookGrant(int accountSet) override { return m_session.bookGrant(accountSet); }
    QList<qzserver::CodeCaption> dictionary(const QString& name) override {
        return m_session.dictionary(name);
    }
    QDateTime databaseDate() override { return m_session.databaseDate(); }

private:
    // Must stay declared before m_session: members are destroyed in reverse order, so the session
    // goes before the database it was built on.
    std::unique_ptr<qzserver::Database> m_database;
    qzserver::Session m_session;
};

} // namespace qzhost
