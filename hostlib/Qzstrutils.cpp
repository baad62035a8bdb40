/*
 * Orders two variants by value. VarCompareValue settles nulls first, then pairs of texts, and only
 * then turns both sides into doubles through numberOf; when either side yields no number, both are
 * compared as text.
 */
#include "Qzstrutils.h"

#include "Qzdateutils.h"

#include <QDateTime>
#include <optional>

namespace qz {

namespace {

bool isNull(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

bool isText(const QVariant& value) {
    return value.typeId() == QMetaType::QString;
}

/// The number a variant stands for: numbers as they are, dates as TDateTime, texts that read
/// as a date or a number; none otherwise.
std::optional<double> numberOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return qzVarToDateTime(value);
    case QMetaType::QString: {
        bool ok = false;
        // A number is tried before a date, so "0" gives 0 here and does not reach the date test
        // below, where a zero date counts as no date.
        const double number = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return number;
        const vcl::TDateTime date = qzVarToDateTime(value);
        if (date != 0)
            return date;
        return std::nullopt;
    }
    default:
        break;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

TVariantRelationship relationOf(int comparison) {
    if (comparison < 0)
        return vrLessThan;
    return comparison > 0 ? vrGreaterThan : vrEqual;
}

} // namespace

TVariantRelationship VarCompareValue(const QVariant& a, const QVariant& b) {
    if (isNull(a) || isNull(b))
        return isNull(a) && isNull(b) ? vrEqual : vrNotEqual;
    // As two texts, "10" against "9" is vrLessThan, since '1' sorts before '9'; "10" against the
    // integer 9 goes on to the doubles and is vrGreaterThan.
    if (isText(a) && isText(b))
        return relationOf(a.toString().compare(b.toString(), Qt::CaseSensitive));
    const std::optional<double> left = numberOf(a);
    const std::optional<double> right = numberOf(b);
    if (!left || !right)
        return relationOf(a.toString().compare(b.toString(), Qt::CaseSensitive));
    return relationOf(*left < *right ? -1 : (*left > *right ? 1 : 0));
}

} // namespace qz
