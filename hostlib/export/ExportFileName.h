#pragma once
// File names built from outside text (a fund's or account set's name from the server): they
// must name one file inside the folder chosen for them, whatever the text holds.

#include <QString>

namespace qz {

/// `name` as one file name: path separators and control characters become '_', blanks at
/// either end go, and a name that is left empty or is only dots ("..") becomes `fallback`.
QString SafeFileName(const QString& name, const QString& fallback);

/// The path of the file `name` (made safe as above, "export" when nothing is left) with
/// `extension` (".xlsx") in `folder`. A name too long for the file system (255 bytes, less
/// room for the writer's temporary suffix) is cut at a whole character.
QString ExportFilePath(const QString& folder, const QString& name, const QString& extension);

} // namespace qz
