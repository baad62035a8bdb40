#pragma once
// AppServer: the application server. It alone holds the database and runs the business
// services for operators who signed in over the protocol of server/PROTOCOL.md: HTTPS
// (OpenSSL), or plain HTTP on a loopback address when asked, through cpp-httplib.
//
// Requests are served by a pool of worker threads, each with its own database connection,
// opened on its first request (PostgreSQL runs them side by side; on SQLite the workers read
// side by side and their writes take turns through one lock, the store's single writer).
// Connections are kept alive between requests; a connection holds its worker while it lives,
// so the pool's size bounds the clients served at once. So that no client can keep a worker
// by sending or reading slowly or not at all, a request must arrive whole within
// ReadTimeoutSeconds of its first byte, its answer must be taken whole within
// WriteTimeoutSeconds of its first byte, and a kept-alive connection closes after
// KeepAliveSeconds without a request (DeadlineServer).

#include "ServerSettings.h"

#include <QString>
#include <functional>
#include <memory>

namespace qzserverd {

class AppServer {
public:
    /// Seconds since 1970, UTC: when sessions and sign-in waits are reckoned.
    using Clock = std::function<qint64()>;

    /// A server for `settings`, its store opened and brought up to date and its port bound;
    /// it serves once run() is called. Answers null, with the reason in `error`, when the
    /// store cannot be opened, the certificate or key cannot be used, the port cannot be bound,
    /// or plain HTTP is asked for on an address other than loopback. `clock` replaces the
    /// system clock (tests).
    static std::unique_ptr<AppServer> create(const ServerSettings& settings, QString* error,
                                             Clock clock = {});
    /// Stops serving and waits for the workers (and for start()'s thread).
    ~AppServer();
    AppServer(const AppServer&) = delete;
    AppServer& operator=(const AppServer&) = delete;

    /// The port the server listens on (the bound one when the settings gave 0).
    int port() const;
    /// Serves requests until stop(); answers false when listening failed.
    bool run();
    /// Whether run() has started serving (a stop() before then does not reach it).
    bool isServing() const;
    /// Serves on a thread of its own instead (tests, benchmarks): answers once it serves, or
    /// false when listening failed. The destructor stops it and waits for the thread.
    bool start();
    /// Makes run() return; safe from any thread and from a signal-watching thread.
    void stop();

    class Impl;

private:
    explicit AppServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace qzserverd
