/*
 * Turns a settings text into setter calls on one grid column. The text is upper-cased and split
 * into entries, and each KEY=VALUE pair goes to a dispatcher that picks the converter and setter
 * for its key. A converter returns an empty optional for a value it cannot read, so the setter is
 * skipped and the column keeps what it had.
 */
#include "ColumnSpec.h"

#include "grid/TColumnEh.h"
#include "grid/TDBGridColumnsEh.h"
#include "ui/TStrings.h"

#include <optional>

namespace listframe {

namespace {

/// Upper-cases a–z only: the keys and keywords are Latin, and every other character of a
/// title (including other alphabets' letters) stays as written.
QString upperLatin(QString text) {
    for (QChar& c : text)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return text;
}

std::optional<int> integerOf(const QString& value) {
    bool ok = false;
    const int number = value.toInt(&ok, 10);
    return ok ? std::optional<int>(number) : std::nullopt;
}

// Expects upper-cased text: "0.0" gives false, "-1" true, and "YES" nothing.
std::optional<bool> booleanOf(const QString& value) {
    if (value == u"TRUE")
        return true;
    if (value == u"FALSE")
        return false;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<bool>(number != 0) : std::nullopt;
}

// Matches substrings, so "taRightJustify", arriving as "TARIGHTJUSTIFY", also gives right.
std::optional<vcl::TAlignment> alignmentOf(const QString& value) {
    if (value.contains(u"LEFT"))
        return vcl::taLeftJustify;
    if (value.contains(u"RIGHT"))
        return vcl::taRightJustify;
    if (value.contains(u"CENTER"))
        return vcl::taCenter;
    return std::nullopt;
}

void applyEntry(vcl::TColumnEh& column, const QString& key, const QString& value) {
    if (key == u"WIDTH") {
        if (const auto width = integerOf(value))
            column.SetWidth(*width);
    } else if (key == u"TITLE") {
        column.Title().SetCaption(value);
    } else if (key == u"ALIGNMENT" || key == u"ALIGN") {
        if (const auto alignment = alignmentOf(value))
            column.SetAlignment(*alignment);
    } else if (key == u"WORDWRAP") {
        if (const auto wrap = booleanOf(value))
            column.SetWordWrap(*wrap);
    } else if (key == u"CHECKBOX" || key == u"CHECKBOXS") {
        if (const auto checkboxes = booleanOf(value))
            column.SetCheckboxes(*checkboxes);
    } else if (key == u"AUTOWIDTH") {
        if (const auto autoFit = booleanOf(value))
            column.SetAutoFitColWidth(*autoFit);
    } else if (key == u"INDEX") {
        const auto index = integerOf(value);
        // With 5 columns, 4 is accepted and 5 ignored.
        if (index && *index >= 0 && *index < column.Collection().Count())
            column.SetIndex(*index);
    }
}

} // namespace

void ApplyColumnSpec(vcl::TColumnEh* column, const QString& spec) {
    if (!column || spec.isEmpty())
        return;
    vcl::TStrings entries;
    // One ";" makes commas plain text: "title=A,B;width=80" keeps the caption "A,B", whereas
    // "title=A,B" alone splits and drops "B" for lacking "=".
    entries.SetDelimiter(spec.contains(u';') ? u';' : u',');
    entries.SetDelimitedText(upperLatin(spec));
    for (const QString& entry : entries.toStringList()) {
        // Only the first "=" separates, so "title=a=b" yields the caption "A=B".
        const auto equals = entry.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString value = entry.mid(equals + 1).trimmed();
        if (!value.isEmpty())
            applyEntry(*column, entry.left(equals), value);
    }
}

} // namespace listframe
