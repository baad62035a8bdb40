// qzserverd: the application server. It reads its settings file, makes a self-signed
// certificate on the first start when none is there, and serves the business services to
// signed-in operators until SIGINT or SIGTERM.

#include "AppServer.h"
#include "Certificate.h"
#include "ServerSettings.h"
#include "audit/AuditChain.h"
#include "backend/Transaction.h"
#include "qzserver/Database.h"
#include "qzserver/DemoSeed.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <csignal>
#include <pthread.h>
#include <thread>

namespace {

constexpr int kSelfSignedDays = 825;

QString usage() {
    return QStringLiteral(
        "usage: qzserverd [--config FILE] [--seed-demo]\n"
        "       qzserverd fingerprint [--config FILE]\n"
        "       qzserverd verify-audit [--config FILE]\n"
        "\n"
        "  --config FILE   the settings file (default: qzserverd.ini beside the program); it\n"
        "                  holds the database's credentials and must be readable by its owner\n"
        "                  only (chmod 600)\n"
        "  --seed-demo     load the public demo operators and records into an empty database\n"
        "  fingerprint     print the SHA-256 fingerprint of the server's certificate, which\n"
        "                  hosts pin with [Host] ServerFingerprint=\n"
        "  verify-audit    check the audit table's hash chain; exit status 0 intact, 1 broken\n"
        "                  (the first row that does not fit is named)\n");
}

int refuse(const QString& reason, int status = 1) {
    QTextStream(stderr) << "qzserverd: " << reason << '\n';
    return status;
}

struct Command {
    QString config;
    bool seedDemo = false;
    bool fingerprint = false;
    bool verifyAudit = false;
};

std::optional<Command> parse(const QStringList& arguments, QString* error) {
    Command command;
    command.config =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qzserverd.ini"));
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--config") && i + 1 < arguments.size()) {
            command.config = arguments.at(++i);
        } else if (argument == QLatin1String("--seed-demo")) {
            command.seedDemo = true;
        } else if (argument == QLatin1String("fingerprint") && i == 0) {
            command.fingerprint = true;
        } else if (argument == QLatin1String("verify-audit") && i == 0) {
            command.verifyAudit = true;
        } else {
            *error = QStringLiteral("cannot follow %1").arg(argument.left(64));
            return std::nullopt;
        }
    }
    return command;
}

/// A self-signed pair for the first start, when neither file is there yet.
bool ensureCertificate(const qzserverd::ServerSettings& settings, QString* error) {
    const bool haveCertificate = QFileInfo::exists(settings.certificateFile);
    const bool haveKey = QFileInfo::exists(settings.keyFile);
    if (settings.plain || (haveCertificate && haveKey))
        return true;
    if (haveCertificate != haveKey) {
        *error = QStringLiteral("只找到证书和密钥中的一个（%1、%2）")
                     .arg(settings.certificateFile, settings.keyFile);
        return false;
    }
    const auto fingerprint =
        qzserverd::MakeSelfSignedCertificate(settings.certificateFile, settings.keyFile,
                                             settings.certificateNames, kSelfSignedDays, error);
    if (!fingerprint)
        return false;
    QTextStream(stderr) << "qzserverd: made a self-signed certificate " << settings.certificateFile
                        << " for " << settings.certificateNames.join(QStringLiteral(", "))
                        << "\n  SHA-256 fingerprint " << *fingerprint << '\n';
    return true;
}

bool seedDemo(const qzserverd::ServerSettings& settings, QString* error) {
    const auto database = qzserver::Database::open(settings.databaseUrl, error);
    if (!database)
        return false;
    if (!database->isEmpty()) {
        *error = QStringLiteral("--seed-demo 只用于空数据库；此数据库已有操作员");
        return false;
    }
    return qzserver::loadSeed(*database, qzserver::demoSeedPath(),
                              qzserver::PasswordCost::Interactive, error);
}

int verifyAudit(const qzserverd::ServerSettings& settings) {
    QString error;
    const auto database = qzserver::Database::open(settings.databaseUrl, &error);
    if (!database)
        return refuse(error, 2);
    qzserver::Connection& connection = database->connection();
    try {
        const qzserver::AuditCheck check =
            qzserver::inTransaction(connection, qzserver::TransactionMode::Read,
                                    [&] { return qzserver::verifyAudit(connection); });
        QTextStream out(stdout);
        if (!check.intact) {
            out << "audit chain broken at row " << check.brokenRow << ": " << check.reason << '\n';
            return 1;
        }
        out << "audit chain intact: " << check.rows << " rows, head " << check.headHash << '\n';
        return 0;
    } catch (const qzserver::DatabaseError& failure) {
        return refuse(QString::fromUtf8(failure.what()), 2);
    }
}

/// Blocks SIGINT and SIGTERM in every thread started after it; a watcher thread takes them
/// and stops the server.
sigset_t blockStopSignals() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    return stopSignals;
}

int serve(const qzserverd::ServerSettings& settings) {
    const sigset_t stopSignals = blockStopSignals();
    QString error;
    const auto server = qzserverd::AppServer::create(settings, &error);
    if (!server)
        return refuse(error);
    QTextStream(stderr) << "qzserverd: listening on " << (settings.plain ? "http" : "https")
                        << "://" << settings.address << ':' << server->port() << Qt::endl;
    std::thread watcher([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        server->stop();
    });
    const bool served = server->run();
    if (!served) {
        // The watcher still waits for a signal; give it one of its own.
        pthread_kill(watcher.native_handle(), SIGTERM);
    }
    watcher.join();
    return served ? 0 : refuse(QStringLiteral("the listener failed"));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qzserverd"));
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        QTextStream(stdout) << usage();
        return 0;
    }
    QString error;
    const auto command = parse(arguments, &error);
    if (!command)
        return refuse(error + QStringLiteral("\n\n") + usage(), 2);
    const auto settings = qzserverd::ReadServerSettings(command->config, &error);
    if (!settings)
        return refuse(error);
    if (command->fingerprint) {
        const auto fingerprint =
            qzserverd::CertificateFingerprint(settings->certificateFile, &error);
        if (!fingerprint)
            return refuse(error);
        QTextStream(stdout) << *fingerprint << '\n';
        return 0;
    }
    if (command->verifyAudit)
        return verifyAudit(*settings);
    if (!ensureCertificate(*settings, &error))
        return refuse(error);
    if (command->seedDemo && !seedDemo(*settings, &error))
        return refuse(error);
    return serve(*settings);
}
