/*
 * Speaks to PostgreSQL through libpq behind the Connection interface. open hands out a connection
 * whose session is already set up; prepare only rewrites the placeholders and makes a statement
 * that borrows the connection's handle, so the connection must still be open when the statement
 * runs. The first step sends text and values together and receives the whole result, and later
 * steps move a row index. Scripts and transaction commands go through run instead, and failures on
 * both ways end in fail.
 */
#include "backend/PgConnection.h"

#include <QByteArray>
#include <libpq-fe.h>
#include <optional>
#include <vector>

namespace qzserver {
namespace {

// SQLSTATE classes after which a request may succeed when tried again.
bool isConflictState(const char* state) {
    if (!state)
        return false;
    const QByteArray code(state);
    return code == "40001"     // serialization_failure
           || code == "40P01"  // deadlock_detected
           || code == "23505"  // unique_violation
           || code == "55P03"; // lock_not_available
}

// The message belongs to libpq and dies with the result or the connection, so it is copied into a
// QString.
QString messageOf(pg_conn* handle, const pg_result* result) {
    const char* text = result ? PQresultErrorMessage(result) : PQerrorMessage(handle);
    return QString::fromUtf8(text).trimmed();
}

[[noreturn]] void fail(pg_conn* handle, const pg_result* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const DatabaseError::Kind kind =
        isConflictState(state) ? DatabaseError::Kind::Conflict : DatabaseError::Kind::Failure;
    throw DatabaseError(kind, QStringLiteral("数据库操作失败：%1").arg(messageOf(handle, result)));
}

struct ResultDeleter {
    void operator()(pg_result* result) const { PQclear(result); }
};
using Result = std::unique_ptr<pg_result, ResultDeleter>;

// PQexec takes several statements in one text, as executeScript needs, and may return null, which
// counts as a fatal error.
Result run(pg_conn* handle, const char* sql) {
    Result result(PQexec(handle, sql));
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(handle, result.get());
    return result;
}

class PgStatement final : public Statement {
public:
    PgStatement(pg_conn* handle, QByteArray sql) : m_handle(handle), m_sql(std::move(sql)) {}

    void bind(int index, qint64 value) override { slot(index) = QByteArray::number(value); }
    void bind(int index, const QString& value) override { slot(index) = value.toUtf8(); }
    void bindNull(int index) override { slot(index).reset(); }

    bool step() override {
        if (!m_result)
            execute();
        // The index starts at -1, so the first step lands on row 0; a command without rows has
        // PQntuples 0 and answers false at once.
        ++m_row;
        return m_row < PQntuples(m_result.get());
    }
    qint64 changes() const override {
        const char* count = m_result ? PQcmdTuples(m_result.get()) : "";
        return QByteArray(count).toLongLong();
    }

    bool isNull(int column) const override { return PQgetisnull(m_result.get(), m_row, column); }
    qint64 integer(int column) const override {
        return QByteArray::fromRawData(PQgetvalue(m_result.get(), m_row, column),
                                       PQgetlength(m_result.get(), m_row, column))
            .toLongLong();
    }
    QString text(int column) const override {
        return QString::fromUtf8(PQgetvalue(m_result.get(), m_row, column),
                                 PQgetlength(m_result.get(), m_row, column));
    }

    std::string_view utf8(int column) const override {
        return std::string_view(PQgetvalue(m_result.get(), m_row, column),
                                size_t(PQgetlength(m_result.get(), m_row, column)));
    }

    void reset() override {
        m_result.reset();
        m_row = -1;
        m_parameters.clear();
    }

private:
    std::optional<QByteArray>& slot(int index) {
        if (index < 1)
            throw DatabaseError(DatabaseError::Kind::Failure,
                                QStringLiteral("数据库操作失败：参数序号 %1 无效").arg(index));
        // Binding 3 first grows the list to three entries, and 1 and 2 are sent as Null unless
        // they are bound before the step.
        if (size_t(index) > m_parameters.size())
            m_parameters.resize(size_t(index));
        return m_parameters[size_t(index) - 1];
    }

