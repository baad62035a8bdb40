// The load program: N operators signed in to qzserverd on PostgreSQL at once, each running a
// mix of list, query, add, edit, review, withdraw and delete calls on one account set that
// requires review, for a bounded time and number of calls. It prints calls per second and the
// median and 99th-percentile latency (all calls, and single-record calls alone), then checks
// that the records and the audit table agree (LoadCheck.h).
//
// The server runs in this process on loopback only, on a schema of its own that is dropped at
// the end; the operators are client threads, each with its own kept-alive connection.
//
// usage: bench_server_load [--pg URL] [--operators 1,8,32] [--seconds 10] [--calls 5000]
//        (URL default: $QZ_TEST_PG_URL; at most 64 operators, 120 s and 100000 calls each)

#include "AppServer.h"
#include "Certificate.h"
#include "LoadCheck.h"
#include "backend/PgConnection.h"
#include "backend/Transaction.h"
#include "data/AdoXml.h"
#include "protocol/ServerClient.h"
#include "qzserver/Database.h"
#include "qzserver/Passwords.h"
#include "qzserver/Session.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Shared by the seeding and the load: seedDirectory creates funds F1 to F10 and saveParams draws
// from the same range, so a save names a fund that exists.
constexpr int kFunds = 10;
constexpr int kInitialRecords = 300;
constexpr int kMaxOperators = 64;

struct Options {
    QString url = qEnvironmentVariable("QZ_TEST_PG_URL");
    QList<int> operators{1, 8, 32};
    int seconds = 10;
    int calls = 5000;
};

// The values index kActionNames, kAuditNames, kWeights and the arrays in Tally, so a new action
// needs an entry at the same position in each. kActions is the number of actions and has to stay
// last.
enum Action { List, View, Add, Edit, Verify, Undo, Delete, kActions };
const char* const kActionNames[] = {"list", "view", "add", "edit", "verify", "undo", "delete"};
const char* const kAuditNames[] = {"", "", "add", "edit", "verify", "undo", "delete"};
// Out of 100 calls; a review or withdrawal also makes the query that shows its stamp.
constexpr int kWeights[] = {4, 26, 16, 20, 14, 6, 14};

/// What one operator did.
struct Tally {
    // Refused calls are timed too, so the count of latencies for an action equals its succeeded
    // plus refused.
    std::vector<double> latencies[kActions]; // milliseconds
    qint64 succeeded[kActions] = {};
    qint64 refused[kActions] = {};
    QList<qint64> added;
};

QString listParams() {
    return QStringLiteral("<param FundID=\"1\" Verify=\"1\"/>");
}
QString viewParams(qint64 id) {
    return QStringLiteral("<Params ItemID=\"%1\" Verify=\"1\" Action=\"View\"/>").arg(id);
}
// The parameters of an addition (`id` 0) or an edit. The registration date falls between
// 2024-01-02 and 2025-08-23 (599 days on), and cqrq is zero to four days after it. `unique`
// becomes the whole part of qyfe: it differs between one operator's saves, though two operators
// may send the same number.
QString saveParams(qint64 id, std::mt19937_64& random, qint64 unique) {
    const QDate registered = QDate(2024, 1, 2).addDays(qint64(random() % 600));
    return QStringLiteral("<param ItemID=\"%1\" ztbh=\"1\" type=\"%2\" cqrq=\"%3\" djrq=\"%4\""
                          " fundcode=\"F%5\" dwsqje=\"0.%6\" qyfe=\"%7.00\" qyje=\"%8.50\""
                          " Verify=\"1\"/>")
        .arg(id)
        .arg(random() % 3)
        .arg(registered.addDays(qint64(random() % 5)).toString(Qt::ISODate),
             registered.toString(Qt::ISODate))
        .arg(random() % kFunds + 1)
        .arg(random() % 1000000000, 9, 10, QChar(u'0'))
        .arg(unique)
        .arg(random() % 100000);
}
QString deleteParams(qint64 id) {
    return QStringLiteral("<Params Verify=\"1\" ItemID=\"%1\"/>").arg(id);
}
QString reviewParams(qint64 id, const QString& stamp) {
    return QStringLiteral("<Params ItemID=\"%1\" Stamp=\"%2\"/>").arg(id).arg(stamp);
}

