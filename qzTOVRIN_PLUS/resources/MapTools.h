#pragma once
// The module's "MAP_TOOLS" bitmap: the tool-box picture at the left of a dialog's head, drawn
// once at run time in 40 × 32 pixels on a transparent background.

#include <QPixmap>

namespace tovrin {

/// The picture; the same on every call.
QPixmap MapToolsBitmap();

} // namespace tovrin
