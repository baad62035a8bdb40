// Actions and action lists: execution through the update, input through bound buttons and
// shortcuts, setters, hints, images, the idle update and handler identity.

#include "ui/Properties.h"
#include "ui/TAction.h"
#include "ui/TActionList.h"
#include "ui/TApplication.h"
#include "ui/TImageList.h"

#include <QEventLoop>
#include <QPixmap>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// An owner widget with one action list and one action whose handlers write to a log.
class ActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        action->SetActionList(list);
        action->SetCaption(QStringLiteral("刷新"));
        // A "(?)" in the log means that the handler got some other object as sender, so comparing
        // the log checks order, number of calls and sender at once.
        action->OnUpdate = vcl::TNotifyEvent(&owner, [this](QObject* sender) {
            log.append(sender == action ? "update " : "update(?) ");
        });
        action->OnExecute = vcl::TNotifyEvent(&owner, [this](QObject* sender) {
            log.append(sender == action ? "execute " : "execute(?) ");
        });
    }

    // Declared before the list and the action, whose initialisers take its address and need it
    // already constructed.
    QWidget owner;
    vcl::TActionList* list = new vcl::TActionList(&owner);
    vcl::TAction* action = new vcl::TAction(&owner);
    std::string log;
};

// Each call builds a new icon with a cache key of its own, which lets a test tell apart icons of
// the same size.
QIcon solidIcon(Qt::GlobalColor colour) {
    QPixmap pixmap(36, 34);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

} // namespace

TEST_F(ActionTest, ExecuteUpdatesFirstThenRuns) {
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(log, "update execute ");
}

TEST_F(ActionTest, ExecuteDoesNothingWhenTheUpdateDisablesTheAction) {
    // Replaces the fixture's handler with one that disables the action during Execute(). The state
    // has to be looked at after the update, otherwise "execute " would follow in the log.
    action->OnUpdate = vcl::TNotifyEvent(&owner, [this](QObject*) {
        log.append("update ");
        action->SetEnabled(false);
    });
    EXPECT_FALSE(action->Execute());
    EXPECT_EQ(log, "update ");

    action->OnExecute.clear();
    // The action is still disabled from the first half, so this handler has to enable it. The
    // false result can then come only from the cleared OnExecute.
    action->OnUpdate = vcl::TNotifyEvent(&owner, [this](QObject*) { action->SetEnabled(true); });
    EXPECT_FALSE(action->Execute()); // enabled, but nothing to run
}

TEST_F(ActionTest, ClickingABoundToolButtonExecutes) {
    // A stack object with a parent is fine here: it is destroyed before the fixture's owner and
    // takes itself off the owner's child list.
    QToolButton button(&owner);
    button.setDefaultAction(action);
    owner.show();

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(log, "update execute ");
    EXPECT_EQ(button.text(), QStringLiteral("刷新"));

    log.clear();
    action->SetEnabled(false);
    EXPECT_FALSE(button.isEnabled());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(log, "");
}

TEST_F(ActionTest, ItsShortcutWorksInTheOwnersWindow) {
    action->SetShortCut(QKeySequence(Qt::Key_F5));
    owner.show();
    owner.activateWindow();
    // Qt delivers shortcuts to the active window, and activation is asynchronous, so the key press
    // must wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));

    QTest::keyClick(&owner, Qt::Key_F5);
    EXPECT_EQ(log, "update execute ");
}

// A checkable QAction flips its mark when triggered. Here the mark must still be set afterwards,
// because neither handler touches it.
TEST_F(ActionTest, TriggeringLeavesTheCheckMarkToTheHandlers) {
    action->SetChecked(true);
    action->trigger();
    EXPECT_TRUE(action->Checked());
    EXPECT_EQ(log, "update execute ");
}

TEST_F(ActionTest, TheListMayHandleTheUpdateInstead) {
    // Setting handled to true keeps the action's own OnUpdate from running. The second handler
    // leaves the flag alone and the action's update follows, so the flag must start out false.
    // Update() returns true either way.
    list->OnUpdate = vcl::TActionEvent(&owner, [this](vcl::TAction* a, bool& handled) {
        log.append(a == action ? "list " : "list(?) ");
        handled = true;
    });
    EXPECT_TRUE(action->Update());
    EXPECT_EQ(log, "list ");

    list->OnUpdate =
        vcl::TActionEvent(&owner, [this](vcl::TAction*, bool&) { log.append("list "); });
    log.clear();
    EXPECT_TRUE(action->Update());
    EXPECT_EQ(log, "list update ");
}

