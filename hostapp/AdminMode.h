#pragma once
// `qzhost admin …`: the administration of the embedded store (or the one --db names) through
// the server's own administration commands (server/admin/AdminCommand.h), without demo data and
// without an operator's login. Passwords come from --password-file or a prompt.

#include "HostOptions.h"

namespace qzhost {

/// Runs the administration command the options carry and answers its exit status.
int RunAdmin(const HostOptions& options);

} // namespace qzhost
