// The list service through the application server against the same service in process.
//
// Ours: QZTOVRIN_PLUS_LIST sent by the protocol's client to qzserverd over HTTPS on loopback,
// on a kept-alive connection: the request written and encrypted, the server's worker looking
// up the session and running the service on its own connection, the answer encrypted, sent,
// read and decoded into the caller's text. The peer: the same call on a session in this
// process over the same store, as the embedded host makes it. The server runs in this process
// on its own threads; both sides read the same SQLite file.

#include "AppServer.h"
#include "Certificate.h"
#include "ListStore.h"
#include "SideBySide.h"
#include "protocol/ServerClient.h"
#include "qzserver/Session.h"

#include <QCoreApplication>
#include <map>
#include <memory>

namespace {

struct Remote {
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<qzserverd::AppServer> server;
    std::unique_ptr<qzprotocol::ServerClient> client;

    ~Remote() { client.reset(); }
};

Remote& remote(int rows) {
    static std::map<int, Remote> remotes;
    auto found = remotes.find(rows);
    if (found != remotes.end())
        return found->second;
    Remote& made = remotes[rows];
    made.folder = std::make_unique<QTemporaryDir>();
    qzserverd::ServerSettings settings;
    settings.databaseUrl = qzbench::listStore(rows).url;
    settings.address = QStringLiteral("127.0.0.1");
    settings.port = 0;
    settings.workers = 2;
    settings.maxRequestBytes = 1 << 20;
    settings.certificateFile = made.folder->filePath("server.crt");
    settings.keyFile = made.folder->filePath("server.key");
    QString error;
    const auto fingerprint = qzserverd::MakeSelfSignedCertificate(
        settings.certificateFile, settings.keyFile, settings.certificateNames, 1, &error);
    if (!fingerprint)
        qFatal("no certificate: %s", qPrintable(error));
    made.server = qzserverd::AppServer::create(settings, &error);
    if (!made.server)
        qFatal("the server did not start: %s", qPrintable(error));
    if (!made.server->start())
        qFatal("the bench server did not listen");
    made.client = qzprotocol::ServerClient::create(
        {QStringLiteral("https://127.0.0.1:%1").arg(made.server->port()), {}, *fingerprint, 60},
        &error);
    if (!made.client || !made.client->signIn("bench", "bench", &error))
        qFatal("cannot sign in to the bench server: %s", qPrintable(error));
    return made;
}

qzserver::Session& local(int rows) {
    static std::map<int, std::unique_ptr<qzserver::Session>> sessions;
    std::unique_ptr<qzserver::Session>& session = sessions[rows];
    if (!session) {
        session = std::make_unique<qzserver::Session>(*qzbench::listStore(rows).database);
        if (!session->login("bench", "bench"))
            qFatal("cannot log in to the bench store");
    }
    return *session;
}

void throughServer(benchmark::State& state) {
    const int rows = int(state.range(0));
    qzprotocol::ServerClient& client = *remote(rows).client;
    const QString params = qzbench::listStoreParams();
    QString data;
    QString error;
    for (auto _ : state) {
        if (client.call("QZTOVRIN_PLUS_LIST", params, data, error) < 0)
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(data.constData());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void inProcess(benchmark::State& state) {
    const int rows = int(state.range(0));
    qzserver::Session& session = local(rows);
    const QString params = qzbench::listStoreParams();
    QString data;
    QString error;
    for (auto _ : state) {
        if (session.businessMethod("QZTOVRIN_PLUS_LIST", params, data, error) < 0)
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(data.constData());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    qzbench::registerPair("server_remote_list", {1'000, 10'000}, throughServer, inProcess);
    return qzbench::runSideBySide(argc, argv, {{"server_remote_list", 1.5, 10'000}});
}
