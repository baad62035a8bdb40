#pragma once
// TqzfDateTimePicker: the host's date (or time) field, optionally with a check box in front
// that says whether the field holds a value at all. A cleared check box makes GetDateValue
// Null; the field then looks disabled but keeps its date, which returns with the tick.
// Backed by a QCheckBox and a QDateTimeEdit side by side (object names "checkBox", "editor");
// dates show as yyyy-MM-dd with a drop-down calendar, times as HH:mm:ss. Tab leaves the field at
// once; Left and Right move between its parts.

#include "controls/TqzfCommonCalendar.h"

class QCheckBox;
class QDateTimeEdit;

namespace qz {

class TqzfDateTimePicker : public TqzfCommonCalendar {
    Q_OBJECT
    Q_PROPERTY(bool ShowCheckbox READ ShowCheckbox WRITE SetShowCheckbox)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(TDateTimeKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    enum class TDateTimeKind { dtkDate, dtkTime };
    Q_ENUM(TDateTimeKind)

    /// A date field showing the current date, without a check box, ticked.
    explicit TqzfDateTimePicker(QWidget* parent = nullptr);

    // --- Check box ---

    bool ShowCheckbox() const { return m_showCheckbox; }
    void SetShowCheckbox(bool show);
    /// Whether the check box is ticked; kept (and ticked by default) also while it is hidden.
    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);

    // --- Record value ---

    /// Null when the check box is shown and cleared; otherwise the date (GetDate) for the
    /// date kind, the whole date-time for the time kind, as a TDateTime in a QVariant.
    QVariant GetDateValue() const override;
    /// Null clears the check box and keeps the date; any date value (see the base) sets it and
    /// ticks the check box; a value that is no date changes nothing. One OnChange at most.
    void SetDateValue(const QVariant& value) override;

    // --- Look and input ---

    /// dtkTime edits the time of day, dtkDate the date.
    TDateTimeKind Kind() const { return m_kind; }
    void SetKind(TDateTimeKind kind);
    /// While read-only neither the field nor the check box take input; both keep their look.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);

protected:
    void ShowDateTime() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The field's format and calendar drop-down for the kind.
    void applyKind();
    void editorChanged();
    void checkBoxToggled(bool checked);
    /// Enables the field while it holds a value and points the focus at what can take it.
    void updateEditorState();

    QCheckBox* m_checkBox;
    QDateTimeEdit* m_editor;
    bool m_showCheckbox = false;
    bool m_checked = true;
    bool m_readOnly = false;
    TDateTimeKind m_kind = TDateTimeKind::dtkDate;
};

} // namespace qz
