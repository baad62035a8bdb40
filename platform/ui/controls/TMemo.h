#pragma once
// TMemo: a text edit of several lines. With WantReturns, on by default, Enter starts a new
// line; without it Enter goes on to the form (a dialog's default handling) and Ctrl+Enter
// starts the line. OnChange follows every change of Text. Backed by QPlainTextEdit.

#include "ui/TEvent.h"
#include "ui/controls/TWinControl.h"

#include <QPlainTextEdit>

namespace vcl {

class TMemo : public TWinControl<QPlainTextEdit> {
    Q_OBJECT
    VCL_CONTROL_PROPERTIES
    VCL_COLOR_PROPERTY
    VCL_WINCONTROL_PROPERTIES
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool WantReturns READ WantReturns WRITE SetWantReturns)

public:
    explicit TMemo(QWidget* parent = nullptr);

    QString Text() const { return toPlainText(); }
    void SetText(const QString& text);
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }
    bool WantReturns() const { return m_wantReturns; }
    void SetWantReturns(bool want) { m_wantReturns = want; }

    TNotifyEvent OnChange;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_wantReturns = true;
};

} // namespace vcl
