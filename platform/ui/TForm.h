#pragma once
// TForm: a top-level window with a caption and a modal result, owned apart from any Qt parent
// (a form owned by the application object has none). Its create hook runs once after
// construction, its show hook each time it is shown; shown modally, it runs until its
// ModalResult becomes non-zero. It resolves the shortcuts of the actions on it over its ordered
// list of action lists (FormShortcuts.h). Backed by QWidget and the modal driver.

#include "ModalDriver.h"
#include "TEvent.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <utility>

class QShowEvent;

namespace vcl {

class TActionList;

class TForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult NOTIFY modalResultChanged)
public:
    /// A hidden form owned by `owner` (may be null), with no Qt parent.
    explicit TForm(QObject* owner = nullptr);

    // --- caption and modal result ---

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption);
    /// mrNone while the form is open; setting another value ends a modal run.
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result);

    // --- showing and closing ---

    /// Shows the form modally through the installed modal driver and answers its modal result.
    int ShowModal();
    /// True while the form is being run modally.
    bool IsShownModally() const { return m_shownModally; }
    /// A form shown modally gets ModalResult mrCancel, which ends its run; any other form
    /// closes (hides) its window.
    void Close();

    // --- life cycle ---

    /// Lays out the form's aligned controls and runs the create hook (DoCreate). Runs once;
    /// later calls do nothing. CreateForm calls it; a form made with new calls it at the end of
    /// its own constructor.
    void AfterConstruction();

    // --- action lists and their keys ---

    /// The action lists whose shortcuts the form resolves, first one first: those owned by the
    /// form or by a widget on it (its frames). A list joins at the end when its owner comes onto
    /// the form and leaves when it goes or is destroyed; MoveActionList changes the order. The
    /// first visible action with a key, in this order, gets the key.
    QList<TActionList*> ActionLists();
    /// Moves the list at `from` to position `to`, the others shifting; indexes out of range
    /// change nothing.
    void MoveActionList(int from, int to);

    /// Raised by DoCreate.
    TNotifyEvent OnCreate;
    /// Raised by DoShow each time the form is shown.
    TNotifyEvent OnShow;

signals:
    void modalResultChanged(int result);

protected:
    /// The create hook: raises OnCreate. Overrides call the base first.
    virtual void DoCreate();
    /// The show hook, each time the form is shown by the program (not when the window system
    /// restores it): raises OnShow.
    virtual void DoShow();

    void showEvent(QShowEvent* event) override;

private:
    /// Brings the ordered list up to date with the lists now on the form.
    void syncActionLists();

    QList<QPointer<TActionList>> m_actionLists;
    int m_modalResult = mrNone;
    bool m_shownModally = false;
    bool m_created = false;
};

/// Makes a form of type F from `args` and runs its create hook.
template <typename F, typename... Args> F* CreateForm(Args&&... args) {
    auto* form = new F(std::forward<Args>(args)...);
    form->AfterConstruction();
    return form;
}

/// The nearest TForm among `widget` and its parents; null when there is none.
TForm* GetParentForm(QWidget* widget);

} // namespace vcl
