#pragma once
// TCurrencyEdit: a numeric edit. Without the focus it shows Value through DisplayFormat
// ("1,234.50"); with the focus it shows the plain number ("1234.5") for editing. Typing accepts
// only a number: digits, one decimal point with at most DecimalPlaces digits behind it, and a
// leading minus where negative values are allowed; anything else is refused and the previous
// text and Value stay (grouping commas too: they are the display's, not the editor's). Value
// follows the text as it is typed. Backed by QLineEdit with a validator, right-aligned.
//
// With FormatOnEditing the number keeps its thousands grouping while focused ("1,234.5"): the
// commas are put back in place after every keystroke, paste or deletion, the caret staying
// after the same digit, and commas may be typed or pasted ("1,234.5"). Backspace just behind a
// comma deletes the digit before it, Delete just before one the digit after it. MaxLength
// counts the number without its commas.
//
// The value is held exactly when the program gives it as an exact decimal (SetExactValue, a
// numeric field's value) or the user types it: up to 38 significant digits, shown and read back
// (ExactValue) digit for digit, so that an amount nobody touched goes back as it came. Value is
// then the nearest double. A value set as a double (SetValue) is that double.
//
// Limits: MinValue and MaxValue both 0 mean no limit; otherwise Value stays within them. A
// keystroke that would take the number beyond a limit away from zero (above a positive
// MaxValue, below a negative MinValue) is refused, as is a minus sign when MinValue is not
// negative. A number between zero and a limit that lies farther out (5 with MinValue 10) can
// still be typed on the way to a larger one; Value holds the nearest limit meanwhile, and the
// text shows it when the focus leaves. Values set by the program are clamped the same way.

#include "data/Decimal.h"
#include "ui/TEvent.h"
#include "ui/controls/TWinControl.h"

#include <QLineEdit>
#include <optional>

namespace vcl {

class TCurrencyEdit : public TWinControl<QLineEdit> {
    Q_OBJECT
    VCL_CONTROL_PROPERTIES
    VCL_COLOR_PROPERTY
    VCL_WINCONTROL_PROPERTIES
    Q_PROPERTY(double Value READ Value WRITE SetValue)
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
    Q_PROPERTY(int DecimalPlaces READ DecimalPlaces WRITE SetDecimalPlaces)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(double MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(QString DisplayText READ DisplayText)
    Q_PROPERTY(bool ReadOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(bool FormatOnEditing READ FormatOnEditing WRITE SetFormatOnEditing)

public:
    /// An edit holding 0, two decimal places, no limits, showing "0.00".
    explicit TCurrencyEdit(QWidget* parent = nullptr);

    // --- Value ---

    double Value() const { return m_value; }
    /// Sets the number, clamped into the limits; a value that is not finite changes nothing.
    /// Stored as given (not rounded): the texts round it to what they show.
    void SetValue(double value);
    /// The value by its decimal digits: exactly as set or typed, or the shortest decimal that
    /// reads back as the double SetValue was given.
    ado::Decimal ExactValue() const;
    /// Sets the value exactly; one beyond a limit takes the limit, as SetValue does.
    void SetExactValue(const ado::Decimal& value);

    // --- Presentation ---

    /// A FormatFloat mask (",0.00;-,0.00"); empty shows the number with DecimalPlaces
    /// decimals and no grouping.
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString& format);
    /// Digits allowed behind the point while typing, and shown by the plain editing text;
    /// 0 to 15, 2 by default.
    int DecimalPlaces() const { return m_decimalPlaces; }
    void SetDecimalPlaces(int places);
    /// Value as the control shows it without the focus, whether it has the focus or not.
    QString DisplayText() const;
    /// Whether the number keeps its grouping while the user edits it; off by default.
    bool FormatOnEditing() const { return m_formatOnEditing; }
    void SetFormatOnEditing(bool format);

    // --- Input limits ---

    double MaxValue() const { return m_maxValue; }
    void SetMaxValue(double value);
    double MinValue() const { return m_minValue; }
    void SetMinValue(double value);
    /// True unless both limits are 0.
    bool HasLimits() const { return m_minValue != 0 || m_maxValue != 0; }
    /// Whether a minus sign may be typed: without limits, or with a negative MinValue.
    bool NegativeAllowed() const { return !HasLimits() || m_minValue < 0; }
    /// The longest text that may be typed, 0 for no limit. Unlike QLineEdit::maxLength it
    /// never cuts the formatted text, which may be longer than what was typed.
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length);

    /// Raised once for each change of Value, by the user's typing or the program.
    TNotifyEvent OnChange;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// The plain number for editing: no grouping, at most DecimalPlaces decimals, trailing
    /// zeros dropped.
    QString editText() const;
    /// Shows the editing text while focused, the formatted text otherwise.
    void refreshText();
    double clamped(double value) const;
    /// Takes the number the user typed.
    void textTyped(const QString& text);
    /// Puts the grouping commas of an edited text back in place, keeping the caret after the
    /// same digit; answers the text without commas.
    QString regroupTyped(const QString& text);
    /// Stores a clamped value and notifies; refreshes the text when asked to.
    void changeValue(double value, bool refresh);
    /// Stores an exact value within the limits and notifies when its value changed.
    void changeExactValue(const ado::Decimal& value, bool refresh);

    double m_value = 0;
    /// The digits of m_value while it came as an exact decimal; empty after SetValue.
    std::optional<ado::Decimal> m_exact;
    QString m_displayFormat;
    int m_decimalPlaces = 2;
    double m_maxValue = 0;
    double m_minValue = 0;
    int m_maxLength = 0;
    bool m_formatOnEditing = false;
    /// The text before the user's last edit, to tell a deleted comma from a deleted digit.
    QString m_shownText;
    /// The key being pressed while the text changes; 0 for a paste by mouse.
    int m_pressedKey = 0;
};

} // namespace vcl
