#pragma once
// `qzhost --screenshot DIR`: on a throwaway demo database, logged in as a demo operator without
// the login dialog, renders the screens an operator meets to DIR, one PNG each, and runs the
// record list's export and print into DIR (its .xlsx workbook and a .pdf of the print), so that
// a person can look at what the product shows and open what it writes without a display:
// - main.png, the main window with the module's window and its rows;
// - editor-new.png, editor-edit.png, editor-view.png, the record editor opened from the list's
//   actions, and with review on editor-review.png of another operator's pending modification;
// - question-delete.png and question-batch-delete.png (three rows picked by Ctrl+click), the
//   delete questions, answered Cancel;
// - refusal.png, the server's refusal in its box: with review off of a delete in an account set
//   that requires review; with review on of the second change of a batch review
//   (question-batch-review.png, answered OK) that its maker withdrew from a session of their own.
// Dialogs and boxes are drawn with their caption in a title bar (WindowPicture).

#include "HostOptions.h"

namespace qzhost {

/// Renders the screenshots and answers the exit status (0 when every file was written).
int RunScreenshots(const HostOptions& options);

} // namespace qzhost