// Sets each property twice by name. The first call must change the value and emit one signal; the
// second, with the same value, must still succeed but emit none. Each value therefore has to
// differ from the state the action is in when its row runs.
TEST_F(ActionTest, SettersNotifyOnceAndOnlyOnChange) {
    struct Row {
        const char* property;
        QVariant value;
    };
    const Row rows[] = {
        {"Caption", QStringLiteral("新建")},
        {"Hint", QStringLiteral("打印|打印预览")},
        {"ImageIndex", 15},
        {"ShortCut", QKeySequence(Qt::Key_Insert)},
        {"Enabled", false},
        {"Visible", false},
        {"Checked", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.property);
        // Made anew for each row, so signals from earlier rows do not count.
        QSignalSpy changed(action, &QAction::changed);
        ASSERT_TRUE(vcl::SetPropValue(action, QString::fromLatin1(row.property), row.value));
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(vcl::GetPropValue(action, QString::fromLatin1(row.property)), row.value);
        ASSERT_TRUE(vcl::SetPropValue(action, QString::fromLatin1(row.property), row.value));
        EXPECT_EQ(changed.count(), 1);
    }
}

// The hint is cut at the first bar only: "a|b|c" gives "a" and "b|c". Without a bar the whole text
// serves as both parts, and a leading bar leaves the short part empty.
TEST(Hint, SplitsIntoToolTipAndStatusTip) {
    struct Row {
        QString hint;
        QString shortHint;
        QString longHint;
    };
    const Row rows[] = {
        {QStringLiteral("打印|打印预览"), QStringLiteral("打印"), QStringLiteral("打印预览")},
        {QStringLiteral("导出"), QStringLiteral("导出"), QStringLiteral("导出")},
        {QStringLiteral("a|b|c"), QStringLiteral("a"), QStringLiteral("b|c")},
        {QStringLiteral("|only long"), QString(), QStringLiteral("only long")},
        {QString(), QString(), QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hint.toStdString());
        EXPECT_EQ(vcl::GetShortHint(row.hint), row.shortHint);
        EXPECT_EQ(vcl::GetLongHint(row.hint), row.longHint);
        if (row.shortHint.isEmpty())
            continue; // Qt shows the caption as the tool tip of an action without one
        vcl::TAction action;
        action.SetHint(row.hint);
        EXPECT_EQ(action.Hint(), row.hint);
        EXPECT_EQ(action.toolTip(), row.shortHint);
        EXPECT_EQ(action.statusTip(), row.longHint);
    }
}

TEST_F(ActionTest, ShowsTheImageOfItsListsImageList) {
    vcl::TImageList images(&owner);
    for (const Qt::GlobalColor colour : {Qt::red, Qt::green, Qt::blue})
        images.Add(solidIcon(colour));

    action->SetImageIndex(2);
    EXPECT_TRUE(action->icon().isNull()); // the list has no images yet
    list->SetImages(&images);
    // Copies of a QIcon share their cache key, so equal keys show that the action holds the list's
    // own icon and not merely a similar picture.
    EXPECT_EQ(action->icon().cacheKey(), images.Icon(2).cacheKey());

    // The list holds indexes 0 to 2, so 7 is out of range and gives an empty icon instead of a
    // failure.
    action->SetImageIndex(7);
    EXPECT_TRUE(action->icon().isNull());
    action->SetImageIndex(0);
    // The action keeps index 0 while the images go and come back. Its icon has to follow the image
    // list with no further call on the action.
    images.Clear();
    EXPECT_TRUE(action->icon().isNull());
    images.Add(solidIcon(Qt::black));
    EXPECT_EQ(action->icon().cacheKey(), images.Icon(0).cacheKey());
}

