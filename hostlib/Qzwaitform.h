#pragma once
// The modeless wait notice shown while the module waits for long work (a batch of business
// methods, an export). The host's wait service shows it when one is installed; otherwise the
// host library shows its own small notice over the active window, with a busy cursor.
//
// Calls nest: each ShowWaitForm needs its CloseWaitForm, and the notice goes away with the
// outermost one. WaitFormScope pairs them by scope, so that an exception leaving the work (it
// ends at the exception barrier, which shows it) leaves no notice and no busy cursor behind.

#include <QString>

namespace qz {

/// The text shown when the caller gives none.
QString DefaultWaitText();

void ShowWaitForm(const QString& text = DefaultWaitText());
void CloseWaitForm();
/// True while a notice of the host library's own is shown.
bool IsWaitFormShown();

/// Shows the wait notice for as long as it lives and closes it on every way out of the scope,
/// exceptions included.
class WaitFormScope {
public:
    explicit WaitFormScope(const QString& text = DefaultWaitText()) { ShowWaitForm(text); }
    ~WaitFormScope() { CloseWaitForm(); }

    WaitFormScope(const WaitFormScope&) = delete;
    WaitFormScope& operator=(const WaitFormScope&) = delete;
};

} // namespace qz
