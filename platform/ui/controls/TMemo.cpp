/*
 * Reports text changes through OnChange and decides for each Enter key whether the memo or its
 * parent gets it.
 */
#include "TMemo.h"

#include "ui/ExceptionBarrier.h"

#include <QKeyEvent>

namespace vcl {

TMemo::TMemo(QWidget* parent) : TWinControl<QPlainTextEdit>(parent) {
    InitColor(clWindow, QPalette::Base);
    connect(this, &QPlainTextEdit::textChanged, this,
            GuardedSlot(this, [this] { OnChange(this); }));
}

void TMemo::SetText(const QString& text) {
    // Setting an equal text again would still lose the cursor position and the undo history.
    if (text == toPlainText())
        return;
    setPlainText(text);
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !m_wantReturns) {
        if (!(event->modifiers() & Qt::ControlModifier)) {
            // Qt passes an ignored key event on to the parent widget.
            event->ignore();
            return;
        }
        insertPlainText(QStringLiteral("\n"));
        return;
    }
    TWinControl<QPlainTextEdit>::keyPressEvent(event);
}

} // namespace vcl
