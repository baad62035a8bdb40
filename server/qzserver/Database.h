#pragma once
// Database: one connection to the store that holds operators, account sets, rights and the
// performance-fee records, opened by URL:
//   postgresql://user@host:port/db?…  (or postgres://…)   a shared PostgreSQL database, through
//                                                         libpq; every libpq URI parameter works
//   anything else                                         the path of an SQLite file, created
//                                                         when missing
// Opening creates the tables of a new store and brings an older one up to date (Schema.h).
//
// A Database and the sessions over it belong to one thread; operators working in parallel
// each open their own (several connections to one SQLite file or one PostgreSQL database are
// what both engines are made for).

#include "backend/Connection.h"

#include <QString>
#include <memory>

namespace qzserver {

class Database {
public:
    /// Opens the store at `url`. Answers null, with the reason in `error` when given, when it
    /// cannot be opened or brought up to date. The reason never contains the URL's password.
    static std::unique_ptr<Database> open(const QString& url, QString* error = nullptr);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /// Whether `url` names a PostgreSQL database rather than an SQLite file.
    static bool isPostgresUrl(const QString& url);

    BackendKind kind() const { return m_connection->kind(); }

    /// Whether the store has no operators yet: a new store, ready for a seed (DemoSeed.h).
    /// Throws DatabaseError when it cannot be read.
    bool isEmpty();

    /// The connection itself, for the services, the seed loader, tools and tests. Keep to one
    /// transaction at a time.
    Connection& connection() { return *m_connection; }

private:
    explicit Database(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> m_connection;
};

} // namespace qzserver
