#include "CallCommand.h"

#include "HostSession.h"

#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace qzhost {

namespace {

/// One line from standard input; echo is off while a terminal types it.
QString promptPassword() {
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::cerr << "密码: " << std::flush;
        tcgetattr(STDIN_FILENO, &saved);
        termios silent = saved;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cerr << '\n';
    }
    return QString::fromStdString(line);
}

int refuse(CallStatus status, const QString& reason) {
    QTextStream(stderr) << reason << '\n';
    return status;
}

} // namespace

int RunCall(const HostOptions& options) {
    QString error;
    const QString url = options.database.isEmpty() ? DefaultDatabasePath() : options.database;
    std::unique_ptr<HostSession> host =
        options.server.isEmpty() ? HostSession::open(url, &error)
                                 : HostSession::connect(ServerEndpointOf(options), &error);
    if (!host)
        return refuse(callNoLogin, error);
    QString password;
    if (options.passwordFile.isEmpty()) {
        password = promptPassword();
    } else if (const auto fromFile = ReadPasswordFile(options.passwordFile, &error)) {
        password = *fromFile;
    } else {
        return refuse(callNoLogin, error);
    }
    if (!host->session().login(options.user, password, &error))
        return refuse(callNoLogin, error);

    QString data;
    const int result = host->session().businessMethod(options.service, options.params, data, error);
    if (result < 0)
        return refuse(callRefused, QStringLiteral("%1 (%2)").arg(error).arg(result));
    QTextStream out(stdout);
    out << "result " << result << '\n';
    if (!data.isEmpty())
        out << data << '\n';
    return callSucceeded;
}

} // namespace qzhost
