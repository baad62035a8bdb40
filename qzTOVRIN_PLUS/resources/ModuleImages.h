#pragma once
// The module's picture strips: the 31 tool images of 36 x 34 pixels that actions and tool-bar
// buttons show by image index, and the navigation tree's images of 20 x 20 pixels. An index no
// screen uses holds no picture.

namespace vcl {
class TImageList;
}

namespace tovrin {

/// Fills `images` with the tool strip: 0 delete, 1 review, 2 withdraw / un-review, 3 close,
/// 8 edit, 9 export, 15 add, 17 view / find, 19 print, 20 refresh.
void LoadToolImages(vcl::TImageList& images);

/// Fills `images` with the navigation tree's pictures: 1 a category, 2 an entry, 3 the
/// selected entry.
void LoadNavigationImages(vcl::TImageList& images);

} // namespace tovrin
