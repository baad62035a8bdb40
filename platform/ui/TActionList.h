#pragma once
// TActionList: an ordered list of actions with a shared image list. It frees its actions when
// it is destroyed. At every idle step (TApplication::Idle) the actions of each list whose owner
// widget is visible update themselves. The shortcuts of its actions are not Qt shortcuts: the
// form the owner widget sits on resolves keys over its action lists in their order
// (FormShortcuts.h), so that two frames with the same keys on one form do not cancel each
// other out. Backed by a list of TAction.

#include "TEvent.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace vcl {

class TAction;
class TImageList;

/// A list's update handler: (action, handled); setting handled stops the action's own
/// OnUpdate from running.
using TActionEvent = TEvent<void(TAction*, bool&)>;

class TActionList : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("ui/TImageList.h")
    Q_PROPERTY(vcl::TImageList* Images READ Images WRITE SetImages)
public:
    /// An empty list owned by `owner` (also its Qt parent).
    explicit TActionList(QObject* owner = nullptr);
    ~TActionList() override;

    // --- the actions ---

    int ActionCount() const { return static_cast<int>(m_actions.size()); }
    /// The action at `index`; null out of range.
    TAction* Action(int index) const;
    QList<TAction*> Actions() const;
    /// The position of `action`; -1 when it is not in this list.
    int IndexOf(const TAction* action) const;

    // --- images ---

    /// The image list the actions' ImageIndex refers to; null for none.
    TImageList* Images() const;
    void SetImages(TImageList* images);

    // --- updating ---

    /// Raises the update of every action, in list order.
    void UpdateActions();
    /// The idle step for all lists: updates the actions of every list whose owner is a
    /// visible widget, in the order the lists were made, each action under the exception
    /// barrier. An action whose update fails is reported once; while it goes on failing at
    /// later idle steps it is not reported again, until an update of it succeeds.
    static void UpdateVisibleLists();
    /// Every list that exists, in the order they were made.
    static QList<TActionList*> Lists();

    /// Asked first for every action's update.
    TActionEvent OnUpdate;

private:
    friend class TAction;
    void insert(TAction* action);
    void remove(TAction* action);
    void imagesChanged();
    static void idleUpdate(TAction* action);

    QList<QPointer<TAction>> m_actions;
    QPointer<TImageList> m_images;
    QMetaObject::Connection m_imagesConnection;
};

} // namespace vcl
