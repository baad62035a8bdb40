// qzserverd: the application server. It reads its settings file, makes a self-signed
// certificate on the first start when none is there, and serves the business services to
// signed-in operators until SIGINT or SIGTERM.

#include "AppServer.h"
#include "Certificate.h"
#include "PasswordPrompt.h"
#include "ServerSettings.h"
#include "admin/AdminCommand.h"
#include "qzserver/Database.h"
#include "qzserver/DemoSeed.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <atomic>
#include <chrono>
#include <csignal>
#include <pthread.h>
#include <thread>

namespace {

constexpr int kSelfSignedDays = 825;

// The administration commands are described by the library that runs them, so its text is appended
// to this one.
QString usage() {
    return QStringLiteral("usage: qzserverd [--config FILE] [--seed-demo]\n"
                          "       qzserverd fingerprint [--config FILE]\n"
                          "       qzserverd verify-audit [--config FILE]\n"
                          "       qzserverd admin [--config FILE] COMMAND ...\n"
                          "\n"
                          "  --config FILE   the settings file (default: qzserverd.ini beside the "
                          "program); it\n"
                          "                  holds the database's credentials and must be readable "
                          "by its owner\n"
                          "                  only (chmod 600)\n"
                          "  --seed-demo     load the public demo operators and records into an "
                          "empty database\n"
                          "  fingerprint     print the SHA-256 fingerprint of the server's "
                          "certificate, which\n"
                          "                  hosts pin with [Host] ServerFingerprint=\n"
                          "  verify-audit    check the audit table's hash chain; exit status 0 "
                          "intact, 1 broken\n"
                          "                  (the first row that does not fit is named)\n"
                          "  admin           administer the server's database (operators, account "
                          "sets, funds,\n"
                          "                  rights; every change audited):\n") +
           qzserver::admin::adminUsageText();
}

// Hands the status back so that callers can report and leave in one statement. main uses 2 for a
// command line it cannot follow and the default 1 for other failures.
int refuse(const QString& reason, int status = 1) {
    QTextStream(stderr) << "qzserverd: " << reason << '\n';
    return status;
}

// What parse made of the command line. main looks at fingerprint, then verifyAudit, then admin,
// and acts on the first that is set; with none of them it serves, so seedDemo counts only on that
// path.
struct Command {
    QString config;
    bool seedDemo = false;
    bool fingerprint = false;
    bool verifyAudit = false;
    /// The words after "admin"; nothing when it is not an administration command.
    std::optional<QStringList> admin;
};

// Reads the words after the program name; nothing, with `error` set, for a word it does not know.
// A subcommand must come first: in "--config a.ini fingerprint" the last word stands at index 2
// and is refused.
std::optional<Command> parse(const QStringList& arguments, QString* error) {
    Command command;
    command.config =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qzserverd.ini"));
    const bool admin = !arguments.isEmpty() && arguments.first() == QLatin1String("admin");
    // The list is set even when no word follows "admin", so main still takes the administration
    // path and passes an empty list on.
    if (admin)
        command.admin = QStringList();
    for (qsizetype i = admin ? 1 : 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Taken at any position, also among the words of an administration command, which
        // therefore never receives this pair itself; when it is repeated the last file wins.
        // Without a value after it, the word falls through to the branches below: it joins the
        // administration words or is refused.
        if (argument == QLatin1String("--config") && i + 1 < arguments.size()) {
            command.config = arguments.at(++i);
        } else if (admin) {
            command.admin->append(argument);
        } else if (argument == QLatin1String("--seed-demo")) {
            command.seedDemo = true;
        } else if (argument == QLatin1String("fingerprint") && i == 0) {
            command.fingerprint = true;
        } else if (argument == QLatin1String("verify-audit") && i == 0) {
            command.verifyAudit = true;
        } else {
            // Only what comes before a "=": the rest may be a secret typed in the wrong place.
            *error = QStringLiteral("cannot follow %1").arg(argument.section(u'=', 0, 0).left(64));
            return std::nullopt;
        }
    }
    return command;
}

/// A self-signed pair for the first start, when neither file is there yet.
bool ensureCertificate(const qzserverd::ServerSettings& settings, QString* error) {
    const bool haveCertificate = QFileInfo::exists(settings.certificateFile);
    const bool haveKey = QFileInfo::exists(settings.keyFile);
    // Plain HTTP needs no certificate, so missing files do not matter then.
    if (settings.plain || (haveCertificate && haveKey))
        return true;
    // Stops when just one of the files exists, so the pair below is made only when both are absent
    // and an operator's own key or certificate is not replaced.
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
    // Goes to stderr like the other notices of a starting server; the fingerprint command prints
    // to stdout, where a script can pick it up.
    QTextStream(stderr) << "qzserverd: made a self-signed certificate " << settings.certificateFile
                        << " for " << settings.certificateNames.join(QStringLiteral(", "))
                        << "\n  SHA-256 fingerprint " << *fingerprint << '\n';
    return true;
}

// Loads the demo data through a database handle of its own, which is released before serve runs. A
// database that already has data is an error and not a silent skip: main then ends, so a server
// started a second time with --seed-demo does not come up.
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

/// Runs an administration command (the library's, as `qzhost admin` does) on the server's
/// database.
int administer(const qzserverd::ServerSettings& settings, const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QString error;
    const auto database = qzserver::Database::open(settings.databaseUrl, &error);
    if (!database) {
        err << "qzserverd: " << error << '\n';
        // Failing to open the database answers with the administration library's own status, so
        // that callers of these commands meet one set of exit codes.
        return qzserver::admin::adminRefused;
    }
    qzserver::admin::AdminIo io{out, err, qzhost::PromptPassword};
    return qzserver::admin::runAdminCommand(*database, arguments, io);
}

/// Blocks SIGINT and SIGTERM in every thread started after it; a watcher thread takes them
/// and stops the server.
sigset_t blockStopSignals() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Changes the mask of the calling thread only; threads created later inherit it. A blocked
    // signal stays pending instead of ending the process, until sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    return stopSignals;
}

