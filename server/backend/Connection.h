#pragma once
// Connection and Statement: the small interface through which the services reach a database,
// whichever engine holds it. The services write SQL once, with `?` placeholders, in the
// subset that SQLite and PostgreSQL share; what differs between the engines (row locks, the
// clock, schema types) is asked of the connection.
//
// Values are bound, never spliced: a statement's text is fixed by the program, and everything
// that comes from outside travels as a bound integer, text or Null.
//
// A connection belongs to one thread at a time; each thread that works in parallel opens its
// own.

#include <QString>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace qzserver {

enum class BackendKind { Sqlite, Postgres };

/// A failure of the database itself, as opposed to a request the services refuse. what() is a
/// user-facing reason in Chinese followed by the engine's own message (UTF-8).
class DatabaseError : public std::runtime_error {
public:
    enum class Kind {
        Failure,  ///< the engine failed or the connection broke
        Busy,     ///< the database stayed locked by another connection past the busy timeout
        Conflict, ///< a concurrent transaction won: unique key taken, serialisation failure,
                  ///< deadlock; the request may be tried again after a refresh
    };
    DatabaseError(Kind kind, const QString& reason);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

/// One prepared statement. Bind its parameters (1-based, in the order the `?` appear), then
/// step through its rows. reset() makes it ready to run again with new bindings.
class Statement {
public:
    virtual ~Statement() = default;

    virtual void bind(int index, qint64 value) = 0;
    virtual void bind(int index, const QString& value) = 0;
    virtual void bindNull(int index) = 0;

    /// Runs the statement on its first call and moves to the next row on each later one;
    /// answers whether a row is there to read. Throws DatabaseError when the engine refuses.
    virtual bool step() = 0;
    /// Rows changed by the statement once it ran (INSERT, UPDATE, DELETE).
    virtual qint64 changes() const = 0;

    // Columns of the current row, 0-based; the caller keeps to the statement's column count.
    virtual bool isNull(int column) const = 0;
    /// The column as a whole number; 0 for Null.
    virtual qint64 integer(int column) const = 0;
    /// The column as text; empty for Null.
    virtual QString text(int column) const = 0;
    /// The column's UTF-8 bytes as the engine holds them, valid until the next step or reset;
    /// empty for Null. For readers that parse numbers and dates themselves.
    virtual std::string_view utf8(int column) const = 0;

    virtual void reset() = 0;
};

enum class TransactionMode {
    Read, ///< reads only; may run beside writers
    Write ///< reads and writes; serialised against other writers of the same rows
};

class Connection {
public:
    virtual ~Connection() = default;

    virtual BackendKind kind() const = 0;

    /// Prepares `sql` (placeholders `?`). Throws DatabaseError when the engine refuses it.
    virtual std::unique_ptr<Statement> prepare(const QString& sql) = 0;
    /// Runs a fixed script of one or more statements without parameters (schema creation).
    virtual void executeScript(const QString& sql) = 0;

    // --- transactions: one at a time, opened and ended by the caller ---
    virtual void begin(TransactionMode mode) = 0;
    virtual void commit() = 0;
    /// Ends the open transaction without its changes; never throws (a broken connection has no
    /// transaction left to end).
    virtual void rollback() noexcept = 0;

    /// The key the last INSERT into a table with a generated key received on this connection.
    virtual qint64 lastInsertId() = 0;

    // --- what the engines spell differently ---

    /// Appended to a SELECT of one table's rows to lock them against other writers until the
    /// transaction ends: " FOR UPDATE" where the engine locks rows; empty where a write
    /// transaction already holds the whole database.
    virtual QString rowLockClause() const = 0;
    /// An SQL expression for the database's current local date and time as
    /// "yyyy-MM-dd HH:mm:ss".
    virtual QString localNowExpression() const = 0;
    /// An SQL expression for the current moment in UTC as "yyyy-MM-ddTHH:mm:ss.zzzZ".
    virtual QString utcNowExpression() const = 0;
};

} // namespace qzserver
