#pragma once
// TTreeView: a tree of captioned nodes with pictures. Items holds the nodes; a node may be of
// a class derived from TTreeNode that carries the program's own data (AddNode takes such a
// node). The user's choice of another node is first offered to OnChanging, which may refuse
// it (the selection then stays), and then reported by OnChange; a collapse, the user's or
// the program's, is first offered to OnCollapsing the same way. A node shows Images at its
// ImageIndex, and at its SelectedIndex while selected. Without ReadOnly a selected node's caption
// can be edited (F2 or a second click). Backed by QTreeWidget, one QTreeWidgetItem per node.

#include "ui/TEvent.h"
#include "ui/TImageList.h"
#include "ui/controls/TWinControl.h"

#include <QPointer>
#include <QTreeWidget>
#include <memory>
#include <unordered_map>

namespace vcl {

class TTreeView;

class TTreeNode {
public:
    virtual ~TTreeNode() = default;
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    QString Text() const;
    void SetText(const QString& text);
    /// Pictures in the tree's Images; -1 for none.
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    int SelectedIndex() const { return m_selectedIndex; }
    void SetSelectedIndex(int index);

    /// The parent node; null for a top-level node.
    TTreeNode* Parent() const;
    int Count() const;
    /// The child at `index`; null for an index out of range.
    TTreeNode* Item(int index) const;
    /// The place among its siblings, from 0.
    int Index() const;
    bool Expanded() const;
    /// Shows the children, and with `recurse` theirs too.
    void Expand(bool recurse);
    void Collapse();
    bool Selected() const;
    TTreeView* TreeView() const { return m_tree; }

protected:
    TTreeNode() = default;

private:
    friend class TTreeNodes;
    friend class TTreeView;
    void applyImage();

    TTreeView* m_tree = nullptr;
    QTreeWidgetItem* m_item = nullptr;
    int m_imageIndex = -1;
    int m_selectedIndex = -1;
};

/// The nodes of one tree view, in the tree's order.
class TTreeNodes {
public:
    explicit TTreeNodes(TTreeView* tree) : m_tree(tree) {}
    TTreeNodes(const TTreeNodes&) = delete;
    TTreeNodes& operator=(const TTreeNodes&) = delete;

    /// Appends a plain node with `text` as the last child of `parent` (null: at the top).
    TTreeNode* AddChild(TTreeNode* parent, const QString& text);
    /// Appends `node`, of any class derived from TTreeNode, the same way, and keeps it.
    TTreeNode* AddNode(std::unique_ptr<TTreeNode> node, TTreeNode* parent, const QString& text);
    /// Removes `node` with all its children.
    void Delete(TTreeNode* node);
    /// Removes every node; nothing is selected afterwards. Raises no OnChange.
    void Clear();
    /// Holds back painting between the outermost BeginUpdate and its EndUpdate.
    void BeginUpdate();
    void EndUpdate();

    /// Every node, at any level.
    int Count() const { return static_cast<int>(m_nodes.size()); }
    /// The first top-level node; null for an empty tree.
    TTreeNode* GetFirstNode() const;
    /// The node an item of the tree stands for; null for none.
    TTreeNode* NodeOf(const QTreeWidgetItem* item) const;

private:
    void forget(QTreeWidgetItem* item);

    TTreeView* m_tree;
    std::unordered_map<const QTreeWidgetItem*, std::unique_ptr<TTreeNode>> m_nodes;
    int m_updateCount = 0;
};

class TTreeView : public TWinControl<QTreeWidget> {
    Q_OBJECT
    VCL_CONTROL_PROPERTIES
    VCL_COLOR_PROPERTY
    VCL_WINCONTROL_PROPERTIES
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int Indent READ Indent WRITE SetIndent)
    Q_PROPERTY(bool ShowRoot READ ShowRoot WRITE SetShowRoot)
    Q_PROPERTY(vcl::TImageList* Images READ Images WRITE SetImages)

public:
    using TTVChangedEvent = TEvent<void(QObject* Sender, TTreeNode* Node)>;
    using TTVChangingEvent = TEvent<void(QObject* Sender, TTreeNode* Node, bool& AllowChange)>;
    using TTVCollapsingEvent = TEvent<void(QObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;

    explicit TTreeView(QWidget* parent = nullptr);
    ~TTreeView() override;

    TTreeNodes* Items() { return &m_nodes; }

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    int Indent() const { return indentation(); }
    void SetIndent(int indent) { setIndentation(indent); }
    /// Whether top-level nodes show the lines and buttons that open them.
    bool ShowRoot() const { return rootIsDecorated(); }
    void SetShowRoot(bool show) { setRootIsDecorated(show); }
    /// Not owned; null for none.
    TImageList* Images() const { return m_images; }
    void SetImages(TImageList* images);

    /// The selected node; null for none. Writing it asks OnChanging and reports OnChange as
    /// the user's choice does.
    TTreeNode* Selected() const;
    void SetSelected(TTreeNode* node);
    /// The node at the top of the visible part; writing it scrolls there.
    TTreeNode* TopItem() const;
    void SetTopItem(TTreeNode* node);
    void FullExpand();

    TTVChangedEvent OnChange;
    TTVChangingEvent OnChanging;
    TTVCollapsingEvent OnCollapsing;

private:
    friend class TTreeNode;
    friend class TTreeNodes;
    void treeCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void itemCollapsed(QTreeWidgetItem* item);
    void refreshImages();

    TTreeNodes m_nodes{this};
    QPointer<TImageList> m_images;
    bool m_readOnly = false;
    /// Set while the tree itself moves the selection or the nodes, so that Qt's reports of it
    /// reach no handler.
    int m_updating = 0;
};

} // namespace vcl
