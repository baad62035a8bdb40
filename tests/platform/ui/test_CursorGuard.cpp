// The busy cursor for the length of a scope.

#include "ui/TCursorGuard.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Answers the arrow when no override is set. An arrow set as an override would look the same, so
// the test checks the pointer itself where it means that no override is left.
Qt::CursorShape overrideShape() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

} // namespace

TEST(CursorGuard, ShowsTheHourGlassAndRestoresOnEveryWayOut) {
    // An override left behind earlier would make the checks below meaningless, so the test stops
    // here if there is one.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        const vcl::TCursorGuard busy;
        EXPECT_EQ(overrideShape(), Qt::WaitCursor);
        {
            // Guards nest: the end of the inner one brings back the outer wait cursor, not the
            // normal cursor.
            const vcl::TCursorGuard pointing(Qt::PointingHandCursor);
            EXPECT_EQ(overrideShape(), Qt::PointingHandCursor);
        }
        EXPECT_EQ(overrideShape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    try {
        const vcl::TCursorGuard busy;
        // Thrown while the guard is alive. Unwinding destroys the guard before the empty catch
        // block is entered, so the cursor must be back by then.
        throw std::runtime_error("handler failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
