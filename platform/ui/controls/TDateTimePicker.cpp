#include "TDateTimePicker.h"

#include "ui/ExceptionBarrier.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <cmath>

namespace vcl {

namespace {

/// What Format "'" asks for: a field that shows nothing.
const QString kEmptyFormat = QStringLiteral("'");

// The field works in UTC, which has every date and clock time, so that a value the local
// clock skips (a daylight-saving gap) still shows as held: a TDateTime has no zone.
const QDateTime kEarliest(QDate(100, 1, 1), QTime(0, 0), Qt::UTC);
const QDateTime kLatest(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);

/// The field's form of a value: its date and clock time, in UTC.
QDateTime fieldDateTime(TDateTime value) {
    const QDateTime held = toQDateTime(value);
    return held.isValid() ? QDateTime(held.date(), held.time(), Qt::UTC) : QDateTime();
}

/// The field's own letters for a display format; "tt" (AM/PM) is Qt's "AP".
QString qtFormat(const QString& format) {
    QString converted = format;
    converted.replace(QStringLiteral("tt"), QStringLiteral("AP"));
    return converted;
}

} // namespace

TDateTimePicker::TDateTimePicker(QWidget* parent)
    : TWinControl<QDateTimeEdit>(parent), m_checkBox(new QCheckBox(this)), m_value(Now()) {
    InitColor(clWindow, QPalette::Base);
    m_checkBox->setObjectName(QStringLiteral("checkBox"));
    m_checkBox->setChecked(true);
    m_checkBox->setVisible(false);
    m_checkBox->setFocusPolicy(Qt::NoFocus);
    setTimeSpec(Qt::UTC);
    applyFormat();
    connect(this, &QDateTimeEdit::dateTimeChanged, this, GuardedSlot(this, [this] {
                if (m_updating == 0)
                    userChanged();
            }));
    connect(m_checkBox, &QCheckBox::toggled, this, GuardedSlot(this, [this](bool checked) {
                m_checked = checked;
                if (m_updating == 0)
                    userChanged();
            }));
}

void TDateTimePicker::SetDateTime(TDateTime value) {
    const QDateTime wanted = std::isfinite(value) ? fieldDateTime(value) : QDateTime();
    if (!wanted.isValid() || wanted < kEarliest || wanted > kLatest || value == m_value)
        return;
    m_value = value;
    showValue();
}

void TDateTimePicker::showValue() {
    const QScopedValueRollback updating(m_updating, m_updating + 1);
    const QDateTime value = fieldDateTime(m_value);
    if (m_kind == dtkTime)
        setTime(value.time());
    else
        setDateTime(value);
}

void TDateTimePicker::SetShowCheckbox(bool show) {
    if (m_showCheckbox == show)
        return;
    m_showCheckbox = show;
    m_checkBox->setVisible(show);
    placeCheckBox();
}

void TDateTimePicker::SetChecked(bool checked) {
    if (m_checked == checked)
        return;
    m_checked = checked;
    const QScopedValueRollback updating(m_updating, m_updating + 1);
    m_checkBox->setChecked(checked);
}

void TDateTimePicker::SetFormat(const QString& format) {
    if (m_format == format)
        return;
    m_format = format;
    applyFormat();
}

void TDateTimePicker::SetKind(int kind) {
    if (m_kind == kind)
        return;
    m_kind = kind;
    applyFormat();
}

void TDateTimePicker::applyFormat() {
    const QScopedValueRollback updating(m_updating, m_updating + 1);
    // The empty format keeps the default one for reading; the field only shows no text.
    QString format = qtFormat(m_format);
    if (m_format.isEmpty() || m_format == kEmptyFormat)
        format = m_kind == dtkTime ? QStringLiteral("HH:mm:ss") : QStringLiteral("yyyy-MM-dd");
    setDisplayFormat(format);
    // A format without date sections pins the field's dates to the one it shows; the date
    // kind needs them all again.
    if (m_kind == dtkDate)
        setDateTimeRange(kEarliest, kLatest);
    setCalendarPopup(m_kind == dtkDate && m_format != kEmptyFormat);
    showValue();
}

QString TDateTimePicker::textFromDateTime(const QDateTime& dateTime) const {
    if (m_format == kEmptyFormat)
        return QString();
    return TWinControl<QDateTimeEdit>::textFromDateTime(dateTime);
}

void TDateTimePicker::placeCheckBox() {
    // The check box sits inside the field's left edge; the text starts after it.
    const int side = m_showCheckbox ? m_checkBox->sizeHint().width() + 2 : 0;
    m_checkBox->setGeometry(2, (height() - m_checkBox->sizeHint().height()) / 2, side,
                            m_checkBox->sizeHint().height());
    lineEdit()->setTextMargins(side, 0, 0, 0);
}

void TDateTimePicker::resizeEvent(QResizeEvent* event) {
    TWinControl<QDateTimeEdit>::resizeEvent(event);
    placeCheckBox();
}

bool TDateTimePicker::focusNextPrevChild(bool next) {
    // Tab leaves the field, as the toolkit's pickers do; the arrows move between its parts.
    return QWidget::focusNextPrevChild(next);
}

void TDateTimePicker::userChanged() {
    // The field edits one half of the value; the other half stays as it was.
    const QDateTime shown = dateTime();
    const QDateTime held = fieldDateTime(m_value);
    const QDateTime combined = m_kind == dtkDate ? QDateTime(shown.date(), held.time(), Qt::UTC)
                                                 : QDateTime(held.date(), shown.time(), Qt::UTC);
    m_value = toDateTime(combined);
    OnChange(this);
}

} // namespace vcl