/// The stamp of the pending row in a query's answer; empty when there is none.
QString pendingStamp(const QString& data) {
    // Text that cannot be read as a record set gives the same empty answer as a set without a
    // pending row; callers need not tell the two apart.
    const ado::RecordsetPtr rows = ado::XmlToRecordset(data);
    if (!rows)
        return {};
    // AbsolutePosition counts from 1, hence the bounds. The first row whose l_xgbz is above 1 is
    // taken as the pending one and ends the search.
    for (int row = 1; row <= rows->RecordCount(); ++row) {
        rows->SetAbsolutePosition(row);
        if (rows->Value(QStringLiteral("l_xgbz")).toInt() > 1)
            return rows->Value(QStringLiteral("vc_stamp")).toString();
    }
    return {};
}

/// One operator's work until the deadline or its number of calls.
class Operator {
public:
    // The client is held by reference and must outlive work(). The generator is seeded from the
    // index, so an operator draws the same sequence in every run, although the records it hits
    // also depend on how far the others have raised `lastId`.
    Operator(int index, qzprotocol::ServerClient& client, std::atomic<qint64>& lastId)
        : m_index(index), m_client(client), m_lastId(lastId), m_random(std::uint64_t(index) + 1) {}

    // The deadline is looked at only between actions, so a call under way runs to its end. `calls`
    // counts actions picked: a verify or undo is one pick but may send two calls.
    void work(Clock::time_point deadline, int calls) {
        std::discrete_distribution<int> pick(std::begin(kWeights), std::end(kWeights));
        for (int done = 0; done < calls && Clock::now() < deadline; ++done)
            act(Action(pick(m_random)));
    }
    Tally tally;

private:
    // An id from 1 up to the highest one any operator has been answered. Nothing checks that the
    // record can still be changed, so refusals are part of the load. `m_lastId` must be above
    // zero, or the modulo divides by zero.
    qint64 anyRecord() { return qint64(m_random() % std::uint64_t(m_lastId.load())) + 1; }
    // A record this operator has added, edited or deleted before. Ids repeat in m_mine, so one
    // touched three times is three times as likely to be drawn; until there is one, any record
    // will do.
    qint64 ownRecord() {
        if (m_mine.isEmpty())
            return anyRecord();
        return m_mine[qsizetype(m_random() % std::uint64_t(m_mine.size()))];
    }

    /// Runs one call and counts it; answers its result code.
    int call(Action action, const char* service, const QString& params, QString& data) {
        QString error;
        const Clock::time_point start = Clock::now();
        const int code = m_client.call(QString::fromLatin1(service), params, data, error);
        // The clock stops before the result is examined or printed, so neither the stderr output
        // nor the counting enters the latency.
        tally.latencies[action].push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // The excepted message says the record was changed at the same time, which operators
        // working on shared records can run into. Other failed calls are printed, and both kinds
        // count as refused.
        if (code == qzprotocol::kCallFailed && !error.contains(QStringLiteral("同时改动")))
            std::fprintf(stderr, "operator %d %s: %s\n", m_index, kActionNames[action],
                         qPrintable(error));
        // The conditional picks one of the two arrays itself, not a copy, so the increment lands
        // in the tally.
        ++(code >= 0 ? tally.succeeded : tally.refused)[action];
        return code;
    }

    void act(Action action) {
        QString data;
        switch (action) {
        case List:
            call(List, "QZTOVRIN_PLUS_LIST", listParams(), data);
            return;
        case View:
            call(View, "QZTOVRIN_PLUS_VIEW", viewParams(anyRecord()), data);
            return;
        case Add: {
            const int id =
                call(Add, "QZTOVRIN_PLUS_ADD", saveParams(0, m_random, ++m_unique), data);
            if (id > 0) {
                tally.added.append(id);
                m_mine.append(id);
                // Raises the shared maximum without a lock. A failed exchange reloads `seen`, so
                // the loop ends once another thread has stored a higher id: with `seen` 310 and
                // `id` 312, if 315 gets in first, `seen` becomes 315 and stays. A plain store
                // could lower the maximum.
                qint64 seen = m_lastId.load();
                while (seen < id && !m_lastId.compare_exchange_weak(seen, id)) {
                }
            }
            return;
        }
        case Edit: {
            // Half the edits return to the operator's own records and half go anywhere, so
            // operators also meet on the same record.
            const qint64 id = m_random() % 2 ? ownRecord() : anyRecord();
            if (call(Edit, "QZTOVRIN_PLUS_EDIT", saveParams(id, m_random, ++m_unique), data) >= 0)
                m_mine.append(id);
            return;
        }
        case Delete: {
            const qint64 id = anyRecord();
            if (call(Delete, "QZTOVRIN_PLUS_DEL", deleteParams(id), data) >= 0)
                m_mine.append(id);
            return;
        }
        case Verify:
        case Undo: {
            // A withdrawal aims at a record the operator has touched. A review draws from all of
            // them, the operator's own changes included, which puts the rule that nobody reviews
            // their own change to the test.
            const qint64 id = action == Undo ? ownRecord() : anyRecord();
            // The query is tallied as a view, not as part of the review. Its stamp ties the next
            // call to the pending change just seen; another operator may alter the record in
            // between.
            if (call(View, "QZTOVRIN_PLUS_VIEW", viewParams(id), data) < 0)
                return;
            const QString stamp = pendingStamp(data);
            // With nothing pending there is nothing to review, so no second call is made or
            // counted. Verify and undo therefore show fewer calls than their weights suggest.
            if (stamp.isEmpty())
                return;
            call(action, action == Undo ? "QZTOVRIN_PLUS_UNDO" : "QZTOVRIN_PLUS_VERIFY",
                 reviewParams(id, stamp), data);
            return;
        }
        case kActions:
            return;
        }
    }

