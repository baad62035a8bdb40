#pragma once
// PasswordPrompt: a password typed at the terminal for the command-line modes (call, admin):
// the prompt on standard error, echo off while a terminal types, one line from standard input.

#include <QString>
#include <optional>

namespace qzhost {

/// One line from standard input after `prompt`; nothing at the end of the input.
std::optional<QString> PromptPassword(const QString& prompt);

} // namespace qzhost
