#include "AdminMode.h"

#include "HostSession.h"
#include "PasswordPrompt.h"
#include "admin/AdminCommand.h"

#include <QTextStream>

namespace qzhost {

int RunAdmin(const HostOptions& options) {
    QTextStream out(stdout);
    QTextStream err(stderr);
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