    int m_index;
    qzprotocol::ServerClient& m_client;
    std::atomic<qint64>& m_lastId;
    std::mt19937_64 m_random;
    qint64 m_unique = 0;
    QList<qint64> m_mine;
};

/// A schema of its own on the PostgreSQL server, dropped when done.
class Schema {
public:
    // The process id keeps programs running side by side apart. Rounds in one process reuse the
    // name, which works because each round drops its schema before the next creates one.
    explicit Schema(const QString& adminUrl) : m_adminUrl(adminUrl) {
        m_name = QStringLiteral("qzload_%1").arg(QCoreApplication::applicationPid());
        qzserver::PgConnection::open(m_adminUrl)
            ->executeScript(QStringLiteral("CREATE SCHEMA ") + m_name);
    }
    ~Schema() {
        qzserver::PgConnection::open(m_adminUrl)
            ->executeScript(QStringLiteral("DROP SCHEMA ") + m_name + QStringLiteral(" CASCADE"));
    }
    // The admin URL with search_path set to this schema, so each connection opened with it finds
    // its unqualified table names here. The glue is '&' when the URL already has a query and '?'
    // otherwise; %3D is an escaped '=', which keeps the setting inside the value of `options`.
    QString url() const {
        const QChar glue = m_adminUrl.contains(u'?') ? u'&' : u'?';
        return m_adminUrl + glue + QStringLiteral("options=-csearch_path%3D") + m_name;
    }

private:
    QString m_adminUrl;
    QString m_name;
};

void run(qzserver::Connection& connection, const QString& sql) {
    connection.prepare(sql)->step();
}

/// Operators 1..n ("op1", password "load") and two who make the first records; one account
/// set that requires review, its funds, and every right on it for everyone.
void seedDirectory(qzserver::Connection& connection, int operators) {
    // Hashed once and stored for every user, since they share the password; hashing per user would
    // lengthen the seeding.
    const QString hash = qzserver::hashPassword("load", qzserver::PasswordCost::Minimal);
    qzserver::inTransaction(connection, qzserver::TransactionMode::Write, [&] {
        run(connection, "INSERT INTO qz_book (l_ztbh, vc_name, l_kind, l_review)"
                        " VALUES (1, '负载账套', 1, 1)");
        // Each %1 in the text is replaced by the same number: fund 3 gets code F3 and order 3.
        for (int fund = 1; fund <= kFunds; ++fund)
            run(connection, QStringLiteral("INSERT INTO qz_fund (l_ztbh, vc_fundcode, vc_fundname,"
                                           " l_order) VALUES (1, 'F%1', '负载基金%1号', %1)")
                                .arg(fund));
        // With 8 operators, op1 to op8 do the load, op9 adds the first records and op10 reviews
        // them.
        for (int user = 1; user <= operators + 2; ++user) {
            const auto insert = connection.prepare(
                QStringLiteral("INSERT INTO qz_user (l_id, vc_login, vc_name, vc_pwhash)"
                               " VALUES (?, ?, ?, ?)"));
            insert->bind(1, qint64(user));
            insert->bind(2, QStringLiteral("op%1").arg(user));
            insert->bind(3, QStringLiteral("操作员%1").arg(user));
            insert->bind(4, hash);
            insert->step();
            run(connection, QStringLiteral("INSERT INTO qz_book_grant (l_user, l_ztbh, l_grant)"
                                           " VALUES (%1, 1, 7)")
                                .arg(user));
        }
    });
}

