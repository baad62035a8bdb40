#pragma once
// TEdit: a single-line text edit. OnChange follows every change of Text, typed or set by the
// program. A read-only edit still lets its text be selected and copied. Backed by QLineEdit.

#include "ui/TEvent.h"
#include "ui/controls/TWinControl.h"

#include <QLineEdit>

namespace vcl {

class TEdit : public TWinControl<QLineEdit> {
    Q_OBJECT
    VCL_CONTROL_PROPERTIES
    VCL_COLOR_PROPERTY
    VCL_WINCONTROL_PROPERTIES
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)

public:
    explicit TEdit(QWidget* parent = nullptr);

    QString Text() const { return text(); }
    void SetText(const QString& text) { setText(text); }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }
    /// The longest text that may be typed; 0 for no limit.
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length);

    TNotifyEvent OnChange;

private:
    int m_maxLength = 0;
};

} // namespace vcl
