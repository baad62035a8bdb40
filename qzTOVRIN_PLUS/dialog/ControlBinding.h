#pragma once
// ControlBinding: how the dialog framework reads, tests, fills and compares a control by its
// class, the per-class table behind TBaseDialogForm's CheckRequired, LoadControls and
// MarkChangedControls. The classes are tested in a fixed order, the first one a control belongs
// to deciding: subclasses come before their bases (TCurrencyEdit before the other edits, the
// searching combo box and the host's value combo box before the host's custom combo box).

#include <QVariant>

class QWidget;

namespace dialog {

enum class TBindingClass {
    HostValueCombo,  // TqzComboBoxValue
    SearchCombo,     // TqzComboBoxValueEn
    HostCustomCombo, // TqzCustomComboBox, so also TqzComboBook
    CurrencyEdit,    // TCurrencyEdit
    Edit,            // the other edits: TEdit, TMemo
    Calendar,        // TDateTimePicker
    HostDatePicker,  // TqzfDateTimePicker
    HostCalendar,    // TqzfMonthCalendar
    Other,
};

TBindingClass BindingClassOf(const QWidget* control);

/// Whether the control holds no value, as a required-field check sees it.
bool IsControlEmpty(const QWidget* control);
/// Writes a field value into the control. A TDateTimePicker's change handler is the caller's
/// business.
void WriteControlValue(QWidget* control, const QVariant& value);
/// Whether the control shows the field value.
bool ControlShowsValue(const QWidget* control, const QVariant& value);

/// A variant's text form; empty for Null.
QString VariantText(const QVariant& value);

} // namespace dialog
