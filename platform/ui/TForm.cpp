#include "TForm.h"

#include "TAlign.h"
#include "TComponent.h"

#include <QScopedValueRollback>
#include <QShowEvent>

namespace vcl {

TForm::TForm(QObject* owner) : QWidget(nullptr) {
    SetOwner(this, owner);
}

void TForm::SetCaption(const QString& caption) {
    if (caption == windowTitle())
        return;
    setWindowTitle(caption);
}

void TForm::SetModalResult(int result) {
    if (result == m_modalResult)
        return;
    m_modalResult = result;
    emit modalResultChanged(result);
}

int TForm::ShowModal() {
    SetModalResult(mrNone);
    int result = mrNone;
    {
        const QScopedValueRollback<bool> modal(m_shownModally, true);
        result = CurrentModalDriver().Run(this);
    }
    SetModalResult(result);
    return result;
}

void TForm::Close() {
    if (m_shownModally)
        SetModalResult(mrCancel);
    else
        close();
}

void TForm::AfterConstruction() {
    if (m_created)
        return;
    m_created = true;
    // A hidden form hears of no resize, so the create hook would see its controls where they
    // were made rather than where their alignment puts them.
    Realign(this);
    DoCreate();
}

void TForm::DoCreate() {
    OnCreate(this);
}

void TForm::DoShow() {
    OnShow(this);
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        DoShow();
}

TForm* GetParentForm(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* form = qobject_cast<TForm*>(w))
            return form;
    return nullptr;
}

} // namespace vcl
