/*
 * Serves the protocol over HTTPS, or plain HTTP on loopback, with a fixed pool of threads that
 * each keep their own database connection and Session. A request goes from its route through
 * onWorker, which opens the thread's connection when needed, runs the handler and logs the session
 * out afterwards. Apart from sign-in and sign-out, handlers first resolve the bearer token to an
 * operator. Workers share the settings, the clock and m_writer, the lock that makes SQLite writes
 * take turns. The order is create, which prepares the database and binds the port, then run or
 * start, then stop.
 */
#include "AppServer.h"

#include "DeadlineServer.h"
#include "LoginThrottle.h"
#include "SessionStore.h"
#include "protocol/Addresses.h"
#include "protocol/Protocol.h"
#include "qzserver/Database.h"
#include "qzserver/Session.h"
#include "schema/SessionTables.h"
#include "services/TovrinServices.h"

#include <QDateTime>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <httplib.h>
#include <mutex>
#include <thread>
#include <vector>

namespace qzserverd {
namespace {

using qzserver::BackendKind;
using qzserver::Database;
using qzserver::DatabaseError;

/// What one worker thread works with: its own connection, opened on first use.
struct Worker {
    // The session refers to the database. Members are destroyed in reverse order, so keep the
    // session declared after it.
    std::unique_ptr<Database> database;
    std::unique_ptr<qzserver::Session> session;
};

// Set by WorkerPool::serve for as long as its thread runs, and null on every other thread;
// openedWorker relies on that.
thread_local Worker* t_worker = nullptr;

/// cpp-httplib's task queue with a Worker for each of its threads.
class WorkerPool : public httplib::TaskQueue {
public:
    explicit WorkerPool(int size) : m_workers(size_t(size)) {
        // m_workers has its full size before the first thread starts and is not resized later, so
        // the reference each thread holds stays valid.
        for (Worker& worker : m_workers)
            m_threads.emplace_back([this, &worker] { serve(worker); });
    }
    ~WorkerPool() override { shutdown(); }

    void enqueue(std::function<void()> job) override {
        {
            const std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        // Notified after the lock is released, so the woken worker does not run straight into a
        // held mutex.
        m_ready.notify_one();
    }

    void shutdown() override {
        {
            // The flag changes under the mutex; otherwise a worker that has just tested the
            // condition, but is not yet asleep, could miss the wake-up and the join would hang.
            const std::lock_guard lock(m_mutex);
            // The library shuts the queue down before destroying it, and the destructor calls this
            // again. The second call has to stop here, because joining a thread twice throws.
            if (m_stopping)
                return;
            m_stopping = true;
        }
        m_ready.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

private:
    void serve(Worker& worker) {
        t_worker = &worker;
        for (;;) {
            // Declared anew in each round, so a finished job and whatever it captured are gone
            // before the thread waits again.
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                // Stopping alone does not end the loop; the queue must be empty too. With three
                // jobs queued at shutdown, all three still run before the joins return.
                if (m_jobs.empty())
                    break;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            // Runs without the lock, so other workers can take jobs meanwhile.
            job();
        }
        // Released on the thread that opened them, as a Database belongs to one thread, and the
        // session first because it refers to the database.
        worker.session.reset();
        worker.database.reset();
    }

    std::vector<Worker> m_workers;
    std::vector<std::thread> m_threads;
    std::deque<std::function<void()>> m_jobs;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    bool m_stopping = false;
};

/// A refusal of the protocol itself (as opposed to a business method's own answer).
struct Refusal {
    int status;
    QString text;
};

// Keeps the failure's own message out of the answer. Every kind other than Busy shares the second
// text.
QString databaseFailureText(const DatabaseError& failure) {
    if (failure.kind() == DatabaseError::Kind::Busy)
        return QStringLiteral("数据库正忙，请稍后重试");
    return QStringLiteral("数据库暂时不可用，请稍后重试");
}

void answerJson(httplib::Response& response, int status, const QByteArray& body) {
    response.status = status;
    response.set_content(body.toStdString(), qzprotocol::kJsonType);
}

void answerError(httplib::Response& response, int status, const QString& text) {
    answerJson(response, status, qzprotocol::writeError(text));
}

// Wraps the request's buffer without copying it, so the result must not outlive the request or be
// kept by a handler.
QByteArray bodyOf(const httplib::Request& request) {
    return QByteArray::fromRawData(request.body.data(), qsizetype(request.body.size()));
}

// Words for error answers that have no body yet. The limit matters for 413 alone: with 1048576 the
// text ends in 最多 1048576 字节.
QString statusText(int status, qint64 maxRequestBytes) {
    switch (status) {
    case 400:
        return QStringLiteral("请求格式错误");
    case 404:
        return QStringLiteral("没有这个地址");
    case 405:
        return QStringLiteral("此地址不接受这种请求方法");
    case 413:
        return QStringLiteral("请求过大（最多 %1 字节）").arg(maxRequestBytes);
    case 414:
        return QStringLiteral("请求地址过长");
    default:
        return QStringLiteral("请求失败（HTTP %1）").arg(status);
    }
}

} // namespace

class AppServer::Impl {
public:
    Impl(const ServerSettings& settings, Clock clock)
        : m_settings(settings), m_clock(std::move(clock)) {}

