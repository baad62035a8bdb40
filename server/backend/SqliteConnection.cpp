#include "backend/SqliteConnection.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace qzserver {
namespace {

DatabaseError::Kind kindOf(int code) {
    // An extended code keeps its primary code in the low byte: SQLITE_BUSY_SNAPSHOT, 517, gives
    // 517 & 0xff = 5, SQLITE_BUSY.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DatabaseError::Kind::Busy;
    default:
        break;
    }
    // Compared with the whole code, since the low byte is the same for every constraint; a foreign
    // key or NOT NULL failure falls through to Failure.
    if (code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE)
        return DatabaseError::Kind::Conflict;
    return DatabaseError::Kind::Failure;
}

[[noreturn]] void fail(sqlite3* handle, int code) {
    const QString detail =
        QString::fromUtf8(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code));
    throw DatabaseError(kindOf(code), QStringLiteral("数据库操作失败：%1").arg(detail));
}

class SqliteStatement final : public Statement {
public:
    SqliteStatement(sqlite3* handle, sqlite3_stmt* statement)
        : m_handle(handle), m_statement(statement) {}
    ~SqliteStatement() override { sqlite3_finalize(m_statement); }

    void bind(int index, qint64 value) override {
        check(sqlite3_bind_int64(m_statement, index, value));
    }
    void bind(int index, const QString& value) override {
        const QByteArray utf8 = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which die with utf8 at the end of this
        // call.
        check(sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()),
                                SQLITE_TRANSIENT));
    }
    void bindNull(int index) override { check(sqlite3_bind_null(m_statement, index)); }

    bool step() override {
        const int code = sqlite3_step(m_statement);
        if (code == SQLITE_ROW)
            return true;
        if (code == SQLITE_DONE) {
            // The count belongs to the connection, so it is taken before another statement can
            // replace it.
            m_changes = sqlite3_changes64(m_handle);
            return false;
        }
        fail(m_handle, sqlite3_extended_errcode(m_handle));
    }
    qint64 changes() const override { return m_changes; }

    bool isNull(int column) const override {
        return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
    }
    qint64 integer(int column) const override { return sqlite3_column_int64(m_statement, column); }
    QString text(int column) const override {
        // The text is asked for first: that call may convert the value to UTF-8, and the byte
        // count then fits the converted form.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column));
    }

    std::string_view utf8(int column) const override {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return bytes ? std::string_view(bytes, size_t(sqlite3_column_bytes(m_statement, column)))
                     : std::string_view();
    }

    void reset() override {
        sqlite3_reset(m_statement);
        // sqlite3_reset keeps the old bindings, so they are cleared apart; a parameter not bound
        // again is Null.
        sqlite3_clear_bindings(m_statement);
        m_changes = 0;
    }

private:
    void check(int code) const {
        if (code != SQLITE_OK)
            fail(m_handle, code);
    }

    sqlite3* m_handle;
    sqlite3_stmt* m_statement;
    qint64 m_changes = 0;
};

// A new store is made readable and writable by its owner only: it holds the operators'
// password hashes and every record. SQLite gives its -wal and -shm files the mode of the
// database file, so they follow.
void createForOwnerOnly(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    // O_EXCL creates the file with its mode or fails, in one step, so a new file never has a wider
    // mode; one that is already there keeps its mode and contents.
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    if (errno != EEXIST)
        throw DatabaseError(DatabaseError::Kind::Failure,
                            QStringLiteral("无法创建数据库文件 %1：%2")
                                .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
}

} // namespace

std::unique_ptr<SqliteConnection> SqliteConnection::open(const QString& path) {
    createForOwnerOnly(path);
    sqlite3* handle = nullptr;
    const QByteArray file = path.toUtf8();
    // NOMUTEX leaves out SQLite's own locking of the handle, which relies on one thread using it
    // at a time; EXRESCODE makes return codes extended, as kindOf expects.
    const int code = sqlite3_open_v2(file.constData(), &handle,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                         SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                                     nullptr);
    if (code != SQLITE_OK) {
        const QString detail =
            QString::fromUtf8(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code));
        // A failed open can still leave a handle, which must be closed; its message is read before
        // that.
        sqlite3_close(handle);
        throw DatabaseError(DatabaseError::Kind::Failure,
                            QStringLiteral("无法打开数据库文件 %1：%2").arg(path, detail));
    }
    std::unique_ptr<SqliteConnection> connection(new SqliteConnection(handle));
    // Set first, because the switch to WAL may itself have to wait for a lock.
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    connection->executeScript(QStringLiteral("PRAGMA journal_mode = WAL;"
                                             "PRAGMA synchronous = NORMAL;"
                                             "PRAGMA foreign_keys = ON;"));
    return connection;
}

SqliteConnection::SqliteConnection(sqlite3* handle) : m_handle(handle) {}

SqliteConnection::~SqliteConnection() {
    // The v2 form puts off the closing while statements remain, so a statement may be destroyed
    // after its connection.
    sqlite3_close_v2(m_handle);
}

std::unique_ptr<Statement> SqliteConnection::prepare(const QString& sql) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const int code =
        sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &statement, nullptr);
    if (code != SQLITE_OK)
        fail(m_handle, code);
    return std::make_unique<SqliteStatement>(m_handle, statement);
}

void SqliteConnection::executeScript(const QString& sql) {
    const QByteArray text = sql.toUtf8();
    char* message = nullptr;
    const int code = sqlite3_exec(m_handle, text.constData(), nullptr, nullptr, &message);
    sqlite3_free(message);
    if (code != SQLITE_OK)
        fail(m_handle, sqlite3_extended_errcode(m_handle));
}

void SqliteConnection::begin(TransactionMode mode) {
    executeScript(mode == TransactionMode::Write ? QStringLiteral("BEGIN IMMEDIATE")
                                                 : QStringLiteral("BEGIN"));
}

void SqliteConnection::commit() {
    executeScript(QStringLiteral("COMMIT"));
}

void SqliteConnection::rollback() noexcept {
    // SQLite may have rolled back by itself after an error; autocommit is then on again and there
    // is nothing to end.
    if (!sqlite3_get_autocommit(m_handle))
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
}

qint64 SqliteConnection::lastInsertId() {
    return sqlite3_last_insert_rowid(m_handle);
}

QString SqliteConnection::localNowExpression() const {
    return QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')");
}

QString SqliteConnection::utcNowExpression() const {
    // %f writes seconds with three decimals, as in 07.250, and 'now' is UTC unless a modifier
    // shifts it.
    return QStringLiteral("strftime('%Y-%m-%dT%H:%M:%fZ', 'now')");
}

} // namespace qzserver
