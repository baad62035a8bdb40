// Popup menus: the list frame's context menu linked to its actions (own captions and keys, the
// default item, separators), sub-menus with check marks, caption search, automatic hot keys,
// images, opening over a control, and item keys while the control has the focus.

#include "ParamName.h"
#include "ui/TAction.h"
#include "ui/TActionList.h"
#include "ui/TApplication.h"
#include "ui/TForm.h"
#include "ui/TImageList.h"
#include "ui/menu/TMenuItem.h"
#include "ui/menu/TPopupMenu.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPixmap>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

vcl::TMenuItem* addItem(vcl::TPopupMenu* menu, vcl::TMenuItem* parent, const QString& name,
                        vcl::TAction* action = nullptr, const QString& caption = {}) {
    // The menu is the item's owner whatever its level; parent only decides in which list of
    // entries it appears.
    auto* item = new vcl::TMenuItem(menu);
    item->setObjectName(name);
    // The action comes before the caption, so that a caption given here is the item's own and
    // overrides the action's. With an empty caption the item keeps showing the action's text.
    item->SetAction(action);
    if (!caption.isEmpty())
        item->SetCaption(caption);
    parent->Add(item);
    return item;
}

// The shown entries of a QMenu as one line: "text" per entry, "-" for separators, a leading
// "*" for the default entry, "[x]" for a check mark, "(off)" when disabled; hidden ones left out.
QString shown(const QMenu* menu) {
    QStringList entries;
    for (const QAction* entry : menu->actions()) {
        if (!entry->isVisible())
            continue;
        // Separators are handled first and leave the loop early, so they never get marks, not even
        // when they are disabled.
        if (entry->isSeparator()) {
            // A separator with a text would be drawn as a section title.
            entries.append(entry->text().isEmpty() ? QStringLiteral("-")
                                                   : QStringLiteral("-titled"));
            continue;
        }
        // The marks go on in a fixed order: an entry that is default, checked and disabled reads
        // "*text[x](off)". Text after a tab in the entry is the key shown beside it.
        QString text = entry->text();
        if (entry == menu->defaultAction())
            text.prepend(u'*');
        if (entry->isChecked())
            text.append(QStringLiteral("[x]"));
        if (!entry->isEnabled())
            text.append(QStringLiteral("(off)"));
        entries.append(text);
    }
    return entries.join(u'|');
}

// A frame's actions and its grid's context menu, as the list frame builds them; automatic hot
// keys off, as the record list has them.
class ListFrameMenu : public ::testing::Test {
protected:
    void SetUp() override {
        const auto action = [this](const char* name, const QString& caption, QKeySequence key) {
            auto* a = new vcl::TAction(&frame);
            a->setObjectName(QString::fromLatin1(name));
            a->SetCaption(caption);
            a->SetShortCut(key);
            a->SetActionList(list);
            // The lambda keeps the bare name pointer, which is sound because the names passed in
            // are string literals. Each run adds, for example, "acDel " to the log.
            a->OnExecute = vcl::TNotifyEvent(
                &frame, [this, name](QObject*) { log.append(std::string(name) + " "); });
            return a;
        };
        acOpen = action("acOpen", QStringLiteral("查看"), QKeySequence(Qt::Key_Return));
        acEdit = action("acEdit", QStringLiteral("编辑"), QKeySequence());
        acDel = action("acDel", QStringLiteral("删除"), QKeySequence(Qt::Key_Delete));
        acUndo = action("acUndo", QStringLiteral("撤销"), QKeySequence());
        // Disabled before any item is linked to it, so the test also sees that a new item takes
        // over a state set earlier.
        acUndo->SetEnabled(false);

        // Must be manual for the expected texts to hold: with automatic keys, a caption such as
        // "查看" would get a bracketed letter.
        PopupMenu1->SetAutoHotkeys(vcl::maManual);
        vcl::TMenuItem* root = PopupMenu1->Items();
        NacOpen = addItem(PopupMenu1, root, QStringLiteral("NacOpen"), acOpen);
        NacOpen->SetDefault(true);
        Nac_Sep1 =
            addItem(PopupMenu1, root, QStringLiteral("Nac_Sep1"), nullptr, QStringLiteral("-"));
        // The item exists but is left out by shown(), until a test makes it visible.
        Nac_Sep1->SetVisible(false);
        NacEdit = addItem(PopupMenu1, root, QStringLiteral("NacEdit"), acEdit);
        // The key belongs to the item alone, as acEdit has none. The focus test at the end relies
        // on this difference.
        NacEdit->SetShortCut(QKeySequence(Qt::Key_F2));
        NacDel = addItem(PopupMenu1, root, QStringLiteral("NacDel"), acDel);
        NacUndo =
            addItem(PopupMenu1, root, QStringLiteral("NacUndo"), acUndo, QStringLiteral("撤回"));
    }

