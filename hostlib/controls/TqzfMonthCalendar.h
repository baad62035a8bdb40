#pragma once
// TqzfMonthCalendar: the host's month calendar, a QCalendarWidget (object name "calendar")
// showing the date of DateTime. It always holds a date: GetDateValue is never Null, and a
// Null given to SetDateValue leaves the date as it is.

#include "controls/TqzfCommonCalendar.h"

class QCalendarWidget;

namespace qz {

class TqzfMonthCalendar : public TqzfCommonCalendar {
    Q_OBJECT

public:
    /// A calendar showing the current date.
    explicit TqzfMonthCalendar(QWidget* parent = nullptr);

protected:
    void ShowDateTime() override;

private:
    void calendarChanged();

    QCalendarWidget* m_calendar;
};

} // namespace qz
