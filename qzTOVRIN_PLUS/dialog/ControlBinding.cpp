/*
 * Decides what a control's value is and moves it in both directions between the control and a
 * record field. BindingClassOf is the single decision point: the emptiness test, the write and the
 * comparison switch on its answer and then cast statically, so a class added there needs a branch
 * in each of them. Null is folded into each control's own notion of nothing (empty text, amount 0,
 * a cleared check box), which lets a control loaded from Null compare as unchanged. The helpers
 * keep no state, so calls may come in any order.
 */
#include "ControlBinding.h"

#include "Base_DlgForm.h"
#include "Qzdateutils.h"
#include "Qzstrutils.h"
#include "controls/TqzComboBoxValue.h"
#include "controls/TqzCustomComboBox.h"
#include "controls/TqzfDateTimePicker.h"
#include "controls/TqzfMonthCalendar.h"
#include "controls/qzComboBoxValueEn.h"
#include "data/Decimal.h"
#include "ui/controls/TCurrencyEdit.h"
#include "ui/controls/TDateTimePicker.h"
#include "ui/controls/TEdit.h"
#include "ui/controls/TMemo.h"

#include <cmath>

namespace dialog {

namespace {

/// A format that shows the picker's field empty while it keeps its date.
const QString kEmptyDateFormat = QStringLiteral("'");

// An invalid variant and a typed Null count as the same thing here.
bool isNull(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

/// Equal within a relative tolerance of 1E-16, absolute near zero: as exact as a double gets
/// without calling two spellings of one amount different.
bool sameAmount(double a, double b) {
    // 0.1 + 0.2 against 0.3 differs by about 5.6E-17 and therefore passes. Below 1 the margin
    // stays at 1E-16 and does not shrink with the amounts, so a rest left near zero still equals
    // 0.
    constexpr double tolerance = 1E-16;
    const double scale = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) <= (scale > 1 ? tolerance * scale : tolerance);
}

// Asks for the class again, so each cast matches the object even though the caller passes a plain
// QWidget. The callers come here only for the three combo classes; the default branch is there to
// complete the switch.
QString codeText(const QWidget* control) {
    switch (BindingClassOf(control)) {
    case TBindingClass::HostValueCombo:
        return static_cast<const qz::TqzComboBoxValue*>(control)->GetValue();
    case TBindingClass::SearchCombo:
        return static_cast<const controls::TqzComboBoxValueEn*>(control)->GetValue();
    case TBindingClass::HostCustomCombo:
        return static_cast<const qz::TqzCustomComboBox*>(control)->ValueText();
    default:
        return QString();
    }
}

// Valid only for controls classed as Edit: what is not a TEdit is then a TMemo, and the unchecked
// cast relies on that.
QString editText(const QWidget* control) {
    if (const auto* edit = qobject_cast<const vcl::TEdit*>(control))
        return edit->Text();
    return static_cast<const vcl::TMemo*>(control)->Text();
}

// Null leaves the picker's date alone and only blanks the display, so the control still has a date
// to show once the user ticks the box. A value that cannot be converted to a date leaves the old
// date too.
void loadCalendar(vcl::TDateTimePicker* picker, const QVariant& value) {
    const bool null = isNull(value);
    if (!null)
        if (const auto dateTime = qz::TqzfCommonCalendar::DateTimeOfVariant(value))
            picker->SetDateTime(*dateTime);
    if (picker->ShowCheckbox())
        picker->SetChecked(!null);
    // Set on both paths, because a blank format left from an earlier Null row would otherwise hide
    // the date of the next one.
    picker->SetFormat(null ? kEmptyDateFormat : QString());
}

// For Null only the check box can tell: a picker without one has no empty state, so it counts as
// unchanged whatever date it holds. Otherwise the full date and time must match, and a value that
// does not convert counts as different.
bool calendarShows(const vcl::TDateTimePicker* picker, const QVariant& value) {
    if (isNull(value))
        return !picker->ShowCheckbox() || !picker->Checked();
    const auto dateTime = qz::TqzfCommonCalendar::DateTimeOfVariant(value);
    return dateTime && *dateTime == picker->DateTime();
}

// The record's date is first turned into text in the form that fits the picker's kind, time or
// date, so a part the picker does not show cannot make the two differ. A date of 0 stays an
// invalid variant and is compared as no value.
bool hostDatePickerShows(const qz::TqzfDateTimePicker* picker, const QVariant& value) {
    const vcl::TDateTime date = qz::qzVarToDateTime(value);
    QVariant recordSide;
    if (date != 0)
        recordSide = picker->Kind() == qz::TqzfDateTimePicker::TDateTimeKind::dtkTime
                         ? qz::qzTimeToStr(date)
                         : qz::qzDateToStr(date);
    return qz::VarCompareValue(recordSide, picker->GetDateValue()) == qz::vrEqual;
}

// A record date of 0 matches any day, since the calendar has no empty state that could stand for
// it. Other dates are compared as dates, not as text.
bool hostCalendarShows(const qz::TqzfMonthCalendar* calendar, const QVariant& value) {
    const vcl::TDateTime date = qz::qzVarToDateTime(value);
    return date == 0 || qz::VarCompareValue(date, calendar->GetDateValue()) == qz::vrEqual;
}

} // namespace

// A null pointer fails each cast and ends as Other. Moving a base class above its subclass would
// make the subclass branch unreachable; a currency edit tested as a plain edit, for example, would
// be compared by its text instead of its amount.
TBindingClass BindingClassOf(const QWidget* control) {
    if (qobject_cast<const qz::TqzComboBoxValue*>(control))
        return TBindingClass::HostValueCombo;
    if (qobject_cast<const controls::TqzComboBoxValueEn*>(control))
        return TBindingClass::SearchCombo;
    if (qobject_cast<const qz::TqzCustomComboBox*>(control))
        return TBindingClass::HostCustomCombo;
    if (qobject_cast<const vcl::TCurrencyEdit*>(control))
        return TBindingClass::CurrencyEdit;
    if (qobject_cast<const vcl::TEdit*>(control) || qobject_cast<const vcl::TMemo*>(control))
        return TBindingClass::Edit;
    if (qobject_cast<const vcl::TDateTimePicker*>(control))
        return TBindingClass::Calendar;
    if (qobject_cast<const qz::TqzfDateTimePicker*>(control))
        return TBindingClass::HostDatePicker;
    if (qobject_cast<const qz::TqzfMonthCalendar*>(control))
        return TBindingClass::HostCalendar;
    return TBindingClass::Other;
}

QString VariantText(const QVariant& value) {
    return isNull(value) ? QString() : value.toString();
}

// Combo boxes are judged by their code, not by the caption on display. Text is not trimmed, so a
// single space counts as filled in.
bool IsControlEmpty(const QWidget* control) {
    switch (BindingClassOf(control)) {
    case TBindingClass::HostValueCombo:
    case TBindingClass::SearchCombo:
    case TBindingClass::HostCustomCombo:
        return codeText(control).isEmpty();
    case TBindingClass::CurrencyEdit:
        return static_cast<const vcl::TCurrencyEdit*>(control)->Value() == 0;
    case TBindingClass::Edit:
        return editText(control).isEmpty();
    case TBindingClass::Calendar: {
        const auto* picker = static_cast<const vcl::TDateTimePicker*>(control);
        // Without a check box there is no way to say "no date", so such a picker always passes as
        // filled.
        return picker->ShowCheckbox() && !picker->Checked();
    }
    case TBindingClass::HostDatePicker:
        return isNull(static_cast<const qz::TqzfDateTimePicker*>(control)->GetDateValue());
    case TBindingClass::HostCalendar:
    case TBindingClass::Other:
        return false;
    }
    return false;
}

void WriteControlValue(QWidget* control, const QVariant& value) {
    switch (BindingClassOf(control)) {
    case TBindingClass::HostValueCombo:
        static_cast<qz::TqzComboBoxValue*>(control)->SetValue(VariantText(value));
        break;
    case TBindingClass::SearchCombo:
        static_cast<controls::TqzComboBoxValueEn*>(control)->SetValue(VariantText(value));
        break;
    case TBindingClass::HostCustomCombo:
        static_cast<qz::TqzCustomComboBox*>(control)->SetValueText(VariantText(value));
        break;
    // Null becomes 0 here, and so does text such as "12.5", because VariantToFloat converts
    // numbers only.
    case TBindingClass::CurrencyEdit:
        // An exact decimal keeps every digit, so that an amount nobody touched is saved back
        // as it was loaded; any other value goes in as its number.
        if (value.metaType() == QMetaType::fromType<ado::Decimal>())
            static_cast<vcl::TCurrencyEdit*>(control)->SetExactValue(value.value<ado::Decimal>());
        else
            static_cast<vcl::TCurrencyEdit*>(control)->SetValue(VariantToFloat(value));
        break;
    case TBindingClass::Edit:
        if (auto* edit = qobject_cast<vcl::TEdit*>(control))
            edit->SetText(VariantText(value));
        else
            static_cast<vcl::TMemo*>(control)->SetText(VariantText(value));
        break;
    case TBindingClass::Calendar:
        loadCalendar(static_cast<vcl::TDateTimePicker*>(control), value);
        break;
    // Both classes share the TqzfCommonCalendar base, so one cast serves them, and the variant is
    // handed over unconverted, Null included.
    case TBindingClass::HostDatePicker:
    case TBindingClass::HostCalendar:
        static_cast<qz::TqzfCommonCalendar*>(control)->SetDateValue(value);
        break;
    case TBindingClass::Other:
        break;
    }
}

bool ControlShowsValue(const QWidget* control, const QVariant& value) {
    switch (BindingClassOf(control)) {
    case TBindingClass::HostValueCombo:
    case TBindingClass::SearchCombo:
    case TBindingClass::HostCustomCombo:
        return codeText(control) == VariantText(value);
    // Null converts to 0, so an edit showing 0 matches a Null field and is not marked as changed.
    case TBindingClass::CurrencyEdit:
        return sameAmount(static_cast<const vcl::TCurrencyEdit*>(control)->Value(),
                          VariantToFloat(value));
    case TBindingClass::Edit:
        return editText(control) == VariantText(value);
    case TBindingClass::Calendar:
        return calendarShows(static_cast<const vcl::TDateTimePicker*>(control), value);
    case TBindingClass::HostDatePicker:
        return hostDatePickerShows(static_cast<const qz::TqzfDateTimePicker*>(control), value);
    case TBindingClass::HostCalendar:
        return hostCalendarShows(static_cast<const qz::TqzfMonthCalendar*>(control), value);
    // A control without a value must answer true, or MarkChangedControls would paint it red on
    // each call.
    case TBindingClass::Other:
        return true;
    }
    return true;
}

} // namespace dialog
