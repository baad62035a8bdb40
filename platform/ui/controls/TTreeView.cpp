/*
 * Keeps two structures in step: Qt's tree of items, and a map that owns one TTreeNode per item. A
 * node stores only its image indexes and reads text, children and expansion from its item, while
 * NodeOf leads from an item back to its node. TTreeNodes adds and removes both sides together.
 * Qt's signals for a new current item or a collapse come after the fact, so the view asks the
 * program's handler then and undoes what it refuses. While m_updating is above zero those signals
 * are ignored.
 */
#include "TTreeView.h"

#include "ui/ExceptionBarrier.h"

#include <QScopedValueRollback>
#include <functional>

namespace vcl {

// --- TTreeNode ---

QString TTreeNode::Text() const {
    return m_item->text(0);
}

void TTreeNode::SetText(const QString& text) {
    m_item->setText(0, text);
}

void TTreeNode::SetImageIndex(int index) {
    if (m_imageIndex == index)
        return;
    m_imageIndex = index;
    applyImage();
}

void TTreeNode::SetSelectedIndex(int index) {
    if (m_selectedIndex == index)
        return;
    m_selectedIndex = index;
    applyImage();
}

TTreeNode* TTreeNode::Parent() const {
    return m_tree->m_nodes.NodeOf(m_item->parent());
}

int TTreeNode::Count() const {
    return m_item->childCount();
}

TTreeNode* TTreeNode::Item(int index) const {
    return m_tree->m_nodes.NodeOf(m_item->child(index));
}

int TTreeNode::Index() const {
    QTreeWidgetItem* parent = m_item->parent();
    // A top-level item has no parent item, so the tree itself is asked for its place.
    return parent ? parent->indexOfChild(m_item) : m_tree->indexOfTopLevelItem(m_item);
}

bool TTreeNode::Expanded() const {
    return m_item->isExpanded();
}

void TTreeNode::Expand(bool recurse) {
    m_item->setExpanded(true);
    if (!recurse)
        return;
    // Relies on each child item having a node in the map, as AddNode ensures.
    for (int i = 0; i < Count(); ++i)
        Item(i)->Expand(true);
}

void TTreeNode::Collapse() {
    m_item->setExpanded(false);
}

bool TTreeNode::Selected() const {
    // Selected means Qt's current item, not its selection state; applyImage depends on this too.
    return m_tree->currentItem() == m_item;
}

void TTreeNode::applyImage() {
    // A node not yet in a tree keeps its indexes; adding it shows its picture.
    if (!m_tree || !m_item)
        return;
    const TImageList* images = m_tree->Images();
    // With ImageIndex 2 and SelectedIndex 5 the current node shows 5 and any other time 2; with
    // SelectedIndex -1 it shows 2 in both cases.
    const int index = Selected() && m_selectedIndex >= 0 ? m_selectedIndex : m_imageIndex;
    m_item->setIcon(0, images ? images->Icon(index) : QIcon());
}

// --- TTreeNodes ---

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const QString& text) {
    // TTreeNode's constructor is for derived nodes; a plain one is made here.
    struct PlainNode : TTreeNode {};
    return AddNode(std::make_unique<PlainNode>(), parent, text);
}

TTreeNode* TTreeNodes::AddNode(std::unique_ptr<TTreeNode> node, TTreeNode* parent,
                               const QString& text) {
    // The guard raises the count and restores the old value on every way out, so nested guards add
    // up.
    const QScopedValueRollback updating(m_tree->m_updating, m_tree->m_updating + 1);
    // Building the item with its parent or the tree appends it there as the last child and hands
    // Qt its ownership.
    auto* item = parent ? new QTreeWidgetItem(parent->m_item) : new QTreeWidgetItem(m_tree);
    item->setText(0, text);
    if (!m_tree->ReadOnly())
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    // Both links must be set before applyImage, which does nothing without them.
    node->m_tree = m_tree;
    node->m_item = item;
    // Taken before the move below empties `node`.
    TTreeNode* added = node.get();
    m_nodes.emplace(item, std::move(node));
    added->applyImage();
    return added;
}

// Drops the nodes of a whole branch, children first, and leaves the items alone. Erasing the map
// entry destroys the node.
void TTreeNodes::forget(QTreeWidgetItem* item) {
    for (int i = 0; i < item->childCount(); ++i)
        forget(item->child(i));
    m_nodes.erase(item);
}

void TTreeNodes::Delete(TTreeNode* node) {
    if (!node)
        return;
    const QScopedValueRollback updating(m_tree->m_updating, m_tree->m_updating + 1);
    // The nodes are let go while their items still tell which children they have.
    QTreeWidgetItem* item = node->m_item;
    // This destroys `node` itself, so its item had to be read beforehand.
    forget(item);
    // Deleting the item takes it out of the tree together with its child items.
    delete item;
}

void TTreeNodes::Clear() {
    const QScopedValueRollback updating(m_tree->m_updating, m_tree->m_updating + 1);
    m_tree->clear();
    // The keys are pointers to items already gone, but emptying the map does not follow them.
    m_nodes.clear();
}

void TTreeNodes::BeginUpdate() {
    // Calls nest: two begins and two ends count 1, 2, 1, 0, and painting stops at the first and
    // resumes at the last.
    if (m_updateCount++ == 0)
        m_tree->setUpdatesEnabled(false);
}

