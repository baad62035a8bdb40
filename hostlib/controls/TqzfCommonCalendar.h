#pragma once
// TqzfCommonCalendar: what the host's date controls share: a date-time value kept as a
// TDateTime, its Variant form for record binding, and one change event. Subclasses show the
// value in a Qt date control and hand the user's edits back. They publish what every windowed
// control does (Color paints their fields, TabStop goes to their inner field and check box).

#include "sys/TDateTime.h"
#include "ui/TEvent.h"
#include "ui/controls/TWinControl.h"

#include <QVariant>
#include <QWidget>
#include <optional>

namespace qz {

class TqzfCommonCalendar : public vcl::TWinControl<QWidget> {
    Q_OBJECT
    VCL_CONTROL_PROPERTIES
    VCL_COLOR_PROPERTY
    VCL_WINCONTROL_PROPERTIES
    Q_PROPERTY(double DateTime READ DateTime WRITE SetDateTime)

public:
    // --- Value ---

    /// The date and time held, also while a check box says "no date".
    vcl::TDateTime DateTime() const { return m_value; }
    /// Sets date and time; a value that is not finite changes nothing.
    void SetDateTime(vcl::TDateTime value);
    /// The whole-day part of DateTime.
    vcl::TDateTime GetDate() const { return vcl::DateOf(m_value); }

    /// The value for a record field: here the date (GetDate) as a TDateTime in a QVariant;
    /// subclasses answer a null QVariant when they show "no date".
    virtual QVariant GetDateValue() const;
    /// Takes a record field's value: a TDateTime number, a QDate, a QDateTime or a text in
    /// ISO form ("2024-03-31", "2024-03-31T10:00:00"). Null, and anything that is not a
    /// date, leave the value as it is here; subclasses may give Null a meaning.
    virtual void SetDateValue(const QVariant& value);

    /// Raised once for each change of DateTime or GetDateValue, by the user or the program.
    vcl::TNotifyEvent OnChange;

    /// The TDateTime a variant stands for; none for Null, non-finite numbers and anything
    /// that is not a date.
    static std::optional<vcl::TDateTime> DateTimeOfVariant(const QVariant& value);

protected:
    explicit TqzfCommonCalendar(QWidget* parent = nullptr);

    /// Puts DateTime into the Qt control; called after every change the program makes.
    virtual void ShowDateTime() = 0;
    /// Stores a value the user entered in the Qt control (which already shows it) and
    /// notifies.
    void TakeDateTime(vcl::TDateTime value);
    /// Stores a value without showing or notifying, for setters that change more than the
    /// value and notify once at the end.
    void StoreDateTime(vcl::TDateTime value) { m_value = value; }
    /// Raises OnChange when DateTime or GetDateValue differ from what was last reported, and
    /// remembers the state. Subclasses call it at the end of their constructor to record the
    /// initial state (no handler can be assigned then).
    void NotifyIfChanged();

private:
    vcl::TDateTime m_value;
    vcl::TDateTime m_reportedValue = 0;
    QVariant m_reportedDateValue;
};

} // namespace qz
