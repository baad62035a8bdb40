/*
 * Chooses the engine from the URL's prefix and migrates the schema before a Database is handed
 * out. open turns a DatabaseError into null and a reason, whereas isEmpty lets it through to the
 * caller.
 */
#include "qzserver/Database.h"

#include "backend/PgConnection.h"
#include "backend/SqliteConnection.h"
#include "backend/Transaction.h"
#include "schema/Schema.h"

namespace qzserver {

bool Database::isPostgresUrl(const QString& url) {
    return url.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           url.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

std::unique_ptr<Database> Database::open(const QString& url, QString* error) {
    try {
        std::unique_ptr<Connection> connection;
        if (isPostgresUrl(url))
            connection = PgConnection::open(url);
        else
            connection = SqliteConnection::open(url);
        // If this throws, the local unique_ptr releases the connection and no Database is created.
        schema::migrate(*connection);
        return std::unique_ptr<Database>(new Database(std::move(connection)));
    } catch (const DatabaseError& failure) {
        if (error)
            *error = QString::fromUtf8(failure.what());
        return nullptr;
    }
}

Database::Database(std::unique_ptr<Connection> connection) : m_connection(std::move(connection)) {}

Database::~Database() = default;

bool Database::isEmpty() {
    // One row is enough to decide, so the table is not counted.
    return inTransaction(*m_connection, TransactionMode::Read, [this] {
        return !m_connection->prepare(QStringLiteral("SELECT 1 FROM qz_user LIMIT 1"))->step();
    });
}

} // namespace qzserver
