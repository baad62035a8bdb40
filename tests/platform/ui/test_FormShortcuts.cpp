// Shortcuts resolved by the form: two list-like frames on one form with the same keys, their
// order of action lists, SetZOrder, hidden frames and actions, disabled actions, and a focused
// text edit that keeps its own keys. Keys are real key clicks.

#include "ParamName.h"
#include "ui/FormShortcuts.h"
#include "ui/TAction.h"
#include "ui/TActionList.h"
#include "ui/TForm.h"
#include "ui/TFrame.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <string>

namespace {

// A control that takes the focus and notes the keys that reach it as ordinary key presses
// (modifier keys aside, which a key click with Ctrl presses on their own).
class FocusControl : public QWidget {
public:
    explicit FocusControl(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() != Qt::Key_Control)
            keys.append(event->key());
    }
};

// A frame with the list frame's keyed actions; each one writes "<frame>.<action> " to the log.
class ListFrame : public vcl::TFrame {
public:
    ListFrame(vcl::TForm* form, const QString& name, std::string* log) : vcl::TFrame(form) {
        setObjectName(name);
        setParent(form);
        grid = new FocusControl(this);
        (new QVBoxLayout(this))->addWidget(grid);
        const auto add = [&](const char* actionName, QKeySequence key) {
            auto* action = new vcl::TAction(this);
            action->setObjectName(QString::fromLatin1(actionName));
            action->SetShortCut(key);
            action->SetActionList(ActionList1);
            action->OnExecute = vcl::TNotifyEvent(this, [this, log, actionName](QObject*) {
                log->append(objectName().toStdString() + "." + actionName + " ");
            });
            return action;
        };
        acAdd = add("acAdd", QKeySequence(Qt::Key_Insert));
        acOpen = add("acOpen", QKeySequence(Qt::Key_Return));
        acDel = add("acDel", QKeySequence(Qt::Key_Delete));
        acRefresh = add("acRefresh", QKeySequence(Qt::Key_F5));
        acFind = add("acFind", QKeySequence(Qt::CTRL | Qt::Key_F));
        acUndo = add("acUndo", QKeySequence(Qt::CTRL | Qt::Key_Z));
    }

    vcl::TActionList* ActionList1 = new vcl::TActionList(this);
    FocusControl* grid = nullptr;
    vcl::TAction* acAdd = nullptr;
    vcl::TAction* acOpen = nullptr;
    vcl::TAction* acDel = nullptr;
    vcl::TAction* acRefresh = nullptr;
    vcl::TAction* acFind = nullptr;
    vcl::TAction* acUndo = nullptr;
};

// A window with a navigation control on top and two list frames side by side, as the main
// window holds one frame per entry.
class TwoFrames : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(tvYwlb);
        auto* frames = new QHBoxLayout;
        layout->addLayout(frames);
        frames->addWidget(first);
        frames->addWidget(second);
        form.resize(400, 300);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        tvYwlb->setFocus();
    }

    /// Clicks `key` on the focused control and answers what ran.
    std::string press(QKeyCombination key) {
        log.clear();
        QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
        return log;
    }

    std::string log;
    vcl::TForm form;
    FocusControl* tvYwlb = new FocusControl(&form);
    ListFrame* first = new ListFrame(&form, QStringLiteral("first"), &log);
    ListFrame* second = new ListFrame(&form, QStringLiteral("second"), &log);
};

struct KeyRow {
    const char* name;
    QKeyCombination key;
    const char* action;
};

class SharedKeys : public TwoFrames, public ::testing::WithParamInterface<KeyRow> {};

} // namespace

TEST_P(SharedKeys, TheFrontListsActionRunsAndSetZOrderHandsTheKeyOver) {
    const KeyRow& row = GetParam();
    const std::string action = row.action;
    EXPECT_EQ(press(row.key), "first." + action + " ");

    second->SetZOrder(true);
    EXPECT_EQ(press(row.key), "second." + action + " ");

    first->SetZOrder(true);
    EXPECT_EQ(press(row.key), "first." + action + " ");
    EXPECT_TRUE(tvYwlb->keys.isEmpty()); // a key that ran an action reaches no control
}

INSTANTIATE_TEST_SUITE_P(
    ListFrameKeys, SharedKeys,
    ::testing::Values(KeyRow{"Ins", QKeyCombination(Qt::Key_Insert), "acAdd"},
                      KeyRow{"Enter", QKeyCombination(Qt::Key_Return), "acOpen"},
                      KeyRow{"KeypadEnter", QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter),
                             "acOpen"},
                      KeyRow{"Del", QKeyCombination(Qt::Key_Delete), "acDel"},
                      KeyRow{"F5", QKeyCombination(Qt::Key_F5), "acRefresh"},
                      KeyRow{"CtrlF", QKeyCombination(Qt::ControlModifier, Qt::Key_F), "acFind"}),
    qztest::ParamName());

TEST_F(TwoFrames, SetZOrderMovesOnlyTheFramesOwnListsToTheFront) {
    auto* extra = new vcl::TActionList(second);
    EXPECT_EQ(form.ActionLists(),
              (QList<vcl::TActionList*>{first->ActionList1, second->ActionList1, extra}));
    second->SetZOrder(true);
    EXPECT_EQ(form.ActionLists(),
              (QList<vcl::TActionList*>{extra, second->ActionList1, first->ActionList1}));
    second->SetZOrder(false); // lowered: the order of the lists stays
    EXPECT_EQ(form.ActionLists().front(), extra);
}

