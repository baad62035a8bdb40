#pragma once
// `qzhost --screenshot DIR`: on a throwaway demo database, logged in as a demo operator without
// the login dialog, renders the main window with the module's window to DIR/main.png, and runs
// the record list's export and print into DIR (its .xlsx workbook and a .pdf of the print), and
// opens the record editor from the list's actions in each mode (editor-new.png, editor-edit.png,
// editor-view.png, and with review on editor-review.png of another operator's pending
// modification), so that a person can look at what the product shows and open what it writes
// without a display.

#include "HostOptions.h"

namespace qzhost {

/// Renders the screenshots and answers the exit status (0 when every file was written).
int RunScreenshots(const HostOptions& options);

} // namespace qzhost
