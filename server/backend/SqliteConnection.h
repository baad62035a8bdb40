#pragma once
// SqliteConnection: the embedded back end over libsqlite3, one database file per store.
//
// The file is opened in write-ahead-log mode, so that readers go on while one writer writes,
// with foreign keys enforced and a busy timeout, so that a second connection waits for a
// writer instead of failing at once. A write transaction starts IMMEDIATE: it takes the
// database's write lock before it reads, so the check-then-write of a service cannot be
// overtaken by another writer.

#include "backend/Connection.h"

#include <memory>

struct sqlite3;

namespace qzserver {

class SqliteConnection final : public Connection {
public:
    /// How long a statement waits for another connection's write lock before it fails Busy.
    static constexpr int kBusyTimeoutMs = 10000;

    /// Opens or creates the database file at `path` (a plain file path, never a URI); a new
    /// file (and so its -wal and -shm files) is readable and writable by its owner only (0600).
    /// Throws DatabaseError when it cannot be created or opened.
    static std::unique_ptr<SqliteConnection> open(const QString& path);
    ~SqliteConnection() override;

    BackendKind kind() const override { return BackendKind::Sqlite; }
    std::unique_ptr<Statement> prepare(const QString& sql) override;
    void executeScript(const QString& sql) override;
    void begin(TransactionMode mode) override;
    void commit() override;
    void rollback() noexcept override;
    qint64 lastInsertId() override;
    QString rowLockClause() const override { return {}; }
    QString localNowExpression() const override;
    QString utcNowExpression() const override;

private:
    explicit SqliteConnection(sqlite3* handle);
    sqlite3* m_handle;
};

} // namespace qzserver