TEST_F(TwoFrames, AHiddenFramesKeysDoNotFire) {
    second->SetZOrder(true);
    second->hide();
    EXPECT_EQ(press(QKeyCombination(Qt::Key_Delete)), "first.acDel ");

    first->hide();
    EXPECT_EQ(press(QKeyCombination(Qt::Key_Delete)), "");
    EXPECT_EQ(tvYwlb->keys, QList<int>{Qt::Key_Delete}); // an ordinary key again
}

TEST_F(TwoFrames, AHiddenActionLeavesTheKeyToTheNextList) {
    first->acOpen->SetVisible(false);
    EXPECT_EQ(press(QKeyCombination(Qt::Key_Return)), "second.acOpen ");
}

TEST_F(TwoFrames, ADisabledActionKeepsTheKeyAndRunsNothing) {
    // The update decides, as it does for a click: the key is the front action's either way.
    first->acDel->OnUpdate =
        vcl::TNotifyEvent(first, [this](QObject*) { first->acDel->SetEnabled(false); });
    EXPECT_EQ(press(QKeyCombination(Qt::Key_Delete)), "");
    EXPECT_EQ(tvYwlb->keys, QList<int>{Qt::Key_Delete});

    first->acDel->OnUpdate =
        vcl::TNotifyEvent(first, [this](QObject*) { first->acDel->SetEnabled(true); });
    EXPECT_EQ(press(QKeyCombination(Qt::Key_Delete)), "first.acDel ");
}

TEST_F(TwoFrames, AFocusedTextEditKeepsTheKeysItEdits) {
    auto* edit = new QLineEdit(QStringLiteral("5,000"), &form);
    form.layout()->addWidget(edit);
    edit->show();
    edit->setFocus();
    edit->setCursorPosition(0);
    EXPECT_EQ(press(QKeyCombination(Qt::Key_Delete)), "");
    EXPECT_EQ(edit->text(), QStringLiteral(",000"));
    EXPECT_EQ(press(QKeyCombination(Qt::Key_F5)), "first.acRefresh ");
    QTest::keyClicks(edit, QStringLiteral("9"));
    EXPECT_EQ(press(QKeyCombination(Qt::ControlModifier, Qt::Key_Z)), "");
    EXPECT_EQ(edit->text(), QStringLiteral(",000")) << "Ctrl+Z undid the typing";
    first->grid->setFocus();
    EXPECT_EQ(press(QKeyCombination(Qt::ControlModifier, Qt::Key_Z)), "first.acUndo ");
}

TEST_F(TwoFrames, AFrameMovedToAnotherFormTakesItsKeysAlong) {
    vcl::TForm other;
    second->setParent(&other);
    EXPECT_EQ(form.ActionLists(), QList<vcl::TActionList*>{first->ActionList1});
    EXPECT_EQ(other.ActionLists(), QList<vcl::TActionList*>{second->ActionList1});

    form.MoveActionList(0, 5); // out of range: nothing changes
    EXPECT_EQ(form.ActionLists(), QList<vcl::TActionList*>{first->ActionList1});
}

TEST_F(TwoFrames, AToolButtonShowingTheOtherFramesActionDoesNotTakeItsKey) {
    // The main window binds its tool bar to one frame's actions; the key stays the form's.
    auto* btnDel = new QToolButton(&form);
    btnDel->setDefaultAction(second->acDel);
    form.layout()->addWidget(btnDel);
    EXPECT_EQ(press(QKeyCombination(Qt::Key_Delete)), "first.acDel ");
    log.clear();
    QTest::mouseClick(btnDel, Qt::LeftButton);
    EXPECT_EQ(log, "second.acDel ");
}

TEST(FormShortcuts, EachMdiChildFormAnswersForItsOwnFocus) {
    // Two module windows open in the host: the same key belongs to the one the user works in.
    QMainWindow host;
    auto* area = new QMdiArea;
    host.setCentralWidget(area);
    std::string log;
    const auto child = [&](const QString& name) {
        auto* form = new vcl::TForm;
        auto* frame = new ListFrame(form, name, &log);
        (new QVBoxLayout(form))->addWidget(frame);
        area->addSubWindow(form)->show();
        return frame;
    };
    ListFrame* one = child(QStringLiteral("one"));
    ListFrame* two = child(QStringLiteral("two"));
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));

    for (ListFrame* frame : {one, two, one}) {
        log.clear();
        frame->grid->setFocus();
        QTest::keyClick(frame->grid, Qt::Key_F5);
        EXPECT_EQ(log, frame->objectName().toStdString() + ".acRefresh ");
    }
}

TEST(ShortcutKey, ComparesOneKeyWithKeypadEnterAsEnter) {
    EXPECT_EQ(vcl::ShortcutKey(QKeySequence(Qt::Key_Enter)), QKeyCombination(Qt::Key_Return));
    EXPECT_EQ(vcl::ShortcutKey(QKeySequence(Qt::CTRL | Qt::Key_F)),
              QKeyCombination(Qt::ControlModifier, Qt::Key_F));
    EXPECT_EQ(vcl::ShortcutKey(QKeySequence()), QKeyCombination());
    EXPECT_EQ(vcl::ShortcutKey(QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_C)),
              QKeyCombination());
}
