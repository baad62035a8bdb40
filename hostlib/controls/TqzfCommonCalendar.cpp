/*
 * Holds one date-time value and funnels program and user changes into a single change check.
 * Program changes go through SetDateTime, which stores, shows and then notifies; user edits come
 * in through TakeDateTime, which skips showing. Both end in NotifyIfChanged, which compares the
 * state with the last one reported.
 */
#include "TqzfCommonCalendar.h"

#include <cmath>

namespace qz {

TqzfCommonCalendar::TqzfCommonCalendar(QWidget* parent)
    : vcl::TWinControl<QWidget>(parent), m_value(vcl::Now()) {
    InitColor(vcl::clWindow, QPalette::Base);
}

void TqzfCommonCalendar::SetDateTime(vcl::TDateTime value) {
    // NaN never equals itself, so without the finite test it would count as a change on each call.
    if (!std::isfinite(value) || value == m_value)
        return;
    m_value = value;
    ShowDateTime();
    NotifyIfChanged();
}

QVariant TqzfCommonCalendar::GetDateValue() const {
    return GetDate();
}

void TqzfCommonCalendar::SetDateValue(const QVariant& value) {
    if (const auto dateTime = DateTimeOfVariant(value))
        SetDateTime(*dateTime);
}

std::optional<vcl::TDateTime> TqzfCommonCalendar::DateTimeOfVariant(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        return date.isValid() ? std::optional(vcl::toDateTime(date)) : std::nullopt;
    }
    case QMetaType::QDateTime: {
        // A local date-time that the local clock skips is invalid, yet holds its date and time.
        const QDateTime dateTime = value.toDateTime();
        return dateTime.date().isValid() && dateTime.time().isValid()
                   ? std::optional(vcl::toDateTime(dateTime))
                   : std::nullopt;
    }
    // Text must parse as ISO; numeric text such as "12.5" yields no value and never reaches the
    // number conversion below.
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        const QDateTime dateTime = QDateTime::fromString(text, Qt::ISODate);
        if (dateTime.isValid())
            return vcl::toDateTime(dateTime);
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            return vcl::toDateTime(date);
        return std::nullopt;
    }
    default:
        break;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

void TqzfCommonCalendar::TakeDateTime(vcl::TDateTime value) {
    if (value == m_value)
        return;
    m_value = value;
    NotifyIfChanged();
}

void TqzfCommonCalendar::NotifyIfChanged() {
    const QVariant dateValue = GetDateValue();
    // Both parts are compared: going from 10.25 to 10.75 keeps the date 10 but still notifies.
    if (m_value == m_reportedValue && dateValue == m_reportedDateValue)
        return;
    // The state is recorded before the event, so a handler that sets the value again is compared
    // with the current state.
    m_reportedValue = m_value;
    m_reportedDateValue = dateValue;
    OnChange(this);
}

} // namespace qz
