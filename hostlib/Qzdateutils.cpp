/*
 * Converts between TDateTime values and the host's date texts. Texts given to qzStrToDateTime and
 * qzVarToDateTime pass through one parser, so both accept the same forms, and 0 is the mark for no
 * date throughout the reading side.
 */
#include "Qzdateutils.h"

#include <QTime>
#include <cmath>

namespace qz {

namespace {

vcl::TDateTime dateTimeOfText(const QString& text) {
    const QString trimmed = text.trimmed();
    // The format must match the whole text, so one with a time part fails here and goes on to the
    // date-time readings.
    const QDate date = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        return vcl::toDateTime(date);
    QDateTime dateTime = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!dateTime.isValid())
        dateTime = QDateTime::fromString(trimmed, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return dateTime.isValid() ? vcl::toDateTime(dateTime) : 0;
}

} // namespace

QString qzDateToStr(vcl::TDateTime value) {
    return vcl::toQDate(value).toString(QStringLiteral("yyyy-MM-dd"));
}

vcl::TDateTime qzStrToDateTime(const QString& text, vcl::TDateTime fallback) {
    const vcl::TDateTime value = dateTimeOfText(text);
    return value != 0 ? value : fallback;
}

QString qzTimeToStr(vcl::TDateTime value) {
    const QDateTime dateTime = vcl::toQDateTime(value);
    return dateTime.isValid() ? dateTime.time().toString(QStringLiteral("HH:mm:ss")) : QString();
}

vcl::TDateTime qzVarToDateTime(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return vcl::toDateTime(value.toDate());
    case QMetaType::QDateTime:
        return vcl::toDateTime(value.toDateTime());
    case QMetaType::QString:
        return dateTimeOfText(value.toString());
    default:
        break;
    }
    // A text never reaches this numeric reading: "45000" as a string gives 0, the number 45000
    // gives 45000.
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0;
}

} // namespace qz
