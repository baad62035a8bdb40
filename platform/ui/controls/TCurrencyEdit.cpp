#include "TCurrencyEdit.h"

#include "sys/FormatFloat.h"
#include "ui/ExceptionBarrier.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QValidator>
#include <algorithm>
#include <cmath>

namespace vcl {

namespace {

constexpr int kMaxDecimalPlaces = 15;

QString withoutCommas(const QString& text) {
    QString plain = text;
    plain.remove(u',');
    return plain;
}

/// A plain editing text ("-1234.5") with its integer digits grouped by thousands.
QString grouped(const QString& plain) {
    const qsizetype sign = plain.startsWith(u'-') ? 1 : 0;
    qsizetype point = plain.indexOf(u'.');
    if (point < 0)
        point = plain.size();
    QString text = plain.left(sign);
    const qsizetype digits = point - sign;
    for (qsizetype i = 0; i < digits; ++i) {
        if (i > 0 && (digits - i) % 3 == 0)
            text += u',';
        text += plain.at(sign + i);
    }
    return text + plain.mid(point);
}

/// The number of characters other than commas before `position` in `text`.
int significantBefore(const QString& text, int position) {
    return static_cast<int>(position - text.left(position).count(u','));
}

/// The position in `text` just after its `count`-th character other than a comma.
int positionAfterSignificant(const QString& text, int count) {
    int position = 0;
    for (int seen = 0; position < text.size() && seen < count; ++position)
        if (text.at(position) != u',')
            ++seen;
    return position;
}

/// The exact number a well-formed editing text stands for; "", "-", "." and "-." are 0.
std::optional<ado::Decimal> exactOfText(QString text) {
    if (text.endsWith(u'.'))
        text.chop(1);
    if (text.isEmpty() || text == QStringLiteral("-"))
        return ado::Decimal();
    return ado::Decimal::fromString(text);
}

/// Answers the number a well-formed editing text stands for; "", "-", "." and "-." are 0.
double numberOfText(const QString& text) {
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? number : 0.0;
}

/// Accepts exactly the texts TCurrencyEdit may hold while the user types; refused keys undo
/// themselves in QLineEdit, so the previous text stays. It never alters the input: QLineEdit
/// runs the validator on setText too and would take an altered text over the formatted one.
class NumberValidator : public QValidator {
public:
    explicit NumberValidator(TCurrencyEdit* edit) : QValidator(edit), m_edit(edit) {}

    State validate(QString& typed, int& /*pos*/) const override {
        // A grouped field takes commas anywhere; they are put in their places afterwards.
        const QString input = m_edit->FormatOnEditing() ? withoutCommas(typed) : typed;
        if (m_edit->MaxLength() > 0 && input.size() > m_edit->MaxLength())
            return Invalid;

        qsizetype i = 0;
        if (i < input.size() && input.at(i) == u'-') {
            if (!m_edit->NegativeAllowed())
                return Invalid;
            ++i;
        }
        int decimals = -1; // -1 while no point has been seen
        for (; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if (c == u'.') {
                if (decimals >= 0 || m_edit->DecimalPlaces() == 0)
                    return Invalid;
                decimals = 0;
            } else if (c >= u'0' && c <= u'9') {
                if (decimals >= 0 && ++decimals > m_edit->DecimalPlaces())
                    return Invalid;
            } else {
                return Invalid;
            }
        }

        if (m_edit->HasLimits()) {
            const double number = numberOfText(input);
            if ((number > 0 && number > m_edit->MaxValue()) ||
                (number < 0 && number < m_edit->MinValue()))
                return Invalid;
        }
        return Acceptable;
    }

private:
    TCurrencyEdit* m_edit;
};

} // namespace

TCurrencyEdit::TCurrencyEdit(QWidget* parent) : TWinControl<QLineEdit>(parent) {
    InitColor(clWindow, QPalette::Base);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new NumberValidator(this));
    connect(this, &QLineEdit::textEdited, this,
            GuardedSlot(this, [this](const QString& text) { textTyped(text); }));
    refreshText();
}

void TCurrencyEdit::SetValue(double value) {
    if (!std::isfinite(value))
        return;
    changeValue(value, true);
}

void TCurrencyEdit::SetDisplayFormat(const QString& format) {
    if (m_displayFormat == format)
        return;
    m_displayFormat = format;
    refreshText();
}

void TCurrencyEdit::SetDecimalPlaces(int places) {
    places = std::clamp(places, 0, kMaxDecimalPlaces);
    if (m_decimalPlaces == places)
        return;
    m_decimalPlaces = places;
    refreshText();
}

void TCurrencyEdit::SetFormatOnEditing(bool format) {
    if (m_formatOnEditing == format)
        return;
    m_formatOnEditing = format;
    refreshText();
}

