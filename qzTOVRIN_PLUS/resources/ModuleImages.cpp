/*
 * Fills the caller's image lists from the picture files in the module's resources. Both loaders
 * pass a sparse table of index and file name to one helper, which clears the list, sets its
 * picture size and adds the pictures in index order.
 */
#include "ModuleImages.h"

#include "ui/TImageList.h"

#include <QIcon>
#include <QString>
#include <map>

namespace tovrin {

namespace {

constexpr int kToolImageCount = 31;

/// Fills `images` with `count` pictures of `width` x `height`, the ones in `pictures` at their
/// index and none elsewhere.
void fill(vcl::TImageList& images, int width, int height, int count,
          const std::map<int, const char*>& pictures) {
    images.Clear();
    images.SetWidth(width);
    images.SetHeight(height);
    // Indexes missing from the table get an empty icon, which keeps later pictures in place: in
    // the tool list 4 to 7 are blank so that the text editor stays at 8.
    for (int index = 0; index < count; ++index) {
        const auto picture = pictures.find(index);
        images.Add(picture == pictures.end()
                       ? QIcon()
                       : QIcon(QStringLiteral(":/tovrin/tools/") + QLatin1String(picture->second)));
    }
}

} // namespace

void LoadToolImages(vcl::TImageList& images) {
    fill(images, 36, 34, kToolImageCount,
         {{0, "edit-delete.png"},
          {1, "application-certificate.png"},
          {2, "edit-undo.png"},
          {3, "system-log-out.png"},
          {8, "accessories-text-editor.png"},
          {9, "x-office-spreadsheet.png"},
          {15, "document-new.png"},
          {17, "edit-find.png"},
          {19, "document-print.png"},
          {20, "view-refresh.png"}});
}

void LoadNavigationImages(vcl::TImageList& images) {
    fill(images, 20, 20, 4,
         {{1, "nav-folder.png"}, {2, "nav-text-x-generic.png"}, {3, "nav-x-office-document.png"}});
}

} // namespace tovrin
