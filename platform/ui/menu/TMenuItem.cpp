/*
 * Keeps a tree of menu entries and mirrors it into Qt: an item copies its state into its own
 * QAction, and a parent lists those actions in its QMenu. Getters read from the linked action or
 * from the item's own fields, and refresh() pushes the result to Qt. Changes that can affect
 * siblings, such as a caption, the default mark or a move in the tree, go through the parent's
 * refreshItems(), which hands out hot keys again and rebuilds the QMenu; other changes need only
 * refresh(). A choice in the menu comes back through the QAction's triggered signal to Click().
 */
#include "TMenuItem.h"

#include "TPopupMenu.h"
#include "ui/ExceptionBarrier.h"
#include "ui/TAction.h"
#include "ui/TComponent.h"
#include "ui/TImageList.h"

#include <QAction>
#include <QMenu>
#include <QSet>
#include <QSignalBlocker>

namespace vcl {
namespace {

const QString kHotkeyCandidates = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");

// The hot key a caption marks with "&", upper-cased; a null character for none.
QChar markedHotkey(const QString& caption) {
    // Stops one short of the end, so a trailing "&" marks nothing. "Save && E&xit" skips the pair
    // and gives X.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            continue;
        if (caption.at(i + 1) != u'&')
            return caption.at(i + 1).toUpper();
        ++i; // "&&" is a plain "&"
    }
    return {};
}

bool isHotkeyCandidate(QChar c) {
    return kHotkeyCandidates.contains(c.toUpper());
}

// The caption with a hot key that `taken` does not hold yet: its first free letter or digit
// marked, else a free one after it in brackets; the caption as it is when none is free.
QString withHotkey(const QString& caption, QSet<QChar>& taken) {
    // With O taken, "Open" becomes "O&pen" and P is taken too. With O, P, E and N all taken and A
    // free, it becomes "Open(&A)".
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i).toUpper();
        if (isHotkeyCandidate(c) && !taken.contains(c)) {
            taken.insert(c);
            return caption.left(i) + u'&' + caption.mid(i);
        }
    }
    for (const QChar c : kHotkeyCandidates) {
        if (!taken.contains(c)) {
            taken.insert(c);
            return caption + QStringLiteral("(&") + c + u')';
        }
    }
    return caption;
}

} // namespace

// "&Open" gives "Open" and "A&&B" gives "A&B"; a lone "&" at the end is dropped.
QString StripHotkey(const QString& caption) {
    QString result;
    result.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        if (c != u'&') {
            result.append(c);
            continue;
        }
        // "&&" is a plain "&"; a single "&" marks the next character.
        if (i + 1 < caption.size() && caption.at(i + 1) == u'&') {
            result.append(u'&');
            ++i;
        }
    }
    return result;
}

// The QAction is a child of the item, so QObject's destructor frees it after the members of this
// class, the sub-menu among them, are gone.
TMenuItem::TMenuItem(QObject* owner) : QObject(owner), m_menuAction(new QAction(this)) {
    SetOwner(this, owner);
    connect(m_menuAction, &QAction::triggered, this, [this] {
        // Qt toggles a checkable action when it is chosen; the check mark is the handlers'.
        if (m_menuAction->isCheckable()) {
            const QSignalBlocker quiet(m_menuAction);
            m_menuAction->setChecked(Checked());
        }
        Guarded(this, [this] { Click(); });
    });
}

TMenuItem::~TMenuItem() {
    // The items under it go with it, last first.
    while (!m_items.isEmpty()) {
        const QPointer<TMenuItem> item = m_items.takeLast();
        if (!item)
            continue;
        // Without a parent the child's destructor skips detach(), which would otherwise rebuild
        // this half-destroyed item's menu for each child.
        item->m_parent = nullptr;
        delete item.data();
    }
    if (m_parent)
        m_parent->detach(this);
    // The sub-menu goes before the QAction that shows it; the action must not point to it.
    if (m_subMenu)
        m_menuAction->setMenu(static_cast<QMenu*>(nullptr));
}

// The action's caption shows until a caption is set while an action is linked. One set before the
// link does not count: SetCaption("A") and then SetAction(x) shows x's caption, a later
// SetCaption("B") shows "B".
QString TMenuItem::Caption() const {
    return m_action && !m_ownCaption ? m_action->Caption() : m_caption;
}

void TMenuItem::SetCaption(const QString& caption) {
    // With an action linked and no caption of its own yet, even an unchanged text must go on,
    // because it makes the caption the item's own.
    if (caption == m_caption && (m_ownCaption || !m_action))
        return;
    m_caption = caption;
    m_ownCaption = m_action != nullptr || m_ownCaption;
    // A new caption can free or claim a hot key, so the siblings have to be worked out again as
    // well.
    if (m_parent)
        m_parent->refreshItems();
    else
        refresh();
}

