/*
 * Joins a tree of menu items to an image list and to the controls that open it. A map from control
 * to menu is the shared state: SetPopupMenu() fills it, and a right click looks the menu up there,
 * records the control as PopupComponent and calls Popup(), which runs OnPopup, rebuilds the items
 * and opens the QMenu. Changes of images or of the hot-key mode rebuild the tree through the root
 * item.
 */
#include "TPopupMenu.h"

#include "TMenuItem.h"
#include "ui/ExceptionBarrier.h"
#include "ui/FormShortcuts.h"
#include "ui/TComponent.h"
#include "ui/TImageList.h"

#include <QHash>
#include <QMenu>
#include <QWidget>

namespace vcl {
namespace {

// The context menu of each control that has one; entries leave with their control.
QHash<const QWidget*, QPointer<TPopupMenu>>& popupMenus() {
    // Never deleted, so controls destroyed while the program exits can still remove their entries.
    static auto* menus = new QHash<const QWidget*, QPointer<TPopupMenu>>;
    return *menus;
}

// A hidden item hides its whole branch from the search. An item is tested before those under it,
// and a separator never matches.
TMenuItem* findShortcutItem(const TMenuItem* parent, QKeyCombination key) {
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* item = parent->Items(i);
        if (!item->Visible())
            continue;
        if (!item->IsLine() && ShortcutKey(item->ShortCut()) == key)
            return item;
        if (TMenuItem* below = findShortcutItem(item, key))
            return below;
    }
    return nullptr;
}

} // namespace

TPopupMenu::TPopupMenu(QObject* owner) : QObject(owner), m_items(new TMenuItem) {
    SetOwner(this, owner);
    // The root is the menu's own part, not one of its owner's components.
    m_items->setParent(this);
    m_items->setRootOf(this);
    InstallShortcutResolver();
}

TPopupMenu::~TPopupMenu() {
    // Deleted here and not left to QObject's clean-up of children, so the items go while the
    // menu's own members still exist.
    delete m_items;
}

TImageList* TPopupMenu::Images() const {
    return m_images;
}

void TPopupMenu::SetImages(TImageList* images) {
    if (images == m_images)
        return;
    // Otherwise the former list would still cause rebuilds.
    disconnect(m_imagesConnection);
    m_images = images;
    if (images)
        m_imagesConnection =
            connect(images, &TImageList::changed, this, &TPopupMenu::imagesChanged);
    imagesChanged();
}

void TPopupMenu::SetAutoHotkeys(TMenuAutoFlag flag) {
    if (flag == m_autoHotkeys)
        return;
    m_autoHotkeys = flag;
    m_items->refreshItems();
}

void TPopupMenu::Popup(QPoint globalPos) {
    const TNotifyEvent handler = OnPopup;
    handler(this);
    // The handler may have added items or changed captions through their actions.
    m_items->refreshItems();
    Menu()->popup(globalPos);
}

TMenuItem* TPopupMenu::FindShortcutItem(QKeyCombination key) const {
    return findShortcutItem(m_items, key);
}

QMenu* TPopupMenu::Menu() const {
    return m_items->SubMenu();
}

void TPopupMenu::imagesChanged() {
    m_items->refreshItems();
}

// The click handler looks the menu up when it runs, so replacing the menu only changes the map.
// With a null menu the connection stays, but the default policy no longer raises the signal it
// waits for.
void SetPopupMenu(QWidget* control, TPopupMenu* menu) {
    if (!control)
        return;
    auto& menus = popupMenus();
    if (!menu) {
        menus.remove(control);
        control->setContextMenuPolicy(Qt::DefaultContextMenu);
        return;
    }
    menus.insert(control, menu);
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    // One connection per control, whichever menu it has now.
    static const char* const kConnected = "qzPopupMenuConnected";
    if (control->property(kConnected).toBool())
        return;
    control->setProperty(kConnected, true);
    QObject::connect(control, &QWidget::customContextMenuRequested, control,
                     GuardedSlot(control, [control](const QPoint& pos) {
                         TPopupMenu* shown = PopupMenuOf(control);
                         if (!shown)
                             return;
                         // Set before Popup(), so an OnPopup handler can already read which
                         // control was clicked.
                         shown->SetPopupComponent(control);
                         shown->Popup(control->mapToGlobal(pos));
                     }));
    // The pointer serves only as a key here; the control is already being destroyed and must not
    // be used.
    QObject::connect(control, &QObject::destroyed, [control] { popupMenus().remove(control); });
}

// Gives null both for a control without an entry and for one whose menu has been destroyed.
TPopupMenu* PopupMenuOf(const QWidget* control) {
    return popupMenus().value(control).data();
}

} // namespace vcl