/// The first records, added and reviewed through the services as two operators who do not
/// take part in the load.
void seedRecords(qzserver::Database& database, int operators) {
    qzserver::Session maker(database);
    qzserver::Session checker(database);
    if (!maker.login(QStringLiteral("op%1").arg(operators + 1), "load") ||
        !checker.login(QStringLiteral("op%1").arg(operators + 2), "load"))
        qFatal("cannot log in the seeding operators");
    // A fixed seed, so every round starts from the same sequence of record values.
    std::mt19937_64 random(7);
    QString data;
    QString error;
    for (int i = 0; i < kInitialRecords; ++i) {
        const int id =
            maker.businessMethod("QZTOVRIN_PLUS_ADD", saveParams(0, random, i), data, error);
        // The checker needs the stamp from its own query before it can review. Any failure stops
        // the program, so the load starts with all the records reviewed and none pending.
        if (id <= 0 ||
            checker.businessMethod("QZTOVRIN_PLUS_VIEW", viewParams(id), data, error) < 0 ||
            checker.businessMethod("QZTOVRIN_PLUS_VERIFY", reviewParams(id, pendingStamp(data)),
                                   data, error) < 0)
            qFatal("cannot seed a record: %s", qPrintable(error));
    }
}

// One past the highest audit id so far. It has to be read after the seeding and before the first
// operator starts, or checkLoad would count rows that no operator's tally contains.
qint64 nextAuditRow(qzserver::Connection& connection) {
    return qzserver::inTransaction(connection, qzserver::TransactionMode::Read, [&] {
        const auto last = connection.prepare(QStringLiteral("SELECT MAX(l_id) FROM qz_audit"));
        return last->step() ? last->integer(0) + 1 : 1;
    });
}

// Takes a copy because it sorts. The index is share times count, rounded down and held to the last
// element: for 200 values, 0.99 gives index 198, the second highest; for four values, 0.5 gives
// index 2, the upper of the middle two.
double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

/// One round with `operators` operators; answers whether every check held.
bool runRound(const Options& options, int operators) {
    // Declared first so that it is destroyed last: the database and the server have let go of
    // their connections by the time the schema is dropped.
    Schema schema(options.url);
    QString error;
    const auto database = qzserver::Database::open(schema.url(), &error);
    if (!database)
        qFatal("cannot open the load store: %s", qPrintable(error));
    seedDirectory(database->connection(), operators);
    seedRecords(*database, operators);
    const qint64 firstAuditRow = nextAuditRow(database->connection());

    QTemporaryDir folder;
    qzserverd::ServerSettings settings;
    settings.databaseUrl = schema.url();
    settings.address = QStringLiteral("127.0.0.1");
    // Port 0 lets the system choose a free port; the clients ask server->port() for it after
    // start().
    settings.port = 0;
    settings.workers = operators + 4; // a kept-alive connection holds its worker
    settings.certificateFile = folder.filePath("server.crt");
    settings.keyFile = folder.filePath("server.key");
    const auto fingerprint = qzserverd::MakeSelfSignedCertificate(
        settings.certificateFile, settings.keyFile, settings.certificateNames, 1, &error);
    auto server = fingerprint ? qzserverd::AppServer::create(settings, &error) : nullptr;
    if (!server)
        qFatal("the server did not start: %s", qPrintable(error));
    if (!server->start())
        qFatal("the load server did not listen");

    // Relies on the seeded records having ids 1 to kInitialRecords in the new schema, so operators
    // have records to draw before the first addition.
    std::atomic<qint64> lastId{kInitialRecords};
    std::vector<std::unique_ptr<qzprotocol::ServerClient>> clients;
    std::vector<std::unique_ptr<Operator>> workers;
    for (int i = 1; i <= operators; ++i) {
        clients.push_back(qzprotocol::ServerClient::create(
            {QStringLiteral("https://127.0.0.1:%1").arg(server->port()), {}, *fingerprint, 60},
            &error));
        if (!clients.back()->signIn(QStringLiteral("op%1").arg(i), "load", &error))
            qFatal("op%d cannot sign in: %s", i, qPrintable(error));
        workers.push_back(std::make_unique<Operator>(i, *clients.back(), lastId));
    }
    // Every client is signed in by now, so connecting and password checks are left out of the
    // elapsed time.
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::seconds(options.seconds);
    std::vector<std::thread> threads;
    // The threads refer to elements of `workers`, which must not grow or shrink before they are
    // joined. Each operator writes only its own tally, so the tallies need no lock and are read
    // after the join.
    for (auto& worker : workers)
        threads.emplace_back(
            [&worker, deadline, &options] { worker->work(deadline, options.calls); });
    for (std::thread& thread : threads)
        thread.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // Clients go first because their kept-alive connections occupy server workers. The operators'
    // references to them dangle from here on; only the tallies may still be used. With the server
    // gone as well, nothing writes to the store while it is checked.
    clients.clear();
    server.reset();

    qzbench::LoadOutcome outcome;
    std::vector<double> all;
    std::vector<double> single;
    qint64 refused = 0;
    for (const auto& worker : workers) {
        for (int action = 0; action < kActions; ++action) {
            const auto& latencies = worker->tally.latencies[action];
            all.insert(all.end(), latencies.begin(), latencies.end());
            if (action != List)
                single.insert(single.end(), latencies.begin(), latencies.end());
            refused += worker->tally.refused[action];
            // An action with an empty audit name is left out of the outcome, which is compared
            // with audit rows.
            if (*kAuditNames[action])
                outcome.succeeded[QString::fromLatin1(kAuditNames[action])] +=
                    worker->tally.succeeded[action];
        }
        outcome.addedIds += worker->tally.added;
    }
    const QStringList faults = qzbench::checkLoad(database->connection(), outcome, firstAuditRow);
    for (int action = 0; action < kActions; ++action) {
        std::vector<double> one;
        for (const auto& worker : workers)
            one.insert(one.end(), worker->tally.latencies[action].begin(),
                       worker->tally.latencies[action].end());
        std::fprintf(stderr, "  %-7s %7zu calls  median %6.2f  p99 %7.2f ms\n",
                     kActionNames[action], one.size(), percentile(one, 0.5), percentile(one, 0.99));
    }
    // The column widths match the heading printed by main. The table goes to stdout and the
    // figures per action to stderr, so the table can be redirected alone.
    std::printf("%9d %8zu %9.0f %8.2f %8.2f %10.2f %8lld   %s\n", operators, all.size(),
                double(all.size()) / elapsed, percentile(all, 0.5), percentile(all, 0.99),
                percentile(single, 0.99), static_cast<long long>(refused),
                faults.isEmpty() ? "all agree" : "FAULTS");
    for (const QString& fault : faults)
        std::printf("    %s\n", qPrintable(fault));
    std::fflush(stdout);
    return faults.isEmpty();
}