QString TMenuItem::Hint() const {
    return m_action ? m_action->Hint() : m_hint;
}

// The value is stored even while an action is linked, but the getter keeps giving the action's
// until the link ends. The check mark, enabled, visible and image setters work the same way.
void TMenuItem::SetHint(const QString& hint) {
    if (hint == m_hint)
        return;
    m_hint = hint;
    refresh();
}

bool TMenuItem::Checked() const {
    return m_action ? m_action->Checked() : m_checked;
}

void TMenuItem::SetChecked(bool checked) {
    if (checked == m_checked)
        return;
    m_checked = checked;
    refresh();
}

bool TMenuItem::Enabled() const {
    return m_action ? m_action->Enabled() : m_enabled;
}

void TMenuItem::SetEnabled(bool enabled) {
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    refresh();
}

bool TMenuItem::Visible() const {
    return m_action ? m_action->Visible() : m_visible;
}

void TMenuItem::SetVisible(bool visible) {
    if (visible == m_visible)
        return;
    m_visible = visible;
    refresh();
}

// Setting the mark clears it on the siblings first; the parent's rebuild then tells the QMenu
// which action is the default.
void TMenuItem::SetDefault(bool isDefault) {
    if (isDefault == m_default)
        return;
    if (isDefault && m_parent)
        for (const QPointer<TMenuItem>& sibling : std::as_const(m_parent->m_items))
            if (sibling && sibling != this)
                sibling->m_default = false;
    m_default = isDefault;
    if (m_parent)
        m_parent->refreshItems();
    else
        refresh();
}

QKeySequence TMenuItem::ShortCut() const {
    return m_action && !m_ownShortCut ? m_action->ShortCut() : m_shortCut;
}

// Ownership follows the same rule as for the caption. Refreshing this item alone is enough, since
// no sibling depends on its shortcut.
void TMenuItem::SetShortCut(const QKeySequence& shortCut) {
    if (shortCut == m_shortCut && (m_ownShortCut || !m_action))
        return;
    m_shortCut = shortCut;
    m_ownShortCut = m_action != nullptr || m_ownShortCut;
    refresh();
}

int TMenuItem::ImageIndex() const {
    return m_action ? m_action->ImageIndex() : m_imageIndex;
}

void TMenuItem::SetImageIndex(int index) {
    if (index == m_imageIndex)
        return;
    m_imageIndex = index;
    refresh();
}

TAction* TMenuItem::Action() const {
    return m_action;
}

void TMenuItem::SetAction(TAction* action) {
    if (action == m_action)
        return;
    // Without this the former action would go on refreshing the item whenever it changed.
    disconnect(m_actionConnection);
    m_action = action;
    if (action)
        m_actionConnection = connect(action, &QAction::changed, this, [this] {
            // The action's caption may have changed, and with it the hot keys left for the
            // siblings.
            if (m_parent)
                m_parent->refreshItems();
            else
                refresh();
        });
    if (m_parent)
        m_parent->refreshItems();
    else
        refresh();
}

TMenuItem* TMenuItem::Items(int index) const {
    return index >= 0 && index < Count() ? m_items.at(index).data() : nullptr;
}

void TMenuItem::Add(TMenuItem* item) {
    Insert(Count(), item);
}

// The item leaves its old parent before the index is clamped, so Count() is already the shorter
// one for a move under the same parent. With a, b, c, Add(a) passes 3, the list shrinks to b, c,
// the index becomes 2 and the result is b, c, a.
void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item || item == this)
        return;
    if (item->m_parent)
        item->m_parent->Remove(item);
    m_items.insert(qBound(0, index, Count()), item);
    item->m_parent = this;
    if (!m_subMenu) {
        m_subMenu = std::make_unique<QMenu>();
        m_menuAction->setMenu(m_subMenu.get());
    }
    refreshItems();
}

// The parent link is cleared before the closing refresh(), which then shows the plain caption
// instead of the hot key this parent chose.
void TMenuItem::Remove(TMenuItem* item) {
    if (!item || item->m_parent != this)
        return;
    item->m_parent = nullptr;
    detach(item);
    item->refresh();
}

// Leaves the item's own m_parent alone: Remove() has cleared it by then, and a destructor no
// longer needs it. Entries whose item is gone are dropped as well.
void TMenuItem::detach(TMenuItem* item) {
    m_items.removeIf([item](const QPointer<TMenuItem>& i) { return !i || i == item; });
    refreshItems();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    for (int i = 0; i < Count(); ++i)
        if (m_items.at(i) == item)
            return i;
    return -1;
}