TEST(IdleUpdate, ReachesOnlyListsWhoseOwnerIsVisible) {
    QWidget shownForm;
    QWidget hiddenForm;
    // As a child of the hidden form it becomes visible and hidden together with it, which is why
    // showing that form later adds two updates.
    QWidget frameOfHiddenForm(&hiddenForm);
    QObject notAWidget;
    int shownUpdates = 0;
    int otherUpdates = 0;
    // Returns the list so that a caller can take charge of one made without an owner. The handlers
    // have no receiver object and count through the pointer, so the counters must outlive any
    // update.
    const auto addAction = [](QObject* listOwner, int* counter) {
        auto* actionList = new vcl::TActionList(listOwner);
        auto* action = new vcl::TAction(actionList);
        action->SetActionList(actionList);
        action->OnUpdate = vcl::TNotifyEvent(nullptr, [counter](QObject*) { ++*counter; });
        return actionList;
    };
    addAction(&shownForm, &shownUpdates);
    addAction(&hiddenForm, &otherUpdates);
    addAction(&frameOfHiddenForm, &otherUpdates);
    addAction(&notAWidget, &otherUpdates);
    // No parent will delete this list, so the unique_ptr does.
    std::unique_ptr<vcl::TActionList> ownerless(addAction(nullptr, &otherUpdates));

    shownForm.show();
    vcl::Application()->Idle();
    EXPECT_EQ(shownUpdates, 1);
    EXPECT_EQ(otherUpdates, 0);

    shownForm.hide();
    hiddenForm.show();
    vcl::Application()->Idle();
    EXPECT_EQ(shownUpdates, 1);
    EXPECT_EQ(otherUpdates, 2); // the form's list and its frame's
}

TEST(IdleUpdate, RunsWhenTheEventLoopIsAboutToWait) {
    QWidget form;
    auto* actionList = new vcl::TActionList(&form);
    auto* action = new vcl::TAction(actionList);
    action->SetActionList(actionList);
    QEventLoop loop;
    // The loop returns 1 only if the idle step ran this handler, and 2 if the timer ended it.
    action->OnUpdate = vcl::TNotifyEvent(nullptr, [&loop](QObject*) { loop.exit(1); });
    // Ends the loop if the idle step never comes, so that a fault fails instead of hanging.
    QTimer::singleShot(5000, &loop, [&loop] { loop.exit(2); });
    // The form must be visible before the loop starts, as idle updates skip lists whose owner is
    // hidden.
    form.show();

    EXPECT_EQ(loop.exec(), 1);
}

namespace {

// Two parties that both want to decide an action's enabling.
struct Frame : QObject {
    void acSelectUpdate(QObject*) {}
    void acFindUpdate(QObject*) {}
};
struct MainWindow : QObject {
    void UpdateDelAction(QObject*) {}
};

} // namespace

TEST(HandlerIdentity, AnOwnerCanTellWhetherTheInstalledHandlerIsItsOwn) {
    Frame frame;
    MainWindow window;
    vcl::TAction acDel;
    acDel.OnUpdate = vcl::TNotifyEvent(&frame, &Frame::acSelectUpdate);
    EXPECT_TRUE(acDel.OnUpdate.belongsTo(&frame));
    // Built separately from the installed handler, yet equal to it: receiver and method are what
    // is compared. The next line keeps the receiver and changes only the method, which is enough
    // to make them differ.
    EXPECT_EQ(acDel.OnUpdate, vcl::TNotifyEvent(&frame, &Frame::acSelectUpdate));
    EXPECT_NE(acDel.OnUpdate, vcl::TNotifyEvent(&frame, &Frame::acFindUpdate));

    acDel.OnUpdate = vcl::TNotifyEvent(&window, &MainWindow::UpdateDelAction);
    EXPECT_FALSE(acDel.OnUpdate.belongsTo(&frame));
    EXPECT_NE(acDel.OnUpdate, vcl::TNotifyEvent(&frame, &Frame::acSelectUpdate));
}

TEST(ActionList, FreesItsActionsAndForgetsOnesDestroyedFirst) {
    auto list = std::make_unique<vcl::TActionList>();
    // QPointer turns null when its object is deleted, which is how the end of the test sees that
    // the list freed the action.
    QPointer<vcl::TAction> kept = new vcl::TAction;
    auto* early = new vcl::TAction;
    kept->SetActionList(list.get());
    early->SetActionList(list.get());
    EXPECT_EQ(list->IndexOf(early), 1);

    // The action has to take itself off the list as it dies. The list then closes up to the one
    // entry at index 0, and index 1 gives null.
    delete early;
    EXPECT_EQ(list->ActionCount(), 1);
    EXPECT_EQ(list->Action(0), kept.data());
    EXPECT_EQ(list->Action(1), nullptr);

    // Destroying the list deletes the actions still in it, so code that puts an action in a list
    // must not delete it after the list is gone.
    list.reset();
    EXPECT_TRUE(kept.isNull());
}
