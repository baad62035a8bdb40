#pragma once
// PgConnection: the shared back end over libpq, for many operators on one PostgreSQL database.
//
// Statements are sent with their parameters apart from the text (PQexecParams), in text
// format, UTF-8. A write transaction runs at READ COMMITTED and the services lock the record
// they change with SELECT … FOR UPDATE before they read its versions, so two operators who
// change one record at the same moment are served one after the other: the second sees the
// first one's result and is refused when it no longer fits. A read transaction runs at
// REPEATABLE READ, READ ONLY, so that a service that reads several tables sees one moment.

#include "backend/Connection.h"

#include <memory>

struct pg_conn;

namespace qzserver {

class PgConnection final : public Connection {
public:
    /// Connects with a libpq connection URI ("postgresql://user@host/db?…"). Throws
    /// DatabaseError with libpq's reason (which never contains the password) when it cannot.
    static std::unique_ptr<PgConnection> open(const QString& url);
    ~PgConnection() override;

    BackendKind kind() const override { return BackendKind::Postgres; }
    std::unique_ptr<Statement> prepare(const QString& sql) override;
    void executeScript(const QString& sql) override;
    void begin(TransactionMode mode) override;
    void commit() override;
    void rollback() noexcept override;
    qint64 lastInsertId() override;
    QString rowLockClause() const override { return QStringLiteral(" FOR UPDATE"); }
    QString localNowExpression() const override;
    QString utcNowExpression() const override;

    /// `sql` with every `?` outside quotes replaced by $1, $2, … in order.
    static QString numberPlaceholders(const QString& sql);

private:
    explicit PgConnection(pg_conn* handle);
    pg_conn* m_handle;
};

} // namespace qzserver
