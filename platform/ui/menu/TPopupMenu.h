#pragma once
// TPopupMenu: a context menu of items (TMenuItem) that a control shows on a right click. Before
// it opens it raises OnPopup, with PopupComponent naming the control it opens over. With
// automatic hot keys on, every item whose caption has no "&" mark gets a free letter or digit
// of its own among its siblings, shown but not stored in Caption (a caption with none usable,
// such as a Chinese one, shows "(&A)" after it); off, captions show as they are. Items show
// their images from the menu's image list. The shortcuts of its items work while the control
// it belongs to, or a control inside it, has the focus (FormShortcuts.h). Backed by QMenu.

#include "ui/TEvent.h"

#include <QKeyCombination>
#include <QObject>
#include <QPoint>
#include <QPointer>

class QMenu;
class QWidget;

namespace vcl {

class TImageList;
class TMenuItem;

enum TMenuAutoFlag { maAutomatic, maManual };

class TPopupMenu : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("ui/TImageList.h")
    Q_PROPERTY(vcl::TImageList* Images READ Images WRITE SetImages)
    Q_PROPERTY(QObject* PopupComponent READ PopupComponent WRITE SetPopupComponent)
public:
    /// An empty menu owned by `owner` (also its Qt parent), with automatic hot keys.
    explicit TPopupMenu(QObject* owner = nullptr);
    ~TPopupMenu() override;

    /// The root of the item tree; its items are the menu's top entries.
    TMenuItem* Items() const { return m_items; }

    TImageList* Images() const;
    void SetImages(TImageList* images);
    TMenuAutoFlag AutoHotkeys() const { return m_autoHotkeys; }
    void SetAutoHotkeys(TMenuAutoFlag flag);

    /// The control the menu was last opened over; null before that.
    QObject* PopupComponent() const { return m_popupComponent; }
    void SetPopupComponent(QObject* component) { m_popupComponent = component; }

    /// Raises OnPopup, then opens the menu at `globalPos` (screen coordinates) and returns at
    /// once; a chosen item runs through its Click.
    void Popup(QPoint globalPos);
    /// The item that `key` runs: the first visible item (all its parents visible too) whose
    /// shortcut is that key, depth first; null for none.
    TMenuItem* FindShortcutItem(QKeyCombination key) const;

    /// Raised each time the menu is about to open, with the menu as sender.
    TNotifyEvent OnPopup;

    /// The QMenu the menu opens.
    QMenu* Menu() const;

private:
    friend class TMenuItem;
    void imagesChanged();

    TMenuItem* m_items;
    QPointer<TImageList> m_images;
    QMetaObject::Connection m_imagesConnection;
    TMenuAutoFlag m_autoHotkeys = maAutomatic;
    QPointer<QObject> m_popupComponent;
};

/// Makes `menu` the context menu of `control` (null: none): a right click opens it there with
/// `control` as PopupComponent, and its item shortcuts work while the focus is in `control`.
void SetPopupMenu(QWidget* control, TPopupMenu* menu);
/// The context menu of `control`; null for none.
TPopupMenu* PopupMenuOf(const QWidget* control);

} // namespace vcl
