#pragma once
// TAction: a command with a caption, hint, image, shortcut and state, whose execute and update
// handlers are method references. Tool buttons (QToolButton::setDefaultAction) and menus show
// it; clicking them or pressing its shortcut goes through Execute, which updates the action
// first and does nothing while it is disabled. A click runs Execute under the exception
// barrier. The shortcut is kept here, not given to Qt: the form resolves it over its action
// lists (FormShortcuts.h). Backed by QAction.
//
// Every setter returns at once when the value does not change; otherwise it stores the value
// and emits changed() once.

#include "TEvent.h"

#include <QAction>
#include <QKeySequence>
#include <QPointer>
#include <QString>

namespace vcl {

class TActionList;

class TAction : public QAction {
    Q_OBJECT
    Q_MOC_INCLUDE("ui/TActionList.h")
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption NOTIFY changed)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint NOTIFY changed)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex NOTIFY changed)
    Q_PROPERTY(QKeySequence ShortCut READ ShortCut WRITE SetShortCut NOTIFY changed)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled NOTIFY changed)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible NOTIFY changed)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked NOTIFY changed)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(vcl::TActionList* ActionList READ ActionList WRITE SetActionList)
public:
    /// An enabled, visible action without image, owned by `owner` (also its Qt parent).
    explicit TAction(QObject* owner = nullptr);
    ~TAction() override;

    // --- what it shows ---

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    /// "short|long": the short part is the tool tip, the long part the status tip; a hint
    /// without "|" is both.
    QString Hint() const { return m_hint; }
    void SetHint(const QString& hint);
    /// The index of its image in its action list's image list; -1 for none. The action shows
    /// that image (none while the list has no image list or no such image).
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    /// Empty for none.
    QKeySequence ShortCut() const { return m_shortCut; }
    void SetShortCut(const QKeySequence& shortCut);

    // --- state ---

    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled);
    bool Visible() const { return isVisible(); }
    void SetVisible(bool visible);
    /// A check mark; triggering the action does not change it (handlers do).
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked);
    int Tag() const { return m_tag; }
    void SetTag(int tag);

    // --- its list ---

    /// The action list it belongs to; null for none.
    TActionList* ActionList() const;
    /// Moves it to the end of `list` (null: out of any list).
    void SetActionList(TActionList* list);

    // --- running it ---

    /// Updates the action, then, when it is enabled, raises OnExecute. Answers whether a handler
    /// ran (false when disabled or without OnExecute).
    bool Execute();
    /// Raises OnExecute when the action is enabled, without updating it first: for a caller
    /// that has just updated it (the form's key resolution decides by the update whether the
    /// key is the action's). Answers whether a handler ran.
    bool ExecuteUpdated();
    /// Lets its list's OnUpdate handle the update, otherwise raises OnUpdate. Answers whether
    /// some handler handled it. Called at every idle step while the list's owner is visible.
    bool Update();

    /// Raised by Execute with the action as sender.
    TNotifyEvent OnExecute;
    /// Raised by Update with the action as sender; owners take over the enabling of an action
    /// by installing their own handler here.
    TNotifyEvent OnUpdate;

private:
    friend class TActionList;
    void onTriggered();
    /// Shows the image ImageIndex names in the list's image list.
    void applyImage();

    QString m_hint;
    QKeySequence m_shortCut;
    int m_imageIndex = -1;
    int m_tag = 0;
    /// Its last idle update failed (and was reported).
    bool m_idleUpdateFailing = false;
    QPointer<TActionList> m_actionList;
};

/// The short part of a hint: up to the first "|", or all of it.
QString GetShortHint(const QString& hint);
/// The long part of a hint: after the first "|", or all of it.
QString GetLongHint(const QString& hint);

} // namespace vcl
