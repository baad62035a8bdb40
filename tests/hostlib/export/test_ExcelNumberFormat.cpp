// Display-format masks as spreadsheet number formats: one table of masks and formats.

#include "QtPrinters.h"
#include "export/ExcelNumberFormat.h"

#include <gtest/gtest.h>

namespace {

// One mask and the number format expected for it, both as UTF-8. The name becomes part of the
// test's name, so it must be unique and made of letters, digits or underscores.
struct FormatCase {
    const char* name;
    const char* mask;
    const char* format;
};

class ExcelNumberFormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ExcelNumberFormatTable, Converts) {
    EXPECT_EQ(qz::ExcelNumberFormat(QString::fromUtf8(GetParam().mask)),
              QString::fromUtf8(GetParam().format));
}

// Sections stand for positive, negative and zero, split by semicolons outside quotes. A comma
// anywhere in a section asks for grouping, so "0.00," gives "#,##0.00". An empty negative section
// is written out as "-0.00", since a spreadsheet would show nothing for it. The percent sign is
// quoted because a bare one would multiply the value by 100.
INSTANTIATE_TEST_SUITE_P(
    Table, ExcelNumberFormatTable,
    ::testing::Values(
        FormatCase{"EmptyIsGeneral", "", "General"},
        FormatCase{"EmptyPositiveSectionIsGeneral", ";0", "General"},
        FormatCase{"PlacesAsTheyAre", "0.0000#####", "0.0000#####"},
        FormatCase{"LeadingCommaGroups", ",##0.00", "#,##0.00"},
        FormatCase{"CommaAnywhereGroups", "0.00,", "#,##0.00"},
        FormatCase{"FourZerosGroupInPlace", ",0000", "0,000"},
        FormatCase{"NegativeSectionKept", "0.0000#####;-,0.0000#####",
                   "0.0000#####;-#,##0.0000#####"},
        FormatCase{"EmptyNegativeShowsMinusAndPositive", "0.00;;\"零\"", "0.00;-0.00;\"零\""},
        FormatCase{"EmptyZeroSectionDropped", "0.00;(0.00);", "0.00;(0.00)"},
        FormatCase{"PercentIsText", "0.0%", "0.0\"%\""},
        FormatCase{"QuotedLiteralsEitherQuote", "'¥',##0.00\" 元\"", "\"¥\"#,##0.00 \"元\""},
        FormatCase{"LettersAreText", "0 kg", "0 \"kg\""},
        FormatCase{"QuoteInsideLiteral", "0'\"'", "0\\\""},
        FormatCase{"SemicolonInsideQuotes", "0';'", "0\";\""},
        FormatCase{"LaterPointsIgnored", "0.0.0", "0.00"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
