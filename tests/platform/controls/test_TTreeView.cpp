// A navigation tree as a main window builds one: categories that cannot be chosen, entries
// that carry their own data, no collapsing, pictures for chosen and other nodes.

#include "ui/Properties.h"
#include "ui/TImageList.h"
#include "ui/controls/TTreeView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using vcl::TTreeNode;
using vcl::TTreeView;

/// A node that knows which screen it opens; categories open none.
class EntryNode : public TTreeNode {
public:
    // The value doubles as the mark of a category: 0 cannot be chosen, and the handlers below cast
    // nodes back to this class to read it.
    explicit EntryNode(int value) : entryValue(value) {}
    int entryValue;
};

// Builds one category with two entries, then installs handlers that refuse categories, refuse
// collapsing and log each accepted choice in chosen. Every node must be an EntryNode, since the
// handlers use static_cast without a check.
class NavigationTree : public ::testing::Test {
protected:
    void SetUp() override {
        // Four pictures, indexes 0 to 3: the category uses 1 in both states, an entry uses 2
        // normally and 3 while chosen.
        for (const Qt::GlobalColor colour : {Qt::red, Qt::green, Qt::blue, Qt::yellow}) {
            QPixmap picture(20, 20);
            picture.fill(colour);
            images.Add(QIcon(picture));
        }
        tree = new TTreeView(&window);
        tree->setGeometry(0, 0, 200, 200);
        ASSERT_TRUE(vcl::SetPropValue(tree, QStringLiteral("ReadOnly"), true));
        tree->SetImages(&images);
        tree->SetIndent(23);
        tree->SetShowRoot(false);
        vcl::TTreeNodes* items = tree->Items();
        // Must be paired with the EndUpdate below, after the last node has been added.
        items->BeginUpdate();
        // The collection takes over the node through the unique_ptr; the raw pointer it returns is
        // only for looking at the node and is not to be deleted.
        category = items->AddNode(std::make_unique<EntryNode>(0), nullptr, QStringLiteral("业务"));
        category->SetImageIndex(1);
        category->SetSelectedIndex(1);
        fees = entry(category, QStringLiteral("单位业绩报酬"), 1);
        dividends = entry(category, QStringLiteral("分红"), 2);
        items->EndUpdate();
        tree->FullExpand();

        // The handlers are set after the tree is built and expanded, so chosen holds only what the
        // tests themselves cause.
        tree->OnChanging =
            TTreeView::TTVChangingEvent(nullptr, [](QObject*, TTreeNode* node, bool& allow) {
                // The null check comes first, so a change to no node is refused instead of being
                // dereferenced.
                allow = node && static_cast<EntryNode*>(node)->entryValue != 0;
            });
        tree->OnChange = TTreeView::TTVChangedEvent(nullptr, [this](QObject*, TTreeNode* node) {
            // Logs -1 for a change to no node, which keeps such an event visible in the list and
            // apart from a category's 0.
            chosen.append(node ? static_cast<EntryNode*>(node)->entryValue : -1);
        });
        tree->OnCollapsing = TTreeView::TTVCollapsingEvent(
            nullptr, [](QObject*, TTreeNode*, bool& allow) { allow = false; });
        window.resize(220, 220);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    TTreeNode* entry(TTreeNode* parent, const QString& text, int value) {
        TTreeNode* node = tree->Items()->AddNode(std::make_unique<EntryNode>(value), parent, text);
        node->SetImageIndex(2);
        node->SetSelectedIndex(3);
        return node;
    }
    void click(TTreeNode* node) {
        // Looks the item up by its caption and takes the first match, so captions have to be
        // unique in the tree.
        QTreeWidgetItem* item =
            tree->findItems(node->Text(), Qt::MatchExactly | Qt::MatchRecursive).value(0);
        // An item view receives its mouse events on the viewport, and visualItemRect is in
        // viewport coordinates, so the click goes there and not to the tree itself.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(item).center());
    }

    QWidget window;
    vcl::TImageList images;
    TTreeView* tree = nullptr;
    TTreeNode* category = nullptr;
    TTreeNode* fees = nullptr;
    TTreeNode* dividends = nullptr;
    QList<int> chosen;
};

TEST_F(NavigationTree, NodesKeepTheirPlaceAndTheirOwnData) {
    EXPECT_EQ(tree->Items()->Count(), 3);
    EXPECT_EQ(tree->Items()->GetFirstNode(), category);
    EXPECT_EQ(category->Count(), 2);
    EXPECT_EQ(category->Item(1), dividends);
    EXPECT_EQ(dividends->Parent(), category);
    EXPECT_EQ(dividends->Index(), 1);
    EXPECT_TRUE(category->Expanded());
    EXPECT_EQ(static_cast<EntryNode*>(category->Item(0))->entryValue, 1);
    // Adding and expanding nodes must not select one by itself.
    EXPECT_EQ(tree->Selected(), nullptr);
}

TEST_F(NavigationTree, ChangingMayRefuseAChoiceThatThenStaysUnmade) {
    click(fees);
    EXPECT_EQ(tree->Selected(), fees);
    click(category);
    EXPECT_EQ(tree->Selected(), fees) << "a category cannot be chosen";
    // Down also shows where the keyboard position stayed: from fees it reaches dividends, whereas
    // from the refused category it would have reached fees.
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(tree->Selected(), dividends);
    // A choice made in code goes through the same refusal as one made with the mouse.
    tree->SetSelected(category);
    EXPECT_EQ(tree->Selected(), dividends);
    // Only the accepted choices are logged, 1 for fees and 2 for dividends; the two refused ones
    // leave no entry.
    EXPECT_EQ(chosen, QList<int>({1, 2}));
}

TEST_F(NavigationTree, CollapsingMayBeRefused) {
    // A double click on an expanded item would normally collapse it, so this tries the user's way
    // before the call in code.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {},
                       tree->visualItemRect(tree->topLevelItem(0)).center());
    category->Collapse();
    EXPECT_TRUE(category->Expanded());