    std::string log;
    // Must come before the list and the menu, whose initialisers pass its address, since members
    // are initialised in the order of declaration. It comes after the log, so the log outlives the
    // actions that write to it.
    QWidget frame;
    vcl::TActionList* list = new vcl::TActionList(&frame);
    vcl::TPopupMenu* PopupMenu1 = new vcl::TPopupMenu(&frame);
    vcl::TAction* acOpen = nullptr;
    vcl::TAction* acEdit = nullptr;
    vcl::TAction* acDel = nullptr;
    vcl::TAction* acUndo = nullptr;
    vcl::TMenuItem* NacOpen = nullptr;
    vcl::TMenuItem* Nac_Sep1 = nullptr;
    vcl::TMenuItem* NacEdit = nullptr;
    vcl::TMenuItem* NacDel = nullptr;
    vcl::TMenuItem* NacUndo = nullptr;
};

} // namespace

TEST_F(ListFrameMenu, ItemsShowTheirActionsWithTheirOwnCaptionsAndKeys) {
    const QString f2 = QKeySequence(Qt::Key_F2).toString(QKeySequence::NativeText);
    const QString del = QKeySequence(Qt::Key_Delete).toString(QKeySequence::NativeText);
    const QString enter = QKeySequence(Qt::Key_Return).toString(QKeySequence::NativeText);
    // Keys are compared in the platform's native text, so the test does not depend on how a system
    // spells Return or Delete. NacEdit shows its own F2, and NacUndo its own caption with the
    // disabled state of its action.
    EXPECT_EQ(shown(PopupMenu1->Menu()),
              QStringLiteral("*查看\t%1|编辑\t%2|删除\t%3|撤回(off)").arg(enter, f2, del));
    EXPECT_EQ(NacUndo->Caption(), QStringLiteral("撤回"));
    EXPECT_EQ(acUndo->Caption(), QStringLiteral("撤销"));

    // The action's state follows into the menu; the item's own caption stays.
    acUndo->SetCaption(QStringLiteral("撤消"));
    acUndo->SetEnabled(true);
    acDel->SetVisible(false);
    acEdit->SetChecked(true);
    Nac_Sep1->SetVisible(true);
    EXPECT_EQ(shown(PopupMenu1->Menu()),
              QStringLiteral("*查看\t%1|-|编辑\t%2[x]|撤回").arg(enter, f2));
    // Visible and Checked were never set on these items; the values come through from their
    // actions.
    EXPECT_FALSE(NacDel->Visible());
    EXPECT_TRUE(NacEdit->Checked());
    EXPECT_TRUE(Nac_Sep1->IsLine());
}

TEST_F(ListFrameMenu, ChoosingAnItemRunsItsClickHandlerElseItsAction) {
    NacDel->MenuAction()->trigger();
    EXPECT_EQ(log, "acDel ");

    // From here on the handler replaces the action: the log must read "click " only, without
    // "acDel ". The sender it receives is the item.
    NacDel->OnClick = vcl::TNotifyEvent(
        &frame, [this](QObject* sender) { log.append(sender == NacDel ? "click " : "click(?) "); });
    log.clear();
    NacDel->MenuAction()->trigger();
    EXPECT_EQ(log, "click ");

    log.clear();
    // Click() is called directly because QAction's trigger() already ignores a disabled entry and
    // would prove nothing about the item's own check.
    NacUndo->Click(); // its action is disabled
    EXPECT_EQ(log, "");

    // A handler that fails ends at the application object; the menu goes on.
    QStringList errors;
    // The handler refers to the local list, so it is cleared again below, before the list goes out
    // of scope; the application object is shared with other tests.
    vcl::Application()->OnException = vcl::TExceptionEvent(
        nullptr, [&errors](QObject*, const std::exception& e) { errors.append(e.what()); });
    NacDel->OnClick =
        vcl::TNotifyEvent(&frame, [](QObject*) { throw std::runtime_error("记录已被删除"); });
    NacDel->MenuAction()->trigger();
    vcl::Application()->OnException.clear();
    EXPECT_EQ(errors, QStringList{QStringLiteral("记录已被删除")});
}