// Looks at direct children only and gives the first match. It compares Caption(), which never
// holds an automatically chosen hot key, so a shown "(&A)" does not disturb the search.
TMenuItem* TMenuItem::Find(const QString& caption) const {
    const QString wanted = StripHotkey(caption);
    for (const QPointer<TMenuItem>& item : m_items)
        if (item && StripHotkey(item->Caption()).compare(wanted, Qt::CaseInsensitive) == 0)
            return item.data();
    return nullptr;
}

// Only a menu's root has m_rootOf set, so a tree whose top is an ordinary item gives null.
TPopupMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* root = this;
    while (root->m_parent)
        root = root->m_parent;
    return root->m_rootOf;
}

void TMenuItem::Click() {
    if (!Enabled())
        return;
    if (OnClick) {
        // The handler runs from a copy and nothing of the item is touched afterwards, so it may
        // reassign OnClick or delete the item.
        const TNotifyEvent handler = OnClick;
        handler(this);
        return;
    }
    if (m_action)
        m_action->Execute();
}

// The root gets its QMenu at once, not with its first item, so the menu can be opened while empty
// and refreshItems() does not return early for it.
void TMenuItem::setRootOf(TPopupMenu* menu) {
    m_rootOf = menu;
    m_subMenu = std::make_unique<QMenu>();
    m_menuAction->setMenu(m_subMenu.get());
}

bool TMenuItem::autoHotkeys() const {
    const TPopupMenu* menu = GetParentMenu();
    return menu && menu->AutoHotkeys() == maAutomatic;
}

void TMenuItem::refresh() {
    const QString caption = Caption();
    // The parent's choice counts only while the item is in a tree; otherwise the caption shows as
    // it is.
    QString shown = m_parent && !m_hotKeyed.isEmpty() ? m_hotKeyed : caption;
    const QKeySequence shortCut = ShortCut();
    // The key is shown beside the caption but is not a Qt shortcut: the form resolves it.
    if (!shortCut.isEmpty())
        shown += u'\t' + shortCut.toString(QKeySequence::NativeText);
    // Copying the state must not send out the QAction's own signals as if something had been
    // chosen or changed.
    const QSignalBlocker quiet(m_menuAction);
    m_menuAction->setSeparator(IsLine());
    // A separator with a text is drawn as a section title: the "-" stays the item's caption
    // only.
    m_menuAction->setText(IsLine() ? QString() : shown);
    m_menuAction->setToolTip(GetShortHint(Hint()));
    m_menuAction->setStatusTip(GetLongHint(Hint()));
    // Checkable only while checked, so an unchecked item shows no empty check box.
    m_menuAction->setCheckable(Checked());
    m_menuAction->setChecked(Checked());
    m_menuAction->setEnabled(Enabled());
    m_menuAction->setVisible(Visible());
    // The images belong to the menu at the top of the tree, so an item outside a menu has no icon.
    const TPopupMenu* menu = GetParentMenu();
    const TImageList* images = menu ? menu->Images() : nullptr;
    m_menuAction->setIcon(images ? images->Icon(ImageIndex()) : QIcon());
}

// Does nothing for an item without a sub-menu. Otherwise it works down the whole branch, with a
// separate set of taken keys for each sub-menu.
void TMenuItem::refreshItems() {
    if (!m_subMenu)
        return;
    m_items.removeIf([](const QPointer<TMenuItem>& item) { return !item; });
    QSet<QChar> taken;
    const bool automatic = autoHotkeys();
    // Keys marked by hand are collected from all siblings before any is chosen, so a choice cannot
    // clash with a later item. For "Open", "O&ptions", "Print" the set starts with P; "Open" gets
    // O, and "Print" finds P taken and becomes "P&rint".
    if (automatic)
        for (const QPointer<TMenuItem>& item : std::as_const(m_items))
            if (const QChar marked = markedHotkey(item->Caption()); !marked.isNull())
                taken.insert(marked);
    for (const QPointer<TMenuItem>& item : std::as_const(m_items)) {
        const QString caption = item->Caption();
        const bool choose = automatic && !item->IsLine() && markedHotkey(caption).isNull();
        item->m_hotKeyed = choose ? withHotkey(caption, taken) : caption;
        item->refresh();
        item->refreshItems();
    }
    // Taking all actions out and adding them again gives the QMenu the order of m_items.
    // removeAction() does not delete them; they belong to their items.
    for (QAction* shown : m_subMenu->actions())
        m_subMenu->removeAction(shown);
    QAction* defaultAction = nullptr;
    for (const QPointer<TMenuItem>& item : std::as_const(m_items)) {
        m_subMenu->addAction(item->m_menuAction);
        if (item->m_default)
            defaultAction = item->m_menuAction;
    }
    m_subMenu->setDefaultAction(defaultAction);
}

} // namespace vcl
