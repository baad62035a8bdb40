#include "ServerdFixture.h"

#include "Certificate.h"

namespace serverdtest {

std::unique_ptr<RunningServer> RunningServer::start(Backend backend, std::string* skip,
                                                    const Tweak& tweak) {
    std::unique_ptr<RunningServer> running(new RunningServer);
    running->m_store = servertest::TestStore::create(backend, skip);
    if (!running->m_store)
        return nullptr;
    qzserverd::ServerSettings& settings = running->m_settings;
    settings.databaseUrl = running->m_store->url();
    settings.address = QStringLiteral("127.0.0.1");
    settings.port = 0;
    settings.workers = 4;
    settings.certificateFile = running->m_folder.filePath(QStringLiteral("server.crt"));
    settings.keyFile = running->m_folder.filePath(QStringLiteral("server.key"));
    settings.sessions = {600, 3600};
    if (tweak)
        tweak(settings);
    QString error;
    if (!settings.plain) {
        const auto fingerprint = qzserverd::MakeSelfSignedCertificate(
            settings.certificateFile, settings.keyFile, settings.certificateNames, 30, &error);
        if (!fingerprint) {
            ADD_FAILURE() << "no certificate: " << error.toStdString();
            return nullptr;
        }
        running->m_fingerprint = *fingerprint;
    }
    RunningServer& self = *running;
    running->m_server =
        qzserverd::AppServer::create(settings, &error, [&self] { return self.m_clock.load(); });
    if (!running->m_server) {
        ADD_FAILURE() << "the server did not start: " << error.toStdString();
        return nullptr;
    }
    if (!running->m_server->start()) {
        ADD_FAILURE() << "the server did not listen";
        return nullptr;
    }
    return running;
}

QString RunningServer::url() const {
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_settings.plain ? QStringLiteral("http") : QStringLiteral("https"))
        .arg(port());
}

qzprotocol::ServerEndpoint RunningServer::endpoint() const {
    qzprotocol::ServerEndpoint endpoint;
    endpoint.url = url();
    endpoint.pinnedFingerprint = m_fingerprint;
    endpoint.timeoutSeconds = 20;
    return endpoint;
}

std::unique_ptr<qzprotocol::ServerClient> RunningServer::signedIn(const QString& login) {
    QString error;
    auto client = qzprotocol::ServerClient::create(endpoint(), &error);
    EXPECT_TRUE(client) << error.toStdString();
    if (client) {
        EXPECT_TRUE(client->signIn(login, login + QStringLiteral("-pw"), &error))
            << login.toStdString() << ": " << error.toStdString();
    }
    return client;
}

void ServerdTest::startWith(const RunningServer::Tweak& tweak) {
    server.reset();
    std::string skip;
    server = RunningServer::start(GetParam(), &skip, tweak);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    ASSERT_TRUE(server);
}

} // namespace serverdtest