    void execute() {
        std::vector<const char*> values;
        values.reserve(m_parameters.size());
        for (const std::optional<QByteArray>& parameter : m_parameters)
            values.push_back(parameter ? parameter->constData() : nullptr);
        // The values point into m_parameters, which stays untouched during the call; the final 0
        // asks for the results as text, which the column readers parse.
        m_result.reset(PQexecParams(m_handle, m_sql.constData(), int(values.size()), nullptr,
                                    values.data(), nullptr, nullptr, 0));
        const ExecStatusType status = m_result ? PQresultStatus(m_result.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            // Taken out of m_result so that a failed statement does not look executed; the local
            // owner clears it while the exception passes.
            const Result failed = std::move(m_result);
            fail(m_handle, failed.get());
        }
        m_row = -1;
    }

    pg_conn* m_handle;
    QByteArray m_sql;
    std::vector<std::optional<QByteArray>> m_parameters;
    Result m_result;
    int m_row = -1;
};

// Notices ("relation already exists, skipping") are no failures and nobody reads them.
void ignoreNotice(void*, const char*) {}

} // namespace

std::unique_ptr<PgConnection> PgConnection::open(const QString& url) {
    const QByteArray uri = url.toUtf8();
    pg_conn* handle = PQconnectdb(uri.constData());
    if (!handle)
        throw DatabaseError(DatabaseError::Kind::Failure,
                            QStringLiteral("无法连接 PostgreSQL 数据库：内存不足"));
    if (PQstatus(handle) != CONNECTION_OK) {
        const QString reason = messageOf(handle, nullptr);
        PQfinish(handle);
        throw DatabaseError(DatabaseError::Kind::Failure,
                            QStringLiteral("无法连接 PostgreSQL 数据库：%1").arg(reason));
    }
    // From here the object owns the handle, so a throw in the setup below closes it.
    std::unique_ptr<PgConnection> connection(new PgConnection(handle));
    PQsetNoticeProcessor(handle, ignoreNotice, nullptr);
    if (PQsetClientEncoding(handle, "UTF8") != 0)
        fail(handle, nullptr);
    run(handle, "SET DateStyle = ISO");
    return connection;
}

PgConnection::PgConnection(pg_conn* handle) : m_handle(handle) {}

PgConnection::~PgConnection() {
    PQfinish(m_handle);
}

// Walks the text with quote holding the open quote character, or null outside quotes: a = '?' AND
// b = ? becomes a = '?' AND b = $1. A doubled quote inside a literal closes and reopens it at
// once, so the state after it is right.
QString PgConnection::numberPlaceholders(const QString& sql) {
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    int number = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            out += c;
        } else if (c == u'?') {
            out += u'$' + QString::number(++number);
        } else {
            out += c;
        }
    }
    return out;
}

std::unique_ptr<Statement> PgConnection::prepare(const QString& sql) {
    return std::make_unique<PgStatement>(m_handle, numberPlaceholders(sql).toUtf8());
}

void PgConnection::executeScript(const QString& sql) {
    run(m_handle, sql.toUtf8().constData());
}

// READ COMMITTED gives each statement a new snapshot, so a read after waiting for a row lock sees
// what the other writer committed.
void PgConnection::begin(TransactionMode mode) {
    run(m_handle, mode == TransactionMode::Write
                      ? "BEGIN ISOLATION LEVEL READ COMMITTED"
                      : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
}

void PgConnection::commit() {
    run(m_handle, "COMMIT");
}

void PgConnection::rollback() noexcept {
    // Anything but idle gets a ROLLBACK, a failed transaction included; the result is dropped,
    // since nothing may be thrown here, and PQclear accepts null.
    if (PQtransactionStatus(m_handle) != PQTRANS_IDLE)
        PQclear(PQexec(m_handle, "ROLLBACK"));
}

qint64 PgConnection::lastInsertId() {
    // lastval is the last value this session drew from any sequence, so call this right after the
    // INSERT, before another one draws.
    const Result result = run(m_handle, "SELECT lastval()");
    return QByteArray(PQgetvalue(result.get(), 0, 0)).toLongLong();
}

QString PgConnection::localNowExpression() const {
    return QStringLiteral("to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS')");
}

QString PgConnection::utcNowExpression() const {
    // clock_timestamp moves on within a transaction, unlike localtimestamp above. The inner quotes
    // keep T and Z as literal letters in to_char's pattern.
    return QStringLiteral(
        "to_char(clock_timestamp() AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')");
}

} // namespace qzserver