QString TCurrencyEdit::DisplayText() const {
    QString mask = m_displayFormat;
    if (mask.isEmpty()) {
        mask = QStringLiteral("0");
        if (m_decimalPlaces > 0)
            mask += u'.' + QString(m_decimalPlaces, u'0');
    }
    return m_exact ? FormatDecimal(mask, m_exact->toString()) : FormatFloat(mask, m_value);
}

ado::Decimal TCurrencyEdit::ExactValue() const {
    if (m_exact)
        return *m_exact;
    return ado::Decimal::fromDouble(m_value).value_or(ado::Decimal());
}

void TCurrencyEdit::SetExactValue(const ado::Decimal& value) {
    const double number = value.toDouble();
    if (clamped(number) != number)
        changeValue(number, true);
    else
        changeExactValue(value, true);
}

void TCurrencyEdit::changeExactValue(const ado::Decimal& value, bool refresh) {
    const bool changed = ExactValue() != value;
    m_exact = value;
    m_value = value.toDouble();
    if (refresh)
        refreshText();
    if (changed)
        OnChange(this);
}

void TCurrencyEdit::SetMaxValue(double value) {
    if (m_maxValue == value || !std::isfinite(value))
        return;
    m_maxValue = value;
    changeValue(m_value, true);
}

void TCurrencyEdit::SetMinValue(double value) {
    if (m_minValue == value || !std::isfinite(value))
        return;
    m_minValue = value;
    changeValue(m_value, true);
}

void TCurrencyEdit::SetMaxLength(int length) {
    length = std::max(length, 0);
    if (m_maxLength == length)
        return;
    m_maxLength = length;
}

void TCurrencyEdit::focusInEvent(QFocusEvent* event) {
    // The text changes before the base class selects it for a Tab focus, so the whole number
    // is selected and typing replaces it. A closing context menu finds the text it left.
    if (event->reason() != Qt::PopupFocusReason)
        refreshText();
    TWinControl<QLineEdit>::focusInEvent(event);
}

void TCurrencyEdit::focusOutEvent(QFocusEvent* event) {
    TWinControl<QLineEdit>::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        refreshText();
}

void TCurrencyEdit::keyPressEvent(QKeyEvent* event) {
    const QScopedValueRollback<int> pressed(m_pressedKey, event->key());
    TWinControl<QLineEdit>::keyPressEvent(event);
}

QString TCurrencyEdit::editText() const {
    if (m_exact) {
        const QString places =
            m_decimalPlaces > 0 ? u'.' + QString(m_decimalPlaces, u'#') : QString();
        return FormatDecimal(u'0' + places, m_exact->toString());
    }
    // Zero is written without a sign, whatever sign the arithmetic left on it.
    QString text = QString::number(m_value == 0 ? 0.0 : m_value, 'f', m_decimalPlaces);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text;
}

void TCurrencyEdit::refreshText() {
    if (!hasFocus())
        setText(DisplayText());
    else
        setText(m_formatOnEditing ? grouped(editText()) : editText());
    m_shownText = text();
}

double TCurrencyEdit::clamped(double value) const {
    if (!HasLimits())
        return value;
    // The upper limit wins when the limits cross.
    return std::min(std::max(value, m_minValue), m_maxValue);
}

void TCurrencyEdit::textTyped(const QString& text) {
    const QString plain = m_formatOnEditing ? regroupTyped(text) : text;
    m_shownText = this->text();
    // What was typed is kept digit for digit; a number still short of a lower limit holds the
    // limit meanwhile.
    const std::optional<ado::Decimal> typed = exactOfText(plain);
    if (typed && clamped(typed->toDouble()) == typed->toDouble())
        changeExactValue(*typed, false);
    else
        changeValue(numberOfText(plain), false);
}

QString TCurrencyEdit::regroupTyped(const QString& text) {
    QString plain = withoutCommas(text);
    int caret = significantBefore(text, cursorPosition());
    // Deleting a comma alone changes nothing once the commas are put back: the key takes the
    // digit beside the comma instead, in the direction it deletes.
    const bool commaDeleted =
        text.size() + 1 == m_shownText.size() && plain == withoutCommas(m_shownText);
    if (commaDeleted && m_pressedKey == Qt::Key_Backspace && caret > 0) {
        plain.remove(caret - 1, 1);
        --caret;
    } else if (commaDeleted && m_pressedKey == Qt::Key_Delete && caret < plain.size()) {
        plain.remove(caret, 1);
    }
    const QString shown = grouped(plain);
    if (shown != text) {
        setText(shown);
        setCursorPosition(positionAfterSignificant(shown, caret));
    }
    return plain;
}

void TCurrencyEdit::changeValue(double value, bool refresh) {
    value = clamped(value);
    const bool wasExact = m_exact.has_value();
    m_exact.reset();
    if (value == m_value) {
        if (wasExact && refresh)
            refreshText();
        return;
    }
    m_value = value;
    if (refresh)
        refreshText();
    OnChange(this);
}

} // namespace vcl
