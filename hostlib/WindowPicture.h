#pragma once
// WindowPicture: a picture of a top-level window as the operator sees it on the screen. A grab
// of a widget holds only its client area, and the window manager draws the caption; a picture
// of a dialog or a message box without it would lose "批量删除" or "单位业绩报酬－新建", so
// the caption is drawn here in a title bar above the grab, inside a thin frame.

#include <QImage>
#include <QWidget>

namespace qz {

/// The window's client area as grabbed now, under a drawn title bar holding its window title
/// (elided when it does not fit) and inside a one-pixel frame, both in the application's
/// colours for an active window (its palette's Highlight and Shadow), whatever the window's
/// own palette and whether or not it is active now. A null image when the window
/// cannot be grabbed (it has no size).
QImage WindowPicture(QWidget& window);

/// The height of the drawn title bar for `window`'s font: the picture is this much taller than
/// the window, plus the frame above and below.
int TitleBarHeight(const QWidget& window);

} // namespace qz
