#include "AdminMode.h"

#include "HostSession.h"
#include "PasswordPrompt.h"
#include "admin/AdminCommand.h"

#include <QTextStream>

namespace qzhost {

int RunAdmin(const HostOptions& options) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (options.database.isEmpty() && !options.server.isEmpty()) {
        // The host is set to work through an application server: the store to administer is
        // the server's, not the embedded demo file.
        err << QStringLiteral(
                   "qzhost admin 管理的是数据库文件（--db）；应用服务器的数据库请在服务器上"
                   "用 qzserverd 管理")
            << '\n';
        return qzserver::admin::adminUsage;
    }
    QString error;
    const QString url = options.database.isEmpty() ? DefaultDatabasePath() : options.database;
    std::unique_ptr<qzserver::Database> database = OpenStore(url, &error);
    if (!database) {
        err << error << '\n';
        return qzserver::admin::adminRefused;
    }
    qzserver::admin::AdminIo io{out, err, PromptPassword};
    return qzserver::admin::runAdminCommand(*database, options.adminArguments, io);
}

} // namespace qzhost
