#pragma once
// The modeless wait notice shown while the module waits for long work (a batch of business
// methods, an export). The host's wait service shows it when one is installed; otherwise the
// host library shows its own small notice over the active window, with a busy cursor.
//
// Calls nest: each ShowWaitForm needs its CloseWaitForm, and the notice goes away with the
// outermost one.

#include <QString>

namespace qz {

/// The text shown when the caller gives none.
QString DefaultWaitText();

void ShowWaitForm(const QString& text = DefaultWaitText());
void CloseWaitForm();
/// True while a notice of the host library's own is shown.
bool IsWaitFormShown();

} // namespace qz