void TTreeNodes::EndUpdate() {
    // A surplus EndUpdate leaves the count at 0, so it cannot upset the next pair.
    if (m_updateCount > 0 && --m_updateCount == 0)
        m_tree->setUpdatesEnabled(true);
}

TTreeNode* TTreeNodes::GetFirstNode() const {
    return NodeOf(m_tree->topLevelItem(0));
}

TTreeNode* TTreeNodes::NodeOf(const QTreeWidgetItem* item) const {
    // A null item yields null, so callers can pass on Qt's null for a missing parent, child or
    // current item.
    const auto found = item ? m_nodes.find(item) : m_nodes.end();
    return found == m_nodes.end() ? nullptr : found->second.get();
}

// --- TTreeView ---

TTreeView::TTreeView(QWidget* parent) : TWinControl<QTreeWidget>(parent) {
    InitColor(clWindow, QPalette::Base);
    setHeaderHidden(true);
    setColumnCount(1);
    // Called even though false is the default, because it also replaces Qt's own edit triggers.
    SetReadOnly(false);
    connect(this, &QTreeWidget::currentItemChanged, this,
            GuardedSlot(this, [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                treeCurrentChanged(current, previous);
            }));
    connect(this, &QTreeWidget::itemCollapsed, this,
            GuardedSlot(this, [this](QTreeWidgetItem* item) { itemCollapsed(item); }));
}

TTreeView::~TTreeView() {
    // The items go before the nodes and before Qt's own teardown, and no handler hears of it.
    m_updating = 1;
    // Clear's guard falls back to 1, not 0, so the handlers stay silent afterwards.
    m_nodes.Clear();
}

void TTreeView::SetReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    setEditTriggers(readOnly
                        ? QAbstractItemView::NoEditTriggers
                        : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Item editing follows the item's flag; a read-only tree's nodes are not editable.
    std::function<void(QTreeWidgetItem*)> mark = [&](QTreeWidgetItem* item) {
        // Covers the nodes already present; those added later get their flag in AddNode.
        item->setFlags(readOnly ? item->flags() & ~Qt::ItemIsEditable
                                : item->flags() | Qt::ItemIsEditable);
        for (int i = 0; i < item->childCount(); ++i)
            mark(item->child(i));
    };
    for (int i = 0; i < topLevelItemCount(); ++i)
        mark(topLevelItem(i));
}

void TTreeView::SetImages(TImageList* images) {
    if (m_images == images)
        return;
    if (m_images)
        disconnect(m_images, nullptr, this, nullptr);
    m_images = images;
    if (images) {
        connect(images, &TImageList::changed, this, &TTreeView::refreshImages);
        setIconSize(QSize(images->Width(), images->Height()));
    }
    // Runs for null too, which takes the icons off the nodes.
    refreshImages();
}

void TTreeView::refreshImages() {
    std::function<void(QTreeWidgetItem*)> refresh = [&](QTreeWidgetItem* item) {
        if (TTreeNode* node = m_nodes.NodeOf(item))
            node->applyImage();
        for (int i = 0; i < item->childCount(); ++i)
            refresh(item->child(i));
    };
    for (int i = 0; i < topLevelItemCount(); ++i)
        refresh(topLevelItem(i));
}

TTreeNode* TTreeView::Selected() const {
    return m_nodes.NodeOf(currentItem());
}

void TTreeView::SetSelected(TTreeNode* node) {
    // Goes through Qt's current item, so treeCurrentChanged runs as for a click; null clears the
    // choice.
    setCurrentItem(node ? node->m_item : nullptr);
}

TTreeNode* TTreeView::TopItem() const {
    // Looks up the item at the viewport's top left corner; an empty tree gives null.
    return m_nodes.NodeOf(itemAt(0, 0));
}

void TTreeView::SetTopItem(TTreeNode* node) {
    if (node)
        scrollToItem(node->m_item, QAbstractItemView::PositionAtTop);
}

void TTreeView::FullExpand() {
    for (int i = 0; i < topLevelItemCount(); ++i)
        m_nodes.NodeOf(topLevelItem(i))->Expand(true);
}

void TTreeView::treeCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    if (m_updating > 0)
        return;
    TTreeNode* node = m_nodes.NodeOf(current);
    bool allow = true;
    // `node` is null when the current item was cleared, so handlers must expect that.
    OnChanging(this, node, allow);
    if (!allow) {
        // Qt has moved already; the refused choice is taken back before anyone sees it.
        const QScopedValueRollback updating(m_updating, m_updating + 1);
        // This raises the same signal again; the guard keeps it from being offered as a new
        // choice. A null `previous` leaves nothing selected.
        setCurrentItem(previous);
        return;
    }
    // The current item has already moved, so the node left behind falls back to its ImageIndex and
    // the new one takes its SelectedIndex. Both are done before OnChange runs.
    if (TTreeNode* left = m_nodes.NodeOf(previous))
        left->applyImage();
    if (node)
        node->applyImage();
    OnChange(this, node);
}

void TTreeView::itemCollapsed(QTreeWidgetItem* item) {
    if (m_updating > 0)
        return;
    bool allow = true;
    // The item is already closed at this point, so a refusal opens it again.
    OnCollapsing(this, m_nodes.NodeOf(item), allow);
    if (!allow) {
        const QScopedValueRollback updating(m_updating, m_updating + 1);
        item->setExpanded(true);
    }
}

} // namespace vcl
