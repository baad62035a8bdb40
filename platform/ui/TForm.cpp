#include "TForm.h"

#include "ExceptionBarrier.h"
#include "FormShortcuts.h"
#include "TActionList.h"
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
        result = RunModal(this);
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
    // Qt shows the window; a failing show hook must not unwind through it.
    if (!event->spontaneous())
        Guarded(this, [this] { DoShow(); });
}

QList<TActionList*> TForm::ActionLists() {
    syncActionLists();
    QList<TActionList*> result;
    result.reserve(m_actionLists.size());
    for (const QPointer<TActionList>& list : std::as_const(m_actionLists))
        result.append(list.data());
    return result;
}

void TForm::MoveActionList(int from, int to) {
    syncActionLists();
    const auto count = static_cast<int>(m_actionLists.size());
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    m_actionLists.move(from, to);
}

void TForm::syncActionLists() {
    // Frames come and go (made, placed on the form, moved to another, destroyed); the order of
    // the lists that stay is kept, newcomers join at the end in the order they were made.
    m_actionLists.removeIf(
        [this](const QPointer<TActionList>& list) { return !list || ShortcutRoot(list) != this; });
    for (TActionList* list : TActionList::Lists())
        if (ShortcutRoot(list) == this && !m_actionLists.contains(list))
            m_actionLists.append(list);
}

TForm* GetParentForm(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* form = qobject_cast<TForm*>(w))
            return form;
    return nullptr;
}

} // namespace vcl