    bool listen(QString* error);
    // Blocks the calling thread until the server stops; listen must have succeeded before.
    bool run() { return m_http->listen_after_bind(); }
    void stop() { m_http->stop(); }
    bool isServing() const { return m_http->is_running(); }
    bool start();
    ~Impl();
    int port() const { return m_port; }

private:
    void route();
    /// Runs `work` on the calling worker's connection; a database failure becomes an answer,
    /// and a broken connection is dropped so that the next request opens a new one.
    void onWorker(httplib::Response& response, const std::function<void(Worker&)>& work);
    Worker& openedWorker();
    std::optional<qzserver::Operator> signedIn(const httplib::Request& request, Worker& worker,
                                               httplib::Response& response);
    /// On SQLite, the lock through which writes take turns; nothing to hold on PostgreSQL.
    std::unique_lock<std::mutex> writerTurn();

    void signIn(const httplib::Request& request, httplib::Response& response, Worker& worker);
    void signOut(const httplib::Request& request, httplib::Response& response, Worker& worker);
    void call(const httplib::Request& request, httplib::Response& response, Worker& worker);
    void profile(const httplib::Request& request, httplib::Response& response, Worker& worker);
    void date(const httplib::Request& request, httplib::Response& response, Worker& worker);

    qint64 now() const { return m_clock(); }
    /// Whom the request comes from: the peer, or behind a trusted proxy the client it names.
    QString clientAddress(const httplib::Request& request) const;

