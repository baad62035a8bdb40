/*
 * Carries out one business call from parsed options: open a store or connect to a server, obtain
 * the password, log in, call the service, print. Each step needs the one before it; a failure
 * leaves through refuse, which writes the reason to standard error and hands back the exit status.
 */
#include "CallCommand.h"

#include "HostSession.h"
#include "PasswordPrompt.h"

#include <QTextStream>

namespace qzhost {

namespace {

int refuse(CallStatus status, const QString& reason) {
    QTextStream(stderr) << reason << '\n';
    return status;
}

} // namespace

int RunCall(const HostOptions& options) {
    QString error;
    const QString url = options.database.isEmpty() ? DefaultDatabasePath() : options.database;
    std::unique_ptr<HostSession> host =
        options.server.isEmpty() ? HostSession::open(url, SeedsDemo(options), &error)
                                 : HostSession::connect(ServerEndpointOf(options), &error);
    if (!host)
        return refuse(callNoLogin, error);
    QString password;
    // The store or endpoint comes first, so an unusable one is reported before anyone is asked for
    // a password.
    if (options.passwordFile.isEmpty()) {
        password = PromptPassword(QStringLiteral("密码: ")).value_or(QString());
    } else if (const auto fromFile = ReadPasswordFile(options.passwordFile, &error)) {
        password = *fromFile;
    } else {
        return refuse(callNoLogin, error);
    }
    if (!host->session().login(options.user, password, &error))
        return refuse(callNoLogin, error);

    QString data;
    const int result = host->session().businessMethod(options.service, options.params, data, error);
    // Zero and above count as success; -3 with the text "x" prints "x (-3)" and exits with 1.
    if (result < 0)
        return refuse(callRefused, QStringLiteral("%1 (%2)").arg(error).arg(result));
    QTextStream out(stdout);
    out << "result " << result << '\n';
    if (!data.isEmpty())
        out << data << '\n';
    return callSucceeded;
}

} // namespace qzhost
