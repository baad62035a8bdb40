/*
 * Couples a month calendar widget to the inherited date-time value: program changes are shown by
 * ShowDateTime, and the user's picks return through calendarChanged.
 */
#include "TqzfMonthCalendar.h"

#include "ui/ExceptionBarrier.h"

#include <QCalendarWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qz {

TqzfMonthCalendar::TqzfMonthCalendar(QWidget* parent)
    : TqzfCommonCalendar(parent), m_calendar(new QCalendarWidget(this)) {
    m_calendar->setObjectName(QStringLiteral("calendar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_calendar);
    setFocusProxy(m_calendar);
    ShowDateTime();
    connect(m_calendar, &QCalendarWidget::selectionChanged, this,
            vcl::GuardedSlot(this, [this] { calendarChanged(); }));
    NotifyIfChanged();
}

void TqzfMonthCalendar::ShowDateTime() {
    // Without the blocker, showing a value would re-enter calendarChanged in the middle of a
    // program change.
    const QSignalBlocker blocker(m_calendar);
    m_calendar->setSelectedDate(vcl::toQDate(DateTime()));
}

void TqzfMonthCalendar::calendarChanged() {
    // The calendar picks a day; the time of day stays as it was.
    const QDateTime held = vcl::toQDateTime(DateTime());
    // With 2024-03-31 10:15 held, picking 2 April gives 2024-04-02 10:15; midnight stands in when
    // the held value has no valid date-time.
    const QTime timeOfDay = held.isValid() ? held.time() : QTime(0, 0);
    TakeDateTime(vcl::toDateTime(QDateTime(m_calendar->selectedDate(), timeOfDay)));
}

} // namespace qz
