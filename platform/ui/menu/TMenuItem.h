#pragma once
// TMenuItem: one entry of a popup menu: a command, a separator (caption "-") or a sub-menu, in
// a tree of items under the menu's root. An item linked to an action shows the action's
// caption, hint, image, shortcut, check mark, enabled and visible state and runs the action
// when clicked; an item's own caption and shortcut, once set, win over the action's (an item
// may call "撤回" what its action calls "撤销"). Items are components of their owner (usually
// the menu) apart from their place in the tree; an item frees the items under it. Backed by a
// QAction of its own (and a QMenu for its sub-items), so that the action's key never becomes a
// Qt shortcut.

#include "ui/TEvent.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QAction;
class QMenu;

namespace vcl {

class TAction;
class TPopupMenu;

class TMenuItem : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("ui/TAction.h")
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
    Q_PROPERTY(QKeySequence ShortCut READ ShortCut WRITE SetShortCut)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(vcl::TAction* Action READ Action WRITE SetAction)
public:
    /// An enabled, visible item without caption, owned by `owner` (may be null) and in no tree.
    explicit TMenuItem(QObject* owner = nullptr);
    ~TMenuItem() override;

    // --- what it shows (from its action where it has one and no value of its own) ---

    QString Caption() const;
    /// "-" makes the item a separator.
    void SetCaption(const QString& caption);
    QString Hint() const;
    void SetHint(const QString& hint);
    bool Checked() const;
    void SetChecked(bool checked);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Visible() const;
    void SetVisible(bool visible);
    /// The default item of its menu, shown in bold; at most one per sub-menu.
    bool Default() const { return m_default; }
    void SetDefault(bool isDefault);
    QKeySequence ShortCut() const;
    void SetShortCut(const QKeySequence& shortCut);
    /// The index of its image in the menu's image list; -1 for none.
    int ImageIndex() const;
    void SetImageIndex(int index);
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    /// True for a separator.
    bool IsLine() const { return Caption() == QStringLiteral("-"); }

    // --- its action ---

    /// Null for none.
    TAction* Action() const;
    void SetAction(TAction* action);

    // --- the tree ---

    int Count() const { return static_cast<int>(m_items.size()); }
    /// The item at `index` under this one; null out of range.
    TMenuItem* Items(int index) const;
    /// Appends `item`, taking it out of the tree it was in.
    void Add(TMenuItem* item);
    /// Puts `item` at `index` (clamped to 0..Count()), taking it out of the tree it was in.
    void Insert(int index, TMenuItem* item);
    /// Takes `item` out from under this one; it stays alive. Does nothing for another's item.
    void Remove(TMenuItem* item);
    /// The position of `item` under this one; -1 when it is not there.
    int IndexOf(const TMenuItem* item) const;
    /// The item under this one whose caption equals `caption`, ignoring "&" hot-key marks and
    /// letter case; null for none.
    TMenuItem* Find(const QString& caption) const;
    /// The item this one is under; null for the root and for an item in no tree.
    TMenuItem* Parent() const { return m_parent; }
    /// Its position under its parent; -1 in no tree.
    int MenuIndex() const { return m_parent ? m_parent->IndexOf(this) : -1; }
    /// The popup menu whose tree this item is in; null for none.
    TPopupMenu* GetParentMenu() const;

    // --- running it ---

    /// What a click does: nothing while disabled; otherwise OnClick when assigned, else the
    /// action's Execute.
    void Click();

    TNotifyEvent OnClick;

    // --- the Qt side ---

    /// The QAction the menu shows for this item.
    QAction* MenuAction() const { return m_menuAction; }
    /// The QMenu of the items under this one; null while it has none (the root always has one).
    QMenu* SubMenu() const { return m_subMenu.get(); }

private:
    friend class TPopupMenu;
    void setRootOf(TPopupMenu* menu);
    void detach(TMenuItem* item);
    /// Brings the QAction up to date with what the item shows.
    void refresh();
    /// Rebuilds the QMenu of the items under this one and their shown captions.
    void refreshItems();
    /// The menu's automatic hot keys, or none outside a menu.
    bool autoHotkeys() const;

    QAction* m_menuAction;
    std::unique_ptr<QMenu> m_subMenu;
    QList<QPointer<TMenuItem>> m_items;
    QPointer<TMenuItem> m_parent;
    QPointer<TPopupMenu> m_rootOf;
    QPointer<TAction> m_action;
    QMetaObject::Connection m_actionConnection;

    QString m_caption;
    /// The caption with the hot key its parent chose for it.
    QString m_hotKeyed;
    bool m_ownCaption = false;
    QKeySequence m_shortCut;
    bool m_ownShortCut = false;
    QString m_hint;
    bool m_checked = false;
    bool m_enabled = true;
    bool m_visible = true;
    bool m_default = false;
    int m_imageIndex = -1;
    int m_tag = 0;
};

/// `caption` without its hot-key marks: each "&" goes, "&&" stays as one "&".
QString StripHotkey(const QString& caption);

} // namespace vcl