    // With the handler gone the same call succeeds, which shows that the handler alone held the
    // node open.
    tree->OnCollapsing.clear();
    category->Collapse();
    EXPECT_FALSE(category->Expanded());
}

TEST_F(NavigationTree, ChosenNodesShowTheirSelectedPicture) {
    EXPECT_EQ(fees->ImageIndex(), 2);
    // Reads the icon the item really displays in column 0, not the index stored in the node.
    const auto iconOf = [this](TTreeNode* node) {
        return tree->findItems(node->Text(), Qt::MatchExactly | Qt::MatchRecursive)
            .value(0)
            ->icon(0)
            .cacheKey();
    };
    EXPECT_EQ(iconOf(fees), images.Icon(2).cacheKey());
    click(fees);
    EXPECT_EQ(iconOf(fees), images.Icon(3).cacheKey());
    click(dividends);
    // Choosing another node must also put the previous one back to its normal picture.
    EXPECT_EQ(iconOf(fees), images.Icon(2).cacheKey());
    EXPECT_EQ(iconOf(dividends), images.Icon(3).cacheKey());
}

TEST_F(NavigationTree, ANodeGivenItsPicturesBeforeItJoinsShowsThemOnJoining) {
    auto node = std::make_unique<EntryNode>(9);
    node->SetImageIndex(2);
    node->SetSelectedIndex(3);
    // After the move the local pointer is empty, so the node is reached through the returned
    // pointer from here on.
    TTreeNode* added = tree->Items()->AddNode(std::move(node), category, QStringLiteral("新"));
    EXPECT_EQ(tree->findItems(QStringLiteral("新"), Qt::MatchExactly | Qt::MatchRecursive)
                  .value(0)
                  ->icon(0)
                  .cacheKey(),
              images.Icon(2).cacheKey());
    EXPECT_EQ(added->SelectedIndex(), 3);
}

TEST_F(NavigationTree, OnlyATreeThatIsNotReadOnlyEditsCaptions) {
    const auto editing = [this] {
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return editor && tree->isAncestorOf(editor);
    };
    // The click makes fees the current item and gives the tree the focus, which F2 needs in order
    // to have something to edit.
    click(fees);
    QTest::keyClick(tree, Qt::Key_F2);
    EXPECT_FALSE(editing());

    tree->SetReadOnly(false);
    QTest::keyClick(tree, Qt::Key_F2);
    // Stops the test here if no editor opened, since the next lines type into whatever widget has
    // the focus.
    ASSERT_TRUE(editing());
    // The editor opens with the old caption selected, so typing replaces it and the result is 2
    // alone.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents(); // the item delegate commits on the next turn
    EXPECT_EQ(fees->Text(), QStringLiteral("2"));
}

TEST_F(NavigationTree, ClearingRaisesNothingAndLeavesNothingSelected) {
    click(fees);
    tree->Items()->Delete(dividends);
    EXPECT_EQ(tree->Items()->Count(), 2);
    tree->Items()->Clear();
    EXPECT_EQ(tree->Items()->Count(), 0);
    EXPECT_EQ(tree->Selected(), nullptr);
    // The 1 comes from the click; neither deleting a node nor clearing the selected one added a
    // further entry, not even -1.
    EXPECT_EQ(chosen, QList<int>({1}));
}

} // namespace
