#pragma once
// What the host-control tests share: counting OnChange, showing a control in an active window,
// and choosing an entry of a combo box with the mouse as a user does.

#include "ui/TEvent.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
#include <QWidget>

namespace qz::test {

/// Counts the notifications of one OnChange it is assigned to.
struct ChangeCounter {
    int count = 0;
    vcl::TNotifyEvent handler() {
        return vcl::TNotifyEvent(nullptr, [this](QObject*) { ++count; });
    }
};

/// Shows the window of `widget` and waits until it is active, so that focus and input work.
inline bool showActive(QWidget& widget) {
    QWidget* window = widget.window();
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

/// Opens the box's list and clicks the entry at `row`.
inline void clickEntry(QComboBox& box, int row) {
    if (!box.view()->isVisible())
        box.showPopup();
    QAbstractItemView* view = box.view();
    // Items may report a width beyond the list's; the middle of the visible part is hit.
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    const QPoint point(view->viewport()->width() / 2, rect.center().y());
    QTest::mouseMove(view->viewport(), point);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
}

} // namespace qz::test
