#pragma once
// `qzhost --screenshot DIR`: on a throwaway demo database, logged in as a demo operator without
// the login dialog, renders the main window with the module's window to DIR/main.png, so that
// a person can look at what the product shows without a display.

#include "HostOptions.h"

namespace qzhost {

/// Renders the screenshots and answers the exit status (0 when every file was written).
int RunScreenshots(const HostOptions& options);

} // namespace qzhost
