#pragma once
// TCursorGuard: shows a busy cursor for as long as it lives and puts the previous cursor back
// on every way out of the scope, exceptions included. Guards nest. Backed by
// QGuiApplication::setOverrideCursor.

#include <Qt>

namespace vcl {

class TCursorGuard {
public:
    /// Shows `shape` (the hour-glass by default) over the whole application.
    explicit TCursorGuard(Qt::CursorShape shape = Qt::WaitCursor);
    ~TCursorGuard();

    TCursorGuard(const TCursorGuard&) = delete;
    TCursorGuard& operator=(const TCursorGuard&) = delete;
};

} // namespace vcl