// Runs the server on the calling thread until it is stopped, with a second thread waiting for the
// stop signal. Answers the exit status of the process.
int serve(const qzserverd::ServerSettings& settings) {
    // Must come before AppServer::create and the watcher: a thread started earlier would have the
    // signals unblocked and could receive them with their default action, ending the process
    // without a stop. A signal that arrives while the server is being created stays pending for
    // the watcher.
    const sigset_t stopSignals = blockStopSignals();
    QString error;
    const auto server = qzserverd::AppServer::create(settings, &error);
    if (!server)
        return refuse(error);
    QTextStream(stderr) << "qzserverd: listening on " << (settings.plain ? "http" : "https")
                        << "://" << settings.address << ':' << server->port() << Qt::endl;
    // Set once run has returned, so that a watcher polling for a server that never began to serve
    // leaves its loop. Both threads use it, hence the atomic.
    std::atomic<bool> finished{false};
    // Captures the locals of serve by reference; the join below keeps them alive for as long as
    // the thread runs.
    std::thread watcher([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        // A signal that comes before the server listens waits until it does (or gave up): a
        // stop before then would not reach it.
        while (!server->isServing() && !finished)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        server->stop();
    });
    // Returns after the watcher's stop, or with false when the listener failed. A true result is
    // taken to mean that the watcher has already had its signal, so none is sent to it.
    const bool served = server->run();
    finished = true;
    if (!served) {
        // The watcher still waits for a signal; give it one of its own.
        pthread_kill(watcher.native_handle(), SIGTERM);
    }
    // Needed on both paths: destroying a thread that is still joinable ends the program through
    // std::terminate.
    watcher.join();
    return served ? 0 : refuse(QStringLiteral("the listener failed"));
}

} // namespace

int main(int argc, char** argv) {
    // Has to exist before the arguments are read and before parse asks for the program's
    // directory, from which the default settings path is built.
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qzserverd"));
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // Looked for among all the words and before the settings are read, so help works without a
    // settings file; it also wins over an administration command that contains it.
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        QTextStream(stdout) << usage();
        return 0;
    }
    QString error;
    const auto command = parse(arguments, &error);
    if (!command)
        return refuse(error + QStringLiteral("\n\n") + usage(), 2);
    // Every command needs the settings, fingerprint included, since the certificate's path and the
    // database URL come from them.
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
    // Runs the administration command of the same name, so the short form and "admin verify-audit"
    // give the same result and exit status.
    if (command->verifyAudit)
        return administer(*settings, {QStringLiteral("verify-audit")});
    if (command->admin)
        return administer(*settings, *command->admin);
    // Comes after the other commands, so that asking for a fingerprint or administering the
    // database never creates a certificate. It also precedes the demo data: if seeding is refused,
    // a newly made pair stays and is found on the next start.
    if (!ensureCertificate(*settings, &error))
        return refuse(error);
    if (command->seedDemo && !seedDemo(*settings, &error))
        return refuse(error);
    return serve(*settings);
}
