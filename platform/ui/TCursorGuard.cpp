/*
 * Pushes a cursor onto Qt's override stack and pops the top one on destruction.
 */
#include "TCursorGuard.h"

#include <QCursor>
#include <QGuiApplication>

namespace vcl {

TCursorGuard::TCursorGuard(Qt::CursorShape shape) {
    QGuiApplication::setOverrideCursor(shape);
}

TCursorGuard::~TCursorGuard() {
    QGuiApplication::restoreOverrideCursor();
}

} // namespace vcl
