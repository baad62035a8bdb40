#include "TqzfDateTimePicker.h"

#include "ui/ExceptionBarrier.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSignalBlocker>

namespace qz {

namespace {

/// The date field: Tab moves to the next control rather than to the next part of the date,
/// as the toolkit's pickers do; Left and Right move between the parts.
class DateField : public QDateTimeEdit {
public:
    using QDateTimeEdit::QDateTimeEdit;

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

} // namespace

TqzfDateTimePicker::TqzfDateTimePicker(QWidget* parent)
    : TqzfCommonCalendar(parent), m_checkBox(new QCheckBox(this)), m_editor(new DateField(this)) {
    m_checkBox->setObjectName(QStringLiteral("checkBox"));
    m_checkBox->setChecked(m_checked);
    m_checkBox->setVisible(m_showCheckbox);
    m_checkBox->installEventFilter(this);
    m_editor->setObjectName(QStringLiteral("editor"));
    // A TDateTime has no zone: the editor works in UTC, which has every date and clock time,
    // so that a time the local clock skips (a daylight-saving gap) shows as held.
    m_editor->setTimeSpec(Qt::UTC);
    // TDateTime reaches far before QDateTimeEdit's default lower bound of 1752.
    m_editor->setDateTimeRange(QDateTime(QDate(100, 1, 1), QTime(0, 0), Qt::UTC),
                               QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_checkBox);
    layout->addWidget(m_editor, 1);

    applyKind();
    ShowDateTime();
    updateEditorState();

    connect(m_editor, &QDateTimeEdit::dateTimeChanged, this,
            vcl::GuardedSlot(this, [this] { editorChanged(); }));
    connect(m_checkBox, &QCheckBox::toggled, this,
            vcl::GuardedSlot(this, [this](bool checked) { checkBoxToggled(checked); }));
    NotifyIfChanged();
}

void TqzfDateTimePicker::SetShowCheckbox(bool show) {
    if (m_showCheckbox == show)
        return;
    m_showCheckbox = show;
    m_checkBox->setVisible(show);
    updateEditorState();
    NotifyIfChanged();
}

void TqzfDateTimePicker::SetChecked(bool checked) {
    if (m_checked == checked)
        return;
    m_checked = checked;
    {
        const QSignalBlocker blocker(m_checkBox);
        m_checkBox->setChecked(checked);
    }
    updateEditorState();
    NotifyIfChanged();
}

QVariant TqzfDateTimePicker::GetDateValue() const {
    if (m_showCheckbox && !m_checked)
        return {};
    return m_kind == TDateTimeKind::dtkDate ? GetDate() : DateTime();
}

void TqzfDateTimePicker::SetDateValue(const QVariant& value) {
    const auto dateTime = DateTimeOfVariant(value);
    const bool isNull = !value.isValid() || value.isNull();
    if (!dateTime && !isNull)
        return;
    if (dateTime) {
        StoreDateTime(*dateTime);
        ShowDateTime();
    }
    m_checked = !isNull;
    {
        const QSignalBlocker blocker(m_checkBox);
        m_checkBox->setChecked(m_checked);
    }
    updateEditorState();
    NotifyIfChanged();
}

void TqzfDateTimePicker::SetKind(TDateTimeKind kind) {
    if (m_kind == kind)
        return;
    m_kind = kind;
    applyKind();
    ShowDateTime();
    NotifyIfChanged();
}

void TqzfDateTimePicker::SetReadOnly(bool readOnly) {
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    m_editor->setReadOnly(readOnly);
}

void TqzfDateTimePicker::applyKind() {
    const bool date = m_kind == TDateTimeKind::dtkDate;
    m_editor->setDisplayFormat(date ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("HH:mm:ss"));
    m_editor->setCalendarPopup(date);
}

void TqzfDateTimePicker::ShowDateTime() {
    const QSignalBlocker blocker(m_editor);
    const QDateTime held = vcl::toQDateTime(DateTime());
    m_editor->setDateTime(QDateTime(held.date(), held.time(), Qt::UTC));
}

void TqzfDateTimePicker::editorChanged() {
    // The field edits one half of the value; the other half stays as it was.
    const QDateTime shown = m_editor->dateTime();
    const QDateTime held = vcl::toQDateTime(DateTime());
    QDateTime combined = shown;
    if (held.isValid()) {
        combined = m_kind == TDateTimeKind::dtkDate ? QDateTime(shown.date(), held.time())
                                                    : QDateTime(held.date(), shown.time());
    }
    TakeDateTime(vcl::toDateTime(combined));
}

void TqzfDateTimePicker::checkBoxToggled(bool checked) {
    m_checked = checked;
    updateEditorState();
    NotifyIfChanged();
}

void TqzfDateTimePicker::updateEditorState() {
    const bool holdsValue = !m_showCheckbox || m_checked;
    m_editor->setEnabled(holdsValue);
    setFocusProxy(holdsValue ? static_cast<QWidget*>(m_editor) : m_checkBox);
}

bool TqzfDateTimePicker::eventFilter(QObject* watched, QEvent* event) {
    // A read-only QDateTimeEdit refuses input itself; the check box needs to be told.
    if (!m_readOnly || watched != m_checkBox)
        return TqzfCommonCalendar::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Tab still moves on; only the toggling keys are held back.
        const int key = static_cast<QKeyEvent*>(event)->key();
        return key == Qt::Key_Space || key == Qt::Key_Select;
    }
    default:
        return TqzfCommonCalendar::eventFilter(watched, event);
    }
}

} // namespace qz
