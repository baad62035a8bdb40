/*
 * Reads the line with std::getline and, when standard input is a terminal, turns echo off around
 * that read by saving and restoring the termios state.
 */
#include "PasswordPrompt.h"

#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace qzhost {

std::optional<QString> PromptPassword(const QString& prompt) {
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::cerr << prompt.toStdString() << std::flush;
        tcgetattr(STDIN_FILENO, &saved);
        termios silent = saved;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    std::string line;
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    if (terminal) {
        // The saved state goes back before the result is checked, so end of input leaves echo on
        // too.
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cerr << '\n';
    }
    if (!read)
        return std::nullopt;
    return QString::fromStdString(line);
}

} // namespace qzhost