    ServerSettings m_settings;
    // Answers seconds. Throttle waits and session expiry both take their time from it through
    // now(), so a substituted clock moves them together.
    Clock m_clock;
    // Written once in listen, before any worker exists, and only read afterwards, so it needs no
    // lock.
    BackendKind m_kind = BackendKind::Sqlite;
    std::unique_ptr<DeadlineServer> m_http;
    int m_port = 0;
    std::mutex m_writer;
    // Used by start() alone; run() serves on its caller's thread and leaves this one not joinable.
    std::thread m_serving;
    // Tells start() that the serving thread has ended, which it could not learn from is_running.
    std::atomic<bool> m_finished{false};
};

bool AppServer::Impl::start() {
    m_serving = std::thread([this] {
        m_http->listen_after_bind();
        m_finished = true;
    });
    // Waits for whichever comes first. If serving ends at once, is_running may never be seen as
    // true, and without m_finished this loop would not end; start then answers false.
    while (!m_http->is_running() && !m_finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return !m_finished;
}

AppServer::Impl::~Impl() {
    // False after a failed listen, when m_http may still be null, so the pointer is not touched in
    // that case.
    if (m_serving.joinable()) {
        m_http->stop();
        m_serving.join();
    }
}

bool AppServer::Impl::listen(QString* error) {
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // Checked before any file, database or port is opened: plain HTTP is accepted on a loopback
    // address and nowhere else.
    if (m_settings.plain && !qzprotocol::IsLoopback(m_settings.address))
        return fail(QStringLiteral("不加密的 HTTP 只能在本机回环地址上监听，%1 不是；"
                                   "请去掉 [Listen] Plain 或改用 127.0.0.1")
                        .arg(m_settings.address));
    using std::chrono::seconds;
    const ConnectionLimits limits{seconds(m_settings.readTimeoutSeconds),
                                  seconds(m_settings.keepAliveSeconds),
                                  seconds(m_settings.writeTimeoutSeconds)};
    if (m_settings.plain) {
        m_http = std::make_unique<DeadlineServer>(limits);
    } else {
        // An empty text means the key file is acceptable; anything else is the reason, and the key
        // is then not loaded.
        const QString keyProblem = PrivateFileProblem(m_settings.keyFile);
        if (!keyProblem.isEmpty())
            return fail(QStringLiteral("密钥文件 ") + keyProblem);
        m_http = std::make_unique<DeadlineServer>(
            limits, m_settings.certificateFile.toLocal8Bit().toStdString(),
            m_settings.keyFile.toLocal8Bit().toStdString());
        if (!m_http->is_valid())
            return fail(QStringLiteral("无法使用证书 %1 和密钥 %2")
                            .arg(m_settings.certificateFile, m_settings.keyFile));
    }

    QString openError;
    // This connection serves the preparation only and closes when listen returns. Bringing the
    // tables up to date here means it happens once, before the workers open their own connections.
    const std::unique_ptr<Database> database = Database::open(m_settings.databaseUrl, &openError);
    if (!database)
        return fail(QStringLiteral("无法打开数据库：") + openError);
    try {
        qzserver::schema::migrateSessionTables(database->connection());
    } catch (const DatabaseError& failure) {
        return fail(QStringLiteral("无法建立会话表：") + QString::fromUtf8(failure.what()));
    }
    m_kind = database->kind();

    const int workers = m_settings.workers;
    // The library calls this when serving begins and owns the pool it gets. The count is captured
    // by value because the local variable is gone by then.
    m_http->new_task_queue = [workers] {
        return new WorkerPool(workers);
    };
    // A larger body is refused with 413, which the error handler set in route() puts into words.
    m_http->set_payload_max_length(size_t(m_settings.maxRequestBytes));
    m_http->set_keep_alive_max_count(10000);
    m_http->set_tcp_nodelay(true);
    route();

    const std::string address = m_settings.address.toStdString();
    // Port 0 lets the system choose a free port. The chosen number is stored in m_port, so port()
    // reports the real one and not 0.
    if (m_settings.port == 0) {
        m_port = m_http->bind_to_any_port(address);
        if (m_port <= 0)
            return fail(QStringLiteral("无法在 %1 上监听").arg(m_settings.address));
    } else {
        if (!m_http->bind_to_port(address, m_settings.port))
            return fail(QStringLiteral("无法在 %1:%2 上监听（端口已被占用或无权使用）")
                            .arg(m_settings.address)
                            .arg(m_settings.port));
        m_port = m_settings.port;
    }
    if (!m_http->widenListenQueue())
        return fail(QStringLiteral("无法在 %1 上监听").arg(m_settings.address));
    return true;
}

void AppServer::Impl::route() {
    using httplib::Request;
    using httplib::Response;
    // Turns a member function into a library handler that runs inside onWorker. The outer lambda
    // copies `this` and the handler because it is called long after route() returns; the inner one
    // may take references, as onWorker finishes before the request does.
    const auto bind = [this](void (Impl::*handler)(const Request&, Response&, Worker&)) {
        return [this, handler](const Request& request, Response& response) {
            onWorker(response,
                     [&](Worker& worker) { (this->*handler)(request, response, worker); });
        };
    };
    m_http->Post(qzprotocol::kSessionPath, bind(&Impl::signIn));
    m_http->Delete(qzprotocol::kSessionPath, bind(&Impl::signOut));
    m_http->Post(qzprotocol::kCallPath, bind(&Impl::call));
    m_http->Get(qzprotocol::kProfilePath, bind(&Impl::profile));
    m_http->Get(qzprotocol::kDatePath, bind(&Impl::date));

    const qint64 maxBytes = m_settings.maxRequestBytes;
    m_http->set_error_handler([maxBytes](const Request&, Response& response) {
        // This also runs for error statuses set by the handlers themselves. A body means the
        // handler has already explained the error, and that text must stay.
        if (response.body.empty())
            answerError(response, response.status, statusText(response.status, maxBytes));
    });
    // Gets what onWorker lets through, which is every exception except DatabaseError, and answers
    // without its details.
    m_http->set_exception_handler([](const Request&, Response& response, std::exception_ptr) {
        answerError(response, 500, QStringLiteral("服务器内部错误"));
    });
}

Worker& AppServer::Impl::openedWorker() {
    // The connection is found through the thread, so a call from outside the pool has nothing to
    // work with.
    if (!t_worker)
        throw std::logic_error("a request outside the worker pool");
    Worker& worker = *t_worker;
    // Opened by the thread's first request and kept for later ones, until a failure drops it.
    if (!worker.database) {
        QString error;
        worker.database = Database::open(m_settings.databaseUrl, &error);
        // Thrown as a Failure so that onWorker answers 503 and the next request tries to open
        // again.
        if (!worker.database)
            throw DatabaseError(DatabaseError::Kind::Failure, error);
        // The setting belongs to the connection, so each new one needs it. PostgreSQL counts in
        // milliseconds: 30 seconds become 30000. Widening to qint64 first keeps the product from
        // overflowing an int.
        if (worker.database->kind() == BackendKind::Postgres)
            worker.database->connection().executeScript(
                QStringLiteral("SET statement_timeout = %1")
                    .arg(qint64(m_settings.statementTimeoutSeconds) * 1000));
        worker.session = std::make_unique<qzserver::Session>(*worker.database);
    }
    return worker;
}

void AppServer::Impl::onWorker(httplib::Response& response,
                               const std::function<void(Worker&)>& work) {
    // Whatever happens, the worker's session is nobody's once the request is answered.
    struct LogoutAfterwards {
        // Runs after the catch block below, and also when another exception passes through. The
        // session may have been dropped by then, hence the test for null.
        ~LogoutAfterwards() {
            if (t_worker && t_worker->session)
                t_worker->session->logout();
        }
    } logoutAfterwards;
    try {
        work(openedWorker());
    } catch (const DatabaseError& failure) {
        // Busy and Conflict leave the connection in place; only a Failure drops it. The session
        // goes first because it refers to the database.
        if (failure.kind() == DatabaseError::Kind::Failure && t_worker) {
            t_worker->session.reset();
            t_worker->database.reset();
        }
        answerError(response, 503, databaseFailureText(failure));
    }
}

std::unique_lock<std::mutex> AppServer::Impl::writerTurn() {
    // SQLite takes one writer at a time, so workers queue here instead of meeting a busy database.
    // The caller holds the turn for as long as it keeps the returned lock.
    if (m_kind == BackendKind::Sqlite)
        return std::unique_lock(m_writer);
    return {};
}

std::optional<qzserver::Operator> AppServer::Impl::signedIn(const httplib::Request& request,
                                                            Worker& worker,
                                                            httplib::Response& response) {
    const auto token = qzprotocol::readBearer(request.get_header_value("Authorization"));
    std::optional<qzserver::Operator> who;
    // A missing or unreadable Authorization header gives no token, and the store is then not
    // asked.
    if (token)
        who =
            SessionStore(worker.database->connection(), m_settings.sessions).resolve(*token, now());
    // The 401 is written here, so a caller that gets nothing back simply returns. A missing token
    // and one that does not resolve get the same text.
    if (!who)
        answerError(response, 401, QStringLiteral("未登录或会话已过期，请重新登录"));
    return who;
}

QString AppServer::Impl::clientAddress(const httplib::Request& request) const {
    QStringList forwardedFor;
    // The header may occur several times; all its values are collected in their order before the
    // proxy rules judge them together with the peer's address.
    const size_t headers = request.get_header_value_count("X-Forwarded-For");
    for (size_t header = 0; header < headers; ++header)
        forwardedFor.append(
            QString::fromStdString(request.get_header_value("X-Forwarded-For", header)));
    return m_settings.trustedProxies.clientAddress(QString::fromStdString(request.remote_addr),
                                                   forwardedFor);
}

void AppServer::Impl::signIn(const httplib::Request& request, httplib::Response& response,
                             Worker& worker) {
    QString error;
    const auto asked = qzprotocol::readSignIn(bodyOf(request), &error);
    if (!asked)
        return answerError(response, 400, error);
    const QString address = clientAddress(request);
    qzserver::Connection& connection = worker.database->connection();
    LoginThrottle throttle(connection);
    // Asked before the password is looked at, so an attempt that has to wait costs no Argon2id
    // computation.
    const qint64 wait = throttle.waitSeconds(asked->login, address, now());
    if (wait > 0) {
        // The header and the text give the same number of seconds: a wait of 30 is sent as "30"
        // and shown as 30 秒.
        response.set_header("Retry-After", std::to_string(wait));
        return answerError(response, 429,
                           QStringLiteral("登录失败次数过多，请 %1 秒后再试").arg(wait));
    }
    // The password check comes before the writer's turn is taken. It is slow by design, and on
    // SQLite every other write would wait for it.
    const auto who = worker.session->login(asked->login, asked->password, &error);
    // Both outcomes write, a failure to the throttle and a success to the throttle and the session
    // store, so the turn is taken before they part.
    const auto turn = writerTurn();
    if (!who) {
        throttle.recordFailure(asked->login, address, now());
        return answerError(response, 401, error);
    }
    throttle.recordSuccess(asked->login);
    const IssuedSession issued =
        SessionStore(connection, m_settings.sessions).issue(who->id, now());
    answerJson(response, 200,
               qzprotocol::writeSignInAnswer({issued.token,
                                              {who->id, who->login, who->name},
                                              m_settings.sessions.idleSeconds,
                                              issued.expiresAt}));
}

void AppServer::Impl::signOut(const httplib::Request& request, httplib::Response& response,
                              Worker& worker) {
    const auto token = qzprotocol::readBearer(request.get_header_value("Authorization"));
    if (!token)
        return answerError(response, 401, QStringLiteral("未登录或会话已过期，请重新登录"));
    const auto turn = writerTurn();
    // The token is revoked without being resolved first, so the answer is 204 whether or not it
    // still named a session.
    SessionStore(worker.database->connection(), m_settings.sessions).revoke(*token);
    response.status = 204;
}

void AppServer::Impl::call(const httplib::Request& request, httplib::Response& response,
                           Worker& worker) {
    // The operator is settled before the body is parsed, so a caller without a session gets 401
    // even for a malformed request.
    const auto who = signedIn(request, worker, response);
    if (!who)
        return;
    QString error;
    const auto asked = qzprotocol::readCall(bodyOf(request), &error);
    if (!asked)
        return answerError(response, 400, error);
    // Looked up here just for its mode. An unknown name takes no turn and is refused by
    // businessMethod, which words the reason.
    const qzserver::ServiceEntry* entry = qzserver::findService(asked->service);
    std::unique_lock<std::mutex> turn;
    // Reading services do not wait for writers. A turn taken here lasts until the handler returns,
    // and so covers the commit and the linking of audit rows after it.
    if (entry && entry->mode == qzserver::TransactionMode::Write)
        turn = writerTurn();
    // Needed for each request, because onWorker logs the session out after the previous one.
    worker.session->resume(*who);
    QString data;
    const int result = worker.session->businessMethod(asked->service, asked->params, data, error);
    // HTTP 200 says that the call was carried to the service, not that it succeeded. The outcome
    // is in the result header: -1 comes with the reason as the body, while 57 from an add is the
    // new key and the body is its data.
    response.status = 200;
    response.set_header(qzprotocol::kResultHeader, std::to_string(result));
    // Moved in rather than copied: a long list is megabytes.
    response.body = (result < 0 ? error : data).toStdString();
    response.set_header("Content-Type", qzprotocol::kTextType);
}

void AppServer::Impl::profile(const httplib::Request& request, httplib::Response& response,
                              Worker& worker) {
    const auto who = signedIn(request, worker, response);
    if (!who)
        return;
    qzserver::Session& session = *worker.session;
    session.resume(*who);
    qzprotocol::Profile profile;
    profile.who = {who->id, who->login, who->name};
    profile.formGrant = session.formGrant();
    for (const QStringView name : {qzserver::kUserBooks, qzserver::kUserList, qzserver::kFundBooks,
                                   qzserver::kManagedBooks}) {
        // The lookup creates the entry, so a dictionary without items still appears in the
        // profile, as an empty list.
        QList<qzprotocol::DictionaryItem>& items = profile.dictionaries[name.toString()];
        for (const qzserver::CodeCaption& entry : session.dictionary(name.toString()))
            items.append({entry.code, entry.caption});
    }
    // Relies on the loop above having filled the account sets. The code is the number as text:
    // "12" is asked for and stored as 12.
    for (const qzprotocol::DictionaryItem& book :
         profile.dictionaries[qzserver::kUserBooks.toString()])
        profile.bookGrants.insert(book.code.toInt(), session.bookGrant(book.code.toInt()));
    answerJson(response, 200, qzprotocol::writeProfile(profile));
}

void AppServer::Impl::date(const httplib::Request& request, httplib::Response& response,
                           Worker& worker) {
    // The operator is needed as proof of sign-in and not resumed, since databaseDate works without
    // one.
    if (!signedIn(request, worker, response))
        return;
    const QDateTime now = worker.session->databaseDate();
    // databaseDate catches its own database errors, so a failed read shows up here as an invalid
    // date and not in onWorker.
    if (!now.isValid())
        return answerError(response, 503, QStringLiteral("数据库暂时不可用，请稍后重试"));
    answerJson(response, 200,
               qzprotocol::writeDate(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
}

std::unique_ptr<AppServer> AppServer::create(const ServerSettings& settings, QString* error,
                                             Clock clock) {
    // An empty clock would throw when called, so the system time in seconds takes its place.
    if (!clock)
        clock = [] {
            return QDateTime::currentSecsSinceEpoch();
        };
    auto impl = std::make_unique<Impl>(settings, std::move(clock));
    // On failure the half-prepared Impl is destroyed and `error` holds the reason. A server that
    // is handed out has its port bound, so port() is final and run or start may follow.
    if (!impl->listen(error))
        return nullptr;
    return std::unique_ptr<AppServer>(new AppServer(std::move(impl)));
}

AppServer::AppServer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

AppServer::~AppServer() {
    // Ends serving before the Impl goes, whose destructor then joins the thread of start(). A
    // run() on another thread must have returned before this object is destroyed.
    m_impl->stop();
}

int AppServer::port() const {
    return m_impl->port();
}

bool AppServer::run() {
    return m_impl->run();
}

bool AppServer::start() {
    return m_impl->start();
}

bool AppServer::isServing() const {
    return m_impl->isServing();
}

void AppServer::stop() {
    // Makes a blocked run() return, or ends the loop on the thread of start(); that thread is
    // joined later, by the destructor.
    m_impl->stop();
}

} // namespace qzserverd
