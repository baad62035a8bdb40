/*
 * Judges one record's text against one find condition, and carries that judgement over to columns
 * that store codes but show names. MatchCondition trims both texts and picks the comparison from
 * the condition's code. For a coded column MatchingPickCodes runs it over the shown names and
 * collects the codes that pass, so that a record then needs no more than the lookup in
 * IsAmongPickCodes. No state is kept between calls.
 */
#include "FindConditions.h"

#include "data/TField.h"
#include "data/TFieldDef.h"
#include "grid/TColumnEh.h"

#include <QLocale>
#include <optional>

namespace listframe {

namespace {

enum Comparison {
    Equal = 0,
    NotEqual = 1,
    StartsWith = 2,
    EndsWith = 3,
    Contains = 4,
    NotContains = 5,
    Greater = 6,
    Less = 7,
    NoCondition = 99
};

int comparisonOf(const QString& code) {
    bool ok = false;
    const int number = code.trimmed().toInt(&ok);
    return ok ? number : NoCondition;
}

/// The plain substring search of the classic string functions: an empty text occurs nowhere.
qsizetype positionIn(const QString& text, const QString& value) {
    // QString::indexOf finds an empty text at 0, which would let an empty value pass as the start
    // of every text.
    return value.isEmpty() ? -1 : text.indexOf(value);
}

std::optional<double> numberOf(const QString& text) {
    QLocale locale;
    // Where the locale groups digits with a comma, "1,234" is then no number and the comparison
    // fails.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double number = locale.toDouble(text, &ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

bool compareNumbers(const QString& value, const QString& text, Comparison comparison) {
    const auto left = numberOf(text);
    const auto right = numberOf(value);
    if (!left || !right)
        return false;
    return comparison == Greater ? *left > *right : *left < *right;
}

} // namespace

bool MatchCondition(const QString& value, const QString& text, bool isDate, const QString& code) {
    QString v = value.trimmed();
    QString t = text.trimmed();
    if (isDate) {
        // 2024-01-15 becomes 20240115, so it equals an entry typed without dashes, and Greater and
        // Less can order such dates as numbers.
        v.remove(u'-');
        t.remove(u'-');
    }
    switch (comparisonOf(code)) {
    case Equal:
        return v == t;
    case NotEqual:
        return v != t;
    case StartsWith:
        return positionIn(t, v) == 0;
    case EndsWith:
        return t.endsWith(v);
    case Contains:
        return positionIn(t, v) >= 0;
    case NotContains:
        return positionIn(t, v) < 0;
    case Greater:
        return compareNumbers(v, t, Greater);
    case Less:
        return compareNumbers(v, t, Less);
    default:
        return true;
    }
}

QString MatchingPickCodes(const vcl::TColumnEh& column, const QString& code, const QString& value) {
    QString codes;
    const QStringList& names = column.PickList().toStringList();
    // Names and codes are paired by position, so KeyList needs an entry for each name in PickList.
    for (qsizetype i = 0; i < names.size(); ++i)
        if (MatchCondition(value, names.at(i), false, code))
            codes += column.KeyList().Strings(static_cast<int>(i)) + u';';
    return codes;
}

bool IsAmongPickCodes(const QString& pickCodes, const QString& code) {
    // Every entry ends with ";": what follows the last one is no entry, so a record without a
    // code never matches the empty rest.
    QStringList entries = pickCodes.split(u';');
    // "0;1;" splits into "0", "1" and an empty last part. An empty text splits into that part
    // alone, so there is an entry to remove in either case.
    entries.removeLast();
    return entries.contains(code);
}

QString ConditionFieldType(const vcl::TColumnEh& column) {
    const vcl::TField* field = column.Field();
    const vcl::TFieldType type = field ? field->DataType() : vcl::ftUnknown;
    switch (type) {
    case vcl::ftDate:
    case vcl::ftTime:
    case vcl::ftDateTime:
        return QStringLiteral("date");
    case vcl::ftSmallint:
    case vcl::ftInteger:
    case vcl::ftLargeint:
    case vcl::ftFloat:
    case vcl::ftBCD:
        return column.PickList().Count() > 0 ? QStringLiteral("string") : QStringLiteral("number");
    default:
        return QStringLiteral("string");
    }
}

} // namespace listframe
