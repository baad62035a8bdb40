#pragma once
// TDateTimePicker: the toolkit's date (or time) field, with an optional check box in front
// that says whether the field holds a value. Format is the display format in the field's own
// letters (yyyy, MM, dd, HH, mm, ss); empty shows the date as yyyy-MM-dd (the time as
// HH:mm:ss); Tab leaves the field at once (Left and Right move between its parts); the single
// character "'" shows an empty field while keeping the value, which is
// how a date that is not set is shown. The time kind edits the time of day and keeps the
// date of DateTime as it was (and the date kind the time). OnChange is raised when the user changes
// the value or ticks or clears the check box, never for what the program writes. Backed by
// QDateTimeEdit, with a QCheckBox (object name "checkBox") inside its left edge.

#include "sys/TDateTime.h"
#include "ui/TEvent.h"
#include "ui/controls/TWinControl.h"

#include <QDateTimeEdit>

class QCheckBox;

namespace vcl {

class TDateTimePicker : public TWinControl<QDateTimeEdit> {
    Q_OBJECT
    VCL_CONTROL_PROPERTIES
    VCL_COLOR_PROPERTY
    VCL_WINCONTROL_PROPERTIES
    Q_PROPERTY(double DateTime READ DateTime WRITE SetDateTime)
    Q_PROPERTY(bool ShowCheckbox READ ShowCheckbox WRITE SetShowCheckbox)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(QString Format READ Format WRITE SetFormat)
    Q_PROPERTY(int Kind READ Kind WRITE SetKind)

public:
    enum TDateTimeKind { dtkDate, dtkTime };

    /// A date field showing the current date and time, without a check box, ticked.
    explicit TDateTimePicker(QWidget* parent = nullptr);

    /// Date and time of day; the whole value also while only the date or the time is shown.
    TDateTime DateTime() const { return m_value; }
    /// A value that is not finite, or outside the years 100 to 9999, changes nothing.
    void SetDateTime(TDateTime value);

    bool ShowCheckbox() const { return m_showCheckbox; }
    void SetShowCheckbox(bool show);
    /// Whether the check box is ticked; kept (ticked by default) while it is hidden.
    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);

    QString Format() const { return m_format; }
    void SetFormat(const QString& format);
    int Kind() const { return m_kind; }
    void SetKind(int kind);

    TNotifyEvent OnChange;

protected:
    void resizeEvent(QResizeEvent* event) override;
    /// The field's text: empty for the empty format.
    QString textFromDateTime(const QDateTime& dateTime) const override;
    /// Tab moves to the next control, not to the next part of the date.
    bool focusNextPrevChild(bool next) override;

private:
    void applyFormat();
    /// Puts DateTime into the field without raising OnChange.
    void showValue();
    void placeCheckBox();
    void userChanged();

    QCheckBox* m_checkBox;
    TDateTime m_value;
    bool m_showCheckbox = false;
    bool m_checked = true;
    QString m_format;
    int m_kind = dtkDate;
    int m_updating = 0;
};

} // namespace vcl
