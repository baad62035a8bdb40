#pragma once
// The spreadsheet number format that shows a number as a display-format mask does (the
// FormatFloat mask language of the platform: sections, '0' and '#' places, ',' grouping,
// quoted literals), so that an exported amount stays a number and still reads as in the grid.
//
// The two languages differ in three places, which the conversion takes care of: a ',' anywhere
// in a mask's section groups thousands, where a spreadsheet groups only for a ',' between
// integer places (and scales by 1000 for a trailing one); '%' and letters are plain text in a
// mask but format codes in a spreadsheet, so every literal is quoted; an empty negative or zero
// section shows the positive one in a mask but hides the value in a spreadsheet.

#include <QString>

namespace qz {

/// The number format for `mask`; "General" for an empty mask or an empty positive section.
QString ExcelNumberFormat(const QString& mask);

} // namespace qz
