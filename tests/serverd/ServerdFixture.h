#pragma once
// The application server's suites: a real qzserverd (AppServer) on a free loopback port over a
// fresh test store (tests/server/ServerFixture.h: SQLite always, PostgreSQL when
// QZ_TEST_PG_URL is set), with a self-signed certificate of its own and a clock the test moves.

#include "../server/ServerFixture.h"
#include "AppServer.h"
#include "protocol/ServerClient.h"

#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <memory>

namespace serverdtest {

using servertest::Backend;

/// The clock every server starts at: seconds since 1970.
inline constexpr qint64 kStartTime = 1'800'000'000;

class RunningServer {
public:
    /// Changes the settings the server starts with (names of the certificate, limits, ...).
    using Tweak = std::function<void(qzserverd::ServerSettings&)>;

    /// A server on a new store; null, with the reason in `skip`, when the back end is not
    /// available here (a failure to start fails the test).
    static std::unique_ptr<RunningServer> start(Backend backend, std::string* skip,
                                                const Tweak& tweak = {});

    servertest::TestStore& store() { return *m_store; }
    const qzserverd::ServerSettings& settings() const { return m_settings; }
    int port() const { return m_server->port(); }
    /// https://127.0.0.1:PORT (http:// when plain).
    QString url() const;
    QString fingerprint() const { return m_fingerprint; }
    /// The server's endpoint with its certificate pinned.
    qzprotocol::ServerEndpoint endpoint() const;
    /// A client signed in as the test-seed operator `login` (password "<login>-pw").
    std::unique_ptr<qzprotocol::ServerClient> signedIn(const QString& login);

    void advanceClock(qint64 seconds) { m_clock += seconds; }

private:
    RunningServer() = default;

    std::unique_ptr<servertest::TestStore> m_store;
    QTemporaryDir m_folder;
    qzserverd::ServerSettings m_settings;
    QString m_fingerprint;
    std::atomic<qint64> m_clock{kStartTime};
    std::unique_ptr<qzserverd::AppServer> m_server;
};

/// The fixture of the suites that run on both back ends.
class ServerdTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override { startWith({}); }
    void TearDown() override { server.reset(); }
    /// Starts the server afresh with `tweak` applied to its settings.
    void startWith(const RunningServer::Tweak& tweak);

    std::unique_ptr<RunningServer> server;
};

} // namespace serverdtest