TEST_F(ListFrameMenu, SubMenusCheckMarksAndCaptionSearch) {
    vcl::TMenuItem* root = PopupMenu1->Items();
    vcl::TMenuItem* show = addItem(PopupMenu1, root, QString(), nullptr, QStringLiteral("显示"));
    vcl::TMenuItem* date = addItem(PopupMenu1, show, QString(), nullptr, QStringLiteral("登记日"));
    vcl::TMenuItem* fund = addItem(PopupMenu1, show, QString(), nullptr, QStringLiteral("&Fund"));
    date->SetChecked(true);
    date->SetTag(0);
    fund->SetTag(1);

    // Nobody asked for a sub-menu; adding the first child is enough to give the item one, and its
    // menu entry opens that same QMenu.
    ASSERT_NE(show->SubMenu(), nullptr);
    EXPECT_EQ(show->MenuAction()->menu(), show->SubMenu());
    EXPECT_EQ(shown(show->SubMenu()), QStringLiteral("登记日[x]|&Fund"));
    EXPECT_EQ(root->Find(QStringLiteral("显示")), show);
    // The search ignores case and the "&" mark on both sides, so "fund" and "F&UND" both find
    // "&Fund".
    EXPECT_EQ(show->Find(QStringLiteral("fund")), fund);
    EXPECT_EQ(show->Find(QStringLiteral("F&UND")), fund);
    EXPECT_EQ(show->Find(QStringLiteral("基金")), nullptr);
    EXPECT_EQ(fund->Parent(), show);
    EXPECT_EQ(fund->MenuIndex(), 1);
    EXPECT_EQ(fund->GetParentMenu(), PopupMenu1);

    // Choosing a checkable item leaves the mark to the handler.
    date->MenuAction()->trigger();
    // A plain checkable QAction would flip to unchecked when triggered. No handler changes the
    // item here, so the mark must still be on.
    EXPECT_TRUE(date->MenuAction()->isChecked());

    // A separator goes in front of "显示"; removing an item keeps it alive.
    auto* separator = new vcl::TMenuItem(PopupMenu1);
    separator->SetCaption(QStringLiteral("-"));
    // Inserting at the index of show pushes show back by one. The fixture's five items take 0 to
    // 4, so the separator lands at 5 and show moves to 6.
    root->Insert(show->MenuIndex(), separator);
    EXPECT_EQ(root->Items(show->MenuIndex() - 1), separator);
    // Remove only unlinks the item: it loses its parent and its entry in the sub-menu, but stays
    // valid and can be deleted on its own.
    show->Remove(fund);
    EXPECT_EQ(fund->Parent(), nullptr);
    EXPECT_EQ(shown(show->SubMenu()), QStringLiteral("登记日[x]"));
    delete fund;

    // This also deletes date, which is still inside, so neither pointer may be used afterwards.
    // The root must forget the entry, or the search would meet a dead item.
    delete show; // its items go with it
    EXPECT_EQ(root->Find(QStringLiteral("显示")), nullptr);
}

namespace {

struct HotkeyRow {
    const char* name;
    vcl::TMenuAutoFlag flag;
    QStringList captions;
    QString shownEntries;
};

class AutoHotkeys : public ::testing::TestWithParam<HotkeyRow> {};

} // namespace

TEST_P(AutoHotkeys, ShowsAFreeHotKeyPerItemAndKeepsTheCaption) {
    const HotkeyRow& row = GetParam();
    vcl::TPopupMenu menu;
    // The flag is set while the menu is still empty; the keys are then checked once all items are
    // in place.
    menu.SetAutoHotkeys(row.flag);
    for (const QString& caption : row.captions)
        addItem(&menu, menu.Items(), QString(), nullptr, caption);
    EXPECT_EQ(shown(menu.Menu()), row.shownEntries);
    // The generated letters belong to the shown text only. Caption() must return what was set, or
    // code that compares captions would stop matching.
    for (int i = 0; i < row.captions.size(); ++i)
        EXPECT_EQ(menu.Items()->Items(i)->Caption(), row.captions.at(i));
}

// Captions without Latin letters get the first free letter in brackets, and lines get none: A,
// then B. Marked keys are reserved before others are handed out, so Find gives up F to the later
// "&Fund" and takes I. In the third row Add takes A, Amend moves on to M, and "导出" gets B because
// A is gone.
INSTANTIATE_TEST_SUITE_P(
    Captions, AutoHotkeys,
    ::testing::Values(
        HotkeyRow{"ChineseCaptionsGetBracketedKeys",
                  vcl::maAutomatic,
                  {QStringLiteral("新建"), QStringLiteral("-"), QStringLiteral("查看")},
                  QStringLiteral("新建(&A)|-|查看(&B)")},
        HotkeyRow{"MarkedKeysAreKeptAndNotReused",
                  vcl::maAutomatic,
                  {QStringLiteral("Find"), QStringLiteral("&Fund"), QStringLiteral("Refresh")},
                  QStringLiteral("F&ind|&Fund|&Refresh")},
        HotkeyRow{"LettersOfTheCaptionComeFirst",
                  vcl::maAutomatic,
                  {QStringLiteral("Add"), QStringLiteral("Amend"), QStringLiteral("导出")},
                  QStringLiteral("&Add|A&mend|导出(&B)")},
        HotkeyRow{"OffShowsCaptionsAsTheyAre",
                  vcl::maManual,
                  {QStringLiteral("新建"), QStringLiteral("&Fund")},
                  QStringLiteral("新建|&Fund")}),
    qztest::ParamName());