std::optional<Options> parse(const QStringList& arguments) {
    Options options;
    // Takes names and values in pairs; a name left without its value is not seen here and is
    // rejected by the parity check below.
    for (qsizetype i = 0; i + 1 < arguments.size(); i += 2) {
        const QString& name = arguments.at(i);
        const QString& value = arguments.at(i + 1);
        if (name == QLatin1String("--pg")) {
            options.url = value;
        } else if (name == QLatin1String("--operators")) {
            options.operators.clear();
            // Text that is not a number converts to 0 and is raised to 1, so "0,8,100" becomes 1,
            // 8 and 64.
            for (const QString& count : value.split(u','))
                options.operators.append(std::clamp(count.toInt(), 1, kMaxOperators));
        } else if (name == QLatin1String("--seconds")) {
            options.seconds = std::clamp(value.toInt(), 1, 120);
        } else if (name == QLatin1String("--calls")) {
            options.calls = std::clamp(value.toInt(), 1, 100000);
        } else {
            return std::nullopt;
        }
    }
    // The URL is checked after the loop so that the default from the environment is held to the
    // same test as one given with --pg.
    if (arguments.size() % 2 != 0 || !qzserver::Database::isPostgresUrl(options.url))
        return std::nullopt;
    return options;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const auto options = parse(QCoreApplication::arguments().mid(1));
    if (!options) {
        std::fprintf(stderr, "usage: bench_server_load [--pg postgresql://…] [--operators 1,8,32]"
                             " [--seconds 10] [--calls 5000]\n"
                             "(the URL defaults to $QZ_TEST_PG_URL)\n");
        return 2;
    }
    std::printf("%d s or %d calls per operator at most; %u cores; latencies in ms\n",
                options->seconds, options->calls, std::thread::hardware_concurrency());
    std::printf("operators    calls   calls/s   median      p99 p99 single  refused   check\n");
    bool held = true;
    for (const int operators : options->operators)
        held = runRound(*options, operators) && held;
    // 0 when every round held and 1 when a check found faults; 2 is kept for a wrong command line.
    return held ? 0 : 1;
}
