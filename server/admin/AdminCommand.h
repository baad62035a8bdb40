#pragma once
// AdminCommand: the administration of a store from the command line, without demo data and
// without any operator's login: the first administrator, operators, account sets, funds, rights
// on account sets and windows, password resets and the audit chain check. A host or server
// program hands it the store it holds and the words after its own "admin":
//
//   create-admin LOGIN NAME [--password-file F]   the first operator of an empty store, with
//                                                 every right on every account set and on the
//                                                 module's window
//   add-operator LOGIN NAME [--password-file F]
//   reset-password LOGIN [--password-file F]
//   add-account-set NUMBER NAME --kind fund|managed --review on|off
//   add-fund ACCOUNT-SET CODE NAME
//   grant-account-set LOGIN ACCOUNT-SET RIGHTS    rights 0-7 (1 edit, 2 delete, 4 review;
//                                                 0 sees without changing)
//   revoke-account-set LOGIN ACCOUNT-SET
//   grant-window LOGIN RIGHTS [--window NAME]     default window TOVRIN_PLUS
//   verify-audit                                  links the audit rows still waiting for
//                                                 their link, checks the audit chain and names
//                                                 the first broken row, then the first record
//                                                 that is not what its last audit row left
//
// Passwords come from the first line of a file or from the caller's prompt, never from the
// command line: --password and --password=… are refused with a hint, and the text after "="
// is never shown. Every change is one transaction, written to the audit table (operator 0,
// action "admin:<command>", the change without any password or hash). Texts are checked as
// the services check theirs: no control characters, bounded lengths.

#include "qzserver/Database.h"

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <optional>

namespace qzserver::admin {

/// Exit statuses.
enum AdminStatus : int {
    adminSucceeded = 0,
    adminRefused = 1, ///< the change was refused or failed; the reason is on the error stream
    adminUsage = 2,   ///< the command line cannot be followed
};

/// What a command talks through.
struct AdminIo {
    QTextStream& out;
    QTextStream& err;
    /// Asks for a password (the prompt names whose); nothing when none can be read.
    std::function<std::optional<QString>(const QString& prompt)> readPassword;
};

/// Runs the command in `arguments` (the words after "admin") on `database`.
int runAdminCommand(Database& database, const QStringList& arguments, AdminIo& io);

/// The commands and their arguments, for usage texts.
QString adminUsageText();

} // namespace qzserver::admin