TEST(PopupMenu, ItemsShowImagesFromTheMenusImageList) {
    vcl::TPopupMenu menu;
    vcl::TImageList images;
    QPixmap red(36, 34);
    red.fill(Qt::red);
    images.Add(QIcon(red));
    vcl::TAction acAdd;
    // The index is set before the menu has any image list, so the icon stays empty until SetImages
    // is called, which must update items that already exist.
    acAdd.SetImageIndex(0);
    auto* NacAdd = addItem(&menu, menu.Items(), QStringLiteral("NacAdd"), &acAdd);
    auto* own = addItem(&menu, menu.Items(), QString(), nullptr, QStringLiteral("刷新"));
    // The list holds image 0 only, so index 3 must give an empty icon and not fail. Changing it to
    // 0 later must bring the icon in without setting the list again.
    own->SetImageIndex(3);
    EXPECT_TRUE(NacAdd->MenuAction()->icon().isNull());

    menu.SetImages(&images);
    // Equal cache keys show that the entry uses the very icon from the list and not merely one
    // that looks like it.
    EXPECT_EQ(NacAdd->MenuAction()->icon().cacheKey(), images.Icon(0).cacheKey());
    EXPECT_TRUE(own->MenuAction()->icon().isNull()); // no image 3
    own->SetImageIndex(0);
    EXPECT_FALSE(own->MenuAction()->icon().isNull());
}

TEST(PopupMenu, OpensOverItsControlAfterOnPopup) {
    QWidget DBGridEh1;
    DBGridEh1.resize(200, 100);
    vcl::TPopupMenu menu;
    addItem(&menu, menu.Items(), QString(), nullptr, QStringLiteral("查看"));
    QObject* componentSeen = nullptr;
    menu.OnPopup = vcl::TNotifyEvent(nullptr, [&](QObject* sender) {
        // Read inside the handler to prove that PopupComponent is already set when OnPopup runs,
        // so a handler can adapt the menu to the control.
        componentSeen = static_cast<vcl::TPopupMenu*>(sender)->PopupComponent();
    });
    vcl::SetPopupMenu(&DBGridEh1, &menu);
    EXPECT_EQ(vcl::PopupMenuOf(&DBGridEh1), &menu);
    DBGridEh1.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&DBGridEh1));

    // What the window system sends for a right click (a key click of the menu key alike).
    const QPoint at(20, 30);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, DBGridEh1.mapToGlobal(at));
    // The call returns with the menu still open, so opening must not block in a loop of its own.
    // The test can then check visibility and close the menu itself.
    QCoreApplication::sendEvent(&DBGridEh1, &rightClick);
    EXPECT_EQ(componentSeen, &DBGridEh1);
    EXPECT_EQ(menu.PopupComponent(), &DBGridEh1);
    EXPECT_TRUE(menu.Menu()->isVisible());
    menu.Menu()->close();

    vcl::SetPopupMenu(&DBGridEh1, nullptr);
    EXPECT_EQ(vcl::PopupMenuOf(&DBGridEh1), nullptr);
}

TEST_F(ListFrameMenu, ItemKeysWorkWhileTheControlHasTheFocus) {
    vcl::TForm form;
    // The frame is a member of the fixture and is only lent to this form, so that its action list
    // and menu work inside a real form.
    frame.setParent(&form);
    auto* DBGridEh1 = new QWidget(&frame);
    DBGridEh1->setFocusPolicy(Qt::StrongFocus);
    auto* other = new QWidget(&form);
    other->setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(&frame);
    layout->addWidget(other);
    vcl::SetPopupMenu(DBGridEh1, PopupMenu1);
    form.show();
    form.activateWindow();
    // Focus and key handling depend on an active window, so no key is clicked before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    DBGridEh1->setFocus();
    // acEdit has no key of its own, so "acEdit " can only come through NacEdit, whose menu is
    // attached to this control.
    QTest::keyClick(DBGridEh1, Qt::Key_F2);
    EXPECT_EQ(log, "acEdit ");

    log.clear();
    other->setFocus();
    QTest::keyClick(other, Qt::Key_F2); // F2 is the menu item's, not the action's
    EXPECT_EQ(log, "");
    // This key is found through the action list of the frame on the form, so it does not matter
    // which control has the focus.
    QTest::keyClick(other, Qt::Key_Delete); // the action's own key still works on the form
    EXPECT_EQ(log, "acDel ");
    // The frame must leave before the local form is destroyed: the form would otherwise delete it
    // as a child, although it is a member of the fixture and not allocated with new.
    frame.setParent(nullptr);
}
